// Message box lines fitted to the host window: paths cut in the middle, text wrapped at blanks.
#include <gtest/gtest.h>

#include "framework/FarMessageLines.h"

TEST(FarMessageLines, PathsKeepTheirBeginningAndFileName) {
  const struct {
    const wchar_t* Path;
    size_t Width;
    const wchar_t* Shown;
  } Cases[] = {
      {L"/short/file.exe", 20, L"/short/file.exe"},
      {L"/home/user/folder/deeper/file.exe", 24, L"/home/user/f.../file.exe"},
      {L"C:\\Users\\someone\\Downloads\\setup.exe", 25, L"C:\\Users\\som...\\setup.exe"},
      {L"/a/a-file-name-longer-than-the-width.exe", 16, L"...the-width.exe"},
  };
  for (const auto& Case : Cases) {
    const std::wstring Shown = ShortenPath(Case.Path, Case.Width);
    EXPECT_LE(Shown.size(), Case.Width) << Shown.size();
    EXPECT_EQ(Shown, Case.Shown);
  }
}

TEST(FarMessageLines, LinesWrapAtBlanksAndOnlyTheBodyIsTouched) {
  EXPECT_EQ(WrapMessageLine(L"one two three four", 9),
            (std::vector<std::wstring>{L"one two", L"three", L"four"}));
  // A path inside a sentence is shortened, a plain word too long is cut in pieces.
  EXPECT_EQ(WrapMessageLine(L"Cannot open /very/long/folder/name/f.txt now", 20),
            (std::vector<std::wstring>{L"Cannot open", L"/very/long/.../f.txt", L"now"}));
  EXPECT_EQ(WrapMessageLine(L"abcdefghij", 4),
            (std::vector<std::wstring>{L"abcd", L"efgh", L"ij"}));

  const std::vector<std::wstring> Box = {L"A title longer than the width", L"alpha beta gamma",
                                         L"\x01", L"&Button with words"};
  EXPECT_EQ(FitMessageLines(Box, 1, 11),
            (std::vector<std::wstring>{L"A title longer than the width", L"alpha beta", L"gamma",
                                       L"\x01", L"&Button with words"}));
  EXPECT_EQ(MessageTextWidth(80), 69u);
  EXPECT_EQ(MessageTextWidth(60), 49u);
}
