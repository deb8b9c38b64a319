// Date-times as the system keeps them: double days since 1899-12-30, the fraction the time of day.
#pragma once

struct TDateParts {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};

// True for a valid calendar date (proleptic Gregorian, years 1 to 9999).
bool IsValidDate(int year, int month, int day);

// The date-time of a valid date and time of day; callers check validity first.
double EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// The parts of a date-time, the time rounded to the nearest second.
TDateParts DecodeDateTime(double dateTime);
