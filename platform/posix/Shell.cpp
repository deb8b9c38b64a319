// Opening a web address with xdg-open, started directly (never through a shell).
#include "platform/Shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "platform/Text.h"

extern char** environ;

void ShellOpenUrl(const std::wstring& url) {
  std::string arg = WideToUtf8(url);
  char program[] = "xdg-open";
  char* argv[] = {program, arg.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
    return;
  // Reap the child in the background so that no zombie is left and the caller does not wait.
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
}
