// The dialog manager as a refusing host: no dialog can be created yet.
#include "standin/host/DialogManager.h"

namespace DialogManager {

HANDLE WINAPI DialogInit(const GUID*, const GUID*, intptr_t, intptr_t, intptr_t, intptr_t,
                         const wchar_t*, const FarDialogItem*, size_t, intptr_t, FARDIALOGFLAGS,
                         FARWINDOWPROC, void*) {
  return INVALID_HANDLE_VALUE;
}

intptr_t WINAPI DialogRun(HANDLE) {
  return 0;
}

void WINAPI DialogFree(HANDLE) {}

intptr_t WINAPI SendDlgMessage(HANDLE, intptr_t, intptr_t, void*) {
  return 0;
}

intptr_t WINAPI DefDlgProc(HANDLE, intptr_t, intptr_t, void*) {
  return 0;
}

void FreeAll() {}

} // namespace DialogManager
