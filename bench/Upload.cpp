// Benchmark: the memory the stand-in host needs to check a file the service does not know, so that
// the check reads it, keeps it and uploads it; and whether the upload arrived byte-exact.
//
//   build-release/bin/bench_Upload [MiB] [rounds]     (default 32 MiB, 3 rounds)
//
// The baseline is the same check of a 1 KiB file, both through the v3 interface (a 32 MiB file
// with its multipart frame is above what one v2 request may carry). Target: the peak resident set
// of the check <= the baseline's + 1.1 x the file's size, which leaves room for the one copy of
// the file the check keeps for the upload and nothing of its size more.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CheckSupport.h"

namespace {

namespace fs = bench::fs;

// The same pseudo-random bytes every time.
std::string MakeData(size_t Size, std::uint64_t Seed) {
  std::string Data(Size, '\0');
  std::uint64_t X = 0x9E3779B97F4A7C15ull ^ Seed;
  for (char& C : Data) {
    X ^= X << 13, X ^= X >> 7, X ^= X << 17;
    C = static_cast<char>(X);
  }
  return Data;
}

std::string ReadAll(const fs::path& File) {
  std::ifstream In(File, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// Whether a captured upload to the service carries Data unchanged as its file part.
bool UploadedExactly(const fs::path& CaptureDir, const std::string& Data) {
  const std::string Marker = "Content-Type: application/octet-stream\r\n\r\n";
  for (const auto& Entry : fs::directory_iterator(CaptureDir)) {
    if (Entry.file_size() < Data.size())
      continue;
    const std::string Request = ReadAll(Entry.path());
    const size_t At = Request.find(Marker);
    if (At == std::string::npos)
      continue;
    const size_t From = At + Marker.size();
    if (Request.size() >= From + Data.size() + 4 && Request.compare(From, Data.size(), Data) == 0 &&
        Request.compare(From + Data.size(), 4, "\r\n--") == 0)
      return true;
  }
  return false;
}

} // namespace

int main(int argc, char** argv) {
  using namespace bench;
  const size_t MiB = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 32;
  const int Rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const size_t Size = MiB << 20;

  return RunMeasured([&](const fs::path& Dir) {
    const fs::path Captures = Dir / "capture";
    fs::create_directories(Captures);
    TService Service(Dir, {"--capture-dir", Captures.string(), "--queued-polls", "0"});
    // A 32 MiB file and its multipart frame are more than the 32 MB one request may carry: the
    // current interface sends it through an upload address, streamed the same way.
    const fs::path Profile = MakeProfile(Dir, std::to_string(2 * MiB) + "M", 3);
    const std::string Host = std::string(VT_BIN_DIR) + "/farhost";
    const std::string PluginDir = std::string(VT_BIN_DIR) + "/../plugins/VirusTotal";
    const fs::path Transcript = Dir / "transcript.txt";

    std::vector<long> Base, Peak;
    double Seconds = 0;
    bool Exact = true;
    for (int Round = 0; Round < Rounds; ++Round) {
      // A new file every round: a file the service has seen once it knows.
      const auto Check = [&](const std::string& Name, size_t Bytes) {
        const std::uint64_t Seed = static_cast<std::uint64_t>(Round) << 32 | Bytes;
        // The data is made again for the comparison rather than held: a child's peak resident set
        // as the system reports it starts from the spawning process's own.
        std::ofstream(Dir / Name, std::ios::binary) << MakeData(Bytes, Seed);
        for (const auto& Old : fs::directory_iterator(Captures))
          fs::remove(Old.path());
        const TChildRun Run =
            RunChild({Host, "--plugin", PluginDir, "--profile", Profile.string(), "--panel",
                      Dir.string(), "--current", Name, "--keys", "Esc", "menu"},
                     Transcript.string(), Service.Env());
        if (Run.ExitCode != 0 || !FileContains(Transcript, "  |  "))
          throw std::runtime_error("the check of " + Name + " did not reach its report");
        Exact = Exact && UploadedExactly(Captures, MakeData(Bytes, Seed));
        fs::remove(Dir / Name);
        return Run;
      };
      Base.push_back(Check("small.bin", 1024).PeakKiB);
      const TChildRun Large = Check("large.bin", Size);
      Peak.push_back(Large.PeakKiB);
      Seconds = std::max(Seconds, Large.Seconds);
    }
    const double BaseMiB = static_cast<double>(*std::min_element(Base.begin(), Base.end())) / 1024;
    const double PeakMiB = static_cast<double>(*std::max_element(Peak.begin(), Peak.end())) / 1024;
    const double Ratio = (PeakMiB - BaseMiB) / static_cast<double>(MiB);
    std::printf("check of an unknown %zu MiB file (slowest %.2f s): peak resident set %.1f MiB, "
                "baseline %.1f MiB, growth %.2f x the file (target <= 1.10 x)\n",
                MiB, Seconds, PeakMiB, BaseMiB, Ratio);
    std::printf("uploads arrived byte-exact: %s\n", Exact ? "yes" : "NO");
    const bool Met = Ratio <= 1.1 && Exact;
    return Met;
  });
}
