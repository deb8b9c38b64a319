// Message box lines fitted to the host window: wrapping at blanks, paths cut in the middle.
#include "framework/FarMessageLines.h"

#include <algorithm>

namespace {

constexpr std::wstring_view Ellipsis = L"...";

bool IsPathLike(const std::wstring& Word) {
  return Word.find_first_of(L"/\\") != std::wstring::npos;
}

bool IsSeparator(const std::wstring& Line) {
  return !Line.empty() && (Line[0] == L'\x01' || Line[0] == L'\x02');
}

} // namespace

std::size_t MessageTextWidth(int Columns) {
  // Never so narrow that a word of a usual length has to be cut.
  return static_cast<std::size_t>(std::max(Columns - 11, 20));
}

std::wstring ShortenPath(const std::wstring& Path, std::size_t Width) {
  if (Path.size() <= Width)
    return Path;
  if (Width <= Ellipsis.size())
    return Path.substr(Path.size() - Width);
  const std::size_t Slash = Path.find_last_of(L"/\\");
  const std::size_t NameStart = Slash == std::wstring::npos ? 0 : Slash;
  const std::size_t TailLength = Path.size() - NameStart;
  if (TailLength + Ellipsis.size() >= Width)
    // Even the name does not fit: its end (the extension) says more than its start.
    return std::wstring(Ellipsis) + Path.substr(Path.size() - (Width - Ellipsis.size()));
  const std::size_t Head = Width - Ellipsis.size() - TailLength;
  // The beginning (root, first folders) and the end (the name) tell the most about a path.
  return Path.substr(0, Head) + std::wstring(Ellipsis) + Path.substr(NameStart);
}

std::vector<std::wstring> WrapMessageLine(const std::wstring& Line, std::size_t Width) {
  if (Line.size() <= Width || Width == 0)
    return {Line};
  std::vector<std::wstring> Words;
  std::size_t Start = 0;
  while (Start < Line.size()) {
    const std::size_t Blank = Line.find(L' ', Start);
    const std::size_t End = Blank == std::wstring::npos ? Line.size() : Blank;
    if (End > Start) {
      std::wstring Word = Line.substr(Start, End - Start);
      if (Word.size() > Width && IsPathLike(Word))
        Word = ShortenPath(Word, Width);
      while (Word.size() > Width) {
        Words.push_back(Word.substr(0, Width));
        Word.erase(0, Width);
      }
      Words.push_back(std::move(Word));
    }
    Start = End + 1;
  }
  std::vector<std::wstring> Result;
  std::wstring Current;
  for (auto& Word : Words) {
    if (!Current.empty() && Current.size() + 1 + Word.size() > Width) {
      Result.push_back(std::move(Current));
      Current.clear();
    }
    Current += (Current.empty() ? L"" : L" ") + Word;
  }
  if (!Current.empty() || Result.empty())
    Result.push_back(std::move(Current));
  return Result;
}

std::vector<std::wstring> FitMessageLines(const std::vector<std::wstring>& Lines,
                                          std::size_t Buttons, std::size_t Width) {
  if (Lines.size() <= Buttons + 1)
    return Lines;
  const std::size_t BodyEnd = Lines.size() - Buttons;
  std::vector<std::wstring> Result{Lines.front()};
  for (std::size_t I = 1; I < BodyEnd; ++I) {
    if (IsSeparator(Lines[I])) {
      Result.push_back(Lines[I]);
      continue;
    }
    for (auto& Piece : WrapMessageLine(Lines[I], Width))
      Result.push_back(std::move(Piece));
  }
  Result.insert(Result.end(), Lines.begin() + static_cast<std::ptrdiff_t>(BodyEnd), Lines.end());
  return Result;
}
