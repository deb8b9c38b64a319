// The last-resort error report on Windows: MessageBoxW, task-modal, with no owner window.
#include "platform/ErrorBox.h"

#include "platform/WinTypes.h"

void ShowSystemErrorBox(const std::wstring& Title, const std::wstring& Text) noexcept {
  MessageBoxW(nullptr, Text.c_str(), Title.c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}
