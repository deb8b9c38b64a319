// Drawing on the character-cell screen: text, fills, frames, separators, saved patches.
#include "standin/host/CellScreen.h"

#include <algorithm>

namespace {

// The six glyphs one frame style is drawn with: a line for each direction and the four corners.
struct FrameChars {
  wchar_t Horizontal, Vertical, TopLeft, TopRight, BottomLeft, BottomRight;
};

constexpr FrameChars SingleFrame{L'─', L'│', L'┌', L'┐', L'└', L'┘'};
constexpr FrameChars DoubleFrame{L'═', L'║', L'╔', L'╗', L'╚', L'╝'};

// Any style other than Double gets the single-line glyphs.
const FrameChars& CharsOf(BoxStyle style) {
  return style == BoxStyle::Double ? DoubleFrame : SingleFrame;
}

} // namespace

CellScreen::CellScreen(int width, int height) {
  Resize(width, height);
}

void CellScreen::Resize(int width, int height) {
  // Sizes below 1 are raised to 1, so FCells is never empty and FWidth - 1 and FHeight - 1 used as
  // clamp bounds elsewhere never go below 0. Resizing refills every cell with a blank Desktop cell
  // and hides the cursor.
  FWidth = std::max(width, 1);
  FHeight = std::max(height, 1);
  FCells.assign(static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight), Cell{});
  FCursorVisible = false;
}

// Cells are stored row by row, at index y * FWidth + x. A point off the screen reads one shared
// blank cell instead, so callers may read anywhere without checking bounds.
const Cell& CellScreen::At(int x, int y) const {
  static const Cell outside{};
  if (!Inside(x, y))
    return outside;
  return FCells[static_cast<size_t>(y) * static_cast<size_t>(FWidth) + static_cast<size_t>(x)];
}

void CellScreen::Put(int x, int y, wchar_t ch, CellColor color) {
  if (Inside(x, y))
    FCells[static_cast<size_t>(y) * static_cast<size_t>(FWidth) + static_cast<size_t>(x)] = {ch,
                                                                                             color};
}

void CellScreen::Text(int x, int y, std::wstring_view text, CellColor color) {
  for (wchar_t ch : text) {
    // Control characters would break the transcript's rows; the host shows them as blanks.
    Put(x++, y, ch < L' ' ? L' ' : ch, color);
  }
}

void CellScreen::Fill(int x1, int y1, int x2, int y2, wchar_t ch, CellColor color) {
  // The loop bounds are clamped to the screen before any Put is made. A rectangle with x2 < x1 or
  // y2 < y1 draws nothing.
  for (int y = std::max(y1, 0); y <= std::min(y2, FHeight - 1); ++y)
    for (int x = std::max(x1, 0); x <= std::min(x2, FWidth - 1); ++x)
      Put(x, y, ch, color);
}

void CellScreen::Frame(int x1, int y1, int x2, int y2, BoxStyle style, CellColor color,
                       std::wstring_view title) {
  // A frame needs two distinct columns and two distinct rows; a flat or inverted rectangle draws
  // nothing at all.
  if (x2 <= x1 || y2 <= y1)
    return;
  const auto& c = CharsOf(style);
  for (int x = x1 + 1; x < x2; ++x) {
    Put(x, y1, c.Horizontal, color);
    Put(x, y2, c.Horizontal, color);
  }
  for (int y = y1 + 1; y < y2; ++y) {
    Put(x1, y, c.Vertical, color);
    Put(x2, y, c.Vertical, color);
  }
  // The corners are put after the edges.
  Put(x1, y1, c.TopLeft, color);
  Put(x2, y1, c.TopRight, color);
  Put(x1, y2, c.BottomLeft, color);
  Put(x2, y2, c.BottomRight, color);
  if (!title.empty()) {
    // The room left for the title is the inside width, x2 - x1 - 1, less the two blanks around it.
    // For example, x1 = 0 and x2 = 10 give 9 inside columns and a room of 7.
    const int room = x2 - x1 - 3;
    if (room <= 0)
      return;
    std::wstring shown = L" " + std::wstring(title.substr(0, static_cast<size_t>(room))) + L" ";
    // With x1 = 0, x2 = 10 and the title "Results", the shown text is " Results " (9 cells). It
    // starts at 0 + 1 + (10 - 0 - 1 - 9) / 2 = 1, so it fills the inside exactly.
    const int start = x1 + 1 + (x2 - x1 - 1 - static_cast<int>(shown.size())) / 2;
    Text(start, y1, shown, color);
  }
}

void CellScreen::Separator(int x1, int x2, int y, BoxStyle lineStyle, BoxStyle frameStyle,
                           CellColor color) {
  // An inverted or one-cell span draws nothing.
  if (x2 <= x1)
    return;
  const wchar_t line = CharsOf(lineStyle).Horizontal;
  for (int x = x1 + 1; x < x2; ++x)
    Put(x, y, line, color);
  const bool doubleLine = lineStyle == BoxStyle::Double;
  const bool doubleFrame = frameStyle == BoxStyle::Double;
  // The joints where the separator meets the frame: ╟ ╢ ╠ ╣ ├ ┤ ╞ ╡.
  const wchar_t left = doubleFrame ? (doubleLine ? L'╠' : L'╟') : (doubleLine ? L'╞' : L'├');
  const wchar_t right = doubleFrame ? (doubleLine ? L'╣' : L'╢') : (doubleLine ? L'╡' : L'┤');
  // The joints are put on x1 and x2 themselves, over whatever vertical edge a frame drew there.
  Put(x1, y, left, color);
  Put(x2, y, right, color);
}

// The position is stored unclipped and may lie off the screen.
void CellScreen::SetCursor(int x, int y, bool visible) {
  FCursorX = x;
  FCursorY = y;
  FCursorVisible = visible;
}

ScreenPatch CellScreen::Save(int x1, int y1, int x2, int y2) const {
  // Example: Save(5, 2, -1, -1) on an 80 x 25 screen gives X = 5, Y = 2, Width = 75 and Height =
  // 23. When x1 lies past x2, the width drops to 0 and the patch is empty.
  if (x2 < 0 || x2 >= FWidth)
    x2 = FWidth - 1;
  if (y2 < 0 || y2 >= FHeight)
    y2 = FHeight - 1;
  x1 = std::clamp(x1, 0, FWidth - 1);
  y1 = std::clamp(y1, 0, FHeight - 1);
  ScreenPatch patch;
  patch.X = x1;
  patch.Y = y1;
  patch.Width = std::max(x2 - x1 + 1, 0);
  patch.Height = std::max(y2 - y1 + 1, 0);
  for (int y = y1; y < y1 + patch.Height; ++y)
    for (int x = x1; x < x1 + patch.Width; ++x)
      patch.Cells.push_back(At(x, y));
  return patch;
}

void CellScreen::Restore(const ScreenPatch& patch) {
  // i walks the cells in the same row-major order Save filled them. The bound check stops at a
  // patch with too few cells, and Put clips cells that now fall off a screen which has shrunk
  // since the Save.
  size_t i = 0;
  for (int y = patch.Y; y < patch.Y + patch.Height; ++y)
    for (int x = patch.X; x < patch.X + patch.Width; ++x, ++i)
      if (i < patch.Cells.size())
        Put(x, y, patch.Cells[i].Char, patch.Cells[i].Color);
}

// A row off the screen gives an empty string. Unlike Rows, the trailing blanks are kept here.
std::wstring CellScreen::Row(int y) const {
  std::wstring row;
  if (y < 0 || y >= FHeight)
    return row;
  row.reserve(static_cast<size_t>(FWidth));
  for (int x = 0; x < FWidth; ++x)
    row.push_back(At(x, y).Char);
  return row;
}

std::vector<std::wstring> CellScreen::Rows() const {
  std::vector<std::wstring> rows;
  for (int y = 0; y < FHeight; ++y) {
    auto row = Row(y);
    // On an all-blank row, find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
    // row is erased to an empty string.
    row.erase(row.find_last_not_of(L' ') + 1);
    rows.push_back(std::move(row));
  }
  return rows;
}

// Each row is searched on its own, so text that wraps from one row to the next is not found.
bool CellScreen::Contains(std::wstring_view text) const {
  for (int y = 0; y < FHeight; ++y)
    if (Row(y).find(text) != std::wstring::npos)
      return true;
  return false;
}
