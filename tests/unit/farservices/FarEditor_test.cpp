// Opening files in the host's editor, against the scripted host.
#include "FarServicesTest.h"
#include "framework/FarEditor.h"

namespace {

class Editor : public FarServicesTest {};

// Open hands its file name, title, flags and code page to the host's Editor entry. After
// EEC_MODIFIED it asks ECTL_GETINFO for the id, and the fake answers 7.
TEST_F(Editor, EditorOpensNonModallyAndReportsItsId) {
  std::intptr_t EditorId = -5;
  const EDITOR_FLAGS Flags = EF_NONMODAL | EF_IMMEDIATERETURN | EF_DELETEONLYFILEONCLOSE;
  ASSERT_TRUE(TFarEditor::Open(EditorId, L"/tmp/report.txt", L"Report", -1, -1, -1, -1, Flags, 1, 1,
                               65001));
  EXPECT_EQ(EditorId, 7);
  EXPECT_EQ(Host.EditorFileName, L"/tmp/report.txt");
  EXPECT_EQ(Host.EditorTitle, L"Report");
  EXPECT_EQ(Host.EditorFlags, Flags);
  EXPECT_EQ(Host.EditorCodePage, 65001u);
  EXPECT_EQ(Host.InfoAskedFor, -1) << "the id is asked of the current editor";
}

TEST_F(Editor, EditorFailuresGiveFalseAndLeaveTheIdAlone) {
  // None of these exit codes counts as success, and each must leave the caller's id untouched.
  for (const std::intptr_t ExitCode : {EEC_OPEN_ERROR, EEC_NOT_MODIFIED, EEC_LOADING_INTERRUPTED}) {
    Host.EditorExitCode = ExitCode;
    std::intptr_t EditorId = -5;
    EXPECT_FALSE(
        TFarEditor::Open(EditorId, L"missing", L"", -1, -1, -1, -1, EF_NONMODAL, -1, -1, 65001));
    EXPECT_EQ(EditorId, -5);
  }
  // With the exit code back to success, only the refused ECTL_GETINFO is left to make Open fail.
  Host.EditorExitCode = EEC_MODIFIED;
  Host.EditorInfoRefused = true;
  std::intptr_t EditorId = -5;
  EXPECT_FALSE(TFarEditor::Open(EditorId, L"x", L"", -1, -1, -1, -1, EF_NONMODAL, -1, -1, 65001));
  EXPECT_EQ(EditorId, -5);
}

} // namespace
