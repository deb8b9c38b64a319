// What the check benchmarks share: child processes with their wall time and peak memory, the
// stand-in service, and a profile for the stand-in host.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Sha256.h"

extern char** environ;

namespace bench {

namespace fs = std::filesystem;

struct TChildRun {
  double Seconds = 0;
  // The child's peak resident set; it starts from what the benchmark itself holds when it starts
  // the child, so a benchmark starts children while it holds little.
  long PeakKiB = 0;
  int ExitCode = -1;
  double CpuSeconds = 0; // user and system time
};

// Runs Args[0] with Args, stdout to OutputFile (or /dev/null), and waits for it.
inline TChildRun RunChild(const std::vector<std::string>& Args, const std::string& OutputFile = "",
                          const std::vector<std::string>& ExtraEnv = {}) {
  std::vector<std::string> Env;
  for (char** e = environ; *e; ++e)
    Env.emplace_back(*e);
  Env.insert(Env.end(), ExtraEnv.begin(), ExtraEnv.end());
  std::vector<char*> Argv, Envp;
  std::vector<std::string> ArgsCopy = Args;
  for (auto& a : ArgsCopy)
    Argv.push_back(a.data());
  Argv.push_back(nullptr);
  for (auto& e : Env)
    Envp.push_back(e.data());
  Envp.push_back(nullptr);

  const std::string Out = OutputFile.empty() ? "/dev/null" : OutputFile;
  const auto Start = std::chrono::steady_clock::now();
  // fork, not posix_spawn: a child made with a shared address space starts its peak resident
  // set from the spawning process's own peak, a forked one only from what that holds now.
  const pid_t Pid = fork();
  if (Pid < 0)
    throw std::runtime_error("cannot start " + Args[0]);
  if (Pid == 0) {
    const int Fd = open(Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (Fd < 0 || dup2(Fd, STDOUT_FILENO) < 0)
      _exit(127);
    close(Fd);
    execvpe(Argv[0], Argv.data(), Envp.data());
    _exit(127);
  }
  int Status = 0;
  rusage Usage{};
  wait4(Pid, &Status, 0, &Usage);
  TChildRun Run;
  Run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  Run.PeakKiB = Usage.ru_maxrss;
  Run.CpuSeconds = static_cast<double>(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) +
                   static_cast<double>(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e6;
  Run.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  return Run;
}

// The stand-in service on a free loopback port, stopped when the object goes.
class TService {
public:
  TService(const fs::path& Dir, const std::vector<std::string>& Extra) {
    int Out[2];
    if (pipe(Out) != 0)
      throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, Out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&Actions, Out[0]);
    // The service's line per request would bury the figures.
    posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string Program = std::string(VT_BIN_DIR) + "/vtservice";
    HandshakeFile = (Dir / "handshakes").string();
    std::vector<std::string> Args = {Program,     "--port", "0", "--tls-dir", (Dir / "tls").string(),
                                     "--count-handshakes", HandshakeFile};
    Args.insert(Args.end(), Extra.begin(), Extra.end());
    std::vector<char*> Argv;
    for (auto& a : Args)
      Argv.push_back(a.data());
    Argv.push_back(nullptr);
    const int Rc = posix_spawn(&FPid, Program.c_str(), &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    close(Out[1]);
    if (Rc != 0)
      throw std::runtime_error("cannot start " + Program);
    std::string Line;
    char C;
    while (read(Out[0], &C, 1) == 1 && C != '\n')
      Line += C;
    close(Out[0]);
    const auto At = Line.find("https://127.0.0.1:");
    if (At == std::string::npos)
      throw std::runtime_error("the service did not start: " + Line);
    Url = Line.substr(At);
    CaFile = (Dir / "tls" / "ca.pem").string();
  }
  ~TService() {
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
  }
  TService(const TService&) = delete;
  TService& operator=(const TService&) = delete;

  std::vector<std::string> Env() const { return {"VT_API_URL=" + Url, "VT_CA_BUNDLE=" + CaFile}; }

  // TLS handshakes the service has made so far.
  int Handshakes() const {
    std::ifstream In(HandshakeFile);
    int Count = 0;
    In >> Count;
    return Count;
  }
  // The processor time the service has used so far, user and system.
  double CpuSeconds() const {
    std::ifstream In("/proc/" + std::to_string(FPid) + "/stat");
    const std::string Stat((std::istreambuf_iterator<char>(In)), {});
    // Fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    std::istringstream Fields(Stat.substr(Stat.rfind(')') + 2));
    std::string Field;
    double Ticks = 0;
    for (int Number = 3; Number <= 15 && Fields >> Field; ++Number)
      if (Number >= 14)
        Ticks += std::stod(Field);
    return Ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

  std::string Url, CaFile, HandshakeFile;

private:
  pid_t FPid = -1;
};

// A profile whose settings the stand-in host reads: an API key and no waits.
// UploadLimit: the size limit text, the default when empty; ApiVersion: the interface.
inline fs::path MakeProfile(const fs::path& Dir, const std::string& UploadLimit = "",
                            int ApiVersion = 2) {
  const fs::path Profile = Dir / "profile";
  fs::create_directories(Profile / "PluginsData");
  std::ofstream(Profile / "PluginsData" / "{C3D1038F-B6B0-4F6F-8684-8B538D86FC0B}.json")
      << R"({"keys": {}, "values": {"ApiKey": {"string": "bench-key"},)"
      << (UploadLimit.empty() ? "" : R"( "MaxFileSizeStr": {"string": ")" + UploadLimit + "\"},")
      << R"( "ApiVersion": {"qword": )" << ApiVersion << "},"
      << R"( "InitialScanTime": {"qword": 0}, "DelayBetweenReportChecks": {"qword": 0}}})";
  return Profile;
}

// The same pseudo-random bytes every time, written in 4 MiB pieces.
inline void WriteSampleFile(const fs::path& File, std::uint64_t Size) {
  std::ofstream Out(File, std::ios::binary);
  std::vector<std::uint64_t> Block(1 << 19);
  std::uint64_t X = 0x9E3779B97F4A7C15ull;
  for (std::uint64_t Done = 0; Done < Size;) {
    for (auto& W : Block) {
      X ^= X << 13, X ^= X >> 7, X ^= X << 17;
      W = X;
    }
    const auto N = std::min<std::uint64_t>(Size - Done, Block.size() * sizeof(std::uint64_t));
    Out.write(reinterpret_cast<const char*>(Block.data()), static_cast<std::streamsize>(N));
    Done += N;
  }
}

// Reads the whole file once so that every later run finds it in the page cache.
inline void WarmPageCache(const fs::path& File) {
  std::ifstream In(File, std::ios::binary);
  std::vector<char> Buffer(1 << 22);
  while (In.read(Buffer.data(), static_cast<std::streamsize>(Buffer.size())) || In.gcount() > 0) {
  }
}

// The middle value; of an even number of values, the mean of the two in the middle (runs made in
// alternating order come in pairs, and the upper one alone would always favour one order).
inline double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  const size_t Half = Values.size() / 2;
  return Values.size() % 2 == 1 ? Values[Half] : (Values[Half - 1] + Values[Half]) / 2;
}

// Runs Measure in a new folder under the system's temporary one, removed afterwards, and makes
// the program's exit status of it: 0 when Measure (which prints its figures) says its targets were
// met, 1 when it says not or fails (the failure told on stderr).
inline int RunMeasured(const std::function<bool(const fs::path& Dir)>& Measure) {
  std::string Template = (fs::temp_directory_path() / "vt-bench-XXXXXX").string();
  if (!mkdtemp(Template.data()))
    return 1;
  const fs::path Dir = Template;
  bool Met = false;
  try {
    Met = Measure(Dir);
    std::printf("%s\n", Met ? "targets met" : "TARGETS MISSED");
  } catch (const std::exception& E) {
    std::fprintf(stderr, "%s\n", E.what());
  }
  std::error_code Ignored;
  fs::remove_all(Dir, Ignored);
  return Met ? 0 : 1;
}

// The machine's floor for hashing: SHA-256 alone over as many bytes, from memory, with the
// hashing the plugin uses (one stream: the digest of one file cannot be spread over processors).
inline double HashOnlySeconds(std::uint64_t Size) {
  std::vector<char> Block(4 << 20, '\x5a');
  const auto Start = std::chrono::steady_clock::now();
  TSha256 Sha256;
  for (std::uint64_t Done = 0; Done < Size; Done += Block.size())
    Sha256.Update(Block.data(),
                  static_cast<std::size_t>(std::min<std::uint64_t>(Block.size(), Size - Done)));
  (void)Sha256.Final();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

inline bool FileContains(const fs::path& File, const std::string& Text) {
  std::ifstream In(File, std::ios::binary);
  const std::string All((std::istreambuf_iterator<char>(In)), {});
  return All.find(Text) != std::string::npos;
}

} // namespace bench
