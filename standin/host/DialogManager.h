// The stand-in host's dialog manager: the five dialog functions of the host's function table.
#pragma once

#include <cstddef>

#include "framework/far3/Far3.h"

class HostDialog;

// What the dialog manager may use of the host lives in standin/host/FarHost.h: FarHost::Current()
// gives the running host, with Screen() to draw into, NextKey() for the next key of the current
// key source (Esc once a script has run out), Step() to record the screen in the transcript, and
// PushWindow()/PopWindow() so that a full redraw repaints an open dialog.
namespace DialogManager {

HANDLE WINAPI DialogInit(const GUID* PluginId, const GUID* Id, intptr_t X1, intptr_t Y1,
                         intptr_t X2, intptr_t Y2, const wchar_t* HelpTopic,
                         const FarDialogItem* Item, size_t ItemsNumber, intptr_t Reserved,
                         FARDIALOGFLAGS Flags, FARWINDOWPROC DlgProc, void* Param);
intptr_t WINAPI DialogRun(HANDLE hDlg);
void WINAPI DialogFree(HANDLE hDlg);
intptr_t WINAPI SendDlgMessage(HANDLE hDlg, intptr_t Msg, intptr_t Param1, void* Param2);
intptr_t WINAPI DefDlgProc(HANDLE hDlg, intptr_t Msg, intptr_t Param1, void* Param2);

// Called by the host when it shuts down, so that dialogs the plugin left open are released.
void FreeAll();

// For tests: the dialog behind a handle, the innermost running one, how many exist.
HostDialog* Find(HANDLE hDlg);
HostDialog* Running();
size_t Count();
// The console got a new size: the screen is resized and the running dialogs hear of it.
void ResizeConsole(int Width, int Height);

} // namespace DialogManager
