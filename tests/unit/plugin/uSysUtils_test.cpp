// The path test under both systems' rules.
#include <gtest/gtest.h>

#include "platform/Text.h"
#include "plugin/check/uSysUtils.h"

namespace {

// One text and whether IsRelativePath should call it relative under Windows rules and under POSIX
// rules.
struct TPathCase {
  const wchar_t* Path;
  bool WindowsRelative;
  bool PosixRelative;
};

// Windows rules hold on both systems; only a leading "/" differs.
const TPathCase PathCases[] = {
    {L"\\\\server\\share\\file", false, false},
    {L"\\\\", false, false},
    {L"\\", true, true},
    {L"\\dir\\file", true, true},
    {L"C:\\x", false, false},
    {L"z:file", false, false},
    {L"Z:", false, false},
    {L"c:/x", false, false},
    {L"1:x", true, true},
    {L"\u00e9:x", true, true},
    {L"@:x", true, true},
    {L"[:x", true, true},
    {L"", true, true},
    {L"a", true, true},
    {L"file.txt", true, true},
    {L".\\file.txt", true, true},
    {L"./file.txt", true, true},
    {L"dir/file", true, true},
    {L"/", true, false},
    {L"/tmp/file", true, false},
    {L"//server/share", true, false},
    {L" /tmp/file", true, true},
};

TEST(PathTest, ClassifiesTextsUnderEachSystemsRules) {
  for (const TPathCase& Case : PathCases) {
    const std::wstring Path = Case.Path;
    // Both rule sets are chosen explicitly, so every case is checked the same way whichever system
    // runs the test.
    EXPECT_EQ(IsRelativePath(Path, TPathRules::Windows), Case.WindowsRelative)
        << "Windows rules: \"" << WideToUtf8(Path) << "\"";
    EXPECT_EQ(IsRelativePath(Path, TPathRules::Posix), Case.PosixRelative)
        << "POSIX rules: \"" << WideToUtf8(Path) << "\"";
  }
}

// Without a rules argument the system the test was built for decides; only "/tmp/file" differs,
// since a drive path is absolute and a bare name relative either way.
TEST(PathTest, DefaultFollowsTheSystemItRunsOn) {
#ifdef _WIN32
  EXPECT_TRUE(IsRelativePath(L"/tmp/file"));
#else
  EXPECT_FALSE(IsRelativePath(L"/tmp/file"));
#endif
  EXPECT_FALSE(IsRelativePath(L"C:\\x"));
  EXPECT_TRUE(IsRelativePath(L"file.txt"));
}

} // namespace
