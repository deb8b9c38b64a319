// The key source of interactive mode: real keys from the terminal, through the console queue.
#pragma once

#include <atomic>
#include <thread>

#include "standin/host/KeySource.h"

class Terminal;

// A reader thread decodes what the terminal sends and appends the keys to the console input
// queue, where the plugin looks for Esc during a long operation, exactly as on Windows where the
// host and the plugin read the one console input. The host's own loops (boxes, dialogs, the
// viewer) take their keys from the same queue. A change of the terminal's size (SIGWINCH)
// arrives in the queue as a WINDOW_BUFFER_SIZE_EVENT record with the new size.
class TerminalKeySource : public KeySource {
public:
  // Starts reading terminal's input; the terminal must outlive the source.
  explicit TerminalKeySource(const Terminal& terminal);
  ~TerminalKeySource() override;
  TerminalKeySource(const TerminalKeySource&) = delete;
  TerminalKeySource& operator=(const TerminalKeySource&) = delete;

  // Waits for the next record; false once the terminal has gone and the queue is empty.
  bool Next(INPUT_RECORD& key) override;

  // How long a lone Esc waits for the rest of a sequence before it counts as the Esc key.
  static constexpr int EscapeTimeoutMs = 40;

private:
  void Read();
  void ReportSize();

  const Terminal& FTerminal;
  int FWake[2] = {-1, -1}; // self-pipe: SIGWINCH and the destructor wake the reader
  std::atomic<bool> FStop{false};
  std::atomic<bool> FEnded{false};
  std::thread FReader;
};
