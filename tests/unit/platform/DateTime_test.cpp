// Date-time encoding and the locale texts.
#include <gtest/gtest.h>

#include "platform/DateTime.h"
#include "platform/Locale.h"

TEST(DateTime, EncodesKnownDays) {
  EXPECT_EQ(EncodeDateTime(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDateTime(1900, 1, 1), 2.0);
  EXPECT_EQ(EncodeDateTime(2014, 2, 3), 41673.0);
  EXPECT_NEAR(EncodeDateTime(2014, 2, 3, 17, 5, 9), 41673.0 + (17 * 3600 + 5 * 60 + 9) / 86400.0,
              1e-9);
}

TEST(DateTime, DecodesWhatItEncodes) {
  const TDateParts p = DecodeDateTime(EncodeDateTime(2024, 2, 29, 23, 59, 59));
  EXPECT_EQ(p.Year, 2024);
  EXPECT_EQ(p.Month, 2);
  EXPECT_EQ(p.Day, 29);
  EXPECT_EQ(p.Hour, 23);
  EXPECT_EQ(p.Minute, 59);
  EXPECT_EQ(p.Second, 59);
}

TEST(DateTime, ValidatesCalendarDates) {
  EXPECT_TRUE(IsValidDate(2000, 2, 29));
  EXPECT_FALSE(IsValidDate(1900, 2, 29));
  EXPECT_FALSE(IsValidDate(2014, 2, 30));
  EXPECT_FALSE(IsValidDate(2014, 13, 1));
  EXPECT_FALSE(IsValidDate(-1, 1, 1));
}

TEST(Locale, UpperCasesAndComparesIgnoringCase) {
  EXPECT_EQ(LocaleUpperCase(L"trojan.Win32"), L"TROJAN.WIN32");
  EXPECT_TRUE(LocaleSameText(L"Setup.EXE", L"setup.exe"));
  EXPECT_LT(LocaleCompareText(L"alpha", L"Beta"), 0);
  EXPECT_EQ(LocaleCompareText(L"GAMMA", L"gamma"), 0);
}
