// Geometry checks of dialogs: the rules the real host's drawing imposes on a layout.
#include "DialogLayout.h"

#include <algorithm>
#include <map>

#include "platform/Format.h"
#include "standin/host/DialogWindow.h"

namespace e2e {

namespace {

// Upper case for the scripts of the plugin's languages, whatever the process's C locale.
wchar_t UpperCase(wchar_t C) {
  // Maps lower to upper case by fixed offsets, so the result does not depend on the C locale.
  // Latin a..z and Cyrillic а..я drop by 0x20 (а 0x0430 becomes А 0x0410). The block
  // 0x0450..0x045F drops by 0x50 (ё 0x0451 becomes Ё 0x0401). Every other character comes back
  // unchanged.
  if (C >= L'a' && C <= L'z')
    return static_cast<wchar_t>(C - 0x20);
  if (C >= 0x0430 && C <= 0x044F)
    return static_cast<wchar_t>(C - 0x20);
  if (C >= 0x0450 && C <= 0x045F)
    return static_cast<wchar_t>(C - 0x50);
  return C;
}

bool ShowsAmpersand(const TLayoutItem& Item) {
  return (Item.Flags & DIF_SHOWAMPERSAND) != 0;
}

bool IsSeparator(const TLayoutItem& Item) {
  return Item.Type == DI_TEXT && (Item.Flags & (DIF_SEPARATOR | DIF_SEPARATOR2)) != 0;
}

bool IsBox(const TLayoutItem& Item) {
  return Item.Type == DI_DOUBLEBOX || Item.Type == DI_SINGLEBOX;
}

bool HasFace(const TLayoutItem& Item) {
  return (Item.Type == DI_TEXT && !IsSeparator(Item)) || Item.Type == DI_BUTTON ||
         Item.Type == DI_CHECKBOX || Item.Type == DI_RADIOBUTTON;
}

bool IsEditLike(const TLayoutItem& Item) {
  return Item.Type == DI_EDIT || Item.Type == DI_PSWEDIT || Item.Type == DI_FIXEDIT ||
         Item.Type == DI_COMBOBOX;
}

// Columns the host draws for the item: brackets or marks around a button-like text.
int FaceWidth(const TLayoutItem& Item) {
  // A plain label takes just its shown text. Any other faced item takes four more columns, so a
  // button "OK" covers 2 + 4 = 6 cells.
  const int Text = static_cast<int>(ShownText(Item).size());
  return Item.Type == DI_TEXT ? Text : Text + 4;
}

// The cells an item covers on the screen, relative to the dialog.
struct TExtent {
  int Left = 0, Top = 0, Right = -1, Bottom = -1;
  // Coordinates are inclusive cells. Two extents overlap when, on both axes, each one starts at or
  // before the other ends.
  bool Intersects(const TExtent& Other) const {
    return Left <= Other.Right && Other.Left <= Right && Top <= Other.Bottom && Other.Top <= Bottom;
  }
};

std::wstring Name(const TLayoutItem& Item, size_t Index) {
  const std::wstring Text = ShownText(Item);
  return FormatText(L"item %d", static_cast<int>(Index)) +
         (Text.empty() ? std::wstring() : L" \"" + Text + L"\"");
}

} // namespace

std::wstring ShownText(const TLayoutItem& Item) {
  // With DIF_SHOWAMPERSAND every '&' is drawn, so the text is shown as it is.
  if (ShowsAmpersand(Item))
    return Item.Text;
  std::wstring Shown;
  bool Marked = false;
  for (size_t i = 0; i < Item.Text.size(); ++i) {
    // "&&" always collapses to "&". Only the first single '&' is dropped; later ones, and a '&' in
    // the last position, are shown. "О&тмена" gives "Отмена".
    if (Item.Text[i] == L'&' && i + 1 < Item.Text.size()) {
      if (Item.Text[i + 1] == L'&') {
        Shown += L'&';
        ++i;
        continue;
      }
      if (!Marked) {
        Marked = true;
        continue;
      }
    }
    Shown += Item.Text[i];
  }
  return Shown;
}

// Only items with a face can carry a hotkey. The loop stops one short of the end, so a trailing
// '&' marks nothing. "Open as &Text" gives 'T'.
wchar_t HotkeyOf(const TLayoutItem& Item) {
  if (ShowsAmpersand(Item) || !HasFace(Item))
    return 0;
  for (size_t i = 0; i + 1 < Item.Text.size(); ++i) {
    if (Item.Text[i] != L'&')
      continue;
    if (Item.Text[i + 1] == L'&') {
      ++i;
      continue;
    }
    return UpperCase(Item.Text[i + 1]);
  }
  return 0;
}

TDialogLayout LayoutOf(const HostDialog& Dialog) {
  TDialogLayout Layout;
  Layout.Width = Dialog.Width();
  Layout.Height = Dialog.Height();
  for (const DialogItemState& State : Dialog.Items()) {
    TLayoutItem Item;
    Item.Type = State.Type;
    Item.X1 = static_cast<int>(State.X1);
    Item.Y1 = static_cast<int>(State.Y1);
    Item.X2 = static_cast<int>(State.X2);
    Item.Y2 = static_cast<int>(State.Y2);
    Item.Flags = State.Flags;
    Item.Text = State.Data;
    Layout.Items.push_back(Item);
  }
  return Layout;
}

std::vector<std::wstring> LayoutFaults(const TDialogLayout& Layout) {
  std::vector<std::wstring> Faults;
  const auto& Items = Layout.Items;

  // The inside of the outer frame.
  TExtent Inside{0, 0, Layout.Width - 1, Layout.Height - 1};
  // A value of Items.size() means no frame. Inside then stays the whole dialog, and the frame
  // index matches no item, so every item goes through the checks below. Only the first visible box
  // counts as the frame.
  size_t Frame = Items.size();
  for (size_t i = 0; i < Items.size(); ++i) {
    if (IsBox(Items[i]) && (Items[i].Flags & DIF_HIDDEN) == 0) {
      Frame = i;
      Inside = {Items[i].X1 + 1, Items[i].Y1 + 1, Items[i].X2 - 1, Items[i].Y2 - 1};
      if (Items[i].X2 >= Layout.Width || Items[i].Y2 >= Layout.Height)
        Faults.push_back(L"the frame reaches beyond the dialog");
      break;
    }
  }

  // Buttons of one row flagged DIF_CENTERGROUP are centred together in the dialog, one blank
  // apart: the host, not the item, decides where they go.
  std::map<int, int> GroupWidth;
  // Adds each face plus one blank before every face after the first. The right operand of += is
  // evaluated before GroupWidth[Y1] inserts the row, so the first button adds no blank. Two
  // buttons of 6 and 8 columns give 15.
  for (const auto& Item : Items)
    if (Item.Type != DI_TEXT && HasFace(Item) && (Item.Flags & DIF_CENTERGROUP) != 0 &&
        (Item.Flags & DIF_HIDDEN) == 0)
      GroupWidth[Item.Y1] += FaceWidth(Item) + (GroupWidth.contains(Item.Y1) ? 1 : 0);
  std::map<int, int> GroupNext;
  for (const auto& [Row, Width] : GroupWidth)
    GroupNext[Row] = std::max(0, (Layout.Width - Width) / 2);

  std::vector<std::pair<size_t, TExtent>> Drawn;
  for (size_t i = 0; i < Items.size(); ++i) {
    const TLayoutItem& Item = Items[i];
    if (i == Frame || (Item.Flags & DIF_HIDDEN) != 0 || IsSeparator(Item))
      continue;
    // Single-row items often carry a Y2 of 0, so the bottom is never taken above Y1.
    TExtent Extent{Item.X1, Item.Y1, Item.X2, std::max(Item.Y1, Item.Y2)};
    if (Item.Type == DI_TEXT) {
      const int Length = static_cast<int>(ShownText(Item).size());
      // An X2 of 0, or one before X1, makes the label as wide as its text. "Cut label" at 5..9 has
      // width 5 against length 9.
      const int Width = Item.X2 >= Item.X1 && Item.X2 != 0 ? Item.X2 - Item.X1 + 1 : Length;
      // The host cuts a label only at the dialog's edge: a longer text runs over whatever
      // lies to its right.
      if (Length > Width)
        Faults.push_back(Name(Item, i) +
                         FormatText(L" is %d columns in an item of %d", Length, Width));
      int Left = Item.X1;
      // Alignment applies only when the text fits. A cut label is placed at X1.
      if (Length <= Width && (Item.Flags & DIF_CENTERTEXT) != 0)
        Left += (Width - Length) / 2;
      else if (Length <= Width && (Item.Flags & DIF_RIGHTTEXT) != 0)
        Left += Width - Length;
      Extent = {Left, Item.Y1, Left + Length - 1, Item.Y1};
    } else if (HasFace(Item)) {
      int Left = Item.X1;
      // For centred groups X1 is ignored. The button takes the row's next free column, and the
      // next one starts one blank after it.
      if ((Item.Flags & DIF_CENTERGROUP) != 0) {
        Left = GroupNext[Item.Y1];
        GroupNext[Item.Y1] += FaceWidth(Item) + 1;
      }
      Extent = {Left, Item.Y1, Left + FaceWidth(Item) - 1, Item.Y1};
    } else if (!IsEditLike(Item) && Item.Type != DI_LISTBOX && !IsBox(Item)) {
      continue;
    }
    // An empty label has Right = Left - 1, so it covers nothing and is skipped.
    if (Extent.Right < Extent.Left)
      continue;
    if (Extent.Left < Inside.Left || Extent.Right > Inside.Right || Extent.Top < Inside.Top ||
        Extent.Bottom > Inside.Bottom)
      Faults.push_back(Name(Item, i) +
                       FormatText(L" covers columns %d..%d, rows %d..%d: the frame's inside is "
                                  L"%d..%d, %d..%d",
                                  Extent.Left, Extent.Right, Extent.Top, Extent.Bottom, Inside.Left,
                                  Inside.Right, Inside.Top, Inside.Bottom));
    // Inner boxes hold other items; everything else owns its cells.
    if (!IsBox(Item))
      Drawn.emplace_back(i, Extent);
  }
  // Each overlapping pair is reported once, with the earlier item named first.
  for (size_t a = 0; a < Drawn.size(); ++a)
    for (size_t b = a + 1; b < Drawn.size(); ++b)
      if (Drawn[a].second.Intersects(Drawn[b].second))
        Faults.push_back(Name(Items[Drawn[a].first], Drawn[a].first) + L" and " +
                         Name(Items[Drawn[b].first], Drawn[b].first) + L" share cells");

  // Hidden items cannot be reached by their hotkey, so they are left out. The first item holding a
  // key is kept, and each later item with the same key is reported against it.
  std::map<wchar_t, size_t> Hotkeys;
  for (size_t i = 0; i < Items.size(); ++i) {
    if ((Items[i].Flags & DIF_HIDDEN) != 0)
      continue;
    const wchar_t Key = HotkeyOf(Items[i]);
    if (Key == 0)
      continue;
    if (const auto Found = Hotkeys.find(Key); Found != Hotkeys.end())
      Faults.push_back(L"hotkey " + std::wstring(1, Key) + L" of " +
                       Name(Items[Found->second], Found->second) + L" and " + Name(Items[i], i));
    else
      Hotkeys.emplace(Key, i);
  }
  return Faults;
}

} // namespace e2e
