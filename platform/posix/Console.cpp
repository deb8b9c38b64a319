// The console on Linux: the process-wide console (posix/console) that the host and the plugin share.
#include "platform/Console.h"

#include "platform/posix/console/VtConsole.h"

namespace Console {

std::size_t GetTitle(wchar_t* Buffer, std::size_t Size) {
  if (Buffer == nullptr || Size == 0)
    return 0;
  const std::size_t Length = VtConsoleGetTitle(Buffer, Size);
  // Never trust a count past the buffer, whatever the console answers.
  return Length < Size ? Length : Size - 1;
}

bool SetTitle(const wchar_t* Title) {
  return VtConsoleSetTitle(Title ? Title : L"") != 0;
}

bool PeekInput(INPUT_RECORD& Record) {
  return VtConsolePeekInput(&Record) != 0;
}

bool ReadInput(INPUT_RECORD& Record, bool Wait) {
  return VtConsoleReadInput(&Record, Wait ? 1 : 0) != 0;
}

bool WriteInput(const INPUT_RECORD* Records, std::size_t Count) {
  if (Records == nullptr)
    return Count == 0;
  VtConsoleWriteInput(Records, Count);
  return true;
}

} // namespace Console
