// Starting, reading the port of, and stopping the stand-in service for tests.
#include "tests/support/ServiceProcess.h"

#ifndef _WIN32

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace vt::test {

namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits for the child to end for at most timeout; its exit status, or nothing if it still runs.
bool WaitFor(pid_t pid, std::chrono::milliseconds timeout, int& status) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR))
      return true;
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

} // namespace

ServiceProcess::ServiceProcess(std::vector<std::string> args, Capture capture) {
  const std::string program = std::string(VT_BIN_DIR) + "/vtservice";
  std::vector<std::string> all = {program, "--port", "0", "--tls-dir",
                                  (FDir.Path() / "tls").string()};
  all.push_back("--count-handshakes");
  all.push_back((FDir.Path() / "handshakes").string());
  if (capture == Capture::On) {
    all.push_back("--capture-dir");
    all.push_back(CaptureDir().string());
  }
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : all)
    argv.push_back(arg.data());
  argv.push_back(nullptr);

  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  // What the service says on stderr goes to a file: its own words when it cannot start, and
  // passed on to the test's stderr when it stops.
  const std::string errorLog = ErrorLog().string();
  const pid_t parent = ::getpid();
  FPid = ::fork();
  if (FPid < 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    throw std::runtime_error("fork failed");
  }
  if (FPid == 0) {
    // Only async-signal-safe calls between fork and exec: the test program has threads.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent)
      ::_exit(127);
    ::dup2(pipeFds[1], STDOUT_FILENO);
    const int errorFd = ::open(errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (errorFd >= 0)
      ::dup2(errorFd, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);

  // Read the one line the service prints when it is ready. No deadline: a loaded machine may take
  // long to start it, and the test's own time-out still bounds a service that hangs. A service
  // that dies ends the wait at once, whether or not its end closed the pipe.
  std::string line;
  int status = 0;
  bool ended = false;
  while (line.find('\n') == std::string::npos) {
    pollfd p{pipeFds[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, 100);
    if (ready < 0 && errno != EINTR)
      break;
    if (ready > 0) {
      char buffer[256];
      ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
      if (n <= 0)
        break;
      line.append(buffer, static_cast<std::size_t>(n));
    } else if (ready == 0 && ::waitpid(FPid, &status, WNOHANG) == FPid) {
      ended = true;
      break;
    }
  }
  ::close(pipeFds[0]);
  const std::string prefix = "listening on https://127.0.0.1:";
  if (line.rfind(prefix, 0) != 0) {
    std::string what = "vtservice did not start (" + program + ")";
    if (ended)
      FPid = -1;
    else
      status = EndProcess();
    if (WIFEXITED(status))
      what += ", exit status " + std::to_string(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
      what += ", killed by signal " + std::to_string(WTERMSIG(status));
    what += ": " + line + ReadAll(ErrorLog());
    throw std::runtime_error(what);
  }
  FPort = std::atoi(line.c_str() + prefix.size());
}

ServiceProcess::~ServiceProcess() {
  Stop();
}

std::string ServiceProcess::BaseUrl() const {
  return "https://127.0.0.1:" + std::to_string(FPort);
}

std::string ServiceProcess::UrlAt(const std::string& Host) const {
  return "https://" + Host + ":" + std::to_string(FPort);
}

std::vector<std::string> ServiceProcess::Captured(const char* Kind) const {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(CaptureDir(), error))
    if (entry.path().extension() == Kind)
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<std::string> requests;
  for (const auto& file : files)
    requests.push_back(ReadAll(file));
  return requests;
}

int ServiceProcess::Handshakes() const {
  std::ifstream in(FDir.Path() / "handshakes");
  int count = 0;
  in >> count;
  return count;
}

int ServiceProcess::Stop() {
  if (FPid <= 0)
    return -1;
  const int status = EndProcess();
  // The service's log of requests and its complaints belong with the test's output.
  const std::string errors = ReadAll(ErrorLog());
  if (!errors.empty())
    std::cerr << errors << std::flush;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ServiceProcess::EndProcess() {
  int status = 0;
  ::kill(FPid, SIGTERM);
  if (!WaitFor(FPid, std::chrono::seconds(5), status)) {
    ::kill(FPid, SIGKILL);
    WaitFor(FPid, std::chrono::seconds(5), status);
  }
  FPid = -1;
  return status;
}

} // namespace vt::test

#endif
