// The terminal farhost draws on in interactive mode, and the promise to leave it as it was found.
#pragma once

#include <string_view>

// Owns the terminal for its lifetime: raw input, the alternate screen, a hidden cursor. On every
// way out it puts back exactly what it found: the destructor for normal ends and exceptions, and
// handlers for the signals that end a process (Ctrl+C, SIGTERM, SIGHUP, SIGQUIT, and the faults
// behind an abort or a crash), which restore the terminal and then let the signal take its
// usual course. One at a time per process.
class Terminal {
public:
  // Takes over the terminal on inputFd (termios) and outputFd (screen). Raises EHostError when
  // they are not terminals or another Terminal is active.
  Terminal(int inputFd, int outputFd);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Whether both descriptors are terminals.
  static bool Available(int inputFd, int outputFd);

  int InputFd() const { return FInput; }
  // Writes all of bytes, retrying after interruptions; a terminal that went away is ignored.
  void Write(std::string_view bytes) const;
  // The terminal's size in cells; false when it cannot say.
  bool Size(int& width, int& height) const;

  // The bytes that leave the alternate screen and reset what the session changed.
  static std::string_view LeaveSequence();

private:
  int FInput;
  int FOutput;
};
