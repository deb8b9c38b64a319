// One dialog of the stand-in host: items, DM_ messages, DN_ events and key handling, with the
// semantics the real host gives them.
#include "standin/host/DialogWindow.h"

#include <algorithm>
#include <cwctype>
#include <utility>

#include "standin/host/KeyScript.h"

namespace {

// The modifier bits every key test looks at; lock-key bits such as NumLock or CapsLock fall
// outside it, so a key pressed with NumLock on still counts as unmodified.
constexpr DWORD ModifierMask =
    RIGHT_ALT_PRESSED | LEFT_ALT_PRESSED | RIGHT_CTRL_PRESSED | LEFT_CTRL_PRESSED | SHIFT_PRESSED;
constexpr DWORD CtrlMask = RIGHT_CTRL_PRESSED | LEFT_CTRL_PRESSED;
constexpr DWORD AltMask = RIGHT_ALT_PRESSED | LEFT_ALT_PRESSED;

// ToParam and FromParam carry a plain integer through the void* Param2 of the dialog protocol, for
// example the proposed check state of DN_BTNCLICK or the list position of DN_LISTCHANGE.
void* ToParam(intptr_t Value) {
  return reinterpret_cast<void*>(Value);
}
intptr_t FromParam(void* Value) {
  return reinterpret_cast<intptr_t>(Value);
}

// Only these types can hold the focus; Focusable adds the hidden, disabled and DIF_NOFOCUS tests.
// A DI_TEXT is never focusable, which is why HandleHotkey hands a label's hotkey on to a later
// item.
bool IsFocusableType(FARDIALOGITEMTYPES Type) {
  switch (Type) {
  case DI_BUTTON:
  case DI_CHECKBOX:
  case DI_RADIOBUTTON:
  case DI_EDIT:
  case DI_PSWEDIT:
  case DI_FIXEDIT:
  case DI_COMBOBOX:
  case DI_LISTBOX:
  case DI_USERCONTROL:
    return true;
  default:
    return false;
  }
}

// Keys for these types go through HandleEditKey; a combo box is typed into as a line here, and no
// key opens its list.
bool IsEditType(FARDIALOGITEMTYPES Type) {
  return Type == DI_EDIT || Type == DI_PSWEDIT || Type == DI_FIXEDIT || Type == DI_COMBOBOX;
}

// Hidden, disabled and separator entries are never chosen by NearestSelectable or by the key
// stepping in HandleListKey.
bool Selectable(const DialogListEntry& Entry) {
  return (Entry.Flags & (LIF_HIDDEN | LIF_DISABLE | LIF_SEPARATOR)) == 0;
}

// Rounds up to a multiple of 8, for example 13 becomes 16 and 16 stays 16. GetItemData uses it so
// the FarList placed after the item's text starts on an 8-byte boundary.
size_t Align8(size_t Size) {
  return (Size + 7) & ~size_t{7};
}

// A null Text becomes an empty string, so later code that reads entry text never meets a null
// pointer.
DialogListEntry ListEntry(const FarListItem& Source) {
  return {Source.Flags, Source.Text ? Source.Text : L"", Source.UserData};
}

// The fields the plugin's item and the host's copy of it have in common, both ways; the flags,
// the state and the list differ in how each side takes them.
void TakeItemFields(DialogItemState& State, const FarDialogItem& Source) {
  State.X1 = Source.X1;
  State.Y1 = Source.Y1;
  State.X2 = Source.X2;
  State.Y2 = Source.Y2;
  // A null Data gives empty text rather than a failure.
  State.Data = Source.Data != nullptr ? std::wstring(Source.Data) : std::wstring();
  State.MaxLength = Source.MaxLength;
  State.UserData = Source.UserData;
}

// The item as the plugin sees it; Data points into State, so it lives as long as State's text.
FarDialogItem ItemView(const DialogItemState& State) {
  // Value-initialised, so the fields not set below, such as Selected and the list pointer, start
  // at zero; GetItemData fills the one that applies afterwards.
  FarDialogItem Item{};
  Item.Type = State.Type;
  Item.X1 = State.X1;
  Item.Y1 = State.Y1;
  Item.X2 = State.X2;
  Item.Y2 = State.Y2;
  Item.Flags = State.Flags;
  Item.Data = State.Data.c_str();
  Item.MaxLength = State.MaxLength;
  Item.UserData = State.UserData;
  return Item;
}

// The brackets the host puts around a button's text: braces on the default button, none with
// DIF_NOBRACKETS.
std::pair<std::wstring, std::wstring> ButtonBrackets(FARDIALOGITEMFLAGS Flags) {
  // DIF_NOBRACKETS wins over DIF_DEFAULTBUTTON, so a default button with that flag gets no
  // brackets at all.
  if ((Flags & DIF_NOBRACKETS) != 0)
    return {};
  if ((Flags & DIF_DEFAULTBUTTON) != 0)
    return {L"{ ", L" }"};
  return {L"[ ", L" ]"};
}

// An item's text as DM_GETDLGITEM gives it: a button's with the brackets the host added
// (far/dialog.cpp, item initialisation of DI_BUTTON).
std::wstring HostItemText(const DialogItemState& State) {
  // For example, a button "OK" flagged DIF_DEFAULTBUTTON gives "{ OK }", a plain one gives "[ OK
  // ]", and any other type gives its text unchanged.
  if (State.Type != DI_BUTTON)
    return State.Data;
  const auto [Open, Close] = ButtonBrackets(State.Flags);
  return Open + State.Data + Close;
}

// Either pair (the item may have become the default or stopped being it).
std::wstring WithoutButtonBrackets(FARDIALOGITEMTYPES Type, FARDIALOGITEMFLAGS Flags,
                                   const std::wstring& Text) {
  if (Type != DI_BUTTON || (Flags & DIF_NOBRACKETS) != 0)
    return Text;
  // The plain pair is tried first and then the braces. So "{ OK }" written back to a button that
  // is no longer the default still becomes "OK". Only the outer pair is removed: "[ [ OK ] ]"
  // becomes "[ OK ]". Text shorter than both brackets together is never cut.
  for (const FARDIALOGITEMFLAGS Kind : {FARDIALOGITEMFLAGS{0}, DIF_DEFAULTBUTTON}) {
    const auto [Open, Close] = ButtonBrackets(Kind);
    if (Text.size() >= Open.size() + Close.size() && Text.starts_with(Open) &&
        Text.ends_with(Close))
      return Text.substr(Open.size(), Text.size() - Open.size() - Close.size());
  }
  // Text with neither pair, such as a bare "OK", is stored as given.
  return Text;
}

} // namespace

// Each plugin item is copied into host-owned state, so the plugin's item array and strings need
// not outlive this call. The list records are the exception, as noted below. The position is
// worked out last, by Place, against the current screen size.
HostDialog::HostDialog(DialogServices Services, intptr_t X1, intptr_t Y1, intptr_t X2, intptr_t Y2,
                       const FarDialogItem* Items, size_t ItemsNumber, FARWINDOWPROC Proc,
                       void* Param)
    : FServices(std::move(Services)), FProc(Proc), FParam(Param) {
  FItems.reserve(ItemsNumber);
  for (size_t i = 0; i < ItemsNumber; ++i) {
    const FarDialogItem& source = Items[i];
    DialogItemState item;
    item.Type = source.Type;
    item.Flags = source.Flags;
    TakeItemFields(item, source);
    // The list record is only remembered here: the real host copies list items when the
    // dialog first runs, so the plugin must keep them alive until then.
    if (source.Type == DI_LISTBOX || source.Type == DI_COMBOBOX)
      item.InitialList = source.ListItems;
    else
      item.Selected = source.Selected;
    // An edit line starts with its caret after its last character: "abc" gives Cursor 3.
    item.Cursor = item.Data.size();
    FItems.push_back(std::move(item));
  }
  Place(X1, Y1, X2, Y2);
}

// Example: X1=-1, Y1=-1, X2=40, Y2=10 on an 80x25 screen gives width 40 and height 10, then Center
// puts the dialog at left (80-40)/2=20, top (25-10)/2=7. With X1=5 and X2=44 the width is 40 and
// the left edge stays 5. One negative corner centres both axes, while the other axis still takes
// its size from the difference of its corners.
void HostDialog::Place(intptr_t X1, intptr_t Y1, intptr_t X2, intptr_t Y2) {
  // A negative corner means centred, with the far corner holding the size.
  FCentered = X1 < 0 || Y1 < 0;
  FWidth = static_cast<int>(X1 < 0 ? X2 : X2 - X1 + 1);
  FHeight = static_cast<int>(Y1 < 0 ? Y2 : Y2 - Y1 + 1);
  FLeft = static_cast<int>(X1);
  FTop = static_cast<int>(Y1);
  Center();
}

// std::max keeps a dialog wider or taller than the screen at the edge instead of at a negative
// position: width 100 on 80 columns gives (80-100)/2=-10, which becomes 0.
void HostDialog::Center() {
  const CellScreen& screen = FServices.Screen();
  if (FLeft < 0 || FCentered)
    FLeft = std::max(0, (screen.Width() - FWidth) / 2);
  if (FTop < 0 || FCentered)
    FTop = std::max(0, (screen.Height() - FHeight) / 2);
}

// Every plugin-supplied index is checked here before use. Because -1 is invalid, FFocus can use -1
// to mean that no item has the focus.
bool HostDialog::ValidItem(intptr_t Index) const {
  return Index >= 0 && static_cast<size_t>(Index) < FItems.size();
}

bool HostDialog::Focusable(intptr_t Index) const {
  if (!ValidItem(Index))
    return false;
  const DialogItemState& item = FItems[static_cast<size_t>(Index)];
  return IsFocusableType(item.Type) && !item.Hidden() && !item.Disabled() &&
         (item.Flags & DIF_NOFOCUS) == 0;
}

// Runs once per dialog, on the first Run or the first list message, whichever comes first. Each
// InitialList is cleared, so the plugin's record is never read again. A record with too small a
// StructSize or null Items leaves an empty list with ListPos -1.
void HostDialog::CopyLists() {
  if (FListsCopied)
    return;
  FListsCopied = true;
  for (auto& item : FItems) {
    if (item.InitialList == nullptr)
      continue;
    const FarList* list = item.InitialList;
    item.InitialList = nullptr;
    item.List.clear();
    item.ListPos = -1;
    if (list->StructSize >= sizeof(FarList) && list->Items != nullptr)
      FillList(item, *list);
  }
}

// The selection goes to the first entry flagged LIF_SELECTED, or to entry 0, and then forward to a
// selectable entry. Example: [separator, "a", "b" selected] gives 2. With no flag and a separator
// first, it gives 1. An empty list gives -1. The ItemsNumber loop also stops when Items is null.
void HostDialog::FillList(DialogItemState& Item, const FarList& List) {
  Item.List.clear();
  intptr_t selected = -1;
  for (size_t i = 0; i < List.ItemsNumber && List.Items != nullptr; ++i) {
    Item.List.push_back(ListEntry(List.Items[i]));
    if ((List.Items[i].Flags & LIF_SELECTED) != 0 && selected < 0)
      selected = static_cast<intptr_t>(i);
  }
  Item.ListPos = NearestSelectable(Item, selected < 0 ? 0 : selected, 1);
  ScrollToPos(Item);
}

// A focus set by DM_SETFOCUS before Run is kept if that item is still focusable. Otherwise the
// focus goes to the first focusable item flagged DIF_FOCUS, then to the first focusable item, and
// finally to -1. The last loop rewrites DIF_FOCUS so that at most the focused item carries it.
void HostDialog::ChooseInitialFocus() {
  if (Focusable(FFocus))
    return;
  FFocus = -1;
  for (size_t i = 0; i < FItems.size() && FFocus < 0; ++i)
    if ((FItems[i].Flags & DIF_FOCUS) != 0 && Focusable(static_cast<intptr_t>(i)))
      FFocus = static_cast<intptr_t>(i);
  for (size_t i = 0; i < FItems.size() && FFocus < 0; ++i)
    if (Focusable(static_cast<intptr_t>(i)))
      FFocus = static_cast<intptr_t>(i);
  for (size_t i = 0; i < FItems.size(); ++i)
    FItems[i].Flags = static_cast<intptr_t>(i) == FFocus ? (FItems[i].Flags | DIF_FOCUS)
                                                         : (FItems[i].Flags & ~DIF_FOCUS);
}

// The procedure receives this object's address as the dialog handle. Without a procedure,
// DefaultProc gives the default answer.
intptr_t HostDialog::Notify(intptr_t Msg, intptr_t Param1, void* Param2) {
  if (FProc != nullptr)
    return FProc(this, Msg, Param1, Param2);
  return DefaultProc(Msg, Param1, Param2);
}

// Answers host events as the dialog would by default. A message numbered below DN_FIRST is carried
// out through SendMessage, so a plugin procedure can pass on what it does not handle. Unknown
// events get 0.
intptr_t HostDialog::DefaultProc(intptr_t Msg, intptr_t Param1, void* Param2) {
  switch (Msg) {
  case DN_BTNCLICK:
    // A check box or radio button may change; a plain button closes the dialog.
    return ValidItem(Param1) && FItems[static_cast<size_t>(Param1)].Type != DI_BUTTON ? 1 : 0;
  case DN_CLOSE:
  case DN_LISTCHANGE:
  case DN_EDITCHANGE:
  case DN_RESIZECONSOLE:
  case DN_DRAWDIALOG:
    return 1;
  // -1 lets the focus leave as asked; ChangeFocus treats any non-negative answer as the item to
  // focus instead.
  case DN_KILLFOCUS:
    return -1;
  case DN_HELP:
    // The topic the host offered is the one it shows.
    return FromParam(Param2);
  default:
    if (Msg < DN_FIRST)
      return SendMessage(Msg, Param1, Param2);
    return 0;
  }
}

// The order of steps is: save the screen, reset the close state, copy the lists, choose the focus,
// send DN_INITDIALOG with FParam, then draw and record. After that, one key is handled per pass
// until a close is accepted. An exhausted key source yields Esc, which asks to close with -1.
intptr_t HostDialog::Run() {
  CellScreen& screen = FServices.Screen();
  // The screen is saved before the first draw, so it can be put back both when a key closes the
  // dialog and on return.
  const ScreenPatch background = screen.Save(0, 0, -1, -1);
  FRunning = true;
  FClosing = false;
  // -1 stays the result unless TryClose accepts an item; Esc and F10 close with -1 as well.
  FExitCode = -1;
  CopyLists();
  ChooseInitialFocus();
  Notify(DN_INITDIALOG, FFocus, FParam);
  DrawAndShowTitle();
  FServices.Step(L"dialog");
  while (!FClosing) {
    INPUT_RECORD record{};
    if (!FServices.NextKey(record))
      record = MakeKey(VK_ESCAPE);
    HandleKey(record);
    const std::wstring what = L"key " + KeyName(record);
    // On close, the screen is restored before the step is recorded, so the transcript shows what
    // lies under the dialog rather than the dialog itself.
    if (FClosing) {
      screen.Restore(background);
      FServices.Step(what + L" (dialog closed)");
    } else {
      DrawAndShowTitle();
      FServices.Step(what);
    }
  }
  // Returns the index of the item that closed the dialog, or -1 for a cancel.
  FRunning = false;
  screen.Restore(background);
  return FExitCode;
}

// A DN_CLOSE answer of 0 refuses the close. Acceptance only sets FClosing, so Run's loop ends
// after the current key has been handled.
bool HostDialog::TryClose(intptr_t ItemId) {
  if (Notify(DN_CLOSE, ItemId, nullptr) == 0)
    return false;
  FClosing = true;
  FExitCode = ItemId;
  return true;
}

// Takes the first visible, enabled item flagged DIF_DEFAULTBUTTON, of any type, and -1 when there
// is none.
intptr_t HostDialog::DefaultButton() const {
  for (size_t i = 0; i < FItems.size(); ++i) {
    const DialogItemState& item = FItems[i];
    if ((item.Flags & DIF_DEFAULTBUTTON) != 0 && !item.Hidden() && !item.Disabled())
      return static_cast<intptr_t>(i);
  }
  return -1;
}

// Returns true without any events when the item already has the focus. A non-negative DN_KILLFOCUS
// answer redirects the focus; if that target is not focusable, the focus stays put and the result
// is false. Example: moving from 2 to 5 while the procedure answers 3 focuses 3 and sends
// DN_GOTFOCUS for 3.
bool HostDialog::ChangeFocus(intptr_t NewFocus) {
  if (!Focusable(NewFocus))
    return false;
  if (NewFocus == FFocus)
    return true;
  if (ValidItem(FFocus)) {
    const intptr_t instead = Notify(DN_KILLFOCUS, FFocus, nullptr);
    if (instead >= 0) {
      if (!Focusable(instead))
        return false;
      NewFocus = instead;
    }
  }
  if (ValidItem(FFocus))
    FItems[static_cast<size_t>(FFocus)].Flags &= ~DIF_FOCUS;
  FFocus = NewFocus;
  FItems[static_cast<size_t>(FFocus)].Flags |= DIF_FOCUS;
  Notify(DN_GOTFOCUS, FFocus, nullptr);
  return true;
}

// The search wraps and makes at most count tries, so when nothing is focusable the focus is left
// alone. With no focus, a forward step starts at item 0 and a backward step at the last item. A
// move refused inside ChangeFocus leaves the focus unchanged.
void HostDialog::MoveFocus(int Step) {
  const intptr_t count = static_cast<intptr_t>(FItems.size());
  if (count == 0)
    return;
  intptr_t candidate = FFocus < 0 ? (Step > 0 ? -1 : count) : FFocus;
  for (intptr_t tries = 0; tries < count; ++tries) {
    // Adding count keeps the index non-negative: from 0 with Step -1 and 6 items, (0-1+6)%6 gives
    // 5. From the start value -1 with Step 1, (-1+1+6)%6 gives 0.
    candidate = (candidate + Step + count) % count;
    if (Focusable(candidate)) {
      ChangeFocus(candidate);
      return;
    }
  }
}

// Three-state boxes cycle 0, 1, 2, 0; others go from any non-zero state to 0 and from 0 to 1. The
// proposed state goes out in DN_BTNCLICK and is stored only when the procedure answers non-zero.
void HostDialog::ToggleCheck(intptr_t Index) {
  DialogItemState& item = FItems[static_cast<size_t>(Index)];
  const intptr_t next =
      (item.Flags & DIF_3STATE) != 0 ? (item.Selected + 1) % 3 : (item.Selected != 0 ? 0 : 1);
  if (Notify(DN_BTNCLICK, Index, ToParam(next)) != 0)
    FItems[static_cast<size_t>(Index)].Selected = next;
}

// For a button, a DN_BTNCLICK answer of 0 means the procedure did not take the click, so the
// dialog closes with this button unless DIF_BTNNOCLOSE is set. The flags are read after the event,
// so the procedure may set DIF_BTNNOCLOSE while handling it.
void HostDialog::Click(intptr_t Index) {
  DialogItemState& item = FItems[static_cast<size_t>(Index)];
  switch (item.Type) {
  case DI_BUTTON:
    if (Notify(DN_BTNCLICK, Index, nullptr) == 0 &&
        (FItems[static_cast<size_t>(Index)].Flags & DIF_BTNNOCLOSE) == 0)
      TryClose(Index);
    break;
  case DI_CHECKBOX:
    ToggleCheck(Index);
    break;
  case DI_RADIOBUTTON: {
    // Clicking the radio button that is already set does nothing and sends no event.
    if (item.Selected != 0)
      break;
    // The group runs from the item flagged DIF_GROUP (or the first radio) over the radios
    // that follow it.
    intptr_t first = Index;
    // Example: radio buttons at 3 (DIF_GROUP), 4 and 5; clicking 5 walks back to 3. The walk also
    // stops at item 0 or at an item whose predecessor is not a radio button.
    while (first > 0 && FItems[static_cast<size_t>(first)].Type == DI_RADIOBUTTON &&
           (FItems[static_cast<size_t>(first)].Flags & DIF_GROUP) == 0 &&
           FItems[static_cast<size_t>(first - 1)].Type == DI_RADIOBUTTON)
      --first;
    // The procedure may refuse the new selection, and then nothing in the group changes.
    if (Notify(DN_BTNCLICK, Index, ToParam(1)) == 0)
      break;
    // Every other set radio button up to the next DIF_GROUP or non-radio item is cleared and
    // announced with state 0, and those answers are ignored. The clicked one is set only after all
    // of these are announced.
    for (intptr_t i = first; ValidItem(i) && FItems[static_cast<size_t>(i)].Type == DI_RADIOBUTTON;
         ++i) {
      if (i != first && (FItems[static_cast<size_t>(i)].Flags & DIF_GROUP) != 0)
        break;
      if (i != Index && FItems[static_cast<size_t>(i)].Selected != 0) {
        FItems[static_cast<size_t>(i)].Selected = 0;
        Notify(DN_BTNCLICK, i, ToParam(0));
      }
    }
    FItems[static_cast<size_t>(Index)].Selected = 1;
    break;
  }
  default:
    break;
  }
}

// The view's Data points into the item's own text, so the pointer the procedure receives is valid
// only during the event.
void HostDialog::EditChanged(intptr_t Index) {
  FarDialogItem item = ItemView(FItems[static_cast<size_t>(Index)]);
  Notify(DN_EDITCHANGE, Index, &item);
}

// Returns true when the key is used up. A printable character without Ctrl or Alt is inserted at
// the caret, and a read-only line swallows it. On an unchanged line the first typed character
// replaces the whole text. At the MaxLength limit the character is dropped but still used up: with
// MaxLength 3 and "abc", a fourth character changes nothing. The line is cleared before the limit
// is checked.
bool HostDialog::HandleEditKey(intptr_t Index, const KEY_EVENT_RECORD& Key) {
  DialogItemState& item = FItems[static_cast<size_t>(Index)];
  const DWORD modifiers = Key.dwControlKeyState & ModifierMask;
  const bool readOnly = (item.Flags & DIF_READONLY) != 0;
  const wchar_t ch = Key.uChar.UnicodeChar;
  // The space character passes this test, so Space in an edit line is typed rather than treated as
  // a click.
  if (ch >= L' ' && (modifiers & (CtrlMask | AltMask)) == 0) {
    if (readOnly)
      return true;
    // An unchanged line is replaced by what is typed, as in the real host.
    if (item.Unchanged) {
      item.Data.clear();
      item.Cursor = 0;
      item.Unchanged = false;
    }
    if (item.MaxLength > 0 && item.Data.size() >= item.MaxLength)
      return true;
    item.Data.insert(item.Cursor, 1, ch);
    ++item.Cursor;
    EditChanged(Index);
    return true;
  }
  // Any other Ctrl or Alt combination is swallowed with no effect. Enter and Tab report false so
  // the caller can still deal with them.
  if ((modifiers & (CtrlMask | AltMask)) != 0)
    return Key.wVirtualKeyCode != VK_RETURN && Key.wVirtualKeyCode != VK_TAB;
  switch (Key.wVirtualKeyCode) {
  // Editing and caret keys clear Unchanged, so the next typed character is inserted instead of
  // replacing the line. Caret keys still move on a read-only line.
  case VK_BACK:
    item.Unchanged = false;
    if (!readOnly && item.Cursor > 0) {
      item.Data.erase(item.Cursor - 1, 1);
      --item.Cursor;
      EditChanged(Index);
    }
    return true;
  case VK_DELETE:
    item.Unchanged = false;
    if (!readOnly && item.Cursor < item.Data.size()) {
      item.Data.erase(item.Cursor, 1);
      EditChanged(Index);
    }
    return true;
  case VK_LEFT:
    item.Unchanged = false;
    if (item.Cursor > 0)
      --item.Cursor;
    return true;
  case VK_RIGHT:
    item.Unchanged = false;
    if (item.Cursor < item.Data.size())
      ++item.Cursor;
    return true;
  case VK_HOME:
    item.Unchanged = false;
    item.Cursor = 0;
    return true;
  case VK_END:
    item.Unchanged = false;
    item.Cursor = item.Data.size();
    return true;
  // Up and Down leave the line for the previous or next item; PgUp and PgDn are swallowed, and
  // other keys fall back to the caller.
  case VK_UP:
    MoveFocus(-1);
    return true;
  case VK_DOWN:
    MoveFocus(1);
    return true;
  case VK_PRIOR:
  case VK_NEXT:
    return true;
  default:
    return false;
  }
}

// Two rows are reserved for the frame unless the flag is DIF_LISTNOBOX, and there is at least one
// row. Example: Y1=2, Y2=11 gives 10 rows high, so 8 rows framed or 10 without a frame.
intptr_t HostDialog::VisibleRows(const DialogItemState& Item) const {
  const intptr_t height = Item.Y2 - Item.Y1 + 1;
  const intptr_t rows = (Item.Flags & DIF_LISTNOBOX) != 0 ? height : height - 2;
  return std::max<intptr_t>(rows, 1);
}

// The position is clamped into the list, then the search goes in Direction, then the other way.
// Example [a, separator, b]: position 1 forward gives 2, backward gives 0, and position 5 is
// clamped to 2. An empty list or one with nothing selectable gives -1.
intptr_t HostDialog::NearestSelectable(const DialogItemState& Item, intptr_t Position,
                                       int Direction) const {
  const intptr_t count = static_cast<intptr_t>(Item.List.size());
  if (count == 0)
    return -1;
  Position = std::clamp<intptr_t>(Position, 0, count - 1);
  const int step = Direction < 0 ? -1 : 1;
  for (intptr_t p = Position; p >= 0 && p < count; p += step)
    if (Selectable(Item.List[static_cast<size_t>(p)]))
      return p;
  for (intptr_t p = Position; p >= 0 && p < count; p -= step)
    if (Selectable(Item.List[static_cast<size_t>(p)]))
      return p;
  return -1;
}

// Works in ranks among non-hidden entries, since hidden ones take no row. Both the top and the
// selection are mapped to ranks, the top is moved just far enough to show the selection, clamped
// so the window does not run past the end, and stored back as an entry index. Example: 10 visible
// entries, 4 rows, selection rank 7, top 0: the top becomes 7-4+1=4, showing ranks 4 to 7.
void HostDialog::ScrollToPos(DialogItemState& Item) {
  std::vector<intptr_t> visible;
  for (size_t i = 0; i < Item.List.size(); ++i)
    if ((Item.List[i].Flags & LIF_HIDDEN) == 0)
      visible.push_back(static_cast<intptr_t>(i));
  const intptr_t rows = VisibleRows(Item);
  const intptr_t count = static_cast<intptr_t>(visible.size());
  if (count == 0) {
    Item.ListTop = 0;
    return;
  }
  // A hidden entry's index maps to the next visible one. An index past all of them maps to count,
  // which the callers cap at count-1.
  auto firstAtOrAfter = [&visible](intptr_t index) {
    return static_cast<intptr_t>(std::lower_bound(visible.begin(), visible.end(), index) -
                                 visible.begin());
  };
  intptr_t top = std::min(firstAtOrAfter(Item.ListTop), count - 1);
  if (Item.ListPos >= 0) {
    const intptr_t pos = std::min(firstAtOrAfter(Item.ListPos), count - 1);
    if (pos < top)
      top = pos;
    if (pos >= top + rows)
      top = pos - rows + 1;
  }
  // With fewer entries than rows, for example 3 entries in 8 rows, the upper bound max(0, 3-8) is
  // 0, so the list shows from its first visible entry.
  top = std::clamp<intptr_t>(top, 0, std::max<intptr_t>(0, count - rows));
  Item.ListTop = visible[static_cast<size_t>(top)];
}

// The search direction follows the move: moving down onto a separator goes on to the entry after
// it. With NotifyChange, a DN_LISTCHANGE answer of 0 restores the previous position. The list is
// rescrolled and the final position returned in every case.
intptr_t HostDialog::SetListPos(intptr_t Index, intptr_t Position, bool NotifyChange) {
  DialogItemState& item = FItems[static_cast<size_t>(Index)];
  const intptr_t previous = item.ListPos;
  const intptr_t corrected = NearestSelectable(item, Position, Position >= previous ? 1 : -1);
  if (corrected != previous) {
    item.ListPos = corrected;
    if (NotifyChange && Notify(DN_LISTCHANGE, Index, ToParam(corrected)) == 0)
      FItems[static_cast<size_t>(Index)].ListPos = previous;
  }
  ScrollToPos(FItems[static_cast<size_t>(Index)]);
  return FItems[static_cast<size_t>(Index)].ListPos;
}

// Any modifier leaves the key unhandled. The step helper walks from `from`, counting only
// selectable entries until `times` are passed, and keeps the last one it reached. Home starts
// before entry 0 and End after the last entry, so each lands on the first or last selectable
// entry.
bool HostDialog::HandleListKey(intptr_t Index, const KEY_EVENT_RECORD& Key) {
  if ((Key.dwControlKeyState & ModifierMask) != 0)
    return false;
  DialogItemState& item = FItems[static_cast<size_t>(Index)];
  const intptr_t count = static_cast<intptr_t>(item.List.size());
  const intptr_t pos = item.ListPos;
  auto step = [&](intptr_t from, int direction, intptr_t times) {
    intptr_t result = from;
    for (intptr_t p = from + direction; p >= 0 && p < count && times > 0; p += direction) {
      if (Selectable(item.List[static_cast<size_t>(p)])) {
        result = p;
        --times;
      }
    }
    return result;
  };
  // A page is one row less than the visible rows, keeping one row of overlap, and at least 1: with
  // 8 rows PgDn moves over 7 selectable entries, or to the last one when fewer remain.
  const intptr_t page = std::max<intptr_t>(VisibleRows(item) - 1, 1);
  intptr_t target = pos;
  // Left and Right move the selection as Up and Down do.
  switch (Key.wVirtualKeyCode) {
  case VK_UP:
  case VK_LEFT:
    target = step(pos, -1, 1);
    break;
  case VK_DOWN:
  case VK_RIGHT:
    target = step(pos, 1, 1);
    break;
  case VK_PRIOR:
    target = step(pos, -1, page);
    break;
  case VK_NEXT:
    target = step(pos, 1, page);
    break;
  case VK_HOME:
    target = step(-1, 1, 1);
    break;
  case VK_END:
    target = step(count, -1, 1);
    break;
  default:
    return false;
  }
  // The helper returns its start when nothing is reachable, so with no selection (-1) Up stays at
  // -1 and nothing is set. A real move goes through SetListPos with notification, so the procedure
  // can refuse it. Navigation keys report true even when nothing moved.
  if (target != pos && target >= 0)
    SetListPos(Index, target, true);
  return true;
}

// The key, in upper case, is compared with the character after the first '&' of each item's text:
// "&Save" answers 's' and 'S'. Items flagged DIF_SHOWAMPERSAND, and text ending in '&', have no
// hotkey. The first match in item order wins. Buttons, check boxes and radio buttons are clicked
// after the focus call; other types are only focused.
bool HostDialog::HandleHotkey(wchar_t Char) {
  const wchar_t wanted = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(Char)));
  for (size_t i = 0; i < FItems.size(); ++i) {
    const DialogItemState& item = FItems[i];
    if (item.Hidden() || item.Disabled() || (item.Flags & DIF_SHOWAMPERSAND) != 0)
      continue;
    const size_t amp = item.Data.find(L'&');
    if (amp == std::wstring::npos || amp + 1 >= item.Data.size())
      continue;
    if (static_cast<wchar_t>(std::towupper(static_cast<wint_t>(item.Data[amp + 1]))) != wanted)
      continue;
    const intptr_t index = static_cast<intptr_t>(i);
    // If no focusable item follows the label, the search goes on with the later items.
    if (item.Type == DI_TEXT) {
      // A label's hotkey focuses the control after it.
      for (intptr_t next = index + 1; ValidItem(next); ++next)
        if (Focusable(next))
          return ChangeFocus(next);
      continue;
    }
    if (!Focusable(index))
      continue;
    ChangeFocus(index);
    if (item.Type == DI_BUTTON || item.Type == DI_CHECKBOX || item.Type == DI_RADIOBUTTON)
      Click(index);
    return true;
  }
  return false;
}

// Resize records skip DN_CONTROLINPUT. Every other record, key up included, is offered to it
// first, and a non-zero answer uses it up. The checks then run in a fixed order that decides which
// meaning wins: close, help, Enter, Tab, list box, Alt hotkey, edit keys, Space, arrows, plain
// hotkey.
void HostDialog::HandleKey(const INPUT_RECORD& Record) {
  if (Record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
    ConsoleResized(Record.Event.WindowBufferSizeEvent.dwSize.X,
                   Record.Event.WindowBufferSizeEvent.dwSize.Y);
    return;
  }
  if (Notify(DN_CONTROLINPUT, FFocus, const_cast<INPUT_RECORD*>(&Record)) != 0)
    return;
  if (Record.EventType != KEY_EVENT || !Record.Event.KeyEvent.bKeyDown)
    return;
  const KEY_EVENT_RECORD& key = Record.Event.KeyEvent;
  const DWORD modifiers = key.dwControlKeyState & ModifierMask;
  const WORD vk = key.wVirtualKeyCode;
  const DialogItemState* focused =
      ValidItem(FFocus) ? &FItems[static_cast<size_t>(FFocus)] : nullptr;

  // Esc and F10 both ask to cancel with -1; DN_CLOSE may still refuse.
  if ((vk == VK_ESCAPE && modifiers == 0) || (vk == VK_F10 && modifiers == 0)) {
    TryClose(-1);
    return;
  }
  if (vk == VK_F1 && modifiers == 0) {
    Help();
    return;
  }
  if (vk == VK_RETURN && (modifiers & AltMask) == 0) {
    if ((modifiers & CtrlMask) == 0 && focused != nullptr && focused->Type == DI_BUTTON) {
      Click(FFocus);
      return;
    }
    const intptr_t button = DefaultButton();
    TryClose(button >= 0 ? button : FFocus);
    return;
  }
  if (vk == VK_TAB && (modifiers & (CtrlMask | AltMask)) == 0) {
    MoveFocus((modifiers & SHIFT_PRESSED) != 0 ? -1 : 1);
    return;
  }
  // A focused list box takes every other key (far/dialog.cpp, ProcessKey, default branch): it
  // moves its selection or ignores the key, and no hotkey of another item fires.
  if (focused != nullptr && focused->Type == DI_LISTBOX) {
    HandleListKey(FFocus, key);
    return;
  }
  // Alt hotkeys are checked before edit keys, so Alt+S works while the caret is in an edit line.
  if ((modifiers & AltMask) != 0 && key.uChar.UnicodeChar != 0) {
    HandleHotkey(key.uChar.UnicodeChar);
    return;
  }
  // Edit keys come before Space and the arrows, so in an edit line Space is typed and Left/Right
  // move the caret.
  if (focused != nullptr && IsEditType(focused->Type) && HandleEditKey(FFocus, key))
    return;
  if (vk == VK_SPACE && modifiers == 0 && focused != nullptr &&
      (focused->Type == DI_BUTTON || focused->Type == DI_CHECKBOX ||
       focused->Type == DI_RADIOBUTTON)) {
    Click(FFocus);
    return;
  }
  // Between non-edit items, Left and Up move the focus back and Right and Down move it forward.
  if (modifiers == 0) {
    switch (vk) {
    case VK_UP:
    case VK_LEFT:
      MoveFocus(-1);
      return;
    case VK_DOWN:
    case VK_RIGHT:
      MoveFocus(1);
      return;
    default:
      break;
    }
  }
  // On a non-edit item a plain character, for example 's' on a button, works as a hotkey without
  // Alt. Space and Ctrl combinations are excluded.
  if (key.uChar.UnicodeChar > L' ' && (modifiers & CtrlMask) == 0)
    HandleHotkey(key.uChar.UnicodeChar);
}

// The default procedure hands the offered topic back unchanged. Whatever pointer the procedure
// answers is read as the topic. Help is shown only for a non-empty topic and only when the
// ShowHelp service is set.
void HostDialog::Help() {
  // The procedure may name another topic, or none to show no help.
  const auto* Topic = reinterpret_cast<const wchar_t*>(
      Notify(DN_HELP, FFocus, const_cast<wchar_t*>(FHelpTopic.c_str())));
  if (Topic != nullptr && *Topic != 0 && FServices.ShowHelp)
    FServices.ShowHelp(Topic);
}

// The screen is resized only when its size differs, but DN_RESIZECONSOLE is always sent with the
// new size and its answer ignored. A centred dialog is centred again, and one at an explicit
// position keeps it.
void HostDialog::ConsoleResized(int Width, int Height) {
  CellScreen& screen = FServices.Screen();
  if (screen.Width() != Width || screen.Height() != Height)
    screen.Resize(Width, Height);
  COORD size{static_cast<SHORT>(Width), static_cast<SHORT>(Height)};
  Notify(DN_RESIZECONSOLE, 0, &size);
  if (FCentered)
    Center();
  Draw();
}

// With a null Request only the needed size is returned, so a caller asks first and then allocates.
// The layout is: the FarDialogItem, the item text with its terminator, and for lists an 8-aligned
// FarList, the FarListItem array, then every entry's text. All pointers point into the caller's
// buffer. A bad StructSize, a null Item or a short buffer gives 0 and nothing is written.
intptr_t HostDialog::GetItemData(intptr_t Index, FarGetDialogItem* Request) const {
  const DialogItemState& state = FItems[static_cast<size_t>(Index)];
  const bool isList = state.Type == DI_LISTBOX || state.Type == DI_COMBOBOX;
  const std::wstring shown = HostItemText(state);
  // Example: a default button "OK" shows as "{ OK }", 6 characters plus a terminator, so it needs
  // sizeof(FarDialogItem) plus 14 bytes.
  size_t size = sizeof(FarDialogItem) + (shown.size() + 1) * sizeof(wchar_t);
  size_t listOffset = 0;
  if (isList) {
    listOffset = Align8(size);
    size = listOffset + sizeof(FarList) + state.List.size() * sizeof(FarListItem);
    for (const auto& entry : state.List)
      size += (entry.Text.size() + 1) * sizeof(wchar_t);
  }
  if (Request == nullptr)
    return static_cast<intptr_t>(size);
  if (Request->StructSize < sizeof(FarGetDialogItem) || Request->Item == nullptr ||
      Request->Size < size)
    return 0;
  auto* base = reinterpret_cast<unsigned char*>(Request->Item);
  FarDialogItem& item = *Request->Item;
  item = ItemView(state);
  auto* data = reinterpret_cast<wchar_t*>(base + sizeof(FarDialogItem));
  std::copy(shown.begin(), shown.end(), data);
  data[shown.size()] = L'\0';
  item.Data = data;
  if (isList) {
    auto* list = reinterpret_cast<FarList*>(base + listOffset);
    auto* entries = reinterpret_cast<FarListItem*>(base + listOffset + sizeof(FarList));
    // Entry texts start right after the last FarListItem and follow each other, each with its own
    // terminator.
    auto* text = reinterpret_cast<wchar_t*>(entries + state.List.size());
    for (size_t i = 0; i < state.List.size(); ++i) {
      entries[i] = FarListItem{};
      entries[i].Flags = state.List[i].Flags;
      entries[i].UserData = state.List[i].UserData;
      std::copy(state.List[i].Text.begin(), state.List[i].Text.end(), text);
      text[state.List[i].Text.size()] = L'\0';
      entries[i].Text = text;
      text += state.List[i].Text.size() + 1;
    }
    list->StructSize = sizeof(FarList);
    list->ItemsNumber = state.List.size();
    list->Items = entries;
    item.ListItems = list;
  } else {
    item.Selected = state.Selected;
  }
  return static_cast<intptr_t>(size);
}

// The item's type must match, or nothing changes and 0 is returned. Position, text, MaxLength,
// UserData and flags are taken. DIF_FOCUS stays under the host's control.
intptr_t HostDialog::SetItemData(intptr_t Index, const FarDialogItem* Item) {
  if (Item == nullptr)
    return 0;
  DialogItemState& state = FItems[static_cast<size_t>(Index)];
  if (Item->Type != state.Type)
    return 0;
  TakeItemFields(state, *Item);
  // A button's text written back as DM_GETDLGITEM gave it keeps one pair of brackets.
  state.Data = WithoutButtonBrackets(state.Type, Item->Flags, state.Data);
  // Focus moves only through DM_SETFOCUS and the keys; the flag follows it.
  state.Flags = (Item->Flags & ~DIF_FOCUS) | (Index == FFocus ? DIF_FOCUS : 0);
  // The host rebuilds the item as at DialogInit: an edit line loses its caret (and selection)
  // and starts again at the end of its text.
  state.Cursor = state.Data.size();
  // A list or combo box keeps its list and selection; the ListItems of the given item are not
  // read.
  if (state.Type != DI_LISTBOX && state.Type != DI_COMBOBOX)
    state.Selected = Item->Selected;
  // A running dialog whose focused item has just become unfocusable moves the focus forward. The
  // result is always 1 once the type matches.
  if (Index == FFocus && !Focusable(Index) && FRunning)
    MoveFocus(1);
  Draw();
  return 1;
}

// Wanted 0 sets the off flag (disable or hide), 1 clears it, and any other value only asks. The
// return is the previous on-state: 1 when the flag was clear. Example: DM_SHOWITEM with -1 on a
// visible item returns 1 and changes nothing.
intptr_t HostDialog::SwitchItem(intptr_t Index, FARDIALOGITEMFLAGS OffFlag, intptr_t Wanted) {
  FARDIALOGITEMFLAGS& flags = FItems[static_cast<size_t>(Index)].Flags;
  const intptr_t previous = (flags & OffFlag) != 0 ? 0 : 1;
  if (Wanted == 0)
    flags |= OffFlag;
  else if (Wanted == 1)
    flags &= ~OffFlag;
  // Only a hidden item gives the focus away: DM_ENABLE leaves it where it is, on a disabled
  // item too (far/dialog.cpp, DM_ENABLE and DM_SHOWITEM).
  if (OffFlag == DIF_HIDDEN && Index == FFocus && !Focusable(Index) && FRunning)
    MoveFocus(1);
  Draw();
  return previous;
}

// The first switch handles messages for the whole dialog, where Param1 is not an item index.
// Everything else needs a valid item and otherwise returns 0. The item lambda indexes afresh on
// each use.
intptr_t HostDialog::SendMessage(intptr_t Msg, intptr_t Param1, void* Param2) {
  auto item = [this, Param1]() -> DialogItemState& { return FItems[static_cast<size_t>(Param1)]; };
  switch (Msg) {
  case DM_CLOSE:
    // Param1 -1 closes as if with the focused item; the result is 1 only when DN_CLOSE allowed the
    // close.
    return TryClose(Param1 == -1 ? FFocus : Param1) ? 1 : 0;
  // Works as a counter: 0 adds a lock, 1 removes one, and removing the last lock redraws. Other
  // values only ask, and an unlock at 0 is ignored. Returns the count before the change. Example:
  // two locks then one unlock leaves 1 with no redraw; the second unlock redraws.
  case DM_ENABLEREDRAW: {
    const intptr_t previous = FRedrawLock;
    if (Param1 == 0) {
      ++FRedrawLock;
    } else if (Param1 == 1 && FRedrawLock > 0) {
      if (--FRedrawLock == 0)
        Draw();
    }
    return previous;
  }
  case DM_REDRAW:
    Draw();
    return 0;
  // Corners are inclusive: left 20 and width 40 give Right 59.
  case DM_GETDLGRECT: {
    auto* rect = static_cast<SMALL_RECT*>(Param2);
    if (rect == nullptr)
      return 0;
    *rect =
        SMALL_RECT{static_cast<SHORT>(FLeft), static_cast<SHORT>(FTop),
                   static_cast<SHORT>(FLeft + FWidth - 1), static_cast<SHORT>(FTop + FHeight - 1)};
    return 1;
  }
  // A non-zero Param1 moves to an absolute position, and -1 in a coordinate centres that axis;
  // only both at -1 keeps the dialog centred across console resizes. Param1 0 moves relative to
  // the current place and ends centring. Example: at (20,7), a move by (3,-2) gives (23,5). The
  // final position is written back and the pointer returned.
  case DM_MOVEDIALOG: {
    auto* position = static_cast<COORD*>(Param2);
    if (position == nullptr)
      return 0;
    if (Param1 != 0) {
      FCentered = position->X == -1 && position->Y == -1;
      if (position->X != -1)
        FLeft = position->X;
      if (position->Y != -1)
        FTop = position->Y;
      if (position->X == -1 || position->Y == -1) {
        const CellScreen& screen = FServices.Screen();
        if (position->X == -1)
          FLeft = std::max(0, (screen.Width() - FWidth) / 2);
        if (position->Y == -1)
          FTop = std::max(0, (screen.Height() - FHeight) / 2);
      }
    } else {
      FCentered = false;
      FLeft += position->X;
      FTop += position->Y;
    }
    position->X = static_cast<SHORT>(FLeft);
    position->Y = static_cast<SHORT>(FTop);
    Draw();
    return reinterpret_cast<intptr_t>(Param2);
  }
  // Sizes below 1 become 1. A centred dialog is centred again; otherwise the top-left corner
  // stays. The size actually used is written back and the pointer returned.
  case DM_RESIZEDIALOG: {
    auto* size = static_cast<COORD*>(Param2);
    if (size == nullptr)
      return 0;
    FWidth = std::max<int>(size->X, 1);
    FHeight = std::max<int>(size->Y, 1);
    if (FCentered)
      Center();
    size->X = static_cast<SHORT>(FWidth);
    size->Y = static_cast<SHORT>(FHeight);
    Draw();
    return reinterpret_cast<intptr_t>(Param2);
  }
  default:
    break;
  }

  // Everything below concerns one item.
  if (!ValidItem(Param1))
    return 0;
  switch (Msg) {
  case DM_ENABLE:
    return SwitchItem(Param1, DIF_DISABLE, FromParam(Param2));
  case DM_SHOWITEM:
    return SwitchItem(Param1, DIF_HIDDEN, FromParam(Param2));
  case DM_GETDLGITEM:
    return GetItemData(Param1, static_cast<FarGetDialogItem*>(Param2));
  case DM_SETDLGITEM:
    return SetItemData(Param1, static_cast<const FarDialogItem*>(Param2));
  // Gives the coordinates stored in the item, unaffected by where the dialog is placed.
  case DM_GETITEMPOSITION: {
    auto* rect = static_cast<SMALL_RECT*>(Param2);
    if (rect == nullptr)
      return 0;
    *rect = SMALL_RECT{static_cast<SHORT>(item().X1), static_cast<SHORT>(item().Y1),
                       static_cast<SHORT>(item().X2), static_cast<SHORT>(item().Y2)};
    return 1;
  }
  // A list box is rescrolled because its height, and so its row count, may have changed.
  case DM_SETITEMPOSITION: {
    const auto* rect = static_cast<const SMALL_RECT*>(Param2);
    if (rect == nullptr)
      return 0;
    item().X1 = rect->Left;
    item().Y1 = rect->Top;
    item().X2 = rect->Right;
    item().Y2 = rect->Bottom;
    if (item().Type == DI_LISTBOX)
      ScrollToPos(item());
    Draw();
    return 1;
  }
  // A list box gives its selected entry's text, and other items their own text. CopyLists runs
  // first so a message before Run sees the plugin's list. A PtrLength of 0 is set to the full
  // length. The copy is cut at PtrLength and followed by a terminator, so the buffer needs
  // PtrLength+1 characters. The full length is returned even when cut: "hello" with PtrLength 3
  // gives "hel" and returns 5.
  case DM_GETTEXT: {
    CopyLists();
    const DialogItemState& state = item();
    const std::wstring& text = state.Type == DI_LISTBOX && state.ListPos >= 0
                                   ? state.List[static_cast<size_t>(state.ListPos)].Text
                                   : state.Data;
    auto* data = static_cast<FarDialogItemData*>(Param2);
    if (data == nullptr)
      return static_cast<intptr_t>(text.size());
    if (data->StructSize < sizeof(FarDialogItemData))
      return 0;
    if (data->PtrLength == 0)
      data->PtrLength = text.size();
    if (data->PtrData != nullptr) {
      const size_t count = std::min(text.size(), data->PtrLength);
      std::copy(text.begin(), text.begin() + static_cast<ptrdiff_t>(count), data->PtrData);
      data->PtrData[count] = L'\0';
    }
    return static_cast<intptr_t>(text.size());
  }
  // DM_SETTEXT takes exactly PtrLength characters, while DM_SETTEXTPTR takes a terminated string,
  // and null gives empty text. A list box renames its selected entry, or nothing when none is
  // selected. Other items get the new text with the caret at its end, and Unchanged is not
  // touched. The new length is returned.
  case DM_SETTEXT:
  case DM_SETTEXTPTR: {
    std::wstring text;
    if (Msg == DM_SETTEXT) {
      const auto* data = static_cast<const FarDialogItemData*>(Param2);
      if (data == nullptr || data->StructSize < sizeof(FarDialogItemData))
        return 0;
      if (data->PtrData != nullptr)
        text.assign(data->PtrData, data->PtrLength);
    } else if (Param2 != nullptr) {
      text = static_cast<const wchar_t*>(Param2);
    }
    CopyLists();
    DialogItemState& state = item();
    if (state.Type == DI_LISTBOX) {
      if (state.ListPos >= 0)
        state.List[static_cast<size_t>(state.ListPos)].Text = text;
    } else {
      state.Data = text;
      state.Cursor = text.size();
    }
    Draw();
    return static_cast<intptr_t>(text.size());
  }
  // While running, the move goes through ChangeFocus with its focus events and possible
  // redirection. Before Run only the flag moves, with no events, and ChooseInitialFocus then keeps
  // that choice.
  case DM_SETFOCUS:
    if (!Focusable(Param1))
      return 0;
    if (FRunning)
      return ChangeFocus(Param1) ? 1 : 0;
    if (ValidItem(FFocus))
      FItems[static_cast<size_t>(FFocus)].Flags &= ~DIF_FOCUS;
    FFocus = Param1;
    item().Flags |= DIF_FOCUS;
    return 1;
  case DM_GETFOCUS:
    return FFocus;
  case DM_GETCHECK:
    return item().Selected;
  // BSTATE_TOGGLE cycles as a click would, but sends no DN_BTNCLICK. Other values in the BSTATE
  // range are stored and the rest only ask. Other radio buttons of the group are left as they are.
  // Returns the previous state.
  case DM_SETCHECK: {
    const intptr_t previous = item().Selected;
    const intptr_t wanted = FromParam(Param2);
    if (wanted == BSTATE_TOGGLE)
      item().Selected = (item().Flags & DIF_3STATE) != 0 ? (previous + 1) % 3 : (previous ? 0 : 1);
    else if (wanted >= BSTATE_UNCHECKED && wanted <= BSTATE_3STATE)
      item().Selected = wanted;
    Draw();
    return previous;
  }
  // 0 and 1 set the flag and other values only ask; the previous state is returned.
  case DM_EDITUNCHANGEDFLAG: {
    const intptr_t previous = item().Unchanged ? 1 : 0;
    const intptr_t wanted = FromParam(Param2);
    if (wanted == 0 || wanted == 1)
      item().Unchanged = wanted == 1;
    return previous;
  }
  // CopyLists comes first, so an initial list not yet copied cannot later overwrite this one. The
  // top is reset, so the new list shows from its start unless the selection lies further down.
  case DM_LISTSET: {
    const auto* list = static_cast<const FarList*>(Param2);
    if (item().Type != DI_LISTBOX && item().Type != DI_COMBOBOX)
      return 0;
    if (list == nullptr || list->StructSize < sizeof(FarList))
      return 0;
    CopyLists();
    DialogItemState& state = item();
    state.ListTop = 0;
    FillList(state, *list);
    // Filling the list moves its selection, which the host announces (far/vmenu.cpp: the list
    // is cleared and every item added again).
    if (FRunning)
      Notify(DN_LISTCHANGE, Param1, ToParam(item().ListPos));
    Draw();
    return 1;
  }
  // Replaces one entry in place without DN_LISTCHANGE. If the selected entry is no longer
  // selectable, the selection moves to the nearest selectable one, forward first. An index out of
  // range returns 0.
  case DM_LISTUPDATE: {
    const auto* update = static_cast<const FarListUpdate*>(Param2);
    if (update == nullptr || update->StructSize < sizeof(FarListUpdate))
      return 0;
    CopyLists();
    DialogItemState& state = item();
    if (update->Index < 0 || static_cast<size_t>(update->Index) >= state.List.size())
      return 0;
    state.List[static_cast<size_t>(update->Index)] = ListEntry(update->Item);
    if (state.ListPos >= 0 && !Selectable(state.List[static_cast<size_t>(state.ListPos)]))
      state.ListPos = NearestSelectable(state, state.ListPos, 1);
    ScrollToPos(state);
    Draw();
    return 1;
  }
  // Also returns the position itself, -1 for an empty list, so a null Param2 still answers.
  case DM_LISTGETCURPOS: {
    CopyLists();
    if (auto* position = static_cast<FarListPos*>(Param2);
        position != nullptr && position->StructSize >= sizeof(FarListPos)) {
      position->SelectPos = item().ListPos;
      position->TopPos = item().ListTop;
    }
    return item().ListPos;
  }
  // A TopPos of 0 or more is stored first; SetListPos then rescrolls so the selection stays
  // visible. The move itself sends no event and cannot be refused, and the announcements below
  // follow it. A negative SelectPos only rescrolls to the requested top. Returns the resulting
  // position.
  case DM_LISTSETCURPOS: {
    const auto* position = static_cast<const FarListPos*>(Param2);
    if (position == nullptr || position->StructSize < sizeof(FarListPos))
      return 0;
    CopyLists();
    if (position->TopPos >= 0)
      item().ListTop = position->TopPos;
    if (position->SelectPos >= 0) {
      SetListPos(Param1, position->SelectPos, false);
      // The host announces the position twice, moved or not: once as the list takes it and once
      // as the list has scrolled to it (far/dialog.cpp, DM_LISTSETCURPOS).
      for (int Times = 0; Times < 2 && FRunning; ++Times)
        Notify(DN_LISTCHANGE, Param1, ToParam(item().ListPos));
    } else
      ScrollToPos(item());
    Draw();
    return item().ListPos;
  }
  default:
    return 0;
  }
}
