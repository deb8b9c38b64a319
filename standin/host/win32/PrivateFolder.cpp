// A private temporary folder on Windows, under the user's own temporary folder.
#include "standin/host/PrivateFolder.h"

#include <windows.h>

#include <cwchar>
#include <string>

#include "standin/host/HostError.h"

std::filesystem::path MakePrivateFolder() {
  wchar_t base[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  if (length == 0 || length > MAX_PATH)
    throw EHostError(L"cannot find the temporary folder");
  // The user's temporary folder is private to the user; a name already taken is skipped.
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    wchar_t name[64];
    std::swprintf(name, 64, L"farhost-%lu-%lu-%u", GetCurrentProcessId(), GetTickCount(), attempt);
    const std::wstring path = std::wstring(base, length) + name;
    if (CreateDirectoryW(path.c_str(), nullptr))
      return path;
    if (GetLastError() != ERROR_ALREADY_EXISTS)
      break;
  }
  throw EHostError(L"cannot create a temporary folder under " + std::wstring(base, length));
}
