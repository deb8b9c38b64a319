// Locale-aware text on Windows: the NLS functions under the user's default locale.
#include "platform/Locale.h"

#include <windows.h>

#include "platform/DateTime.h"

// Both LCMapStringEx calls pass the length explicitly, so no terminating null is counted. The
// first call, with no buffer, only asks for the size of the result. Empty text returns at once
// without calling the system. Any failure returns the input unchanged rather than an empty string.
std::wstring LocaleUpperCase(const std::wstring& text) {
  if (text.empty())
    return text;
  const int length = static_cast<int>(text.size());
  const int needed = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_UPPERCASE, text.c_str(), length,
                                   nullptr, 0, nullptr, nullptr, 0);
  if (needed <= 0)
    return text;
  std::wstring result(static_cast<size_t>(needed), L'\0');
  const int written = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_UPPERCASE, text.c_str(), length,
                                    result.data(), needed, nullptr, nullptr, 0);
  if (written <= 0)
    return text;
  // The second call may write fewer characters than it asked for; the string is cut to what it
  // wrote.
  result.resize(static_cast<size_t>(written));
  return result;
}

// Returns -1, 0 or 1, ignoring case under the user's locale.
int LocaleCompareText(const std::wstring& a, const std::wstring& b) {
  const int order = CompareStringEx(LOCALE_NAME_USER_DEFAULT, NORM_IGNORECASE, a.c_str(),
                                    static_cast<int>(a.size()), b.c_str(),
                                    static_cast<int>(b.size()), nullptr, nullptr, 0);
  if (order == 0) { // the call failed: the ordinal order of the upper-cased texts
    // std::wstring::compare may return any negative or positive value, so the next line folds it
    // to -1, 0 or 1.
    const int ordinal = LocaleUpperCase(a).compare(LocaleUpperCase(b));
    return ordinal < 0 ? -1 : (ordinal > 0 ? 1 : 0);
  }
  // CompareStringEx answers CSTR_LESS_THAN, CSTR_EQUAL or CSTR_GREATER_THAN (1, 2, 3), so
  // subtracting CSTR_EQUAL gives -1, 0 or 1; for example, 3 - 2 = 1.
  return order - CSTR_EQUAL;
}

std::string LocaleSortKey(const std::wstring& text) {
  // The sort key of CompareStringEx's own order under the same flags (bytes, compared as such).
  const int length = static_cast<int>(text.size());
  std::string key;
  // Empty text skips the system call; the fallback below then yields an empty key.
  if (!text.empty()) {
    const int needed = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE,
                                     text.c_str(), length, nullptr, 0, nullptr, nullptr, 0);
    if (needed > 0) {
      // A sort key is bytes, and its size is counted in bytes, although the API types the buffer
      // as wide characters; hence the cast.
      key.assign(static_cast<size_t>(needed), '\0');
      const int written =
          LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, text.c_str(),
                        length, reinterpret_cast<LPWSTR>(key.data()), needed, nullptr, nullptr, 0);
      if (written > 0) {
        key.resize(static_cast<size_t>(written));
        return key;
      }
    }
  }
  // As LocaleCompareText when the system refuses: the upper-cased text's code units in order.
  key.clear();
  // Each code unit becomes two bytes, high byte first, so comparing the keys byte by byte follows
  // the code units' order. For example, L'A' (0x0041) gives 0x00, 0x41.
  for (const wchar_t c : LocaleUpperCase(text)) {
    key += static_cast<char>(static_cast<unsigned>(c) >> 8);
    key += static_cast<char>(static_cast<unsigned>(c) & 0xFF);
  }
  return key;
}

bool LocaleSameText(const std::wstring& a, const std::wstring& b) {
  // Equality by upper-cased text, without CompareStringEx.
  return LocaleUpperCase(a) == LocaleUpperCase(b);
}

namespace {

// GetDateFormatEx and GetTimeFormatEx share this shape.
template <typename Format> std::wstring FormatLocal(double dateTime, Format format, DWORD flags) {
  // Milliseconds and weekday stay zero from the value-initialisation; only the decoded fields are
  // set.
  const TDateParts p = DecodeDateTime(dateTime);
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(p.Year);
  st.wMonth = static_cast<WORD>(p.Month);
  st.wDay = static_cast<WORD>(p.Day);
  st.wHour = static_cast<WORD>(p.Hour);
  st.wMinute = static_cast<WORD>(p.Minute);
  st.wSecond = static_cast<WORD>(p.Second);
  wchar_t buffer[128];
  const int n = format(LOCALE_NAME_USER_DEFAULT, flags, &st, nullptr, buffer,
                       static_cast<int>(sizeof buffer / sizeof buffer[0]));
  // The count includes the terminating null; 0 means the system refused the date.
  return n > 0 ? std::wstring(buffer, static_cast<size_t>(n - 1)) : std::wstring();
}

// Gives GetDateFormatEx the same shape as GetTimeFormatEx by passing null for its extra last
// argument.
int DateFormat(LPCWSTR locale, DWORD flags, const SYSTEMTIME* st, LPCWSTR format, LPWSTR buffer,
               int size) {
  return GetDateFormatEx(locale, flags, st, format, buffer, size, nullptr);
}

int TimeFormat(LPCWSTR locale, DWORD flags, const SYSTEMTIME* st, LPCWSTR format, LPWSTR buffer,
               int size) {
  return GetTimeFormatEx(locale, flags, st, format, buffer, size);
}

} // namespace

std::wstring LocaleShortDate(double dateTime) {
  // DATE_SHORTDATE selects the locale's short date pattern.
  return FormatLocal(dateTime, DateFormat, DATE_SHORTDATE);
}

std::wstring LocaleLongTime(double dateTime) {
  // Flags 0 select the locale's default time format.
  return FormatLocal(dateTime, TimeFormat, 0);
}
