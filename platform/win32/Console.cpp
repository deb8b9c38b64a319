// The console on Windows: the process's console through kernel32.
#include "platform/Console.h"

#include <algorithm>

namespace Console {

std::size_t GetTitle(wchar_t* Buffer, std::size_t Size) {
  if (Buffer == nullptr || Size == 0)
    return 0;
  const DWORD Length = GetConsoleTitleW(Buffer, static_cast<DWORD>(Size));
  // A zero return is treated as no title: the buffer becomes an empty string and 0 is returned.
  if (Length == 0) {
    Buffer[0] = L'\0';
    return 0;
  }
  // The count is clamped to Size - 1, so it never claims more characters than fit before the
  // terminator.
  return Length < Size ? Length : Size - 1;
}

bool SetTitle(const wchar_t* Title) {
  return SetConsoleTitleW(Title ? Title : L"") != FALSE;
}

bool PeekInput(INPUT_RECORD& Record) {
  DWORD Count = 0;
  // The record is copied without being removed; a successful call with Count 0 means nothing is
  // waiting.
  return PeekConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), &Record, 1, &Count) != FALSE &&
         Count > 0;
}

bool ReadInput(INPUT_RECORD& Record, bool Wait) {
  const HANDLE Input = GetStdHandle(STD_INPUT_HANDLE);
  // ReadConsoleInputW always waits; without Wait it is only called once an event is pending.
  if (!Wait) {
    DWORD Pending = 0;
    if (GetNumberOfConsoleInputEvents(Input, &Pending) == FALSE || Pending == 0)
      return false;
  }
  DWORD Count = 0;
  return ReadConsoleInputW(Input, &Record, 1, &Count) != FALSE && Count > 0;
}

bool WriteInput(const INPUT_RECORD* Records, std::size_t Count) {
  // A zero count succeeds before the null check, so (nullptr, 0) is not an error.
  if (Count == 0)
    return true;
  if (Records == nullptr)
    return false;
  const HANDLE Input = GetStdHandle(STD_INPUT_HANDLE);
  while (Count > 0) {
    // At most 4096 records go per call and the pointer advances by what was written: 10000
    // accepted records take calls of 4096, 4096 and 1808; a zero Written returns false instead of
    // looping forever.
    const DWORD Chunk = static_cast<DWORD>(std::min<std::size_t>(Count, 4096));
    DWORD Written = 0;
    if (WriteConsoleInputW(Input, Records, Chunk, &Written) == FALSE || Written == 0)
      return false;
    Records += Written;
    Count -= Written;
  }
  return true;
}

} // namespace Console
