// The Linux console: one process-wide title and input queue that the host and the plugin share.
#pragma once

#include <cstddef>

#include "platform/WinTypes.h"

#if defined(__GNUC__)
#define VTCONSOLE_API __attribute__((visibility("default")))
#else
#define VTCONSOLE_API
#endif

// On Windows both sides talk to the one OS console; on Linux this shared library plays that part,
// so the host and the plugin library (loaded later with dlopen) see the same state.
// Every function is thread-safe.
extern "C" {
// Sets the console title; returns 1 (a null title sets the empty one).
VTCONSOLE_API int VtConsoleSetTitle(const wchar_t* title);
// Copies the title into buffer, cut to size - 1 characters and NUL-terminated; returns the number
// of characters copied, 0 when there is no title or no room.
VTCONSOLE_API size_t VtConsoleGetTitle(wchar_t* buffer, size_t size);
// 1 when an input record is waiting (copied into record, left in the queue), 0 otherwise.
VTCONSOLE_API int VtConsolePeekInput(INPUT_RECORD* record);
// Removes the oldest record into record and returns 1; with an empty queue returns 0 at once,
// or with wait = 1 blocks until a record arrives.
VTCONSOLE_API int VtConsoleReadInput(INPUT_RECORD* record, int wait);
// Appends count records to the queue, in order, and wakes a blocked reader.
VTCONSOLE_API void VtConsoleWriteInput(const INPUT_RECORD* records, size_t count);
// Drops every waiting record.
VTCONSOLE_API void VtConsoleClearInput(void);
// A one-line note for the person at the console (an address the system could not open): handed
// to the handler the host set, or dropped when there is none. The handler runs on the caller's
// thread, as a console write would.
VTCONSOLE_API void VtConsoleNote(const wchar_t* text);
// Sets (or with null clears) the handler of notes.
VTCONSOLE_API void VtConsoleSetNoteHandler(void (*handler)(const wchar_t* text));
}
