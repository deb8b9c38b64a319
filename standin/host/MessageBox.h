// The host's message box: layout and drawing of a titled box with body lines and buttons.
#pragma once

#include <string>
#include <vector>

#include "standin/host/CellScreen.h"

struct MessageBoxModel {
  std::wstring Title;
  std::vector<std::wstring> Body;    // "\x01..." a single separator, "\x02..." a double one
  std::vector<std::wstring> Buttons; // "&" marks the hotkey letter
  bool Warning = false;
  bool LeftAlign = false;
  int Focus = 0; // the focused button
};

// The box as the host places it: centred, as wide as its longest line (at most the screen's
// width less 11), a frame inset in a filled area, the title in the frame, buttons on their own
// row. The host wraps no line: a line wider than the box becomes a read-only edit field that
// shows only its first columns.
struct MessageBoxLayout {
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;                // the filled area
  std::vector<std::wstring> Lines;                   // body lines as given
  std::vector<bool> EditFields;                      // per line: shown as an edit field
  int TextWidth = 0;                                 // the columns a line may take
  std::vector<std::pair<int, std::wstring>> Buttons; // column and drawn text of each button
};

MessageBoxLayout LayoutMessageBox(const MessageBoxModel& model, int screenWidth, int screenHeight);
void DrawMessageBox(CellScreen& screen, const MessageBoxModel& model);
// The button whose hotkey (the letter after "&") is ch, case-insensitively; -1 when none.
int FindHotkey(const std::vector<std::wstring>& buttons, wchar_t ch);
// A button's text without its "&".
std::wstring StripHotkey(const std::wstring& text);
