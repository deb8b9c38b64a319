// Dialog controls: stored and live host items, flag properties, the edit's delayed change.
#include "framework/FarControls.h"

#include <algorithm>
#include <vector>

#include "framework/FarSynchro.h"

void THostText::Release() {
  TFarModule::FreeHostString(FText);
}

// The old host copy is freed before the new one is made, so one control never holds two.
void THostText::Assign(const std::wstring& Text) {
  Release();
  FText = TFarModule::HostString(Text);
}

// ---------------------------------------------------------------------------------------------
// TControl

namespace {

// A control's bounds as one value, so that one side can be read or replaced on its own.
struct TBounds {
  // Width and Height are counts of cells, not the right and bottom coordinates the host item
  // keeps.
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};

TBounds BoundsOf(const TFarDialog::TControl& Control) {
  TBounds Bounds;
  Control.GetBounds(Bounds.Left, Bounds.Top, Bounds.Width, Bounds.Height);
  return Bounds;
}

// The side is chosen by a pointer to member; the other three come from the current bounds, live
// when the dialog runs, and SetBounds then applies its height limit to the result.
void SetSide(TFarDialog::TControl& Control, int32_t TBounds::*Side, int32_t Value) {
  TBounds Bounds = BoundsOf(Control);
  Bounds.*Side = Value;
  Control.SetBounds(Bounds.Left, Bounds.Top, Bounds.Width, Bounds.Height);
}

} // namespace

// The index comes from registering with the dialog; the item at that index is then reset to zeros
// so that only its type is set before the derived constructors fill it.
TFarDialog::TControl::TControl(TFarDialog& Dialog, FARDIALOGITEMTYPES ItemType)
    : FDialog(&Dialog), FIndex(Dialog.RegisterControl(*this)) {
  FarDialogItem& item = HostItem();
  item = FarDialogItem{};
  item.Type = ItemType;
}

// The host copy of the text is freed first, then the control leaves the dialog; FDialog is cleared
// last, so a later HostItem throws instead of reaching a dialog that no longer lists it.
TFarDialog::TControl::~TControl() {
  FTextCopy.Release();
  if (FDialog != nullptr) {
    try {
      FDialog->UnregisterControl(*this);
    } catch (...) {
      // Only an active dialog refuses, and TFarDialog::DeleteControl checks that first.
    }
  }
  FDialog = nullptr;
}

// A control without a dialog has no item: it reports this as an index error.
FarDialogItem& TFarDialog::TControl::HostItem() const {
  if (FDialog == nullptr)
    throw EListError(L"Index out of bounds");
  return FDialog->HostItem(FIndex);
}

FARDIALOGITEMTYPES TFarDialog::TControl::ItemType() const {
  return HostItem().Type;
}

// While the dialog runs, the host's own position wins; if the message fails, the stored item is
// used. Example: X1 3 and X2 12 give Width 10.
void TFarDialog::TControl::GetBounds(int32_t& Left, int32_t& Top, int32_t& Width,
                                     int32_t& Height) const {
  if (IsActive()) {
    SMALL_RECT rect{};
    if (FDialog->SendMessage(DM_GETITEMPOSITION, FIndex, &rect) != 0) {
      Left = rect.Left;
      Top = rect.Top;
      Width = rect.Right - rect.Left + 1;
      Height = rect.Bottom - rect.Top + 1;
      return;
    }
  }
  const FarDialogItem& item = HostItem();
  Left = static_cast<int32_t>(item.X1);
  Top = static_cast<int32_t>(item.Y1);
  Width = static_cast<int32_t>(item.X2 - item.X1 + 1);
  Height = static_cast<int32_t>(item.Y2 - item.Y1 + 1);
}

// The height is cut to GetMaxHeight, one row for a plain control. Example: Left 4 and Width 10
// store X1 4 and X2 13; a width of zero or less stores X2 0. The stored item always changes, the
// live one only while active.
void TFarDialog::TControl::SetBounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
  const int32_t maxHeight = GetMaxHeight();
  if (maxHeight > 0 && Height > maxHeight)
    Height = maxHeight;
  FarDialogItem& item = HostItem();
  item.X1 = Left;
  item.Y1 = Top;
  item.X2 = Width > 0 ? Left + Width - 1 : 0;
  item.Y2 = Height > 0 ? Top + Height - 1 : 0;
  if (IsActive()) {
    SMALL_RECT rect{static_cast<SHORT>(item.X1), static_cast<SHORT>(item.Y1),
                    static_cast<SHORT>(item.X2), static_cast<SHORT>(item.Y2)};
    FDialog->SendMessage(DM_SETITEMPOSITION, FIndex, &rect);
  }
}

int32_t TFarDialog::TControl::Left() const {
  return BoundsOf(*this).Left;
}

int32_t TFarDialog::TControl::Top() const {
  return BoundsOf(*this).Top;
}

int32_t TFarDialog::TControl::Width() const {
  return BoundsOf(*this).Width;
}

int32_t TFarDialog::TControl::Height() const {
  return BoundsOf(*this).Height;
}

void TFarDialog::TControl::SetLeft(int32_t Value) {
  SetSide(*this, &TBounds::Left, Value);
}

void TFarDialog::TControl::SetTop(int32_t Value) {
  SetSide(*this, &TBounds::Top, Value);
}

void TFarDialog::TControl::SetWidth(int32_t Value) {
  SetSide(*this, &TBounds::Width, Value);
}

void TFarDialog::TControl::SetHeight(int32_t Value) {
  SetSide(*this, &TBounds::Height, Value);
}

std::wstring TFarDialog::TControl::Text() const {
  if (IsActive()) {
    // The first call, without a buffer, returns the length; the second copies the text.
    const intptr_t length = FDialog->SendMessage(DM_GETTEXT, FIndex, nullptr);
    if (length <= 0)
      return std::wstring();
    // The host writes a terminating NUL at [length], which the string's own terminator covers.
    std::wstring text(static_cast<size_t>(length), L'\0');
    FarDialogItemData data{sizeof(FarDialogItemData), static_cast<size_t>(length), text.data()};
    const intptr_t copied = FDialog->SendMessage(DM_GETTEXT, FIndex, &data);
    // If the host copied fewer characters than it first reported, the string is cut to what
    // arrived.
    if (copied >= 0 && copied < length)
      text.resize(static_cast<size_t>(copied));
    return text;
  }
  const wchar_t* data = HostItem().Data;
  // Before the dialog runs, the text is whatever the stored item points at, and no pointer reads
  // as empty.
  return data != nullptr ? std::wstring(data) : std::wstring();
}

void TFarDialog::TControl::SetText(const std::wstring& Value) {
  // FTextCopy owns the text the stored item's Data points at; it is replaced before Data is set,
  // and an empty value keeps no copy at all.
  FTextCopy.Release();
  if (!Value.empty())
    FTextCopy.Assign(Value);
  HostItem().Data = FTextCopy.Get();
  if (IsActive()) {
    FarDialogItemData data{sizeof(FarDialogItemData), Value.size(),
                           const_cast<wchar_t*>(FTextCopy.Get())};
    FDialog->SendMessage(DM_SETTEXT, FIndex, &data);
  }
}

// Clear names flags removed in either case, Mask the flags set or removed. Example: Flags LEFT|X,
// Mask CENTER, Value true and Clear LEFT|RIGHT give CENTER|X; with Value false, LEFT, RIGHT and
// CENTER are all removed, leaving X.
FARDIALOGITEMFLAGS TFarDialog::TControl::ChangeFlags(FARDIALOGITEMFLAGS Flags,
                                                     FARDIALOGITEMFLAGS Mask, bool Value,
                                                     FARDIALOGITEMFLAGS Clear) {
  return Value ? ((Flags & ~Clear) | Mask) : (Flags & ~(Mask | Clear));
}

// While active, the host's whole item is copied out, checked against the stored type, handed to
// Proc, and written back only when Modify. The second type check catches a Proc that changed the
// type. False when the dialog is not running or the host refuses.
bool TFarDialog::TControl::AccessHostItem(bool Modify, const THostItemProc& Proc) const {
  if (!IsActive())
    return false;
  const intptr_t size = FDialog->SendMessage(DM_GETDLGITEM, FIndex, nullptr);
  if (size <= 0)
    return false;
  // Whole 64-bit words keep the item aligned; the host puts the item's texts after it.
  const size_t bytes = std::max(static_cast<size_t>(size), sizeof(FarDialogItem));
  // The byte count is rounded up to whole words: a reported size of 100 gives 13 words, 104 bytes.
  std::vector<uint64_t> buffer((bytes + sizeof(uint64_t) - 1) / sizeof(uint64_t));
  FarGetDialogItem request{sizeof(FarGetDialogItem), bytes,
                           reinterpret_cast<FarDialogItem*>(buffer.data())};
  if (FDialog->SendMessage(DM_GETDLGITEM, FIndex, &request) == 0)
    return false;
  FarDialogItem& item = *request.Item;
  const FARDIALOGITEMTYPES storedType = HostItem().Type;
  if (item.Type != storedType)
    throw EFarDialogError(L"Control type mismatch");
  Proc(item);
  if (!Modify)
    return true;
  if (item.Type != storedType)
    throw EFarDialogError(L"Can't modify control type");
  return FDialog->SendMessage(DM_SETDLGITEM, FIndex, &item) != 0;
}

bool TFarDialog::TControl::ReadHostItem(const THostItemProc& Proc) const {
  return AccessHostItem(false, Proc);
}

bool TFarDialog::TControl::WriteHostItem(const THostItemProc& Proc) {
  return AccessHostItem(true, Proc);
}

FARDIALOGITEMFLAGS TFarDialog::TControl::GetFlags() const {
  // The stored flags are the answer unless the dialog runs and the host gives its own.
  FARDIALOGITEMFLAGS flags = HostItem().Flags;
  ReadHostItem([&flags](FarDialogItem& item) { flags = item.Flags; });
  return flags;
}

void TFarDialog::TControl::SetFlags(FARDIALOGITEMFLAGS Value) {
  // The stored item always takes the flags; the live one only while active, as WriteHostItem does
  // nothing otherwise.
  HostItem().Flags = Value;
  WriteHostItem([Value](FarDialogItem& item) { item.Flags = Value; });
}

void TFarDialog::TControl::SetFlag(FARDIALOGITEMFLAGS Mask, bool Value, FARDIALOGITEMFLAGS Clear) {
  // Read, change and write back, so flags outside Mask and Clear keep their current values.
  SetFlags(ChangeFlags(GetFlags(), Mask, Value, Clear));
}

void TFarDialog::TControl::SetDefault(bool Value) {
  // Stored and live items are changed each from their own flags, so neither copies the other's
  // other flags.
  FarDialogItem& stored = HostItem();
  stored.Flags = ChangeFlags(stored.Flags, DIF_DEFAULTBUTTON, Value, 0);
  WriteHostItem([Value](FarDialogItem& item) {
    item.Flags = ChangeFlags(item.Flags, DIF_DEFAULTBUTTON, Value, 0);
  });
}

bool TFarDialog::TControl::Enabled() const {
  if (IsActive())
    return FDialog->SendMessage(DM_ENABLE, FIndex, reinterpret_cast<void*>(intptr_t{-1})) != 0;
  return (HostItem().Flags & DIF_DISABLE) == 0;
}

void TFarDialog::TControl::SetEnabled(bool Value) {
  // The stored flag is kept in step, so the state holds if the dialog is run again.
  SetFlag(DIF_DISABLE, !Value);
  if (IsActive())
    FDialog->SendMessage(DM_ENABLE, FIndex, reinterpret_cast<void*>(intptr_t{Value ? 1 : 0}));
}

bool TFarDialog::TControl::Visible() const {
  if (IsActive())
    return FDialog->SendMessage(DM_SHOWITEM, FIndex, reinterpret_cast<void*>(intptr_t{-1})) != 0;
  return (HostItem().Flags & DIF_HIDDEN) == 0;
}

void TFarDialog::TControl::SetFocused(bool Value) {
  // Only the stored item (read at DialogInit) carries the flag: a running dialog moves the focus
  // with DM_SETFOCUS alone, as a rewritten item is rebuilt by the host (an edit line loses its
  // caret and selection).
  FarDialogItem& stored = HostItem();
  stored.Flags = ChangeFlags(stored.Flags, DIF_FOCUS, Value, 0);
  // Only a true value moves the live focus; false changes the stored flag alone.
  if (Value && IsActive())
    FDialog->SendMessage(DM_SETFOCUS, FIndex, nullptr);
}

bool TFarDialog::TControl::Checked() const {
  if (IsActive())
    return FDialog->SendMessage(DM_GETCHECK, FIndex, nullptr) != 0;
  return HostItem().Selected != 0;
}

void TFarDialog::TControl::SetChecked(bool Value) {
  HostItem().Selected = Value ? 1 : 0;
  if (IsActive())
    FDialog->SendMessage(
        DM_SETCHECK, FIndex,
        reinterpret_cast<void*>(intptr_t{Value ? BSTATE_CHECKED : BSTATE_UNCHECKED}));
}

int32_t TFarDialog::TControl::GetAutoWidth() const {
  // By default a control is as wide as it now is; label and button kinds measure their text
  // instead.
  return Width();
}

int32_t TFarDialog::TControl::GetMaxHeight() const {
  // One row: SetBounds cuts every plain control to this height.
  return 1;
}

void TFarDialog::TControl::DialogInitialized() {}

// ---------------------------------------------------------------------------------------------
// Label-like controls

TFarDialog::TLabelLikeControl::TLabelLikeControl(TFarDialog& Dialog, FARDIALOGITEMTYPES ItemType,
                                                 int32_t Left, int32_t Top, int32_t Width,
                                                 int32_t Height, const std::wstring& Text)
    : TControl(Dialog, ItemType) {
  // The defaults are centred text with the ampersand taken as a hotkey mark; TLabel then applies
  // the alignment it is given.
  SetBounds(Left, Top, Width, Height);
  SetText(Text);
  SetAlignment(laCenter);
  SetShowAmpersand(false);
}

bool TFarDialog::TLabelLikeControl::ShowAmpersand() const {
  return (GetFlags() & DIF_SHOWAMPERSAND) != 0;
}

void TFarDialog::TLabelLikeControl::SetShowAmpersand(bool Value) {
  SetFlag(DIF_SHOWAMPERSAND, Value);
}

void TFarDialog::TLabelLikeControl::SetAlignment(TLabelAlignment Value) {
  const FARDIALOGITEMFLAGS all = DIF_CENTERTEXT | DIF_LEFTTEXT | DIF_RIGHTTEXT;
  const FARDIALOGITEMFLAGS chosen =
      Value == laLeft ? DIF_LEFTTEXT : (Value == laRight ? DIF_RIGHTTEXT : DIF_CENTERTEXT);
  SetFlag(chosen, true, all & ~chosen);
}

// A hidden hotkey mark takes no cell: "&OK" is 2 wide. Only one ampersand is subtracted, however
// many the text has.
int32_t TFarDialog::TLabelLikeControl::GetAutoWidth() const {
  const std::wstring text = Text();
  int32_t width = static_cast<int32_t>(text.size());
  if (text.find(L'&') != std::wstring::npos && !ShowAmpersand())
    --width;
  return width;
}

TFarDialog::TDoubleBox::TDoubleBox(TFarDialog& Dialog, int32_t Left, int32_t Top, int32_t Width,
                                   int32_t Height, const std::wstring& Text)
    : TLabelLikeControl(Dialog, DI_DOUBLEBOX, Left, Top, Width, Height, Text) {
  // The base constructor placed it with the one-row limit of a plain control; a box has none.
  SetBounds(Left, Top, Width, Height);
}

int32_t TFarDialog::TDoubleBox::GetMaxHeight() const {
  // The largest int32_t, so SetBounds never cuts a box's height.
  return 2147483647;
}

TFarDialog::TLabel::TLabel(TFarDialog& Dialog, int32_t Left, int32_t Top, int32_t Width,
                           const std::wstring& Text, TLabelAlignment Alignment)
    : TLabelLikeControl(Dialog, DI_TEXT, Left, Top, Width, 1, Text) {
  SetAlignment(Alignment);
}

// A separator has zero width, so its stored X2 is 0.
TFarDialog::TSeparator::TSeparator(TFarDialog& Dialog, int32_t Top)
    : TLabel(Dialog, 0, Top, 0, std::wstring(), laLeft) {
  SetFlag(DIF_SEPARATOR, true);
}

// ---------------------------------------------------------------------------------------------
// Button-like controls

TFarDialog::TButtonLikeControl::TButtonLikeControl(TFarDialog& Dialog, FARDIALOGITEMTYPES ItemType,
                                                   int32_t Left, int32_t Top,
                                                   const std::wstring& Text)
    : TControl(Dialog, ItemType) {
  // A button is placed with width 0 and one row; its width comes from GetAutoWidth.
  SetBounds(Left, Top, 0, 1);
  SetText(Text);
  SetCenterGroup(false);
  SetShowAmpersand(false);
}

void TFarDialog::TButtonLikeControl::SetShowAmpersand(bool Value) {
  SetFlag(DIF_SHOWAMPERSAND, Value);
}

void TFarDialog::TButtonLikeControl::SetCenterGroup(bool Value) {
  SetFlag(DIF_CENTERGROUP, Value);
}

int32_t TFarDialog::TButtonLikeControl::GetAutoWidth() const {
  // Four cells beyond the text, for example "OK" is 6 wide; ampersands are counted.
  return static_cast<int32_t>(Text().size()) + 4;
}

TFarDialog::TButton::TButton(TFarDialog& Dialog, int32_t Left, int32_t Top,
                             const std::wstring& Text)
    : TButtonLikeControl(Dialog, DI_BUTTON, Left, Top, Text) {
  SetNoClose(false);
  SetCenterGroup(true);
}

void TFarDialog::TButton::SetNoClose(bool Value) {
  SetFlag(DIF_BTNNOCLOSE, Value);
}

TFarDialog::TCheckbox::TCheckbox(TFarDialog& Dialog, int32_t Left, int32_t Top,
                                 const std::wstring& Text, bool Checked)
    : TButtonLikeControl(Dialog, DI_CHECKBOX, Left, Top, Text) {
  SetChecked(Checked);
}

TFarDialog::TRadioButton::TRadioButton(TFarDialog& Dialog, int32_t Left, int32_t Top,
                                       const std::wstring& Text, bool Checked)
    : TButtonLikeControl(Dialog, DI_RADIOBUTTON, Left, Top, Text) {
  SetChecked(Checked);
}

// ---------------------------------------------------------------------------------------------
// Edit lines

TFarDialog::TCustomEdit::TCustomEdit(TFarDialog& Dialog, FARDIALOGITEMTYPES ItemType, int32_t Left,
                                     int32_t Top, int32_t Width, const std::wstring& Text)
    : TControl(Dialog, ItemType) {
  // FUnchanged is set last, so the edit starts unchanged whatever its initial text.
  SetBounds(Left, Top, Width, 1);
  SetText(Text);
  SetEditorLine(false);
  SetReadOnly(false);
  FUnchanged = true;
}

TFarDialog::TCustomEdit::~TCustomEdit() {
  StopDelayedChange();
}

// The thread is built only when state 2 is seen; resetting the pointer runs its destructor, which
// stops and joins the thread. Notifications posted for this edit are cancelled in every case, even
// with no thread.
void TFarDialog::TCustomEdit::StopDelayedChange() noexcept {
  // The thread reads this edit's fields: it must be gone before they are, and so must the
  // notifications it posted that the main thread has not run yet.
  if (FThreadState.load(std::memory_order_acquire) == 2) {
    FDelayedChangeThread.reset();
    FThreadState.store(0, std::memory_order_release);
  }
  TFarSynchro::Cancel(this);
}

void TFarDialog::TCustomEdit::SetUnchanged(bool Value) {
  // The flag is remembered, so DialogInitialized can give it to the host once the dialog runs.
  FUnchanged = Value;
  if (IsActive())
    Dialog()->SendMessage(DM_EDITUNCHANGEDFLAG, Index(),
                          reinterpret_cast<void*>(intptr_t{Value ? 1 : 0}));
}

void TFarDialog::TCustomEdit::SetEditorLine(bool Value) {
  SetFlag(DIF_EDITOR, Value);
}

void TFarDialog::TCustomEdit::SetReadOnly(bool Value) {
  SetFlag(DIF_READONLY, Value);
}

void TFarDialog::TCustomEdit::DialogInitialized() {
  // Only a changed state needs resending when the dialog starts.
  if (IsActive() && !FUnchanged)
    SetUnchanged(false);
}

TFarDialog::TCustomEdit::TDelayedChangeThread*
TFarDialog::TCustomEdit::DelayedChangeThread() const {
  // A thread still being built reads as none.
  return FThreadState.load(std::memory_order_acquire) == 2 ? FDelayedChangeThread.get() : nullptr;
}

// The state is 0 with no thread, 1 while one is built, 2 when it is ready. The caller that moves
// it from 0 to 1 builds it; any other waits, yielding, for 2. A failed build puts the state back
// to 0 and rethrows.
TFarDialog::TCustomEdit::TDelayedChangeThread& TFarDialog::TCustomEdit::GetDelayedChangeThread() {
  int expected = 0;
  if (FThreadState.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
    try {
      FDelayedChangeThread = std::make_unique<TDelayedChangeThread>(*this);
    } catch (...) {
      FThreadState.store(0, std::memory_order_release);
      throw;
    }
    FThreadState.store(2, std::memory_order_release);
  } else {
    while (FThreadState.load(std::memory_order_acquire) != 2)
      std::this_thread::yield();
  }
  return *FDelayedChangeThread;
}

// With a delay the change is only signalled and always allowed; without one, OnChange runs now and
// its answer is returned.
bool TFarDialog::TCustomEdit::DoChange() {
  bool allow = true;
  if (ChangeDelay() > 0)
    GetDelayedChangeThread().Signal();
  else if (OnChange)
    OnChange(*this, allow);
  return allow;
}

TFarDialog::TCustomEdit::TDelayedChangeThread::TDelayedChangeThread(TCustomEdit& Edit)
    : FEdit(Edit), FThread([this] { Execute(); }) {}

TFarDialog::TCustomEdit::TDelayedChangeThread::~TDelayedChangeThread() {
  // Terminate wakes the loop so that the join cannot wait for a change that never comes.
  Terminate();
  WaitFor();
}

void TFarDialog::TCustomEdit::TDelayedChangeThread::Terminate() {
  // The flag is set before the event, so the woken loop sees it.
  FTerminated.store(true);
  FWakeEvent.Set();
}

void TFarDialog::TCustomEdit::TDelayedChangeThread::WaitFor() {
  if (FThread.joinable())
    FThread.join();
}

// Each signal starts a quiet period of ChangeDelay milliseconds, and each further signal starts it
// again; only when a period ends without one is OnChange posted. Example: a 300 ms delay and
// changes at 0, 100 and 250 ms post once, at about 550 ms.
void TFarDialog::TCustomEdit::TDelayedChangeThread::Execute() {
  using TWaitResult = TManualResetEvent::TWaitResult;
  try {
    while (!Terminated()) {
      if (FWakeEvent.Wait() != TWaitResult::Signaled || Terminated())
        break;
      // Reset at once, whatever the delay: an event left set would make the next wait return
      // at once and call OnChange over and over.
      FWakeEvent.Reset();
      if (const uint32_t delay = FEdit.ChangeDelay(); delay > 0) {
        TWaitResult result;
        // Each change within the quiet period starts it again.
        while ((result = FWakeEvent.WaitFor(delay)) == TWaitResult::Signaled) {
          FWakeEvent.Reset();
          if (Terminated())
            break;
        }
        // A wait that neither timed out nor was signalled ends the thread.
        if (Terminated() || result != TWaitResult::Timeout)
          break;
      }
      // OnChange talks to the host, which only the main thread may do: it runs there, once the
      // host delivers the event. The edit cancels what is still waiting when it goes.
      TCustomEdit* Edit = &FEdit;
      // The edit is captured by pointer; StopDelayedChange cancels these posts before the edit
      // goes. The allow answer has no caller here and is dropped.
      TFarSynchro::Post(Edit, [Edit] {
        bool allow = true;
        if (Edit->OnChange)
          Edit->OnChange(*Edit, allow);
      });
    }
  } catch (...) {
    // An exception from OnChange ends the loop; none may leave a thread.
  }
}

TFarDialog::TEdit::TEdit(TFarDialog& Dialog, int32_t Left, int32_t Top, int32_t Width,
                         const std::wstring& Text)
    : TCustomEdit(Dialog, DI_EDIT, Left, Top, Width, Text) {}

TFarDialog::TPasswordEdit::TPasswordEdit(TFarDialog& Dialog, int32_t Left, int32_t Top,
                                         int32_t Width, const std::wstring& Text)
    : TCustomEdit(Dialog, DI_PSWEDIT, Left, Top, Width, Text) {}
