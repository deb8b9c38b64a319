// The checks made on a format before it is given to the formatter.
#include "platform/Format.h"

namespace {

// Far wider than any line a box or the report shows; a language file asking for more is broken
// (or hostile), and honouring it would mean a buffer of that size.
constexpr unsigned MaxFieldWidth = 1000;

} // namespace

void CheckFormatWidths(const std::wstring& format) {
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != L'%')
      continue;
    if (i + 1 < format.size() && format[i + 1] == L'%') {
      ++i;
      continue;
    }
    // Flags, then the width, then "." and the precision: every run of digits is one of them.
    for (++i; i < format.size(); ++i) {
      const wchar_t c = format[i];
      if (c >= L'0' && c <= L'9') {
        unsigned value = 0;
        for (; i < format.size() && format[i] >= L'0' && format[i] <= L'9'; ++i) {
          value = value * 10 + static_cast<unsigned>(format[i] - L'0');
          if (value > MaxFieldWidth)
            throw EFormatError(L"Invalid format \"" + format + L"\": field width too large");
        }
        --i;
      } else if (c != L'-' && c != L'+' && c != L' ' && c != L'#' && c != L'.' && c != L'*') {
        break;
      }
    }
  }
}
