// Checks of a dialog's geometry from its items as the host holds them: every text inside the
// frame and within its own item, no two controls on the same cells, no two hotkeys alike.
#pragma once

#include <string>
#include <vector>

#include "framework/far3/Far3.h"

class HostDialog;

namespace e2e {

// What the checks need of a dialog item: coordinates relative to the dialog, as DialogInit and
// DM_SETITEMPOSITION give them.
struct TLayoutItem {
  FARDIALOGITEMTYPES Type = DI_TEXT;
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  FARDIALOGITEMFLAGS Flags = 0;
  std::wstring Text;
};

struct TDialogLayout {
  int Width = 0, Height = 0;
  std::vector<TLayoutItem> Items;
};

TDialogLayout LayoutOf(const HostDialog& Dialog);

// One line per fault, naming the item by its text. The outer frame is the first box item; a
// dialog without one is framed by its own edges.
std::vector<std::wstring> LayoutFaults(const TDialogLayout& Layout);

// The text as the host draws it: the hotkey marker left out, "&&" shown as "&".
std::wstring ShownText(const TLayoutItem& Item);
// The hotkey marked with '&', upper case; 0 when the item has none.
wchar_t HotkeyOf(const TLayoutItem& Item);

} // namespace e2e
