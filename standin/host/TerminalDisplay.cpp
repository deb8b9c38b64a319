// Showing the host's screen on the terminal.
#include "standin/host/TerminalDisplay.h"

void TerminalDisplay::Show(const CellScreen& screen) {
  int width = screen.Width(), height = screen.Height();
  FTerminal.Size(width, height);
  // A resized terminal rewraps or clears what it showed: paint it afresh.
  if (width != FWidth || height != FHeight)
    FRenderer.Invalidate();
  FWidth = width;
  FHeight = height;
  FTerminal.Write(FRenderer.Render(screen, width, height));
}
