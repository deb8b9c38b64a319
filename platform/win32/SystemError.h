// The system's description of a Win32 error code, for the messages of the Windows platform layer.
#pragma once

#include <string>

#include <windows.h>

// FormatMessageW's text for Code, without the trailing line break; Module names a DLL whose
// message table holds the code (winhttp.dll for its 12xxx codes), or none for the system's.
// Empty when the table has no text for the code.
std::wstring SystemErrorText(DWORD code, HMODULE module = nullptr);
