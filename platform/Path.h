// The separator between directory and file names on the system the plugin runs on.
#pragma once

#include <string>

#ifdef _WIN32
inline constexpr wchar_t PathDelimiter = L'\\';
#else
inline constexpr wchar_t PathDelimiter = L'/';
#endif

// Directory followed by the separator, unless it already ends with one.
inline std::wstring IncludeTrailingPathDelimiter(const std::wstring& Directory) {
  if (!Directory.empty() && Directory.back() == PathDelimiter)
    return Directory;
  return Directory + PathDelimiter;
}
