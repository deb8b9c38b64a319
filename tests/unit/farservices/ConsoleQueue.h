// Puts events into the stand-in console's input queue the way a user at the keyboard would.
#pragma once

#include <initializer_list>

#include "platform/WinTypes.h"
#include "platform/posix/console/VtConsole.h"

inline INPUT_RECORD KeyRecord(WORD VirtualKey, bool Down = true, wchar_t Char = 0) {
  INPUT_RECORD Record{};
  Record.EventType = KEY_EVENT;
  Record.Event.KeyEvent.bKeyDown = Down ? TRUE : FALSE;
  Record.Event.KeyEvent.wRepeatCount = 1;
  Record.Event.KeyEvent.wVirtualKeyCode = VirtualKey;
  Record.Event.KeyEvent.uChar.UnicodeChar = Char;
  return Record;
}

inline INPUT_RECORD MouseRecord() {
  INPUT_RECORD Record{};
  Record.EventType = MOUSE_EVENT;
  Record.Event.MouseEvent.dwMousePosition = COORD{3, 4};
  return Record;
}

inline void TypeIntoConsole(std::initializer_list<INPUT_RECORD> Records) {
  VtConsoleWriteInput(Records.begin(), Records.size());
}

// The events still waiting, oldest first; empties the queue.
inline int DrainConsole() {
  int Count = 0;
  INPUT_RECORD Record{};
  while (VtConsoleReadInput(&Record, 0) != 0)
    ++Count;
  return Count;
}
