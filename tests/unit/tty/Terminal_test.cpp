// The terminal is given back exactly as it was found, however the session ends.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "standin/host/Terminal.h"

namespace {

// Starts a Terminal in a forked child on a fresh pseudo-terminal and ends it in one of five ways:
// normal return, exception, SIGINT, SIGTERM or abort. RunSession records the slave's termios
// before the fork and after the child is reaped, every byte the child wrote, and its wait status.
// The test then requires raw input during the session, output that starts with the
// alternate-screen switch and ends with Terminal::LeaveSequence, termios settings equal to the
// originals, and the expected exit code or signal.
enum class WayOut { Normal, Exception, Interrupt, Terminate, Abort };

struct Outcome {
  termios Before{}, After{};
  std::string Output;
  int Status = 0;
};

// Runs a session in a child process on a fresh pseudo-terminal and ends it the given way.
Outcome RunSession(WayOut way) {
  Outcome outcome;
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
    throw std::runtime_error("openpty failed");
  ::tcgetattr(slave, &outcome.Before);
  const pid_t pid = ::fork();
  // setsid and TIOCSCTTY make the slave the controlling terminal of a new session before it
  // replaces stdin and stdout.
  if (pid == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::close(master);
    try {
      Terminal terminal(0, 1);
      termios raw{};
      ::tcgetattr(0, &raw);
      // The mode is reported as raw only when both ICANON and ECHO are cleared.
      terminal.Write((raw.c_lflag & (ICANON | ECHO)) == 0 ? "[raw]" : "[cooked]");
      switch (way) {
      case WayOut::Normal:
        break;
      case WayOut::Exception:
        throw std::runtime_error("failure");
      case WayOut::Interrupt:
        ::raise(SIGINT);
        break;
      case WayOut::Terminate:
        ::raise(SIGTERM);
        break;
      case WayOut::Abort:
        std::abort();
      }
    } catch (const std::exception&) {
      ::_exit(3);
    }
    ::_exit(0);
  }
  // Drain the terminal until the child has ended, so that its writes never block.
  for (;;) {
    pollfd fd{master, POLLIN, 0};
    // The child is checked for exit only when no data is waiting, so the pty buffer keeps being
    // emptied and the child's writes never stall.
    if (::poll(&fd, 1, 100) > 0) {
      char bytes[4096];
      const ssize_t n = ::read(master, bytes, sizeof bytes);
      if (n > 0) {
        outcome.Output.append(bytes, static_cast<size_t>(n));
        continue;
      }
    }
    if (::waitpid(pid, &outcome.Status, WNOHANG) == pid)
      break;
  }
  // Output still buffered after the child has exited is read until 50 ms pass with nothing
  // arriving.
  pollfd fd{master, POLLIN, 0};
  while (::poll(&fd, 1, 50) > 0) {
    char bytes[4096];
    const ssize_t n = ::read(master, bytes, sizeof bytes);
    if (n <= 0)
      break;
    outcome.Output.append(bytes, static_cast<size_t>(n));
  }
  ::tcgetattr(slave, &outcome.After);
  ::close(master);
  ::close(slave);
  return outcome;
}

// Fields are compared one by one rather than with memcmp on the whole struct, which could also
// compare padding or other members.
bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

TEST(Terminal, EveryWayOutRestoresTheTerminal) {
  const struct {
    WayOut Way;
    const char* Name;
    int Signal; // the signal the process ends by, 0 for an exit
    int Exit;
  } cases[] = {
      {WayOut::Normal, "normal end", 0, 0},     {WayOut::Exception, "exception", 0, 3},
      {WayOut::Interrupt, "Ctrl+C", SIGINT, 0}, {WayOut::Terminate, "SIGTERM", SIGTERM, 0},
      {WayOut::Abort, "abort", SIGABRT, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const Outcome outcome = RunSession(c.Way);
    EXPECT_NE(outcome.Output.find("[raw]"), std::string::npos) << "the session had raw input";
    // rfind starting at position 0 matches only when the output begins with the sequence.
    EXPECT_EQ(outcome.Output.rfind("\x1b[?1049h", 0), 0u) << "it began on the alternate screen";
    const std::string_view leave = Terminal::LeaveSequence();
    ASSERT_GE(outcome.Output.size(), leave.size());
    EXPECT_EQ(outcome.Output.substr(outcome.Output.size() - leave.size()), leave)
        << "it ends by leaving the alternate screen with the cursor shown";
    EXPECT_TRUE(SameSettings(outcome.Before, outcome.After)) << "termios as before";
    if (c.Signal) {
      ASSERT_TRUE(WIFSIGNALED(outcome.Status));
      EXPECT_EQ(WTERMSIG(outcome.Status), c.Signal);
    } else {
      ASSERT_TRUE(WIFEXITED(outcome.Status));
      EXPECT_EQ(WEXITSTATUS(outcome.Status), c.Exit);
    }
  }
}

TEST(Terminal, RefusesWhatIsNotATerminal) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  EXPECT_FALSE(Terminal::Available(fds[0], fds[1]));
  // The constructor throws on a pipe, just as Available rejects it.
  EXPECT_ANY_THROW(Terminal(fds[0], fds[1]));
  ::close(fds[0]);
  ::close(fds[1]);
}

} // namespace
