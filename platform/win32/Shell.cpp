// Opening a web address with the Windows shell.
#include "platform/Shell.h"

#include <windows.h>

#include <shellapi.h>

void ShellOpenUrl(const std::wstring& url) {
  // The shell's answer is of no use to the caller: a missing browser is the user's to notice.
  ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
