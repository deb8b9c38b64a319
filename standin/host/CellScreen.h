// The stand-in host's character-cell screen: what the host shows, cell by cell, with attributes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a cell shows besides its character. The transcript prints characters only; attributes are
// there for renderers (a terminal) and for tests that check focus and selection.
enum class CellColor : std::uint8_t {
  Desktop,         // the background behind every window
  Panel,           // panel frame and items
  PanelCursor,     // the current panel item
  KeyBar,          // the bottom key bar
  Box,             // a message box or dialog
  BoxFocus,        // the focused control of a box or dialog (button, edit line)
  BoxSelected,     // the current row of a list inside a box or dialog
  ListCurrent,     // the current row of a list box: its colour is all that tells it
  ListMark,        // a list row's "»" (its text goes on past the list's edge)
  ListCurrentMark, // the same on the current row
  BoxDisabled,     // a disabled control
  Warning,         // a warning message box
  WarningFocus,    // the focused button of a warning box
  Editor,          // an editor or viewer window
  EditorTitle,     // its title line
};

enum class BoxStyle { Single, Double };

struct Cell {
  wchar_t Char = L' ';
  CellColor Color = CellColor::Desktop;
  bool operator==(const Cell&) const = default;
};

// A rectangle of cells cut out of the screen, to be put back later (SaveScreen, boxes).
struct ScreenPatch {
  int X = 0, Y = 0, Width = 0, Height = 0;
  std::vector<Cell> Cells;
};

// Every drawing call clips at the screen's edges, so callers may draw partly off screen.
class CellScreen {
public:
  CellScreen(int width, int height);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // Resizing clears the screen.
  void Resize(int width, int height);

  const Cell& At(int x, int y) const;
  void Put(int x, int y, wchar_t ch, CellColor color);
  // Text from (x, y) to the right; characters past the right edge are dropped.
  void Text(int x, int y, std::wstring_view text, CellColor color);
  void Fill(int x1, int y1, int x2, int y2, wchar_t ch, CellColor color);
  // A frame on the given corners (inclusive), its inside left as it is. A non-empty title sits
  // centred in the top edge with one blank on each side, cut to fit.
  void Frame(int x1, int y1, int x2, int y2, BoxStyle style, CellColor color,
             std::wstring_view title = {});
  // A horizontal separator from x1 to x2 on row y whose ends join a frame of style frameStyle
  // (the host's "╟───╢" inside a double frame).
  void Separator(int x1, int x2, int y, BoxStyle lineStyle, BoxStyle frameStyle, CellColor color);

  // The cursor of the focused edit line; not drawn in the text rows.
  void SetCursor(int x, int y, bool visible);
  int CursorX() const { return FCursorX; }
  int CursorY() const { return FCursorY; }
  bool CursorVisible() const { return FCursorVisible; }

  // x2/y2 below 0 mean the right/bottom edge; the rectangle is clipped to the screen.
  ScreenPatch Save(int x1, int y1, int x2, int y2) const;
  void Restore(const ScreenPatch& patch);

  std::wstring Row(int y) const;
  // The rows right-trimmed: the screen as text.
  std::vector<std::wstring> Rows() const;
  // Whether text appears anywhere on the screen.
  bool Contains(std::wstring_view text) const;

private:
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < FWidth && y < FHeight; }

  int FWidth;
  int FHeight;
  std::vector<Cell> FCells;
  int FCursorX = 0, FCursorY = 0;
  bool FCursorVisible = false;
};
