// Removing watched folders from a signal handler, with async-signal-safe calls only.
#include "standin/host/RemoveOnSignal.h"

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

#include "standin/host/EndingSignal.h"

namespace {

constexpr int EndingSignals[] = {SIGHUP, SIGINT, SIGTERM, SIGQUIT};

struct Slot {
  volatile sig_atomic_t Used = 0;
  char Path[PATH_MAX] = {};
};
std::array<Slot, 4> Slots;
struct sigaction PreviousActions[std::size(EndingSignals)];
bool Installed[std::size(EndingSignals)];
int Watching = 0;
std::mutex Lock; // taking and giving back slots; never touched by the handler

// The folder's contents, then the folder. opendir and readdir may allocate, so the entries are
// read with getdents64 into a buffer on the stack, again from the start after every pass that
// removed something (removing entries while reading a directory may skip some).
void RemoveTree(int parent, const char* name, int depth) {
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    alignas(dirent64) char buffer[4096];
    bool removed = true;
    while (removed) {
      removed = false;
      ::lseek(fd, 0, SEEK_SET);
      for (;;) {
        const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
        if (n <= 0)
          break;
        for (ssize_t at = 0; at < n;) {
          const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
          at += entry->d_reclen;
          const char* child = entry->d_name;
          if (std::strcmp(child, ".") == 0 || std::strcmp(child, "..") == 0)
            continue;
          if (::unlinkat(fd, child, 0) == 0) {
            removed = true;
          } else if ((errno == EISDIR || errno == EPERM) && depth < 16) {
            RemoveTree(fd, child, depth + 1);
            removed = true;
          }
        }
      }
    }
    ::close(fd);
  }
  ::unlinkat(parent, name, AT_REMOVEDIR);
}

void OnEndingSignal(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  for (Slot& slot : Slots)
    if (slot.Used) {
      slot.Used = 0;
      RemoveTree(AT_FDCWD, slot.Path, 0);
    }
  errno = savedErrno;
  size_t i = 0;
  while (i < std::size(EndingSignals) && EndingSignals[i] != signal)
    ++i;
  if (i < std::size(EndingSignals)) {
    const struct sigaction& previous = PreviousActions[i];
    if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction != nullptr) {
      previous.sa_sigaction(signal, info, context);
      return;
    }
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler != SIG_DFL &&
        previous.sa_handler != SIG_IGN) {
      previous.sa_handler(signal);
      return;
    }
  }
  RaiseWithDefaultAction(signal);
}

void InstallHandlers() {
  for (size_t i = 0; i < std::size(EndingSignals); ++i) {
    struct sigaction previous {};
    ::sigaction(EndingSignals[i], nullptr, &previous);
    // nohup and background jobs ignore some of these: that choice stands.
    Installed[i] = previous.sa_handler != SIG_IGN || (previous.sa_flags & SA_SIGINFO);
    if (!Installed[i])
      continue;
    PreviousActions[i] = previous;
    struct sigaction action {};
    action.sa_sigaction = OnEndingSignal;
    action.sa_flags = SA_SIGINFO;
    // A second ending signal (a closed terminal sends SIGHUP, a script ending then sends SIGTERM)
    // waits until the folders are gone: run at once, it would end the process half-way.
    sigemptyset(&action.sa_mask);
    for (int other : EndingSignals)
      sigaddset(&action.sa_mask, other);
    ::sigaction(EndingSignals[i], &action, nullptr);
  }
}

void RemoveHandlers() {
  for (size_t i = 0; i < std::size(EndingSignals); ++i) {
    if (!Installed[i])
      continue;
    struct sigaction current {};
    ::sigaction(EndingSignals[i], nullptr, &current);
    // A handler installed after ours chains to it and puts it back itself: leave it in place.
    if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == OnEndingSignal)
      ::sigaction(EndingSignals[i], &PreviousActions[i], nullptr);
    Installed[i] = false;
  }
}

} // namespace

RemoveOnSignal::RemoveOnSignal(const std::filesystem::path& folder) {
  const std::string path = std::filesystem::absolute(folder).string();
  if (path.size() >= PATH_MAX)
    return;
  std::lock_guard guard(Lock);
  for (size_t i = 0; i < Slots.size(); ++i)
    if (!Slots[i].Used) {
      std::memcpy(Slots[i].Path, path.c_str(), path.size() + 1);
      // Blocked while the slot fills, so that no handler sees it half written.
      sigset_t all, before;
      sigfillset(&all);
      ::pthread_sigmask(SIG_BLOCK, &all, &before);
      Slots[i].Used = 1;
      if (Watching++ == 0)
        InstallHandlers();
      ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
      FSlot = static_cast<std::ptrdiff_t>(i);
      return;
    }
}

RemoveOnSignal::~RemoveOnSignal() {
  if (FSlot < 0)
    return;
  std::lock_guard guard(Lock);
  sigset_t all, before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &before);
  Slots[static_cast<size_t>(FSlot)].Used = 0;
  if (--Watching == 0)
    RemoveHandlers();
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}
