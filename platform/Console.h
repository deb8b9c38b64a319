// The process's console: its window title and its queue of input events.
#pragma once

#include <cstddef>

#include "platform/WinTypes.h"

// Failures (no console at all, for one) give false or 0; nothing here raises.
namespace Console {

// Copies at most Size - 1 characters of the title and a terminating null into Buffer and returns
// the number of characters copied; 0 when there is no title or it cannot be read.
std::size_t GetTitle(wchar_t* Buffer, std::size_t Size);
bool SetTitle(const wchar_t* Title);

// Copies the oldest pending input event without taking it off the queue; false when none is
// pending or the console cannot be read.
bool PeekInput(INPUT_RECORD& Record);

// Takes the oldest input event off the queue. With Wait it blocks until one arrives; without,
// it returns false at once when the queue is empty.
bool ReadInput(INPUT_RECORD& Record, bool Wait);

// Appends Count events to the end of the queue, in order: events read but meant for the host
// go back to it this way. False when the console cannot take them.
bool WriteInput(const INPUT_RECORD* Records, std::size_t Count);

} // namespace Console
