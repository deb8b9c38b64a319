// The shared-console interface (VtConsole*) on Windows: the process's real console, which the plugin
// reads through kernel32 too. Without a console every call fails quietly, as the plugin's do.
#include "platform/posix/console/VtConsole.h"

#include <windows.h>

namespace {

HANDLE Input() {
  return GetStdHandle(STD_INPUT_HANDLE);
}

} // namespace

extern "C" {

int VtConsoleSetTitle(const wchar_t* title) {
  SetConsoleTitleW(title ? title : L"");
  return 1;
}

size_t VtConsoleGetTitle(wchar_t* buffer, size_t size) {
  if (!buffer || size == 0)
    return 0;
  buffer[0] = 0;
  const DWORD length = GetConsoleTitleW(buffer, static_cast<DWORD>(size));
  if (length == 0)
    return 0;
  return length < size ? length : size - 1;
}

int VtConsolePeekInput(INPUT_RECORD* record) {
  DWORD count = 0;
  return record && PeekConsoleInputW(Input(), record, 1, &count) && count > 0 ? 1 : 0;
}

int VtConsoleReadInput(INPUT_RECORD* record, int wait) {
  if (!record)
    return 0;
  DWORD pending = 0;
  if (!wait && (!GetNumberOfConsoleInputEvents(Input(), &pending) || pending == 0))
    return 0;
  DWORD count = 0;
  return ReadConsoleInputW(Input(), record, 1, &count) && count > 0 ? 1 : 0;
}

void VtConsoleWriteInput(const INPUT_RECORD* records, size_t count) {
  DWORD written = 0;
  if (records && count > 0)
    WriteConsoleInputW(Input(), records, static_cast<DWORD>(count), &written);
}

void VtConsoleClearInput(void) {
  FlushConsoleInputBuffer(Input());
}
}

// The DLL opens addresses with the shell itself on Windows: no note reaches the host this way.
void VtConsoleNote(const wchar_t*) {}

void VtConsoleSetNoteHandler(void (*)(const wchar_t*)) {}
