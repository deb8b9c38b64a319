// Consent to uploads: the upload policy decides whether a file the service does not know leaves
// the machine, and the question names the file, its size and what happens to uploaded files.
#include <gtest/gtest.h>

#include "CheckHarness.h"
#include "Samples.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "plugin/uMessages.h"

using namespace e2e;

namespace {

const std::string Fresh = "content the service has never seen";

// The first line of a text that the box wraps.
std::wstring Start(int Number) {
  const std::wstring Text = Msg(Number);
  return Text.substr(0, Text.find(L' ', 30));
}

struct TPolicyCase {
  const char* Name;
  int Policy;
  const wchar_t* Keys;
  bool Asked;
  size_t Uploads;
  bool Refused; // the box saying that nothing was uploaded
  std::uint64_t PolicyAfter;
};

} // namespace

TEST(UploadConsent, ThePolicyAndTheAnswerDecideWhetherTheFileIsUploaded) {
  const TPolicyCase Cases[] = {
      {"automatic", 0, L"Esc", false, 1, false, 0},
      {"ask, upload", 1, L"Enter Esc", true, 1, false, 1},
      {"ask, always", 1, L"Right Right Enter Esc", true, 1, false, 0},
      {"ask, don't upload", 1, L"Right Enter Enter", true, 0, true, 1},
      {"ask, dismissed", 1, L"Esc Enter", true, 0, true, 1},
      {"never", 2, L"Enter", false, 0, true, 2},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TCheck Check;
    Check.AddFile("private.doc", Fresh);
    Check.Set("UploadPolicy", static_cast<std::uint64_t>(Case.Policy));

    const TRun Run = Check.Menu(L"private.doc", Case.Keys);

    EXPECT_EQ(Check.Requests("/vtapi/v2/file/scan"), Case.Uploads) << WideToUtf8(Run.Transcript);
    const TranscriptStep* Question = Run.FirstShowing(Start(MUploadPrivacy));
    EXPECT_EQ(Question != nullptr, Case.Asked);
    if (Question) {
      EXPECT_TRUE(TRun::StepShows(*Question, Msg(MUploadUnknown)));
      EXPECT_TRUE(TRun::StepShows(*Question, L"private.doc"));
      EXPECT_TRUE(TRun::StepShows(*Question, MsgFormat(MUploadSize, Fresh.size())));
      for (int Button : {MUploadYes, MUploadNo, MUploadAlways})
        EXPECT_TRUE(TRun::StepShows(*Question, Msg(Button)));
    }
    const TranscriptStep* Refusal = Run.FirstShowing(Msg(MNotUploaded));
    EXPECT_EQ(Refusal != nullptr, Case.Refused);
    if (Refusal) {
      EXPECT_TRUE(TRun::StepShows(*Refusal, Msg(MUploadUnknown)));
      EXPECT_TRUE(TRun::StepShows(*Refusal, L"private.doc"));
      EXPECT_EQ(TRun::StepShows(*Refusal, Msg(MUploadsOff)), Case.Policy == 2);
    }
    EXPECT_EQ(Run.Shows(Msg(MRescan)), Case.Uploads > 0) << "the report dialog";
    // Only an answer of "always" changes the stored policy.
    EXPECT_EQ(Check.Stored("UploadPolicy"), Case.PolicyAfter);
  }
}

TEST(UploadConsent, ARescanByUploadAsksAgainAndARefusalKeepsTheReport) {
  vt::test::ScratchDir Known;
  TCheck Check({"--known", KnownReportFile(Known, Fresh, ThreeEngineReport())});
  Check.AddFile("private.doc", Fresh);
  Check.Set("UploadPolicy", 1);
  Check.Set("UseRescanAPI", 0);

  // F5 in the report, "Don't upload", the box, then the dialog is still there.
  const TRun Run = Check.Menu(L"private.doc", L"F5 Right Enter Enter Esc");

  EXPECT_EQ(Check.Requests("/vtapi/v2/file/scan"), 0u);
  EXPECT_EQ(Check.Requests("/vtapi/v2/file/rescan"), 0u);
  const int Question = Run.IndexOf(Start(MUploadPrivacy));
  ASSERT_GE(Question, 0) << WideToUtf8(Run.Transcript);
  EXPECT_TRUE(TRun::StepShows(Run.Steps[static_cast<size_t>(Question)], Msg(MRescanByUpload)));
  const int Refusal = Run.IndexOf(Msg(MNotUploaded), Question);
  ASSERT_GE(Refusal, 0);
  EXPECT_GE(Run.IndexOf(Msg(MRescan), Refusal + 1), 0) << "the dialog keeps its report";
}

TEST(UploadConsent, F1OnTheQuestionShowsTheHelpOnUploads) {
  TCheck Check;
  Check.AddFile("private.doc", Fresh);
  Check.Set("UploadPolicy", 1);

  const TRun Run = Check.Menu(L"private.doc", L"F1 Esc Right Enter Enter");

  EXPECT_NE(Run.Transcript.find(L"help topic \"Upload\" (VirusTotalEng.hlf)"), std::wstring::npos)
      << WideToUtf8(Run.Transcript);
  EXPECT_EQ(Check.Requests("/vtapi/v2/file/scan"), 0u) << "the question still wants its answer";
}

// A run over several files asks once, naming how many files and how large they are together,
// and offers to upload always as the question for one file does.
TEST(UploadConsent, ARunAsksOnceForAllUnknownFilesWithTheirCountAndSize) {
  const std::string Second = "another file the service has never seen, larger than the first";
  const TPolicyCase Cases[] = {
      {"ask, upload", 1, L"Enter Esc", true, 2, false, 1},
      {"ask, always", 1, L"Right Right Enter Esc", true, 2, false, 0},
      {"ask, don't upload", 1, L"Right Enter Esc", true, 0, false, 1},
      // A policy this version does not know asks, and stays as stored.
      {"unknown policy", -1, L"Right Enter Esc", true, 0, false, static_cast<std::uint64_t>(-1)},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TCheck Check;
    Check.AddFile("one.doc", Fresh);
    Check.AddFile("two.doc", Second);
    Check.Set("UploadPolicy", static_cast<std::uint64_t>(Case.Policy));
    Check.Set("RequestsPerMinute", 0);
    Check.Selected = {L"one.doc", L"two.doc"};

    const TRun Run = Check.Menu(L"", Case.Keys);

    EXPECT_EQ(Check.Requests("/vtapi/v2/file/scan"), Case.Uploads) << WideToUtf8(Run.Transcript);
    ASSERT_EQ(Run.Boxes().size(), 1u) << WideToUtf8(Run.Transcript);
    const TranscriptStep& Question = *Run.Boxes()[0];
    EXPECT_TRUE(TRun::StepShows(Question, FormatText(Msg(MBatchUploadQuestion), 2)));
    EXPECT_TRUE(TRun::StepShows(
        Question,
        FormatText(Msg(MBatchUploadTotal),
                   FormatText(Msg(MSizeBytes), std::to_wstring(Fresh.size() + Second.size())))))
        << WideToUtf8(Run.Transcript);
    EXPECT_TRUE(TRun::StepShows(Question, Msg(MUploadAlways)));
    EXPECT_EQ(Check.Stored("UploadPolicy"), Case.PolicyAfter);
  }
}
