// printf-style formatting of texts from language files, checked at run time.
#pragma once

#include <string>

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include "platform/Exception.h"

// Formats a printf-style wide format (%d, %s, %-*.*s, %%). A conversion that does not fit
// its argument, or a missing argument, raises EFormatError instead of undefined behaviour.
template <typename... Args> std::wstring FormatText(const std::wstring& format, const Args&... args) {
  try {
    return fmt::sprintf(format, args...);
  } catch (const fmt::format_error& e) {
    throw EFormatError(L"Invalid format \"" + format + L"\": " +
                       std::wstring(e.what(), e.what() + std::char_traits<char>::length(e.what())));
  }
}
