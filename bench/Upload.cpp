// Benchmark: the peak memory an upload of a 32 MiB stream adds beyond the caller's stream, against
// the stand-in service, and whether the body arrived byte-exact.
//
//   build/bin/bench_Upload [MiB]     (default 32; needs build/bin/vtservice)
//
// Target: the growth of the peak resident set during the upload stays within 1.2 x the stream
// size, which leaves room for one copy of the data (the request body) and nothing more.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "plugin/uVirusTotalClient.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A value of /proc/self/status in KiB ("VmRSS", "VmHWM").
long StatusKiB(const std::string& Name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(Name + ":", 0) == 0)
      return std::strtol(line.c_str() + Name.size() + 1, nullptr, 10);
  return -1;
}

// Resets VmHWM to the current resident set, so that the next reading is this phase's peak.
bool ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.close();
  return !clear.fail();
}

// The same pseudo-random bytes every time, so the data can be made again to check the capture.
std::string MakeData(size_t Size) {
  std::string data(Size, '\0');
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (char& c : data) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    c = static_cast<char>(x);
  }
  return data;
}

// vtservice on a free loopback port, stopped when the object goes.
class TService {
public:
  explicit TService(const fs::path& Dir) {
    int out[2];
    if (pipe(out) != 0)
      throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string program = std::string(VT_BIN_DIR) + "/vtservice";
    const std::string tls = (Dir / "tls").string(), capture = (Dir / "capture").string();
    std::vector<std::string> args = {program, "--port",        "0",    "--tls-dir",
                                     tls,     "--capture-dir", capture};
    std::vector<char*> argv;
    for (auto& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&Pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
      close(out[0]);
      throw std::runtime_error("cannot start " + program);
    }
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n')
      line.push_back(c);
    close(out[0]);
    const std::string prefix = "listening on ";
    if (line.rfind(prefix, 0) != 0)
      throw std::runtime_error("vtservice did not start: " + line);
    Url = line.substr(prefix.size());
    CaFile = tls + "/ca.pem";
    CaptureDir = capture;
  }
  ~TService() {
    kill(Pid, SIGTERM);
    waitpid(Pid, nullptr, 0);
  }
  TService(const TService&) = delete;
  TService& operator=(const TService&) = delete;

  std::string Url, CaFile;
  fs::path CaptureDir;

private:
  pid_t Pid = -1;
};

std::string ReadFile(const fs::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

int main(int argc, char** argv) {
  const size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 32;
  const size_t size = mib << 20;
  const fs::path dir = fs::temp_directory_path() / ("bench_Upload." + std::to_string(getpid()));
  fs::create_directories(dir);
  int status = 1;
  try {
    TService service(dir);
    TVirusTotalEndpoint endpoint;
    endpoint.BaseUrl = service.Url;
    endpoint.CaBundle = service.CaFile;
    TVirusTotal client(L"bench-key", endpoint);

    // A small upload first, so one-time set-up of the TLS library is not counted.
    std::istringstream warmUp("warm-up");
    client.UploadStream(warmUp);

    std::istringstream stream(MakeData(size));
    const long rssBefore = StatusKiB("VmRSS");
    const bool peakReset = ResetPeak();
    const auto start = std::chrono::steady_clock::now();
    client.UploadStream(stream);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peak = StatusKiB("VmHWM");
    const double growth = static_cast<double>(peak - rssBefore) * 1024;
    const double ratio = growth / static_cast<double>(size);

    // The last capture is the big upload; its body must hold the data unchanged.
    fs::path last;
    for (const auto& entry : fs::directory_iterator(service.CaptureDir))
      if (last.empty() || entry.path().filename() > last.filename())
        last = entry.path();
    const std::string request = ReadFile(last);
    const std::string data = MakeData(size);
    const std::string marker = "Content-Type: application/octet-stream\r\n\r\n";
    const size_t at = request.find(marker);
    const size_t from = at == std::string::npos ? 0 : at + marker.size();
    const bool exact = at != std::string::npos && request.size() >= from + size &&
                       request.compare(from, size, data) == 0 &&
                       request.compare(from + size, 4, "\r\n--") == 0;

    std::printf("upload of %zu MiB: %.2f s, peak memory growth %.1f MiB = %.2f x the stream "
                "(target <= 1.20 x)%s\n",
                mib, seconds, growth / (1 << 20), ratio,
                peakReset ? "" : " [peak not reset: growth is an upper bound]");
    std::printf("body arrived byte-exact: %s\n", exact ? "yes" : "NO");
    status = ratio <= 1.2 && exact ? 0 : 1;
    std::printf("%s\n", status == 0 ? "PASS" : "FAIL");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_Upload: %s\n", e.what());
  }
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return status;
}
