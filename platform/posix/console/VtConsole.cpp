// The state behind the Linux console: the title and the input queue, each under one lock.
#include "platform/posix/console/VtConsole.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

namespace {

// Every member is read and written only under Lock; InputArrived is signalled when records are
// appended to Input.
struct ConsoleState {
  std::mutex Lock;
  void (*NoteHandler)(const wchar_t*) = nullptr;
  std::condition_variable InputArrived;
  std::wstring Title;
  std::deque<INPUT_RECORD> Input;
};

// Function-local so that it exists before any static constructor of a user asks for it.
ConsoleState& State() {
  static ConsoleState state;
  return state;
}

} // namespace

extern "C" {

int VtConsoleSetTitle(const wchar_t* title) {
  auto& state = State();
  std::lock_guard lock(state.Lock);
  state.Title = title ? title : L"";
  return 1;
}

size_t VtConsoleGetTitle(wchar_t* buffer, size_t size) {
  if (!buffer || size == 0)
    return 0;
  auto& state = State();
  std::lock_guard lock(state.Lock);
  // At most size - 1 characters are copied to leave room for the terminator: with size 5 and an
  // 11-character title, 4 are copied and 4 returned.
  const size_t count = state.Title.size() < size - 1 ? state.Title.size() : size - 1;
  state.Title.copy(buffer, count);
  buffer[count] = L'\0';
  return count;
}

int VtConsolePeekInput(INPUT_RECORD* record) {
  auto& state = State();
  std::lock_guard lock(state.Lock);
  if (state.Input.empty())
    return 0;
  if (record)
    *record = state.Input.front();
  return 1;
}

int VtConsoleReadInput(INPUT_RECORD* record, int wait) {
  auto& state = State();
  std::unique_lock lock(state.Lock);
  if (wait)
    state.InputArrived.wait(lock, [&] { return !state.Input.empty(); });
  if (state.Input.empty())
    return 0;
  if (record)
    *record = state.Input.front();
  state.Input.pop_front();
  return 1;
}

void VtConsoleWriteInput(const INPUT_RECORD* records, size_t count) {
  if (!records || count == 0)
    return;
  auto& state = State();
  {
    std::lock_guard lock(state.Lock);
    state.Input.insert(state.Input.end(), records, records + count);
  }
  // Notifying after the lock is released lets woken readers take the mutex at once instead of
  // blocking on it.
  state.InputArrived.notify_all();
}

void VtConsoleClearInput(void) {
  auto& state = State();
  std::lock_guard lock(state.Lock);
  state.Input.clear();
}

void VtConsoleNote(const wchar_t* text) {
  auto& state = State();
  void (*handler)(const wchar_t*) = nullptr;
  {
    std::lock_guard lock(state.Lock);
    // The handler is copied under the lock but called outside it, so a handler that calls back
    // into these functions does not deadlock on the non-recursive mutex.
    handler = state.NoteHandler;
  }
  if (handler != nullptr)
    handler(text ? text : L"");
}

void VtConsoleSetNoteHandler(void (*handler)(const wchar_t* text)) {
  auto& state = State();
  std::lock_guard lock(state.Lock);
  state.NoteHandler = handler;
}
}
