// The progress line: what a progress box says, on stderr.
#include "standin/host/ProgressLine.h"

#include <cstdio>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "platform/Text.h"

namespace {

// These are the full block and shade characters of a drawn bar.
bool IsBarCell(wchar_t ch) {
  return ch == L'\x2588' || ch == L'\x2591' || ch == L'\x2592' || ch == L'\x2593';
}

// Only spaces are trimmed. Text made of nothing but spaces gives an empty result.
std::wstring Trimmed(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L' ');
  if (first == std::wstring::npos)
    return {};
  return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

} // namespace

bool ProgressLine::StderrIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return ::isatty(STDERR_FILENO) != 0;
#endif
}

ProgressLine::~ProgressLine() {
  Clear();
}

// Control characters become spaces, bar cells are removed, and each line is trimmed. For example,
// {"Copying", "██  ", "a.txt"} gives "Copying - a.txt".
std::wstring ProgressLine::Text(const std::vector<std::wstring>& body) {
  std::wstring joined;
  for (const std::wstring& line : body) {
    std::wstring kept;
    for (wchar_t ch : line)
      if (!IsBarCell(ch))
        kept += ch < L' ' ? L' ' : ch;
    kept = Trimmed(kept);
    if (kept.empty())
      continue;
    joined += (joined.empty() ? L"" : L" - ") + kept;
  }
  return joined;
}

void ProgressLine::Show(const std::vector<std::wstring>& body) {
  const std::wstring text = Text(body);
  // Nothing is written for empty or unchanged text, so a redraw that only moves the bar prints
  // nothing.
  if (text.empty() || text == FLast)
    return;
  FLast = text;
  const std::string line = WideToUtf8(text);
  if (FTerminal) {
    // Back to the line's start and the rest of it erased: the new text replaces the old.
    std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
    // FShown is set only for a terminal. Otherwise Clear has nothing to erase.
    FShown = true;
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  std::fflush(stderr);
}

void ProgressLine::Clear() {
  // FLast is reset so that the same text shown again after a clear is written anew.
  FLast.clear();
  if (!FShown)
    return;
  FShown = false;
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
}
