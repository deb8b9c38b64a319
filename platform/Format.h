// printf-style formatting of texts from language files, checked at run time.
#pragma once

#include <string>

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include "platform/Exception.h"

// Raises EFormatError for a width or precision written in the format beyond what any text needs.
void CheckFormatWidths(const std::wstring& format);

// Formats a printf-style wide format (%d, %s, %-*.*s, %%). A conversion that does not fit
// its argument, a missing argument, or a width written in the format above 1000 raises
// EFormatError instead of undefined behaviour or an enormous text.
template <typename... Args>
std::wstring FormatText(const std::wstring& format, const Args&... args) {
  CheckFormatWidths(format);
  try {
    return fmt::sprintf(format, args...);
  } catch (const fmt::format_error& e) {
    throw EFormatError(L"Invalid format \"" + format + L"\": " +
                       std::wstring(e.what(), e.what() + std::char_traits<char>::length(e.what())));
  }
}
