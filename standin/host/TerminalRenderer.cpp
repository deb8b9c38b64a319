// Rendering cell screens as terminal output: Far's palette, UTF-8 text and minimal updates.
#include "standin/host/TerminalRenderer.h"

#include <algorithm>

namespace {

// Encodes one code point as UTF-8 by its size class: U+00E9 gives 0xC3 0xA9, and U+20AC gives 0xE2
// 0x82 0xAC. Callers pass only what Printable lets through, so no surrogate half reaches it.
void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    out.push_back(static_cast<char>(0xC0 | ch >> 6));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | ch >> 12));
    out.push_back(static_cast<char>(0x80 | (ch >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | ch >> 18));
    out.push_back(static_cast<char>(0x80 | (ch >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

// Cursor positions are 1-based with the row first, so the cell x=0, y=0 becomes ESC [1;1H.
void MoveTo(std::string& out, int x, int y) {
  out += "\x1b[" + std::to_string(y + 1) + ";" + std::to_string(x + 1) + "H";
}

// Ranges of characters a terminal draws zero or two cells wide (combining marks, East Asian
// wide and full-width forms, emoji). The locale's wcwidth is no help: the host may run under
// the C locale while the terminal speaks UTF-8.
bool TakesOtherThanOneCell(char32_t ch) {
  struct Range {
    char32_t First, Last;
  };
  static constexpr Range ranges[] = {
      {0x0300, 0x036F},   {0x0483, 0x0489},   {0x0591, 0x05BD},   {0x0610, 0x061A},
      {0x064B, 0x065F},   {0x0E31, 0x0E31},   {0x0E34, 0x0E3A},   {0x1100, 0x115F},
      {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x20D0, 0x20FF},
      {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
      {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE00, 0xFE0F},
      {0xFE20, 0xFE2F},   {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},
      {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
  };
  // The table is scanned linearly, so its order does not matter; a code point in no range counts
  // as one cell wide.
  return std::any_of(std::begin(ranges), std::end(ranges),
                     [ch](const Range& r) { return ch >= r.First && ch <= r.Last; });
}

} // namespace

std::string TerminalRenderer::ColorSequence(CellColor color) {
  // Every sequence starts with parameter 0, which resets all attributes, so nothing set for the
  // previous colour carries over.
  switch (color) {
  case CellColor::Desktop:
    return "\x1b[0;37;40m";
  case CellColor::Panel:
    return "\x1b[0;96;44m";
  case CellColor::PanelCursor:
  case CellColor::KeyBar:
  case CellColor::BoxFocus:
  case CellColor::EditorTitle:
    return "\x1b[0;30;46m";
  case CellColor::Box:
    return "\x1b[0;30;47m";
  case CellColor::BoxSelected:
  case CellColor::ListCurrent:
    return "\x1b[0;97;40m";
  case CellColor::ListMark:
    return "\x1b[0;93;47m";
  case CellColor::ListCurrentMark:
    return "\x1b[0;93;40m";
  case CellColor::BoxDisabled:
    return "\x1b[0;90;47m";
  case CellColor::Warning:
    return "\x1b[0;97;41m";
  case CellColor::WarningFocus:
    return "\x1b[0;30;47m";
  case CellColor::Editor:
    return "\x1b[0;96;44m";
  }
  // Reached only for a value outside the named colours: the terminal's default attributes.
  return "\x1b[0m";
}

wchar_t TerminalRenderer::Printable(wchar_t ch) {
  const auto code = static_cast<char32_t>(ch);
  // C0 controls, DEL and the C1 range would act on the terminal instead of filling a cell, and
  // lone surrogates have no UTF-8 form; U+4E00 becomes '?' while 'A' passes unchanged.
  if (code < 0x20 || (code >= 0x7F && code < 0xA0) || (code >= 0xD800 && code <= 0xDFFF) ||
      code > 0x10FFFF || TakesOtherThanOneCell(code))
    return L'?';
  return ch;
}

std::string TerminalRenderer::Render(const CellScreen& screen, int terminalWidth,
                                     int terminalHeight) {
  std::string out;
  // Only the overlap of screen and terminal is drawn; a negative size is clamped to 0.
  const int width = std::max(std::min(screen.Width(), terminalWidth), 0);
  const int height = std::max(std::min(screen.Height(), terminalHeight), 0);
  // A changed visible size forces a full repaint, because FShown's rows have the width it was
  // built with.
  const bool full = !FValid || width != FWidth || height != FHeight;
  if (full) {
    // After the clear, FShown holds default cells that no longer describe the terminal, so a full
    // frame draws every cell whether or not it matches.
    out += "\x1b[0m\x1b[2J";
    FShown.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Cell{});
    FWidth = width;
    FHeight = height;
    FValid = true;
  }
  // Where the terminal's cursor is and which colour it writes with; -1 when not known.
  int atX = -1, atY = -1;
  // The previous frame ended with a reset, so no CellColor is current until the first one is sent.
  int colorNow = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Cell& cell = screen.At(x, y);
      Cell& shown =
          FShown[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      if (!full && cell == shown)
        continue;
      // A run of changed cells needs one move: if cells 3 and 4 of row 2 change, one ESC [3;4H
      // precedes both characters, because writing cell 3 leaves the cursor on cell 4.
      if (atX != x || atY != y)
        MoveTo(out, x, y);
      if (colorNow != static_cast<int>(cell.Color)) {
        out += ColorSequence(cell.Color);
        colorNow = static_cast<int>(cell.Color);
      }
      AppendUtf8(out, static_cast<char32_t>(Printable(cell.Char)));
      shown = cell;
      // Past the last column the cursor waits to wrap, but no cell is there: the next cell
      // always gets an explicit move.
      atX = x + 1;
      atY = y;
    }
  }
  // Ending on default attributes keeps later output to the terminal from inheriting a panel
  // colour.
  if (colorNow >= 0)
    out += "\x1b[0m";
  const bool cursor = screen.CursorVisible() && screen.CursorX() >= 0 && screen.CursorX() < width &&
                      screen.CursorY() >= 0 && screen.CursorY() < height;
  // FCursorState starts at -1, so the first frame always sends show or hide, and later frames only
  // when the state flips; the move is sent every frame, because drawing cells moved the cursor.
  if (cursor) {
    MoveTo(out, screen.CursorX(), screen.CursorY());
    if (FCursorState != 1)
      out += "\x1b[?25h";
    FCursorState = 1;
  } else if (FCursorState != 0) {
    out += "\x1b[?25l";
    FCursorState = 0;
  }
  return out;
}
