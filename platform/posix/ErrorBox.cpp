// The last-resort error report on POSIX: one line on stderr.
#include "platform/ErrorBox.h"

#include <cstdio>

#include "platform/Text.h"

void ShowSystemErrorBox(const std::wstring& Title, const std::wstring& Text) noexcept {
  try {
    // One line, so that a log reader sees the whole report together.
    std::wstring Line = Title + L": ";
    for (size_t i = 0; i < Text.size(); ++i) {
      if (Text[i] == L'\r' || Text[i] == L'\n') {
        if (Text[i] == L'\r' && i + 1 < Text.size() && Text[i + 1] == L'\n')
          ++i;
        Line += L" | ";
      } else {
        Line += Text[i];
      }
    }
    const std::string Utf8 = WideToUtf8(Line);
    std::fprintf(stderr, "%s\n", Utf8.c_str());
    std::fflush(stderr);
  } catch (...) {
    std::fputs("Plugin error\n", stderr);
  }
}
