// Reading the terminal on a thread of its own: keys and size changes into the console queue.
#include "standin/host/TerminalKeySource.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/posix/console/VtConsole.h"
#include "standin/host/HostError.h"
#include "standin/host/KeyScript.h"
#include "standin/host/Terminal.h"
#include "standin/host/TerminalKeys.h"

namespace {

// The write end of the running source's self-pipe, for the SIGWINCH handler.
volatile sig_atomic_t ResizeFd = -1;
struct sigaction PreviousResizeAction;

// Only write touches anything here, keeping the handler async-signal-safe. errno is restored so
// the interrupted code sees its own value. The pipe is non-blocking, so a full pipe drops this
// byte instead of blocking; a full pipe already holds a wake-up.
void OnResize(int) {
  const int savedErrno = errno;
  if (ResizeFd >= 0) {
    const char byte = 'W';
    [[maybe_unused]] const ssize_t n = ::write(ResizeFd, &byte, 1);
  }
  errno = savedErrno;
}

void Queue(const std::vector<INPUT_RECORD>& records) {
  if (!records.empty())
    VtConsoleWriteInput(records.data(), records.size());
}

} // namespace

TerminalKeySource::TerminalKeySource(const Terminal& terminal) : FTerminal(terminal) {
  // ResizeFd also serves as the one-source-per-process guard, since a single SIGWINCH handler can
  // feed only one pipe.
  if (ResizeFd >= 0)
    throw EHostError(L"the terminal's keys are already being read");
  if (::pipe2(FWake, O_CLOEXEC | O_NONBLOCK) != 0)
    throw EHostError(L"no pipe for the terminal's reader");
  // Set before the handler is installed, so the first SIGWINCH already finds the pipe.
  ResizeFd = FWake[1];
  struct sigaction action {};
  action.sa_handler = OnResize;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGWINCH, &action, &PreviousResizeAction);
  FReader = std::thread([this] { Read(); });
}

// The handler is put back and ResizeFd cleared before the pipe closes, so no signal writes into a
// closed descriptor. The 'S' byte wakes a poll with no timeout, and the join comes before the
// close so the reader never polls a closed pipe.
TerminalKeySource::~TerminalKeySource() {
  ::sigaction(SIGWINCH, &PreviousResizeAction, nullptr);
  ResizeFd = -1;
  FStop = true;
  const char byte = 'S';
  [[maybe_unused]] const ssize_t n = ::write(FWake[1], &byte, 1);
  if (FReader.joinable())
    FReader.join();
  ::close(FWake[0]);
  ::close(FWake[1]);
}

bool TerminalKeySource::Next(INPUT_RECORD& key) {
  INPUT_RECORD waiting{};
  // Once the terminal has gone, records already queued, including the Esc from Read, are still
  // handed out before Next returns false.
  if (FEnded && !VtConsolePeekInput(&waiting))
    return false;
  return VtConsoleReadInput(&key, 1) == 1;
}

void TerminalKeySource::ReportSize() {
  int width = 0, height = 0;
  if (!FTerminal.Size(width, height))
    return;
  INPUT_RECORD record{};
  record.EventType = WINDOW_BUFFER_SIZE_EVENT;
  record.Event.WindowBufferSizeEvent.dwSize = {static_cast<SHORT>(width),
                                               static_cast<SHORT>(height)};
  VtConsoleWriteInput(&record, 1);
}

void TerminalKeySource::Read() {
  TerminalKeyDecoder decoder;
  const int input = FTerminal.InputFd();
  while (!FStop) {
    pollfd fds[2] = {{input, POLLIN, 0}, {FWake[0], POLLIN, 0}};
    // A timeout is used only while the decoder holds an unfinished sequence. A lone Esc, with
    // nothing following for 40 ms, is handed to Expire and comes out as the Esc key.
    const int ready = ::poll(fds, 2, decoder.Waiting() ? EscapeTimeoutMs : -1);
    if (ready < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    if (FStop)
      break;
    if (ready == 0) {
      Queue(decoder.Expire());
      continue;
    }
    if (fds[1].revents & POLLIN) {
      char bytes[64];
      bool resized = false;
      ssize_t n;
      // The pipe is drained until read fails on non-blocking empty, so several SIGWINCHs collapse
      // into a single size record; 'S' bytes only end the wait.
      while ((n = ::read(FWake[0], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < n; ++i)
          resized |= bytes[i] == 'W';
      if (resized)
        ReportSize();
    }
    // POLLHUP and POLLERR are read as well, so that read returns 0 or an error and the loop ends.
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char bytes[256];
      const ssize_t n = ::read(input, bytes, sizeof bytes);
      if (n < 0 && (errno == EINTR || errno == EAGAIN))
        continue;
      if (n <= 0)
        break;
      Queue(decoder.Feed(std::string_view(bytes, static_cast<size_t>(n))));
    }
  }
  // A stop asked for by the destructor is not a lost terminal, so no Esc is queued.
  if (FStop)
    return;
  // The terminal has gone: whoever waits for a key gets Esc, and then the source runs dry.
  FEnded = true;
  const INPUT_RECORD esc = MakeKey(VK_ESCAPE, 27);
  VtConsoleWriteInput(&esc, 1);
}
