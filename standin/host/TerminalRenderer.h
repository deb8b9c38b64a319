// Drawing the host's cell screen on a terminal: colours, and only the cells that changed.
#pragma once

#include <string>
#include <vector>

#include "standin/host/CellScreen.h"

// Keeps what the terminal shows and answers each new frame with the bytes (cursor moves,
// SGR colours, UTF-8 text) that turn the last frame into it, so that a progress box redrawn in
// place costs a few cells and nothing flickers. The terminal is assumed to speak UTF-8 and the
// ECMA-48 sequences every emulator of the last decades knows.
class TerminalRenderer {
public:
  // The bytes for screen on a terminal of the given size; cells beyond either edge are left out.
  std::string Render(const CellScreen& screen, int terminalWidth, int terminalHeight);
  // The terminal's contents are unknown (first frame, resize, something else wrote to it): the
  // next frame clears it and paints every cell.
  void Invalidate() { FValid = false; }

  // The SGR sequence of a colour: Far's classic palette in the 16 ANSI colours.
  static std::string ColorSequence(CellColor color);
  // The character as the terminal shows it in one cell: controls and characters that take no
  // cell or two cells become '?', so that the columns stay where the host put them.
  static wchar_t Printable(wchar_t ch);

private:
  std::vector<Cell> FShown; // what the terminal shows, FWidth x FHeight
  int FWidth = 0, FHeight = 0;
  bool FValid = false;
  int FCursorState = -1; // -1 unknown, 0 hidden, 1 shown
};
