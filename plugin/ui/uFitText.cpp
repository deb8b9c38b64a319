// Texts fitted to their columns with the host's cut mark.
#include "plugin/ui/uFitText.h"

#include <algorithm>

// Keeps Width-1 characters and adds the mark: "abcdef" at width 4 gives "abc" and the mark.
std::wstring CutEnd(const std::wstring& Text, size_t Width) {
  if (Text.size() <= Width)
    return Text;
  if (Width == 0)
    return std::wstring();
  return Text.substr(0, Width - 1) + CutMark;
}

// The head takes the smaller half of the kept characters: "abcdefgh" at width 5 keeps 4, so "ab",
// the mark, then "gh".
std::wstring CutMiddle(const std::wstring& Text, size_t Width) {
  if (Text.size() <= Width)
    return Text;
  if (Width == 0)
    return std::wstring();
  const size_t Kept = Width - 1;
  const size_t Head = Kept / 2;
  return Text.substr(0, Head) + CutMark + Text.substr(Text.size() - (Kept - Head));
}

// Tries the whole title and note, then a shortened note or none, then cuts the name's middle. A
// Room of zero or less means no limit.
std::wstring FitTitle(const std::function<std::wstring(const std::wstring& Name)>& WithName,
                      const std::wstring& Name, const std::wstring& Note, long long Room) {
  const std::wstring Whole = WithName(Name);
  const std::wstring Bracketed = Note.empty() ? std::wstring() : L" (" + Note + L")";
  const auto Length = [](const std::wstring& Text) { return static_cast<long long>(Text.size()); };
  if (Room <= 0 || Length(Whole) + Length(Bracketed) <= Room)
    return Whole + Bracketed;
  if (Length(Whole) <= Room) {
    // Brackets round fewer than two characters and the mark would tell nothing.
    const long long NoteRoom = Room - Length(Whole) - 3;
    if (Note.empty() || NoteRoom < 3)
      return Whole;
    return Whole + L" (" + CutEnd(Note, static_cast<size_t>(NoteRoom)) + L")";
  }
  // Fixed is what WithName adds around the name; the name always keeps at least one column.
  const long long Fixed = Length(Whole) - Length(Name);
  return WithName(CutMiddle(Name, static_cast<size_t>(std::max(Room - Fixed, 1LL))));
}
