// Drawing a stand-in host dialog on the cell screen, item by item, the way the host shows it.
#include "standin/host/DialogWindow.h"

#include <algorithm>

namespace {

// The text as shown: the first "&" marks the hotkey and is not drawn unless asked for.
std::wstring ShownText(const std::wstring& Text, bool ShowAmpersand) {
  if (ShowAmpersand)
    return Text;
  std::wstring result = Text;
  const size_t amp = result.find(L'&');
  if (amp != std::wstring::npos)
    result.erase(amp, 1);
  return result;
}

// A list row as the host's menu shows it: every '&' as typed, unless the list is flagged
// DIF_LISTNOAMPERSAND, which makes the first lone '&' a hidden hotkey marker and "&&" one '&'.
std::wstring ListRowText(const std::wstring& Text, bool Hotkeys) {
  if (!Hotkeys)
    return Text;
  std::wstring result;
  bool marked = false;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == L'&') {
      if (i + 1 < Text.size() && Text[i + 1] == L'&')
        ++i;
      else if (!marked) {
        marked = true;
        continue;
      }
    }
    result.push_back(Text[i]);
  }
  return result;
}

// A list box's scrollbar (far/vmenu.cpp with far/interf.cpp's scrollbar): shown when more rows
// are visible (not hidden) than fit. Between its arrows a field of rows - 2 cells holds a thumb
// as long as the share of rows shown, placed by the share of rows above the first one shown;
// only a list scrolled to its very top or bottom has the thumb in the field's first or last
// cell. (Fitted to the real host's pictures over 11, 21 and 70 rows.)
struct ListScrollBar {
  bool Shown = false;
  int ThumbStart = 0; // in the field, from 0
  int ThumbEnd = 0;   // one past the thumb
};

// Round(Part * Of / Whole), halves up, in whole numbers.
int RoundedShare(long long Part, long long Of, long long Whole) {
  return static_cast<int>((2 * Part * Of + Whole) / (2 * Whole));
}

ListScrollBar ListScrollBarOf(const DialogItemState& Item, int Rows) {
  ListScrollBar Bar;
  long long Count = 0, Above = 0;
  for (size_t i = 0; i < Item.List.size(); ++i) {
    if ((Item.List[i].Flags & LIF_HIDDEN) != 0)
      continue;
    ++Count;
    if (static_cast<intptr_t>(i) < Item.ListTop)
      ++Above;
  }
  if (Rows < 2 || Count <= Rows)
    return Bar;
  Bar.Shown = true;
  const int Field = Rows - 2;
  if (Field <= 0)
    return Bar;
  const int Size = std::max(1, RoundedShare(Rows, Field, Count));
  int Start = RoundedShare(Above, Field, Count);
  int End = std::min(Start + Size, Field);
  const bool AtTop = Above == 0;
  const bool AtBottom = Above + Rows >= Count;
  if (!AtBottom && End >= Field) {
    Start -= End - (Field - 1);
    End = Field - 1;
  }
  if (!AtTop && Start < 1)
    Start = 1;
  Bar.ThumbStart = std::clamp(Start, 0, Field);
  Bar.ThumbEnd = std::clamp(std::max(End, Bar.ThumbStart + 1), 0, Field);
  return Bar;
}

void DrawScrollBar(CellScreen& Screen, int Column, int Top, int Rows, const ListScrollBar& Bar,
                   CellColor Color) {
  Screen.Put(Column, Top, L'\u25B2', Color);
  for (int Cell = 0; Cell < Rows - 2; ++Cell)
    Screen.Put(Column, Top + 1 + Cell,
               Cell >= Bar.ThumbStart && Cell < Bar.ThumbEnd ? L'\u2588' : L'\u2591', Color);
  Screen.Put(Column, Top + Rows - 1, L'\u25BC', Color);
}

// The rows of a list box from its top entry (far/vmenu.cpp, the menu's layout): two columns
// before each text (the check mark's and the left scroll mark's), the text, and a last column
// that shows "»" on a row cut short. The current row is told by its colour alone, over the
// whole width.
void DrawListRows(CellScreen& Screen, const DialogItemState& Item, int Left, int Top, int Right,
                  int Bottom, CellColor Normal) {
  const bool Hotkeys = (Item.Flags & DIF_LISTNOAMPERSAND) != 0;
  size_t Entry = static_cast<size_t>(std::max<intptr_t>(Item.ListTop, 0));
  for (int Row = Top; Row <= Bottom; ++Row) {
    while (Entry < Item.List.size() && (Item.List[Entry].Flags & LIF_HIDDEN) != 0)
      ++Entry;
    if (Entry >= Item.List.size())
      break;
    const DialogListEntry& Shown = Item.List[Entry];
    const bool Current = static_cast<intptr_t>(Entry) == Item.ListPos;
    const CellColor RowColor =
        Current ? CellColor::ListCurrent
                : ((Shown.Flags & LIF_DISABLE) != 0 ? CellColor::BoxDisabled : Normal);
    if ((Shown.Flags & LIF_SEPARATOR) != 0) {
      Screen.Fill(Left, Row, Right, Row, L'\u2500', Normal);
    } else {
      Screen.Fill(Left, Row, Right, Row, L' ', RowColor);
      std::wstring Text = ListRowText(Shown.Text, Hotkeys);
      const int Room = std::max(0, Right - Left - 2);
      if (static_cast<int>(Text.size()) > Room) {
        Text.resize(static_cast<size_t>(Room));
        Screen.Put(Right, Row, L'\u00BB',
                   Current ? CellColor::ListCurrentMark : CellColor::ListMark);
      }
      Screen.Text(Left + 2, Row, Text, RowColor);
    }
    ++Entry;
  }
}

// Text longer than Width cut to it, its last column an ellipsis.
std::wstring CutRight(std::wstring Text, int Width) {
  if (Width <= 0)
    return std::wstring();
  if (static_cast<int>(Text.size()) > Width) {
    Text.resize(static_cast<size_t>(Width - 1));
    Text.push_back(L'\u2026');
  }
  return Text;
}

// The host clips the text of a label without a right edge, of a check box or of a radio button
// only at the dialog's right edge: a text too long for its place runs over the frame.
std::wstring ClipToDialog(std::wstring Text, int Left, int DialogWidth) {
  const int room = std::max(DialogWidth - Left, 0);
  if (static_cast<int>(Text.size()) > room)
    Text.resize(static_cast<size_t>(room));
  return Text;
}

std::wstring ButtonFace(const DialogItemState& Item) {
  const std::wstring text = ShownText(Item.Data, (Item.Flags & DIF_SHOWAMPERSAND) != 0);
  if (Item.Type == DI_CHECKBOX) {
    const wchar_t mark = Item.Selected == 2 ? L'?' : (Item.Selected != 0 ? L'x' : L' ');
    return std::wstring(L"[") + mark + L"] " + text;
  }
  if (Item.Type == DI_RADIOBUTTON)
    return std::wstring(Item.Selected != 0 ? L"(\u2022) " : L"( ) ") + text;
  if ((Item.Flags & DIF_NOBRACKETS) != 0)
    return text;
  // The default button wears braces instead of brackets, as in the host.
  if ((Item.Flags & DIF_DEFAULTBUTTON) != 0)
    return L"{ " + text + L" }";
  return L"[ " + text + L" ]";
}

bool IsButtonLike(FARDIALOGITEMTYPES Type) {
  return Type == DI_BUTTON || Type == DI_CHECKBOX || Type == DI_RADIOBUTTON;
}

} // namespace

void HostDialog::LayoutCenterGroups() {
  // Consecutive items on one row flagged DIF_CENTERGROUP are centred together, one blank apart.
  size_t i = 0;
  while (i < FItems.size()) {
    if ((FItems[i].Flags & DIF_CENTERGROUP) == 0) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < FItems.size() && (FItems[end].Flags & DIF_CENTERGROUP) != 0 &&
           FItems[end].Y1 == FItems[i].Y1)
      ++end;
    int total = 0;
    int shown = 0;
    for (size_t k = i; k < end; ++k) {
      if (FItems[k].Hidden())
        continue;
      const std::wstring face =
          IsButtonLike(FItems[k].Type) ? ButtonFace(FItems[k]) : ShownText(FItems[k].Data, false);
      total += static_cast<int>(face.size());
      ++shown;
    }
    total += std::max(shown - 1, 0);
    int x = std::max(0, (FWidth - total) / 2);
    for (size_t k = i; k < end; ++k) {
      if (FItems[k].Hidden())
        continue;
      const std::wstring face =
          IsButtonLike(FItems[k].Type) ? ButtonFace(FItems[k]) : ShownText(FItems[k].Data, false);
      FItems[k].X1 = x;
      FItems[k].X2 = x + static_cast<int>(face.size()) - 1;
      x += static_cast<int>(face.size()) + 1;
    }
    i = end;
  }
}

void HostDialog::Draw() {
  if (!FRunning || FRedrawLock > 0)
    return;
  if (Notify(DN_DRAWDIALOG, 0, nullptr) == 0)
    return;
  CellScreen& screen = FServices.Screen();
  LayoutCenterGroups();
  screen.Fill(FLeft, FTop, FLeft + FWidth - 1, FTop + FHeight - 1, L' ', CellColor::Box);
  screen.SetCursor(0, 0, false);
  for (size_t i = 0; i < FItems.size(); ++i)
    if (!FItems[i].Hidden())
      DrawItem(static_cast<intptr_t>(i));
  Notify(DN_DRAWDIALOGDONE, 0, nullptr);
}

std::wstring HostDialog::TitleText() const {
  for (const DialogItemState& item : FItems) {
    if (item.Type != DI_TEXT && item.Type != DI_DOUBLEBOX && item.Type != DI_SINGLEBOX)
      continue;
    const std::wstring text = ShownText(item.Data, (item.Flags & DIF_SHOWAMPERSAND) != 0);
    const size_t first = text.find_first_not_of(L' ');
    if (first != std::wstring::npos)
      return text.substr(first, text.find_last_not_of(L' ') - first + 1);
  }
  return std::wstring();
}

void HostDialog::DrawAndShowTitle() {
  Draw();
  // The title is set as the dialog is shown in its loop: after a handler that ran another window
  // (an editor) and set a title of its own has returned.
  if (FServices.ShowTitle)
    FServices.ShowTitle(TitleText());
}

void HostDialog::DrawItem(intptr_t Index) {
  CellScreen& screen = FServices.Screen();
  const DialogItemState& item = FItems[static_cast<size_t>(Index)];
  const bool focused = Index == FFocus;
  const CellColor normal = item.Disabled() ? CellColor::BoxDisabled : CellColor::Box;
  const CellColor color = focused ? CellColor::BoxFocus : normal;
  const int x1 = FLeft + static_cast<int>(item.X1);
  const int y1 = FTop + static_cast<int>(item.Y1);
  const int x2 = FLeft + static_cast<int>(item.X2);
  const int y2 = FTop + static_cast<int>(item.Y2);
  const bool showAmp = (item.Flags & DIF_SHOWAMPERSAND) != 0;

  switch (item.Type) {
  case DI_DOUBLEBOX:
  case DI_SINGLEBOX: {
    const BoxStyle style = item.Type == DI_DOUBLEBOX ? BoxStyle::Double : BoxStyle::Single;
    const std::wstring title = ShownText(item.Data, showAmp);
    if ((item.Flags & DIF_LEFTTEXT) != 0 && !title.empty()) {
      screen.Frame(x1, y1, x2, y2, style, normal);
      screen.Text(x1 + 2, y1, L" " + title + L" ", normal);
    } else {
      screen.Frame(x1, y1, x2, y2, style, normal, title);
    }
    break;
  }
  case DI_TEXT: {
    if ((item.Flags & (DIF_SEPARATOR | DIF_SEPARATOR2)) != 0) {
      // Without its own extent a separator runs from one side of the frame to the other.
      const int from = item.X2 > item.X1 ? x1 : FLeft + 3;
      const int to = item.X2 > item.X1 ? x2 : FLeft + FWidth - 4;
      const BoxStyle line =
          (item.Flags & DIF_SEPARATOR2) != 0 ? BoxStyle::Double : BoxStyle::Single;
      screen.Separator(from, to, y1, line, BoxStyle::Double, normal);
      const std::wstring text = ShownText(item.Data, showAmp);
      if (!text.empty())
        screen.Text(from + (to - from + 1 - static_cast<int>(text.size()) - 2) / 2, y1,
                    L" " + text + L" ", normal);
      break;
    }
    // A label with a right edge of its own is fitted to its width and cut with "…"
    // (far/dialog.cpp, ShowDialog, DI_TEXT: truncate_right); one without runs on up to the
    // dialog's edge.
    const bool ownWidth = item.X2 > item.X1;
    const std::wstring text =
        ownWidth ? CutRight(ShownText(item.Data, showAmp), static_cast<int>(item.X2 - item.X1 + 1))
                 : ClipToDialog(ShownText(item.Data, showAmp), static_cast<int>(item.X1), FWidth);
    const int width = item.X2 >= item.X1 && item.X2 != 0 ? static_cast<int>(item.X2 - item.X1 + 1)
                                                         : static_cast<int>(text.size());
    int x = x1;
    const int spare = std::max(width - static_cast<int>(text.size()), 0);
    if ((item.Flags & DIF_RIGHTTEXT) != 0)
      x = x1 + spare;
    else if ((item.Flags & DIF_CENTERTEXT) != 0 && (item.Flags & DIF_CENTERGROUP) == 0)
      x = x1 + spare / 2;
    screen.Text(x, y1, text, normal);
    break;
  }
  case DI_VTEXT: {
    const std::wstring text = ShownText(item.Data, showAmp);
    for (size_t i = 0; i < text.size() && y1 + static_cast<int>(i) <= std::max(y1, y2); ++i)
      screen.Put(x1, y1 + static_cast<int>(i), text[i], normal);
    break;
  }
  case DI_BUTTON:
  case DI_CHECKBOX:
  case DI_RADIOBUTTON:
    screen.Text(x1, y1, ClipToDialog(ButtonFace(item), static_cast<int>(item.X1), FWidth), color);
    break;
  case DI_EDIT:
  case DI_PSWEDIT:
  case DI_FIXEDIT:
  case DI_COMBOBOX: {
    const int width = std::max(1, x2 - x1 + 1);
    std::wstring text = item.Type == DI_PSWEDIT ? std::wstring(item.Data.size(), L'*') : item.Data;
    // Scrolled so that the cursor stays inside the line.
    const size_t offset = item.Cursor >= static_cast<size_t>(width)
                              ? item.Cursor - static_cast<size_t>(width) + 1
                              : 0;
    text = offset < text.size() ? text.substr(offset) : std::wstring();
    if (static_cast<int>(text.size()) > width)
      text.resize(static_cast<size_t>(width));
    screen.Fill(x1, y1, x1 + width - 1, y1, L' ',
                focused ? CellColor::BoxFocus : CellColor::BoxSelected);
    screen.Text(x1, y1, text, focused ? CellColor::BoxFocus : CellColor::BoxSelected);
    if (focused)
      screen.SetCursor(x1 + static_cast<int>(item.Cursor - offset), y1, true);
    break;
  }
  case DI_LISTBOX: {
    // The host frames a focused list box double, an unfocused one single (far/dialog.cpp,
    // ShowDialog, DI_LISTBOX).
    const bool framed = (item.Flags & DIF_LISTNOBOX) == 0;
    if (framed)
      screen.Frame(x1, y1, x2, y2, focused ? BoxStyle::Double : BoxStyle::Single, normal,
                   item.Data);
    const int top = framed ? y1 + 1 : y1;
    const int bottom = framed ? y2 - 1 : y2;
    const int left = framed ? x1 + 1 : x1;
    // Rows that overflow put a scrollbar in the right frame (without a frame, in the last
    // column).
    const int rows = bottom - top + 1;
    const ListScrollBar bar = ListScrollBarOf(item, rows);
    const int right = framed || bar.Shown ? x2 - 1 : x2;
    DrawListRows(screen, item, left, top, right, bottom, normal);
    if (bar.Shown)
      DrawScrollBar(screen, x2, top, rows, bar, normal);
    break;
  }
  default:
    break;
  }
}
