// Rendering the host's screen on a terminal, checked by replaying the output on a small emulator.
#include <gtest/gtest.h>

#include "platform/Text.h"
#include "standin/host/TerminalRenderer.h"

namespace {

// Just enough of a VT terminal to replay what the renderer writes: cursor moves, SGR, clearing,
// cursor visibility, UTF-8 text with the pending wrap after the last column. Anything else the
// renderer sends fails the test.
class MiniTerminal {
public:
  MiniTerminal(int width, int height)
      : Width(width), Height(height), Chars(Size(), L' '), Colors(Size(), "\x1b[0m") {}

  void Apply(const std::string& bytes) {
    const std::wstring text = Utf8ToWide(bytes);
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != L'\x1b') {
        Print(text[i]);
        continue;
      }
      ASSERT_LT(i + 1, text.size());
      ASSERT_EQ(text[i + 1], L'[');
      size_t end = i + 2;
      while (end < text.size() && (text[end] < 0x40 || text[end] > 0x7E))
        ++end;
      ASSERT_LT(end, text.size());
      const std::wstring params = text.substr(i + 2, end - i - 2);
      const wchar_t final = text[end];
      if (final == L'H') {
        const size_t semi = params.find(L';');
        Y = std::stoi(params.substr(0, semi)) - 1;
        X = std::stoi(params.substr(semi + 1)) - 1;
        ASSERT_TRUE(X >= 0 && X < Width && Y >= 0 && Y < Height) << "move to " << X << "," << Y;
        WrapPending = false;
      } else if (final == L'm') {
        Sgr = WideToUtf8(text.substr(i, end - i + 1));
      } else if (final == L'J') {
        ASSERT_EQ(params, L"2");
        std::fill(Chars.begin(), Chars.end(), L' ');
        std::fill(Colors.begin(), Colors.end(), Sgr);
      } else if (final == L'h' || final == L'l') {
        ASSERT_EQ(params, L"?25");
        CursorShown = final == L'h';
      } else {
        FAIL() << "unexpected sequence " << WideToUtf8(text.substr(i, end - i + 1));
      }
      i = end;
    }
  }

  int Width, Height;
  std::vector<wchar_t> Chars;
  std::vector<std::string> Colors;
  int X = 0, Y = 0;
  bool CursorShown = true;

private:
  size_t Size() const { return static_cast<size_t>(Width * Height); }
  void Print(wchar_t ch) {
    if (WrapPending) {
      X = 0;
      ++Y;
      WrapPending = false;
    }
    ASSERT_LT(Y, Height) << "the terminal would scroll";
    const auto at = static_cast<size_t>(Y * Width + X);
    Chars[at] = ch;
    Colors[at] = Sgr;
    if (X + 1 == Width)
      WrapPending = true;
    else
      ++X;
  }

  std::string Sgr = "\x1b[0m";
  bool WrapPending = false;
};

void ExpectShows(const MiniTerminal& terminal, const CellScreen& screen) {
  for (int y = 0; y < terminal.Height; ++y)
    for (int x = 0; x < terminal.Width; ++x) {
      const auto at = static_cast<size_t>(y * terminal.Width + x);
      const Cell& cell = screen.At(x, y);
      ASSERT_EQ(terminal.Chars[at], TerminalRenderer::Printable(cell.Char)) << x << "," << y;
      ASSERT_EQ(terminal.Colors[at], TerminalRenderer::ColorSequence(cell.Color)) << x << "," << y;
    }
}

// A desktop with a warning box and a dialog with a focused button and a list selection.
CellScreen SampleScreen() {
  CellScreen screen(40, 12);
  screen.Fill(0, 0, 39, 11, L' ', CellColor::Panel);
  screen.Frame(0, 0, 39, 10, BoxStyle::Double, CellColor::Panel, L"/home");
  screen.Text(0, 11, L"1Help 2Menu 3View", CellColor::KeyBar);
  screen.Fill(4, 2, 30, 8, L' ', CellColor::Box);
  screen.Frame(6, 3, 28, 7, BoxStyle::Double, CellColor::Box, L"VirusTotal");
  screen.Text(8, 4, L"Alpha AV   Trojan", CellColor::BoxSelected);
  screen.Text(8, 5, L"Бета  Ω", CellColor::Box);
  screen.Text(10, 6, L"[ OK ]", CellColor::BoxFocus);
  screen.Text(18, 6, L"[ Rescan ]", CellColor::BoxDisabled);
  screen.Text(32, 2, L"Error!", CellColor::Warning);
  screen.Text(32, 3, L"[ Ok ]", CellColor::WarningFocus);
  return screen;
}

TEST(TerminalRenderer, FirstFramePaintsEveryCellInItsColour) {
  const CellScreen screen = SampleScreen();
  TerminalRenderer renderer;
  MiniTerminal terminal(40, 12);
  terminal.Apply(renderer.Render(screen, 40, 12));
  ExpectShows(terminal, screen);
  EXPECT_FALSE(terminal.CursorShown);
}

TEST(TerminalRenderer, LaterFramesRepaintOnlyWhatChanged) {
  CellScreen screen = SampleScreen();
  TerminalRenderer renderer;
  MiniTerminal terminal(40, 12);
  terminal.Apply(renderer.Render(screen, 40, 12));

  EXPECT_EQ(renderer.Render(screen, 40, 12), "") << "an unchanged frame writes nothing";
  // A progress text redrawn in place, and the cells on both sides of a line break: the last
  // column of one row and the first of the next.
  screen.Text(8, 5, L"Бета  Ж", CellColor::Box);
  screen.Put(39, 3, L'x', CellColor::Warning);
  screen.Put(0, 4, L'y', CellColor::BoxFocus);
  const std::string diff = renderer.Render(screen, 40, 12);
  EXPECT_EQ(diff.find("\x1b[2J"), std::string::npos);
  EXPECT_LT(diff.size(), 80u) << "only three cells changed";
  terminal.Apply(diff);
  ExpectShows(terminal, screen);

  // The edit line's cursor is shown where the screen has it, and hidden again.
  screen.SetCursor(12, 5, true);
  terminal.Apply(renderer.Render(screen, 40, 12));
  EXPECT_TRUE(terminal.CursorShown);
  EXPECT_EQ(terminal.X, 12);
  EXPECT_EQ(terminal.Y, 5);
  screen.SetCursor(12, 5, false);
  terminal.Apply(renderer.Render(screen, 40, 12));
  EXPECT_FALSE(terminal.CursorShown);
}

TEST(TerminalRenderer, SmallerTerminalShowsTheTopLeftAndInvalidateRepaints) {
  CellScreen screen = SampleScreen();
  TerminalRenderer renderer;
  MiniTerminal small(30, 8);
  small.Apply(renderer.Render(screen, 30, 8));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 30; ++x)
      ASSERT_EQ(small.Chars[static_cast<size_t>(y * 30 + x)],
                TerminalRenderer::Printable(screen.At(x, y).Char));

  // Something else wrote on the terminal: after Invalidate the whole frame comes again.
  MiniTerminal fresh(40, 12);
  renderer.Invalidate();
  fresh.Apply(renderer.Render(screen, 40, 12));
  ExpectShows(fresh, screen);
}

TEST(TerminalRenderer, CharactersThatWouldShiftTheColumnsAreReplaced) {
  EXPECT_EQ(TerminalRenderer::Printable(L'я'), L'я');
  EXPECT_EQ(TerminalRenderer::Printable(L'═'), L'═');
  EXPECT_EQ(TerminalRenderer::Printable(L'\x1b'), L'?');
  EXPECT_EQ(TerminalRenderer::Printable(L'\x9b'), L'?'); // C1 CSI
  EXPECT_EQ(TerminalRenderer::Printable(L'中'), L'?');
  EXPECT_EQ(TerminalRenderer::Printable(L'\x301'), L'?'); // combining accent
}

} // namespace
