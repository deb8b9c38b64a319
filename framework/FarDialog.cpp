// The dialog object, the registry of active dialogs and the one dialog procedure.
#include "framework/FarDialog.h"

#include <algorithm>
#include <mutex>
#include <typeinfo>

#if defined(__GNUC__)
#include <cstdlib>
#include <cxxabi.h>
#endif

#include "framework/FarControls.h"
#include "framework/FarGuard.h"
#include "framework/FarListbox.h"
#include "framework/FarScreen.h"
#include "platform/Format.h"
#include "platform/Text.h"

namespace {

// Grow adds this many slots at a time to both FItems and FControls, so registering 65 controls
// leaves 128 slots, of which 63 are unused.
constexpr int32_t CapacityStep = 64;

// The dialogs whose host dialog exists, so that a host event can find its object.
struct TActiveDialogs {
  // Guards List. DialogProcedure, InitHostDialog, FreeHostDialog and ActiveDialogCount may run on
  // different threads.
  std::mutex Lock;
  std::vector<TFarDialog*> List;
};

// A function-local static is built on its first call, so the registry exists before any dialog
// uses it, whatever order static objects are initialised in.
TActiveDialogs& ActiveDialogs() {
  static TActiveDialogs registry;
  return registry;
}

// Under GCC or Clang, typeid gives a mangled name, which is demangled into a buffer that must be
// released with std::free. If demangling fails, or on other compilers, the raw typeid name is
// used. This keeps error texts readable.
std::wstring ClassNameOf(const TFarDialog& Dialog) {
  const char* mangled = typeid(Dialog).name();
#if defined(__GNUC__)
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  if (status == 0 && demangled)
    return Utf8ToWide(demangled.get());
#endif
  return Utf8ToWide(mangled);
}

// An exception from an event handler must not unwind through the host's dialog loop: it is
// shown in the plugin's exception box (naming the dialog procedure) and the event goes on to the
// host's default handling.
void ReportHandlerException(const std::wstring& ClassName, const std::wstring& Text) noexcept {
  ReportException(L"DialogProc", ClassName, Text);
}

// Clamps sizes so that zero or negative results of AdjustSize still give a usable size: -3 becomes
// 1, and 5 stays 5.
int32_t AtLeastOne(int32_t Value) {
  return Value < 1 ? 1 : Value;
}

} // namespace

TFarDialog::TFarDialog(const GUID& Guid) : FGuid(Guid) {}

// A destructor must not throw. Any error while freeing the host dialog or deleting controls is
// swallowed.
TFarDialog::~TFarDialog() {
  try {
    FreeHostDialog();
    TFarDialog::Clear();
  } catch (...) {
  }
}

// A width or height of zero or less means the screen's size before AdjustSize shrinks it. With the
// base AdjustSize, an 80x25 screen gives 76x21. FConstructed is the marker that InitHostDialog
// requires before it builds a host dialog.
void TFarDialog::AfterConstruction() {
  int32_t width = FWidth;
  int32_t height = FHeight;
  if (width <= 0)
    width = TFarScreen::Width();
  if (height <= 0)
    height = TFarScreen::Height();
  AdjustSize(width, height);
  FWidth = AtLeastOne(width);
  FHeight = AtLeastOne(height);
  FConstructed = true;
}

// The dialog owns every control made here through FOwnedControls. The returned pointer stays valid
// until DeleteControl or Clear destroys the control.
template <class T, class... Args> T* TFarDialog::AddControl(Args&&... args) {
  auto control = std::make_unique<T>(*this, std::forward<Args>(args)...);
  T* result = control.get();
  FOwnedControls.push_back(std::move(control));
  return result;
}

TFarDialog::TButton* TFarDialog::AddButton(int32_t Left, int32_t Top, const std::wstring& Text) {
  return AddControl<TButton>(Left, Top, Text);
}

TFarDialog::TCheckbox* TFarDialog::AddCheckbox(int32_t Left, int32_t Top, const std::wstring& Text,
                                               bool Checked) {
  return AddControl<TCheckbox>(Left, Top, Text, Checked);
}

TFarDialog::TRadioButton* TFarDialog::AddRadioButton(int32_t Left, int32_t Top,
                                                     const std::wstring& Text, bool Checked) {
  return AddControl<TRadioButton>(Left, Top, Text, Checked);
}

TFarDialog::TDoubleBox* TFarDialog::AddDoubleBox(int32_t Left, int32_t Top, int32_t Width,
                                                 int32_t Height, const std::wstring& Text) {
  return AddControl<TDoubleBox>(Left, Top, Width, Height, Text);
}

TFarDialog::TEdit* TFarDialog::AddEdit(int32_t Left, int32_t Top, int32_t Width,
                                       const std::wstring& Text) {
  return AddControl<TEdit>(Left, Top, Width, Text);
}

TFarDialog::TPasswordEdit* TFarDialog::AddPasswordEdit(int32_t Left, int32_t Top, int32_t Width,
                                                       const std::wstring& Text) {
  return AddControl<TPasswordEdit>(Left, Top, Width, Text);
}

TFarDialog::TLabel* TFarDialog::AddLabel(int32_t Left, int32_t Top, int32_t Width,
                                         const std::wstring& Text, TLabelAlignment Alignment) {
  return AddControl<TLabel>(Left, Top, Width, Text, Alignment);
}

TFarDialog::TListbox* TFarDialog::AddListbox(int32_t Left, int32_t Top, int32_t Width,
                                             int32_t Height, const std::wstring& Text) {
  return AddControl<TListbox>(Left, Top, Width, Height, Text);
}

TFarDialog::TSeparator* TFarDialog::AddSeparator(int32_t Top) {
  return AddControl<TSeparator>(Top);
}

// Controls can only be removed while no host dialog exists, because the host holds a pointer to
// FItems and keeps item indexes.
void TFarDialog::DeleteControl(TControl* Control) {
  if (Control == nullptr)
    return;
  if (Active())
    throw EFarDialogError(L"Can't remove controls from an active dialog");
  // The search runs from the back, so the most recently added controls, which Clear deletes first,
  // are found at once.
  for (auto it = FOwnedControls.rbegin(); it != FOwnedControls.rend(); ++it) {
    if (it->get() == Control) {
      // The control is moved out and its vector entry erased before it is destroyed.
      // std::next(it).base() turns the reverse iterator into a forward one for the same element.
      std::unique_ptr<TControl> doomed = std::move(*it);
      FOwnedControls.erase(std::next(it).base());
      doomed.reset(); // the control's destruction unregisters it
      return;
    }
  }
  // Reached only for a control the dialog does not own: it is detached from the dialog but left
  // alive.
  UnregisterControl(*Control);
}

// Bounds are checked against FControlCount rather than the vector size, because slots beyond the
// count are spare capacity filled with null pointers and empty items.
TFarDialog::TControl* TFarDialog::GetControl(int32_t Index) const {
  if (Index < 0 || Index >= FControlCount)
    throw EListError(L"Index out of bounds");
  return FControls[static_cast<size_t>(Index)];
}

FarDialogItem& TFarDialog::HostItem(int32_t Index) {
  if (Index < 0 || Index >= FControlCount)
    throw EListError(L"Index out of bounds");
  return FItems[static_cast<size_t>(Index)];
}

const FarDialogItem& TFarDialog::HostItem(int32_t Index) const {
  if (Index < 0 || Index >= FControlCount)
    throw EListError(L"Index out of bounds");
  return FItems[static_cast<size_t>(Index)];
}

// FItems and FControls are always resized together so that an index addresses both. Resizing
// FItems may reallocate it, which invalidates any FarDialogItem reference obtained before.
void TFarDialog::Grow() {
  const size_t capacity = FItems.size() + CapacityStep;
  FItems.resize(capacity, FarDialogItem{});
  FControls.resize(capacity, nullptr);
}

// The new control takes the next index: with two controls registered, a third gets 2. The control
// keeps that number as FIndex until an earlier control is removed.
int32_t TFarDialog::RegisterControl(TControl& Control) {
  if (Active())
    throw EFarDialogError(L"Can't add controls to an active dialog");
  if (static_cast<size_t>(FControlCount) >= FItems.size())
    Grow();
  const int32_t position = FControlCount;
  FControls[static_cast<size_t>(position)] = &Control;
  ++FControlCount;
  return position;
}

// Every later entry moves down one slot and its FIndex is renumbered. With three controls,
// removing index 0 turns old 1 and 2 into 0 and 1. The scan continues downward, so duplicate
// registrations are all removed. FDialog is cleared even if the control was not found.
void TFarDialog::UnregisterControl(TControl& Control) {
  if (Active())
    throw EFarDialogError(L"Can't remove controls from an active dialog");
  for (int32_t i = FControlCount - 1; i >= 0; --i) {
    if (FControls[static_cast<size_t>(i)] != &Control)
      continue;
    for (int32_t j = i + 1; j < FControlCount; ++j) {
      FControls[static_cast<size_t>(j - 1)] = FControls[static_cast<size_t>(j)];
      FItems[static_cast<size_t>(j - 1)] = FItems[static_cast<size_t>(j)];
      FControls[static_cast<size_t>(j - 1)]->FIndex = j - 1;
    }
    FControls[static_cast<size_t>(FControlCount - 1)] = nullptr;
    FItems[static_cast<size_t>(FControlCount - 1)] = FarDialogItem{};
    --FControlCount;
  }
  Control.FDialog = nullptr;
}

// Any existing host dialog is freed first. GetBounds followed by SetSize revalidates the size and
// throws when it is not positive.
bool TFarDialog::InitHostDialog() {
  if (!FConstructed)
    throw EFarDialogError(L"Dialog " + ClassNameOf(*this) +
                          L" was not made through TFarDialog::Create");
  FreeHostDialog();
  int32_t left = 0, top = 0, width = 0, height = 0;
  GetBounds(left, top, width, height);
  SetSize(width, height);
  // A negative position goes to the host with the size in place of the far edge: the host's
  // way of asking for a centred dialog.
  const intptr_t right = FLeft >= 0 ? FLeft + FWidth - 1 : FWidth;
  const intptr_t bottom = FTop >= 0 ? FTop + FHeight - 1 : FHeight;
  HANDLE handle = StartupInfo().DialogInit(
      PluginGuidPtr(), &FGuid, FLeft, FTop, right, bottom, HelpTopic.c_str(), FItems.data(),
      static_cast<size_t>(FControlCount), 0, 0, &TFarDialog::DialogProcedure, this);
  // The handle is stored even when creation fails, but only a successful dialog enters the
  // registry that DialogProcedure searches.
  FHandle = handle;
  if (handle == INVALID_HANDLE_VALUE)
    return false;
  std::lock_guard<std::mutex> lock(ActiveDialogs().Lock);
  ActiveDialogs().List.push_back(this);
  return true;
}

// The dialog leaves the registry first, so host messages arriving during teardown no longer reach
// this object.
void TFarDialog::FreeHostDialog() {
  if (!Active())
    return;
  {
    std::lock_guard<std::mutex> lock(ActiveDialogs().Lock);
    auto& list = ActiveDialogs().List;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  // A delayed change must not reach a dialog the host has freed.
  for (TControl* control : FControls)
    if (auto* edit = dynamic_cast<TCustomEdit*>(control))
      edit->StopDelayedChange();
  // FHandle is cleared before DialogFree, so nothing on this object sends messages to the freed
  // handle.
  HANDLE handle = FHandle;
  FHandle = INVALID_HANDLE_VALUE;
  StartupInfo().DialogFree(handle);
}

// Returns true only when the item that closed the dialog is a TButton. A negative result, or an
// item of another type, gives false with Button left null. The screen is redrawn whether Run
// returns or throws.
bool TFarDialog::Run(TButton*& Button) {
  Button = nullptr;
  bool result = false;
  try {
    if (!Active() && !InitHostDialog())
      throw EFarDialogError(L"Failed to build dialog " + ClassNameOf(*this));
    const intptr_t closedBy = StartupInfo().DialogRun(FHandle);
    if (closedBy >= 0 && closedBy < FControlCount) {
      if (auto* button = dynamic_cast<TButton*>(FControls[static_cast<size_t>(closedBy)])) {
        Button = button;
        result = true;
      }
    }
  } catch (...) {
    TFarScreen::Redraw();
    throw;
  }
  TFarScreen::Redraw();
  return result;
}

// Each control is told whether it is the focused one, so a control that is not in this dialog
// leaves all of them unfocused. A null argument changes nothing.
void TFarDialog::FocusControl(TControl* Control) {
  if (Control == nullptr)
    return;
  for (int32_t i = 0; i < FControlCount; ++i) {
    TControl* control = FControls[static_cast<size_t>(i)];
    control->SetFocused(control == Control);
  }
}

// While the dialog is active, a negative coordinate is sent to the host as -1. Param1 1 asks
// DM_MOVEDIALOG for absolute coordinates rather than an offset.
void TFarDialog::SetPosition(int32_t Left, int32_t Top) {
  FLeft = Left;
  FTop = Top;
  if (Active()) {
    COORD position{static_cast<SHORT>(Left < 0 ? -1 : Left),
                   static_cast<SHORT>(Top < 0 ? -1 : Top)};
    SendMessage(DM_MOVEDIALOG, 1, &position);
  }
}

// While active, the live rectangle replaces the stored values if the host answers. Left 10 and
// Right 49 give Width 40.
void TFarDialog::GetBounds(int32_t& Left, int32_t& Top, int32_t& Width, int32_t& Height) {
  Left = FLeft;
  Top = FTop;
  Width = FWidth;
  Height = FHeight;
  if (Active()) {
    SMALL_RECT rect{};
    if (SendMessage(DM_GETDLGRECT, 0, &rect) != 0) {
      Left = rect.Left;
      Top = rect.Top;
      Width = rect.Right - rect.Left + 1;
      Height = rect.Bottom - rect.Top + 1;
    }
  }
}

intptr_t TFarDialog::SendMessage(intptr_t Msg, intptr_t Param1, void* Param2) {
  return StartupInfo().SendDlgMessage(FHandle, Msg, Param1, Param2);
}

// Each lock is counted. UnlockRedraw redraws only once the count falls back to zero or below.
void TFarDialog::LockRedraw() {
  SendMessage(DM_ENABLEREDRAW, 0, nullptr);
  ++FRedrawLockCount;
}

void TFarDialog::UnlockRedraw() {
  SendMessage(DM_ENABLEREDRAW, 1, nullptr);
  --FRedrawLockCount;
  if (FRedrawLockCount <= 0)
    Redraw();
}

void TFarDialog::Redraw() {
  if (Active())
    SendMessage(DM_REDRAW, 0, nullptr);
}

// Deleting from the last control down means UnregisterControl never has to shift entries. Swapping
// with empty vectors releases their memory, not just their contents.
void TFarDialog::Clear() {
  FreeHostDialog();
  while (FControlCount > 0)
    DeleteControl(FControls[static_cast<size_t>(FControlCount - 1)]);
  FOwnedControls.clear();
  std::vector<FarDialogItem>().swap(FItems);
  std::vector<TControl*>().swap(FControls);
  FControlCount = 0;
}

// Insets the bounds by 3 columns and 1 row on each side: a 60x20 dialog at (0,0) gives a client
// area at (3,1) that is 54x18.
void TFarDialog::GetClientBounds(int32_t& Left, int32_t& Top, int32_t& Width, int32_t& Height) {
  GetBounds(Left, Top, Width, Height);
  Left += 3;
  Top += 1;
  Width -= 6;
  Height -= 2;
}

void TFarDialog::SetSize(int32_t Width, int32_t Height) {
  if (Width <= 0)
    throw EFarDialogError(FormatText(L"Invalid value for dialog width (%d)", Width));
  if (Height <= 0)
    throw EFarDialogError(FormatText(L"Invalid value for dialog height (%d)", Height));
  FWidth = Width;
  FHeight = Height;
  if (Active()) {
    COORD size{static_cast<SHORT>(Width), static_cast<SHORT>(Height)};
    SendMessage(DM_RESIZEDIALOG, 0, &size);
  }
}

void TFarDialog::AdjustSize(int32_t& Width, int32_t& Height) {
  Width -= 4;
  Height -= 4;
}

// Each control is placed at the running x and given its column width minus 1, leaving a one-column
// gap. Widths {10,20} with Left 5 give x 5 width 9, then x 15 width 19. x advances even for null
// entries. The first control keeps its own top.
void TFarDialog::Columnize(const TColumnWidths& Widths, const TControlList& Controls, int32_t Left,
                           int32_t Top) {
  if (Widths.size() < Controls.size())
    throw EFarError(L"Invalid TFarDialog.Columnize call");
  int32_t x = Left;
  for (size_t i = 0; i < Controls.size(); ++i) {
    if (TControl* control = Controls[i]) {
      control->SetLeft(x);
      control->SetWidth(Widths[i] - 1);
      if (i > 0)
        control->SetTop(Top);
    }
    x += Widths[i];
  }
}

// Uses the first control's current Top as the row for the other controls.
void TFarDialog::Columnize(const TColumnWidths& Widths, const TControlList& Controls,
                           int32_t Left) {
  if (Controls.empty() || Controls.front() == nullptr)
    throw EFarError(L"Invalid TFarDialog.Columnize call");
  Columnize(Widths, Controls, Left, Controls.front()->Top());
}

size_t TFarDialog::ActiveDialogCount() {
  std::lock_guard<std::mutex> lock(ActiveDialogs().Lock);
  return ActiveDialogs().List.size();
}

// The lock is released before dispatch. std::mutex is not recursive, so a handler that opens
// another dialog through InitHostDialog would deadlock if the lock were still held.
intptr_t WINAPI TFarDialog::DialogProcedure(HANDLE hDlg, intptr_t Msg, intptr_t Param1,
                                            void* Param2) noexcept {
  try {
    TFarDialog* dialog = nullptr;
    {
      std::lock_guard<std::mutex> lock(ActiveDialogs().Lock);
      for (TFarDialog* candidate : ActiveDialogs().List) {
        if (candidate->FHandle == hDlg) {
          dialog = candidate;
          break;
        }
      }
    }
    if (dialog != nullptr) {
      intptr_t result = 0;
      try {
        // True means the handler produced the answer. Otherwise, and after any caught exception,
        // the host's default procedure handles the message. ESilentAbort ends the event without a
        // message box.
        if (dialog->DialogProc(Msg, Param1, Param2, result))
          return result;
      } catch (const ESilentAbort&) {
      } catch (const Exception& e) {
        ReportHandlerException(e.ClassName(), e.Message());
      } catch (const std::exception& e) {
        ReportHandlerException(L"std::exception", Utf8ToWide(e.what()));
      } catch (...) {
        ReportHandlerException(L"Exception", L"Unknown exception");
      }
    }
    return StartupInfo().DefDlgProc(hDlg, Msg, Param1, Param2);
  } catch (...) {
    // Reached if the registry lookup or DefDlgProc throws. Nothing may escape a noexcept callback
    // into the host.
    return 0;
  }
}

// Returning false sends a message on to the host's default handling.
bool TFarDialog::DialogProc(intptr_t Msg, intptr_t Param1, void* Param2, intptr_t& Result) {
  switch (Msg) {
  case DN_BTNCLICK:
    return DoButtonClick(Param1, Param2, Result);
  case DN_EDITCHANGE:
    return DoEditChange(Param1, Param2, Result);
  case DN_GOTFOCUS:
    return DoGotFocus(Param1, Param2, Result);
  case DN_KILLFOCUS:
    return DoKillFocus(Param1, Param2, Result);
  case DN_LISTCHANGE:
    return DoListChange(Param1, Param2, Result);
  case DN_CONTROLINPUT:
    return DoControlInput(Param1, Param2, Result);
  case DN_INITDIALOG:
    return DoInitDialog(Param1, Param2, Result);
  case DN_RESIZECONSOLE:
    return DoResizeConsole(Param1, Param2, Result);
  default:
    return false;
  }
}

// Returns false so the host still processes DN_INITDIALOG after every control has seen it.
bool TFarDialog::DoInitDialog(intptr_t, void*, intptr_t&) {
  for (int32_t i = 0; i < FControlCount; ++i)
    FControls[static_cast<size_t>(i)]->DialogInitialized();
  return false;
}

bool TFarDialog::DoButtonClick(intptr_t Param1, void* Param2, intptr_t& Result) {
  // For check boxes Param2 carries the new state. Only states 0 to 2 reach OnChange. For radio
  // buttons, any nonzero state picks OnCheck.
  const intptr_t state = reinterpret_cast<intptr_t>(Param2);
  try {
    if (auto* button = ControlAt<TButton>(Param1)) {
      if (!button->OnClick)
        return false;
      bool handled = false;
      button->OnClick(*button, handled);
      Result = handled ? 1 : 0;
      return true;
    }
    if (auto* checkbox = ControlAt<TCheckbox>(Param1)) {
      if (!checkbox->OnChange || state < 0 || state > 2)
        return false;
      bool allow = true;
      checkbox->OnChange(*checkbox, static_cast<int>(state), allow);
      Result = allow ? 1 : 0;
      return true;
    }
    if (auto* radio = ControlAt<TRadioButton>(Param1)) {
      auto& event = state != 0 ? radio->OnCheck : radio->OnUncheck;
      if (!event)
        return false;
      bool allow = true;
      event(*radio, allow);
      Result = allow ? 1 : 0;
      return true;
    }
  } catch (const ESilentAbort&) {
  }
  return false;
}

bool TFarDialog::DoEditChange(intptr_t Param1, void*, intptr_t& Result) {
  try {
    if (auto* edit = ControlAt<TCustomEdit>(Param1)) {
      Result = edit->DoChange() ? 1 : 0;
      return true;
    }
  } catch (const ESilentAbort&) {
  }
  return false;
}

bool TFarDialog::DoGotFocus(intptr_t Param1, void*, intptr_t& Result) {
  try {
    if (auto* control = ControlAt<TControl>(Param1); control && control->OnGotFocus) {
      control->OnGotFocus(*control);
      Result = 0;
      return true;
    }
  } catch (const ESilentAbort&) {
  }
  return false;
}

bool TFarDialog::DoKillFocus(intptr_t Param1, void*, intptr_t& Result) {
  try {
    if (auto* control = ControlAt<TControl>(Param1); control && control->OnKillFocus) {
      TControl* next = nullptr;
      control->OnKillFocus(*control, next);
      // The host gets the index of the control to move focus to, or -1 when the handler named
      // none.
      Result = next != nullptr ? next->Index() : -1;
      return true;
    }
  } catch (const ESilentAbort&) {
  }
  return false;
}

bool TFarDialog::DoListChange(intptr_t Param1, void* Param2, intptr_t& Result) {
  try {
    if (auto* list = ControlAt<TListbox>(Param1); list && list->OnChange) {
      bool allow = true;
      list->OnChange(*list, reinterpret_cast<intptr_t>(Param2), allow);
      Result = allow ? 1 : 0;
      return true;
    }
  } catch (const ESilentAbort&) {
  }
  return false;
}

bool TFarDialog::DoControlInput(intptr_t Param1, void* Param2, intptr_t& Result) {
  // Only key-down events reach OnKeyDown. When the key is not handled, false still lets the host
  // process it.
  const auto* record = static_cast<const INPUT_RECORD*>(Param2);
  if (record == nullptr || record->EventType != KEY_EVENT || !record->Event.KeyEvent.bKeyDown)
    return false;
  try {
    if (auto* control = ControlAt<TControl>(Param1); control && control->OnKeyDown) {
      bool handled = false;
      control->OnKeyDown(*control, record->Event.KeyEvent.wVirtualKeyCode,
                         record->Event.KeyEvent.dwControlKeyState, handled);
      if (handled) {
        Result = 1;
        return true;
      }
      Result = 0;
    }
  } catch (const ESilentAbort&) {
  }
  return false;
}

// The new console size goes through AdjustSize and is clamped to at least 1. Sending the stored
// position again lets a negative, centred position be recentred. The redraw lock is released on
// both paths, so the count stays balanced.
bool TFarDialog::DoResizeConsole(intptr_t, void* Param2, intptr_t& Result) {
  const auto* console = static_cast<const COORD*>(Param2);
  if (console == nullptr)
    return false;
  LockRedraw();
  try {
    int32_t width = console->X;
    int32_t height = console->Y;
    AdjustSize(width, height);
    SetSize(AtLeastOne(width), AtLeastOne(height));
    SetPosition(FLeft, FTop);
  } catch (...) {
    UnlockRedraw();
    throw;
  }
  UnlockRedraw();
  Result = 1;
  return true;
}
