// The one place the formatting engine is compiled: formats from language files and numbers.
#include "platform/Format.h"

#include <fmt/format.h>
#include <fmt/xchar.h>

std::wstring FormatTextList(const std::wstring& format,
                            fmt::basic_format_args<fmt::wprintf_context> args) {
  try {
    return fmt::vsprintf(fmt::wstring_view(format), args);
  } catch (const fmt::format_error& e) {
    throw EFormatError(L"Invalid format \"" + format + L"\": " +
                       std::wstring(e.what(), e.what() + std::char_traits<char>::length(e.what())));
  }
}

std::wstring ShortestNumberText(double Value) {
  const std::string Text = fmt::to_string(Value);
  return std::wstring(Text.begin(), Text.end());
}
