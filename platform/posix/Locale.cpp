// Locale-aware text on POSIX: the C library under the user's locale (the host calls setlocale).
#include "platform/Locale.h"

#include <cstdint>
#include <ctime>
#include <cwchar>
#include <cwctype>

#include "platform/DateTime.h"

std::wstring LocaleUpperCase(const std::wstring& text) {
  std::wstring result(text);
  for (auto& c : result)
    c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  return result;
}

int LocaleCompareText(const std::wstring& a, const std::wstring& b) {
  const int order = std::wcscoll(LocaleUpperCase(a).c_str(), LocaleUpperCase(b).c_str());
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::string LocaleSortKey(const std::wstring& text) {
  // wcsxfrm's weights compare with wcscmp as the texts do with wcscoll; each goes into the key
  // as four bytes, most significant first, so that bytes compare as the weights do.
  const std::wstring upper = LocaleUpperCase(text);
  std::wstring weights(upper.size() * 2 + 1, L'\0');
  size_t n = std::wcsxfrm(weights.data(), upper.c_str(), weights.size());
  if (n >= weights.size()) {
    weights.assign(n + 1, L'\0');
    n = std::wcsxfrm(weights.data(), upper.c_str(), weights.size());
  }
  std::string key;
  key.reserve(n * 4);
  for (size_t i = 0; i < n; ++i) {
    // wcscmp compares wchar_t as the signed type it is: flipping the sign bit keeps that order.
    const auto w = static_cast<uint32_t>(weights[i]) ^ 0x80000000u;
    key += static_cast<char>(w >> 24);
    key += static_cast<char>(w >> 16);
    key += static_cast<char>(w >> 8);
    key += static_cast<char>(w);
  }
  return key;
}

bool LocaleSameText(const std::wstring& a, const std::wstring& b) {
  return LocaleUpperCase(a) == LocaleUpperCase(b);
}

namespace {

std::wstring FormatLocal(double dateTime, const wchar_t* format) {
  const TDateParts p = DecodeDateTime(dateTime);
  std::tm tm{};
  tm.tm_year = p.Year - 1900;
  tm.tm_mon = p.Month - 1;
  tm.tm_mday = p.Day;
  tm.tm_hour = p.Hour;
  tm.tm_min = p.Minute;
  tm.tm_sec = p.Second;
  tm.tm_isdst = -1;
  wchar_t buffer[128];
  const size_t n = std::wcsftime(buffer, sizeof buffer / sizeof buffer[0], format, &tm);
  return std::wstring(buffer, n);
}

} // namespace

std::wstring LocaleShortDate(double dateTime) { return FormatLocal(dateTime, L"%x"); }

std::wstring LocaleLongTime(double dateTime) { return FormatLocal(dateTime, L"%X"); }
