// Wrapping of box texts and shortening of paths to the width the host shows whole.
#include "plugin/uBoxText.h"

#include <algorithm>

#include "framework/FarScreen.h"

std::size_t BoxTextWidth() {
  // The host caps a box at the screen's width less 11 columns; its frame and margins take 10
  // more, and a line that would not fit turns into a scrolling edit field.
  const int Width = TFarScreen::Width() - 21;
  return static_cast<std::size_t>(std::max(Width, 20));
}

std::vector<std::wstring> BoxTextLines(const std::wstring& Text, std::size_t Width) {
  Width = std::max<std::size_t>(Width, 1);
  std::vector<std::wstring> Lines;
  std::size_t Start = 0;
  for (;;) {
    const std::size_t End = std::min(Text.find(L'\n', Start), Text.size());
    std::wstring Rest = Text.substr(Start, End - Start);
    while (Rest.size() > Width) {
      std::size_t Break = Rest.rfind(L' ', Width);
      const bool AtBlank = Break != std::wstring::npos && Break > 0;
      if (!AtBlank)
        Break = Width;
      Lines.push_back(Rest.substr(0, Break));
      Rest.erase(0, AtBlank ? Break + 1 : Break);
    }
    Lines.push_back(Rest);
    if (End >= Text.size())
      break;
    Start = End + 1;
  }
  return Lines;
}

std::wstring BoxPathLine(const std::wstring& Path, std::size_t Width) {
  static const std::wstring Gap = L"...";
  if (Path.size() <= Width || Width <= Gap.size())
    return Path.size() <= Width ? Path : Path.substr(0, Width);
  const std::size_t Slash = Path.find_last_of(L"/\\");
  const std::size_t NameLength = Slash == std::wstring::npos ? Path.size() : Path.size() - Slash;
  // The name (with its separator) is kept whole when there is room for a little of the start.
  const std::size_t Room = Width - Gap.size();
  const std::size_t Tail = NameLength + 4 <= Room ? std::max(NameLength, Room / 2) : Room;
  return Path.substr(0, Room - Tail) + Gap + Path.substr(Path.size() - Tail);
}
