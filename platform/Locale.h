// Text operations that follow the user's locale: upper-casing, comparison, date and time text.
#pragma once

#include <string>

// Upper-cases text by the user's locale rules (Cyrillic and other scripts included).
std::wstring LocaleUpperCase(const std::wstring& text);

// Compares two texts ignoring letter case, in the user locale's ordering: <0, 0 or >0.
int LocaleCompareText(const std::wstring& a, const std::wstring& b);

// A key of the text whose byte order (std::string's) is the order LocaleCompareText gives: for
// sorting many texts, each made into a key once instead of at every comparison.
std::string LocaleSortKey(const std::wstring& text);

// True when the texts are equal ignoring letter case by the user's locale rules.
bool LocaleSameText(const std::wstring& a, const std::wstring& b);

// The user locale's short date and long time texts of a date-time given as days since 1899-12-30
// (the fraction is the time of day).
std::wstring LocaleShortDate(double dateTime);
std::wstring LocaleLongTime(double dateTime);
