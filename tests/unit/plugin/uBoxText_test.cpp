// Box texts: wrapped at blanks and at "\n", paths shortened in the middle with the name kept.
#include <gtest/gtest.h>

#include "platform/Text.h"
#include "plugin/uBoxText.h"

namespace {

using TLines = std::vector<std::wstring>;

TEST(BoxText, WrapsAtBlanksAndLineBreaks) {
  const struct {
    const wchar_t* Text;
    size_t Width;
    TLines Lines;
  } Cases[] = {
      {L"short", 10, {L"short"}},
      {L"", 10, {L""}},
      {L"one two three four", 9, {L"one two", L"three", L"four"}},
      {L"first\nsecond line here", 11, {L"first", L"second line", L"here"}},
      {L"unbreakableword x", 5, {L"unbre", L"akabl", L"eword", L"x"}},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(BoxTextLines(Case.Text, Case.Width), Case.Lines) << WideToUtf8(Case.Text);
}

TEST(BoxText, LongPathsLoseTheirMiddleAndKeepTheirName) {
  const struct {
    const wchar_t* Path;
    size_t Width;
    const wchar_t* Shown;
  } Cases[] = {
      {L"C:\\short\\file.exe", 40, L"C:\\short\\file.exe"},
      {L"C:\\Users\\someone\\Downloads\\archive\\setup.exe", 30,
       L"C:\\Users\\someo...ive\\setup.exe"},
      {L"/home/user/a-very-long-file-name-indeed.tar.gz", 24, L"...le-name-indeed.tar.gz"},
  };
  for (const auto& Case : Cases) {
    const std::wstring Shown = BoxPathLine(Case.Path, Case.Width);
    EXPECT_EQ(Shown, Case.Shown) << WideToUtf8(Case.Path);
    EXPECT_LE(Shown.size(), Case.Width);
  }
}

} // namespace
