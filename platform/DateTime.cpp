// Date-times as days since 1899-12-30.
#include "platform/DateTime.h"

#include <cmath>

namespace {

// Days from 1970-01-01 of a civil date (proleptic Gregorian), exact for every year.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // January and February count as the last months of the year before, so a leap day falls at the
  // very end of the shifted year: 2000-02-29 becomes year 1999, day 365 of it.
  y -= m <= 2;
  // Subtracting 399 before dividing makes the division round down for negative years, so each era
  // covers 400 whole years.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Worked case 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080; 4 * 146097 + 135080 -
  // 719468 = 0.
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& year, int& month, int& day) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // The three divisions take out the leap days, so every 365 days of doe make one year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts months from March: 0 to 9 are March to December, and 10 and 11 are January and
  // February.
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the shifted year before, so one is added back to them.
  year = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (month <= 2));
}

// 1899-12-30 counted from 1970-01-01.
constexpr long long EpochOffset = -25569;

} // namespace

bool IsValidDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
    return false;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

double EncodeDateTime(int year, int month, int day, int hour, int minute, int second) {
  const long long days = DaysFromCivil(year, static_cast<unsigned>(month),
                                       static_cast<unsigned>(day)) - EpochOffset;
  // For example, 1970-01-01 12:00 gives 0 + 25569 days, plus 43200 / 86400, which is 25569.5.
  return static_cast<double>(days) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

TDateParts DecodeDateTime(double dateTime) {
  TDateParts p;
  // Rounding to whole seconds first lets a time just under midnight carry into the next day.
  auto totalSeconds = static_cast<long long>(std::llround(dateTime * 86400.0));
  long long days = totalSeconds / 86400;
  long long secs = totalSeconds % 86400;
  // Division truncates toward zero, so a date before the epoch is moved back one day. For example,
  // -0.25 gives -21600 seconds, then days -1 and 64800 seconds, which is 1899-12-29 18:00.
  if (secs < 0) {
    secs += 86400;
    --days;
  }
  CivilFromDays(days + EpochOffset, p.Year, p.Month, p.Day);
  p.Hour = static_cast<int>(secs / 3600);
  p.Minute = static_cast<int>(secs / 60 % 60);
  p.Second = static_cast<int>(secs % 60);
  return p;
}
