// UTF-8 conversions and checked formatting of the platform layer.
#include <gtest/gtest.h>

#include "platform/Format.h"
#include "platform/Text.h"

TEST(Text, RoundTripsNonAsciiText) {
  const std::wstring text = L"Проверка \u00e9\U0001F600";
  EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
  EXPECT_EQ(WideToUtf8(L"\u00e9"), "\xC3\xA9");
}

TEST(Text, StrictDecodingRejectsMalformedBytes) {
  std::wstring out;
  for (const char* bad : {"\xC3", "\xFF", "\xC0\xAF", "\xED\xA0\x80", "a\x80"})
    EXPECT_FALSE(TryUtf8ToWide(bad, out)) << bad;
  EXPECT_TRUE(TryUtf8ToWide("plain", out));
  EXPECT_EQ(out, L"plain");
  EXPECT_EQ(Utf8ToWide("a\xFF"), L"a\uFFFD");
}

TEST(Format, FormatsPrintfStyleAndRejectsMismatches) {
  EXPECT_EQ(FormatText(L"%-*.*s  |  %s", 4, 4, std::wstring(L"abcdef"), std::wstring(L"v")),
            L"abcd  |  v");
  EXPECT_EQ(FormatText(L"%d of %d, %s", 3, 70, std::wstring(L"x")), L"3 of 70, x");
  EXPECT_THROW(FormatText(L"%d", std::wstring(L"text")), EFormatError);
  EXPECT_THROW(FormatText(L"%d %d", 1), EFormatError);
}

// A width or precision written in a language file is capped: honouring %200000000d would build
// a text of that size.
TEST(Format, RefusesWidthsNoTextNeeds) {
  EXPECT_EQ(FormatText(L"%5d|%-3s|%.2s", 7, std::wstring(L"a"), std::wstring(L"xyz")),
            L"    7|a  |xy");
  EXPECT_EQ(FormatText(L"%1000d", 1).size(), 1000u);
  EXPECT_EQ(FormatText(L"100%% of %d", 2), L"100% of 2");
  for (const wchar_t* Huge : {L"%200000000d", L"%.200000000s", L"%-0001001d", L"%1.99999999999s"})
    EXPECT_THROW(FormatText(Huge, 1), EFormatError) << WideToUtf8(Huge);
}
