// Elevation on Windows: the process token says so (TokenElevation), as the real host asks.
#include "standin/host/Elevation.h"

#include <windows.h>

#include <memory>

bool RunsElevated() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
    return false;
  const std::unique_ptr<void, decltype(&CloseHandle)> owner(token, CloseHandle);
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  return GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
         elevation.TokenIsElevated != 0;
}
