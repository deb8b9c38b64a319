// Date-time encoding and the locale texts.
#include <clocale>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/DateTime.h"
#include "platform/Locale.h"

TEST(DateTime, EncodesKnownDays) {
  // Day 0 is 30 December 1899, so 1 January 1900 is two days later.
  EXPECT_EQ(EncodeDateTime(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDateTime(1900, 1, 1), 2.0);
  EXPECT_EQ(EncodeDateTime(2014, 2, 3), 41673.0);
  // The time is the fraction of an 86,400-second day: 17:05:09 is 61,509 seconds, about 0.7119.
  EXPECT_NEAR(EncodeDateTime(2014, 2, 3, 17, 5, 9), 41673.0 + (17 * 3600 + 5 * 60 + 9) / 86400.0,
              1e-9);
}

TEST(DateTime, DecodesWhatItEncodes) {
  // The last second of a leap day must come back in every part.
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
  // 1900 is a century year not divisible by 400, so it has no 29 February; 2000 is divisible and
  // has one.
  EXPECT_FALSE(IsValidDate(1900, 2, 29));
  EXPECT_FALSE(IsValidDate(2014, 2, 30));
  EXPECT_FALSE(IsValidDate(2014, 13, 1));
  // A negative year is refused.
  EXPECT_FALSE(IsValidDate(-1, 1, 1));
}

TEST(Locale, UpperCasesAndComparesIgnoringCase) {
  EXPECT_EQ(LocaleUpperCase(L"trojan.Win32"), L"TROJAN.WIN32");
  EXPECT_TRUE(LocaleSameText(L"Setup.EXE", L"setup.exe"));
  // Compared without case, so "alpha" comes before "Beta" though 'B' precedes 'a' in ASCII.
  EXPECT_LT(LocaleCompareText(L"alpha", L"Beta"), 0);
  EXPECT_EQ(LocaleCompareText(L"GAMMA", L"gamma"), 0);
}

// Sorting by keys must give the order of the comparison itself, for every pair, in the C locale
// and in a UTF-8 one (where the collation weights are not the characters themselves).
TEST(Locale, SortKeysOrderAsTheComparisonDoes) {
  // The names mix case, digits, punctuation, Cyrillic, accented Latin, Chinese, a no-break space
  // and the empty string.
  const std::vector<std::wstring> Names = {L"",
                                           L"a",
                                           L"A",
                                           L"alpha",
                                           L"Alpha",
                                           L"alpha2",
                                           L"Beta",
                                           L"beta-1",
                                           L"beta_1",
                                           L"Ikarus",
                                           L"K7AntiVirus",
                                           L"K7GW",
                                           L"k7gw",
                                           L"McAfee",
                                           L"McAfee-GW-Edition",
                                           L"Zillya",
                                           L"zoner",
                                           L"360",
                                           L"1",
                                           L"\u0430\u043d\u0442\u0438",
                                           L"\u0410\u041d\u0422\u0418",
                                           L"\u00e9t\u00e9",
                                           L"Etat",
                                           L"\u4e2d\u6587",
                                           L"x\u00a0y",
                                           L"!bang"};
  // A copy is kept because a later setlocale call may overwrite the string the pointer refers to.
  const char* Saved = std::setlocale(LC_ALL, nullptr);
  const std::string Restore = Saved ? Saved : "C";
  for (const char* Locale : {"C", "C.UTF-8"}) {
    // A locale the system lacks is skipped.
    if (!std::setlocale(LC_ALL, Locale))
      continue;
    for (const std::wstring& A : Names)
      for (const std::wstring& B : Names) {
        // Every ordered pair is checked, each name with itself included.
        const int ByKeys = LocaleSortKey(A).compare(LocaleSortKey(B));
        const int Direct = LocaleCompareText(A, B);
        // The key comparison may return any magnitude; (x > 0) - (x < 0) maps it to -1, 0 or 1, so
        // the direct comparison is expected to give exactly those values.
        EXPECT_EQ((ByKeys > 0) - (ByKeys < 0), Direct)
            << Locale << ": \"" << testing::PrintToString(A) << "\" vs "
            << testing::PrintToString(B);
      }
  }
  // Restores the locale the test found, so later tests run under it.
  std::setlocale(LC_ALL, Restore.c_str());
}
