// The stand-in host's dialog functions: the handles of live dialogs and their runs.
#include "standin/host/DialogManager.h"

#include <map>
#include <memory>
#include <vector>

#include "standin/host/DialogWindow.h"
#include "standin/host/FarHost.h"
#include "standin/host/ResultLog.h"

namespace {

// A handle is the address of its dialog; only handles in this map are answered.
std::map<HANDLE, std::unique_ptr<HostDialog>>& Dialogs() {
  // Created on first use. The map owns each dialog, so erasing an entry destroys that dialog.
  static std::map<HANDLE, std::unique_ptr<HostDialog>> dialogs;
  return dialogs;
}

// Dialogs inside DialogRun, innermost last (a handler may run another dialog).
std::vector<HostDialog*>& RunningDialogs() {
  // The pointers are borrowed from the Dialogs map. DialogFree refuses a running dialog, so an
  // entry here is not destroyed through DialogFree while it runs.
  static std::vector<HostDialog*> running;
  return running;
}

// Every service captures the host by reference and calls it directly. NextKey always reports that
// a key was delivered.
DialogServices HostServices(FarHost& Host) {
  DialogServices services;
  services.Screen = [&Host]() -> CellScreen& { return Host.Screen(); };
  services.NextKey = [&Host](INPUT_RECORD& Record) {
    Record = Host.NextKey();
    return true;
  };
  services.Step = [&Host](const std::wstring& What) { Host.Step(What); };
  services.ShowHelp = [&Host](const std::wstring& Topic) { Host.ShowPluginHelp(Topic); };
  services.ShowTitle = [&Host](const std::wstring& Text) { Host.ShowTitle(Text); };
  return services;
}

} // namespace

namespace DialogManager {

HANDLE WINAPI DialogInit(const GUID* PluginId, const GUID*, intptr_t X1, intptr_t Y1, intptr_t X2,
                         intptr_t Y2, const wchar_t* HelpTopic, const FarDialogItem* Item,
                         size_t ItemsNumber, intptr_t, FARDIALOGFLAGS, FARWINDOWPROC DlgProc,
                         void* Param) {
  // Only a plugin GUID the host recognizes, with at least one item, gets a dialog.
  FarHost* host = FarHost::Current();
  if (host == nullptr || !host->IsPluginGuid(PluginId) || Item == nullptr || ItemsNumber == 0)
    return INVALID_HANDLE_VALUE;
  // A negative X1 or Y1 makes X2 or Y2 the size itself. For example, X1 = -1 and X2 = 60 give a
  // width of 60, and so do X1 = 5 and X2 = 64.
  const intptr_t width = X1 < 0 ? X2 : X2 - X1 + 1;
  const intptr_t height = Y1 < 0 ? Y2 : Y2 - Y1 + 1;
  if (width <= 0 || height <= 0)
    return INVALID_HANDLE_VALUE;
  // Any exception from construction becomes INVALID_HANDLE_VALUE instead of leaving the WINAPI
  // function.
  try {
    auto dialog = std::make_unique<HostDialog>(HostServices(*host), X1, Y1, X2, Y2, Item,
                                               ItemsNumber, DlgProc, Param);
    dialog->SetHelpTopic(HelpTopic != nullptr ? HelpTopic : L"");
    // The address is taken before ownership moves into the map.
    HANDLE handle = dialog.get();
    Dialogs()[handle] = std::move(dialog);
    return handle;
  } catch (...) {
    return INVALID_HANDLE_VALUE;
  }
}

intptr_t WINAPI DialogRun(HANDLE hDlg) {
  HostDialog* dialog = Find(hDlg);
  FarHost* host = FarHost::Current();
  // A dialog that is already inside its own run is refused with -1.
  if (dialog == nullptr || host == nullptr || dialog->Running())
    return -1;
  // While it runs, a full redraw of the host repaints the dialog over the desktop.
  const int window = host->PushWindow([dialog](CellScreen&) { dialog->Draw(); });
  RunningDialogs().push_back(dialog);
  intptr_t result = -1;
  // An exception is turned into -1, so the pops below always run. They undo the pushes in reverse
  // order.
  try {
    result = dialog->Run();
  } catch (...) {
    result = -1;
  }
  RunningDialogs().pop_back();
  host->PopWindow(window);
  // The dialog is logged only when a result log is active, after its window has been taken off the
  // host.
  if (ResultLog* log = ResultLog::Current())
    log->Dialog(*dialog);
  return result;
}

void WINAPI DialogFree(HANDLE hDlg) {
  auto it = Dialogs().find(hDlg);
  // A running dialog, or an unknown handle, is left alone.
  if (it == Dialogs().end() || it->second->Running())
    return;
  Dialogs().erase(it);
}

intptr_t WINAPI SendDlgMessage(HANDLE hDlg, intptr_t Msg, intptr_t Param1, void* Param2) {
  HostDialog* dialog = Find(hDlg);
  // An unknown handle answers 0.
  return dialog != nullptr ? dialog->SendMessage(Msg, Param1, Param2) : 0;
}

intptr_t WINAPI DefDlgProc(HANDLE hDlg, intptr_t Msg, intptr_t Param1, void* Param2) {
  HostDialog* dialog = Find(hDlg);
  return dialog != nullptr ? dialog->DefaultProc(Msg, Param1, Param2) : 0;
}

// The borrowed list is emptied before the owning map destroys the dialogs.
void FreeAll() {
  RunningDialogs().clear();
  Dialogs().clear();
}

HostDialog* Find(HANDLE hDlg) {
  auto it = Dialogs().find(hDlg);
  return it != Dialogs().end() ? it->second.get() : nullptr;
}

HostDialog* Running() {
  return RunningDialogs().empty() ? nullptr : RunningDialogs().back();
}

size_t Count() {
  return Dialogs().size();
}

void ResizeConsole(int Width, int Height) {
  FarHost* host = FarHost::Current();
  if (host == nullptr)
    return;
  // Resizing clears the screen before the running dialogs are told of the new size.
  host->Screen().Resize(Width, Height);
  // Copied: a handler may open or close dialogs while it hears of the resize.
  const std::vector<HostDialog*> running = RunningDialogs();
  for (HostDialog* dialog : running)
    dialog->ConsoleResized(Width, Height);
}

} // namespace DialogManager
