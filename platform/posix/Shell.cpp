// Opening a web address with xdg-open, started directly (never through a shell).
#include "platform/Shell.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Text.h"
#include "platform/posix/console/VtConsole.h"

extern char** environ;

namespace {

// The first executable xdg-open on PATH, found before forking (nothing but async-signal-safe calls
// may run in the child of a process with threads).
std::string FindProgram(const char* Name) {
  const char* Path = std::getenv("PATH");
  std::string Dirs = Path ? Path : "/usr/local/bin:/usr/bin:/bin";
  size_t Start = 0;
  while (Start <= Dirs.size()) {
    size_t End = Dirs.find(':', Start);
    if (End == std::string::npos)
      End = Dirs.size();
    std::string Candidate = (End > Start ? Dirs.substr(Start, End - Start) : ".") + "/" + Name;
    if (::access(Candidate.c_str(), X_OK) == 0)
      return Candidate;
    Start = End + 1;
  }
  return {};
}

// With no graphical session (a terminal over ssh, a container) xdg-open usually has no browser to
// start.
bool HasGraphicalSession() {
  const char* X = std::getenv("DISPLAY");
  const char* Wayland = std::getenv("WAYLAND_DISPLAY");
  return (X && *X) || (Wayland && *Wayland);
}

void NoteAddress(const std::wstring& url) {
  VtConsoleNote((L"Open in a browser: " + url).c_str());
}

} // namespace

void ShellOpenUrl(const std::wstring& url) {
  const std::string Program = FindProgram("xdg-open");
  if (Program.empty()) {
    NoteAddress(url);
    return;
  }
  // Without a graphical session xdg-open is still asked (it may know a way), and the person is
  // told the address as well.
  if (!HasGraphicalSession())
    NoteAddress(url);
  std::string Arg = WideToUtf8(url);
  std::string ProgramArg = Program;
  char* Argv[] = {ProgramArg.data(), Arg.data(), nullptr};
  // The browser is started by a grandchild that the intermediate child leaves to init, so the
  // caller reaps the child at once and no thread of this library outlives the call: the library
  // may be unloaded while the browser still runs.
  const pid_t Child = ::fork();
  if (Child < 0) {
    NoteAddress(url);
    return;
  }
  if (Child == 0) {
    if (::fork() == 0) {
      ::execve(Program.c_str(), Argv, environ);
      ::_exit(127);
    }
    ::_exit(0);
  }
  int Status = 0;
  ::waitpid(Child, &Status, 0);
}
