// printf-style formatting of texts from language files, checked at run time.
#pragma once

#include <string>

#include <fmt/printf.h>

#include "platform/Exception.h"

// Raises EFormatError for a width or precision written in the format beyond what any text needs.
void CheckFormatWidths(const std::wstring& format);

// FormatText with its arguments gathered into fmt's type-erased list. The formatting engine is
// compiled in Format.cpp alone, so that the library carries one copy of it, not one per caller.
std::wstring FormatTextList(const std::wstring& format,
                            fmt::basic_format_args<fmt::wprintf_context> args);

// Formats a printf-style wide format (%d, %s, %-*.*s, %%). A conversion that does not fit
// its argument, a missing argument, or a width written in the format above 1000 raises
// EFormatError instead of undefined behaviour or an enormous text.
template <typename... Args>
std::wstring FormatText(const std::wstring& format, const Args&... args) {
  return FormatTextList(format, fmt::make_wprintf_args(args...));
}

// The shortest text that reads back as Value ("0.1", "1e+300"), in the C locale's form.
std::wstring ShortestNumberText(double Value);
