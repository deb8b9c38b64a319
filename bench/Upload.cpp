// Benchmark: the check of a file the service does not know (read and hashed, looked up, read
// again and uploaded as it is sent, polled, shown) in the stand-in host, side by side with
// `curl -F` sending the same file to the same kind of stand-in endpoint (a v3 upload URL); and
// whether the upload arrived byte-exact.
//
//   build-release/bin/bench_Upload [MiB,MiB,...] [rounds]     (default 32,200 MiB, 4 rounds)
//
// The baseline is the same check of a 1 KiB file. Both go through the v3 interface (a 32 MiB file
// with its multipart frame is above what one v2 request may carry). Targets for every size: the
// check's peak resident set <= the baseline's + 16 MiB (no copy of the file is held), its
// processor time <= 2 x curl's, its wall time <= 1.1 x curl's (medians of paired runs). Beside them,
// the processor time of the two SHA-256 passes a check makes, measured here, and the ratio they
// alone would give.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "CheckSupport.h"
#include "platform/Http.h"

namespace {

namespace fs = bench::fs;

std::string ReadAll(const fs::path& File) {
  std::ifstream In(File, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// The file's bytes as they are on disk, read back in pieces and compared with a captured request
// without holding the file twice.
bool UploadedExactly(const fs::path& CaptureDir, const fs::path& File) {
  const std::string Data = ReadAll(File);
  const std::string Marker = "Content-Type: application/octet-stream\r\n\r\n";
  for (const auto& Entry : fs::directory_iterator(CaptureDir)) {
    if (Entry.path().extension() != ".req" || Entry.file_size() < Data.size())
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

// A fresh one-use upload URL of the stand-in service, as the plugin asks for one.
std::string UploadUrl(const bench::TService& Service) {
  THttpRequest Request;
  Request.Url = Service.Url + "/api/v3/files/upload_url";
  Request.Headers = {"x-apikey: bench-key"};
  Request.CaBundle = Service.CaFile;
  const THttpResult Result = HttpPerform(Request);
  const size_t At = Result.Body.find("https://");
  if (!Result.Completed || Result.Status != 200 || At == std::string::npos)
    throw std::runtime_error("the service gave no upload URL");
  return Result.Body.substr(At, Result.Body.find('"', At) - At);
}

std::vector<size_t> Sizes(const char* Text) {
  std::vector<size_t> Values;
  std::stringstream In(Text);
  for (std::string Item; std::getline(In, Item, ',');)
    Values.push_back(std::strtoul(Item.c_str(), nullptr, 10));
  return Values;
}

} // namespace

int main(int argc, char** argv) {
  using namespace bench;
  const std::vector<size_t> MiBs = Sizes(argc > 1 ? argv[1] : "32,200");
  const int Rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4;

  return RunMeasured([&](const fs::path& Dir) {
    const fs::path Captures = Dir / "capture";
    fs::create_directories(Captures);
    TService Service(Dir, {"--capture-dir", Captures.string(), "--queued-polls", "0"});
    const fs::path Profile = MakeProfile(Dir, "1G", 3);
    const std::string Host = std::string(VT_BIN_DIR) + "/farhost";
    const std::string PluginDir = std::string(VT_BIN_DIR) + "/../plugins/VirusTotal";
    const fs::path Transcript = Dir / "transcript.txt";
    const auto ClearCaptures = [&] {
      for (const auto& Old : fs::directory_iterator(Captures))
        fs::remove(Old.path());
    };
    const auto Check = [&](const std::string& Name) {
      ClearCaptures();
      const TChildRun Run =
          RunChild({Host, "--plugin", PluginDir, "--profile", Profile.string(), "--panel",
                    Dir.string(), "--current", Name, "--keys", "Esc", "menu"},
                   Transcript.string(), Service.Env());
      if (Run.ExitCode != 0 || !FileContains(Transcript, "  |  "))
        throw std::runtime_error("the check of " + Name + " did not reach its report");
      return Run;
    };

    bool Met = true;
    std::uint64_t Seed = 1;
    for (const size_t MiB : MiBs) {
      std::vector<long> Base, Peak;
      std::vector<double> CpuRatios, WallRatios, CheckWall, CurlWall, CheckCpu, CurlCpu;
      bool Exact = true;
      for (int Round = 0; Round < Rounds; ++Round) {
        // New bytes every round: a file the service has seen once it knows.
        std::ofstream(Dir / "small.bin", std::ios::binary) << "small " << Seed++;
        Base.push_back(Check("small.bin").PeakKiB);
        fs::remove(Dir / "small.bin");

        const fs::path Large = Dir / "large.bin";
        WriteSampleFile(Large, static_cast<std::uint64_t>(MiB) << 20);
        std::fstream(Large, std::ios::in | std::ios::out | std::ios::binary).write(
            reinterpret_cast<const char*>(&Seed), sizeof Seed);
        ++Seed;
        // curl sends bytes of its own, the same size: once it sent the check's file, the service
        // would know it and the check would upload nothing.
        const fs::path CurlFile = Dir / "curl.bin";
        fs::copy_file(Large, CurlFile, fs::copy_options::overwrite_existing);
        std::fstream(CurlFile, std::ios::in | std::ios::out | std::ios::binary).write("curl", 4);
        WarmPageCache(Large);
        WarmPageCache(CurlFile);
        // The stand-in service takes a large request in faster when the one before left its
        // memory warm: every other round curl goes first, so neither side always has that.
        const auto Upload = [&] {
          const TChildRun Run = Check("large.bin");
          Exact = Exact && UploadedExactly(Captures, Large);
          ClearCaptures();
          return Run;
        };
        // With the key, as the plugin sends it: without one the service refuses the upload and
        // skips the work of taking it in, which would flatter curl.
        const auto CurlUpload = [&] {
          const TChildRun Run = RunChild({"curl", "-s", "-o", "/dev/null", "--cacert",
                                          Service.CaFile, "-H", "x-apikey: bench-key", "-F",
                                          "file=@" + CurlFile.string(), UploadUrl(Service)});
          ClearCaptures();
          return Run;
        };
        const bool CurlFirst = Round % 2 == 1;
        const TChildRun First = CurlFirst ? CurlUpload() : Upload();
        const TChildRun Second = CurlFirst ? Upload() : CurlUpload();
        const TChildRun& Run = CurlFirst ? Second : First;
        const TChildRun& Curl = CurlFirst ? First : Second;
        if (Curl.ExitCode != 0)
          throw std::runtime_error("curl -F failed");
        fs::remove(Large);
        fs::remove(CurlFile);
        Peak.push_back(Run.PeakKiB);
        CheckWall.push_back(Run.Seconds);
        CurlWall.push_back(Curl.Seconds);
        CheckCpu.push_back(Run.CpuSeconds);
        CurlCpu.push_back(Curl.CpuSeconds);
        WallRatios.push_back(Run.Seconds / Curl.Seconds);
        CpuRatios.push_back(Run.CpuSeconds / std::max(Curl.CpuSeconds, 0.001));
      }
      const double BaseMiB = static_cast<double>(*std::min_element(Base.begin(), Base.end())) / 1024;
      const double PeakMiB = static_cast<double>(*std::max_element(Peak.begin(), Peak.end())) / 1024;
      const double Wall = Median(WallRatios), Cpu = Median(CpuRatios);
      std::printf("unknown %zu MiB file: peak resident set %.1f MiB, baseline %.1f MiB, growth "
                  "%+.1f MiB (target <= +16)\n",
                  MiB, PeakMiB, BaseMiB, PeakMiB - BaseMiB);
      std::printf("  wall: check %.3f s, curl -F %.3f s, median paired ratio %.2f (target <= "
                  "1.10)\n",
                  Median(CheckWall), Median(CurlWall), Wall);
      std::printf("  cpu:  check %.3f s, curl -F %.3f s, median paired ratio %.2f (target <= "
                  "2.00)\n",
                  Median(CheckCpu), Median(CurlCpu), Cpu);
      // What no change to the client can take away: the file is hashed before the look-up and
      // again as it is sent, and curl hashes nothing.
      const double TwoHashes = 2 * HashOnlySeconds(static_cast<std::uint64_t>(MiB) << 20);
      std::printf("  the two SHA-256 passes of a check alone take %.3f s here: curl's processor "
                  "time and those make a ratio of %.2f\n",
                  TwoHashes, (Median(CurlCpu) + TwoHashes) / Median(CurlCpu));
      std::printf("  uploads arrived byte-exact: %s\n", Exact ? "yes" : "NO");
      Met = Met && PeakMiB - BaseMiB <= 16 && Wall <= 1.1 && Cpu <= 2.0 && Exact;
    }
    return Met;
  });
}
