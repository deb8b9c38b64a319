// Taking over a terminal for interactive mode and giving it back on every way out.
#include "standin/host/Terminal.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/Text.h"
#include "standin/host/EndingSignal.h"
#include "standin/host/HostError.h"

namespace {

// What the signal handlers need, set before they are installed. Only async-signal-safe calls
// (write, tcsetattr, sigaction, raise) touch it from a handler.
struct SavedTerminal {
  volatile sig_atomic_t Active = 0;
  int Input = -1;
  int Output = -1;
  termios Settings{};
};
SavedTerminal Saved;

// Alternate screen with the cursor saved, cursor hidden, colours reset.
constexpr std::string_view EnterBytes = "\x1b[?1049h\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
// Colours reset, cursor shown, the main screen and its cursor back.
constexpr std::string_view LeaveBytes = "\x1b[0m\x1b[?25h\x1b[?1049l";

constexpr int EndingSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGABRT,
                                 SIGSEGV, SIGBUS,  SIGFPE, SIGILL};
struct sigaction PreviousActions[std::size(EndingSignals)];
bool Installed[std::size(EndingSignals)];

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// Safe inside a signal handler; does its work once.
void RestoreTerminal() {
  if (!Saved.Active)
    return;
  Saved.Active = 0;
  const int savedErrno = errno;
  WriteAll(Saved.Output, LeaveBytes);
  // TCSADRAIN: the leaving sequence reaches the terminal before the settings change under it.
  ::tcsetattr(Saved.Input, TCSADRAIN, &Saved.Settings);
  errno = savedErrno;
}

void OnEndingSignal(int signal) {
  RestoreTerminal();
  // The signal's own course now.
  RaiseWithDefaultAction(signal);
}

void InstallHandlers() {
  for (size_t i = 0; i < std::size(EndingSignals); ++i) {
    struct sigaction previous {};
    ::sigaction(EndingSignals[i], nullptr, &previous);
    // A signal the caller chose to ignore (nohup, a background job) stays ignored.
    Installed[i] = previous.sa_handler != SIG_IGN;
    if (!Installed[i])
      continue;
    PreviousActions[i] = previous;
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(EndingSignals[i], &action, nullptr);
  }
}

void RemoveHandlers() {
  for (size_t i = 0; i < std::size(EndingSignals); ++i)
    if (Installed[i])
      ::sigaction(EndingSignals[i], &PreviousActions[i], nullptr);
}

} // namespace

bool Terminal::Available(int inputFd, int outputFd) {
  return ::isatty(inputFd) && ::isatty(outputFd);
}

std::string_view Terminal::LeaveSequence() {
  return LeaveBytes;
}

Terminal::Terminal(int inputFd, int outputFd) : FInput(inputFd), FOutput(outputFd) {
  if (Saved.Active)
    throw EHostError(L"the terminal is already in use");
  if (!Available(inputFd, outputFd))
    throw EHostError(L"interactive mode needs a terminal on standard input and output");
  termios settings{};
  if (::tcgetattr(inputFd, &settings) != 0)
    throw EHostError(L"the terminal's settings cannot be read: " +
                     Utf8ToWide(std::strerror(errno)));
  Saved.Input = inputFd;
  Saved.Output = outputFd;
  Saved.Settings = settings;
  // Handlers first: from the moment the terminal changes, every ending puts it back.
  InstallHandlers();
  Saved.Active = 1;
  termios raw = settings;
  // Bytes as typed, no echo, no line editing, no CR/LF translation either way; ISIG stays so
  // that Ctrl+C still interrupts, but Ctrl+Z and Ctrl+\ arrive as keys (a stopped process could
  // not keep the promise to restore the terminal).
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON | INLCR | IGNCR);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  if (::tcsetattr(inputFd, TCSADRAIN, &raw) != 0) {
    Saved.Active = 0;
    RemoveHandlers();
    throw EHostError(L"the terminal cannot be switched to raw input");
  }
  WriteAll(outputFd, EnterBytes);
}

Terminal::~Terminal() {
  RestoreTerminal();
  RemoveHandlers();
}

void Terminal::Write(std::string_view bytes) const {
  WriteAll(FOutput, bytes);
}

bool Terminal::Size(int& width, int& height) const {
  winsize size{};
  if (::ioctl(FOutput, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
    return false;
  width = size.ws_col;
  height = size.ws_row;
  return true;
}
