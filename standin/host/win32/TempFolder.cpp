// The host's private temporary folder on Windows, under the user's own temporary folder.
#include "standin/host/TempFolder.h"

#include <windows.h>

#include <cwchar>
#include <string>

#include "standin/host/HostError.h"

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  wchar_t base[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  if (length == 0 || length > MAX_PATH)
    throw EHostError(L"cannot find the temporary folder");
  // The user's temporary folder is private to the user; a name already taken is skipped.
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    wchar_t name[64];
    std::swprintf(name, 64, L"farhost-%lu-%lu-%u", GetCurrentProcessId(), GetTickCount(), attempt);
    const std::wstring path = std::wstring(base, length) + name;
    if (CreateDirectoryW(path.c_str(), nullptr)) {
      FPath = path;
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS)
      break;
  }
  throw EHostError(L"cannot create a temporary folder under " + std::wstring(base, length));
}

TempFolder::~TempFolder() {
  std::error_code error;
  fs::remove_all(FPath, error);
}

std::wstring TempFolder::NewName(const std::wstring& prefix) {
  const std::wstring start = prefix.empty() ? L"FAR" : prefix.substr(0, 3);
  for (;;) {
    wchar_t number[16];
    std::swprintf(number, 16, L"%05X", ++FCounter);
    const fs::path candidate = FPath / (start + number + L".tmp");
    std::error_code error;
    if (!fs::exists(candidate, error))
      return candidate.wstring();
  }
}
