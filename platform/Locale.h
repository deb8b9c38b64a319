// Text operations that follow the user's locale: upper-casing, comparison, date and time text.
#pragma once

#include <string>

// Upper-cases text by the user's locale rules (Cyrillic and other scripts included).
std::wstring LocaleUpperCase(const std::wstring& text);

// Compares two texts ignoring letter case, in the user locale's ordering: <0, 0 or >0.
int LocaleCompareText(const std::wstring& a, const std::wstring& b);

// True when the texts are equal ignoring letter case by the user's locale rules.
bool LocaleSameText(const std::wstring& a, const std::wstring& b);

// The user locale's short date and long time texts of a date-time given as days since 1899-12-30
// (the fraction is the time of day).
std::wstring LocaleShortDate(double dateTime);
std::wstring LocaleLongTime(double dateTime);
