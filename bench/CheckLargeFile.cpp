// Benchmark: the check of a large file that the stand-in service knows (read, hash, look-up and
// the report dialog), in the stand-in host, side by side with `openssl dgst -sha256` on the same
// page-cached file.
//
//   build-release/bin/bench_CheckLargeFile [MiB] [rounds] [limit]   (default 1024 MiB, 5 rounds,
//                                                                    the default limit "32M")
//
// With the default limit the file is hashed as it is read and not kept; a limit above its size
// (e.g. 2G) measures the path that keeps the whole file in memory for a possible upload.
//
// Targets: the check's median wall time <= 0.70 x openssl's (paired runs, the same per GiB at any
// size); its peak resident set <= 32 MiB when the file is not kept, the file's size + 32 MiB
// when it is.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CheckSupport.h"

int main(int argc, char** argv) {
  using namespace bench;
  const std::uint64_t MiB = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
  const int Rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::string UploadLimit = argc > 3 ? argv[3] : "";
  const std::uint64_t Size = MiB << 20;

  return RunMeasured([&](const fs::path& Dir) {
    const fs::path File = Dir / "large.bin";
    std::printf("writing %llu MiB to %s\n", static_cast<unsigned long long>(MiB), File.c_str());
    WriteSampleFile(File, Size);
    TService Service(Dir, {"--know", File.string()});
    const fs::path Profile = MakeProfile(Dir, UploadLimit);
    const std::string Host = std::string(VT_BIN_DIR) + "/farhost";
    const std::string PluginDir = std::string(VT_BIN_DIR) + "/../plugins/VirusTotal";
    const fs::path Transcript = Dir / "transcript.txt";
    WarmPageCache(File);

    std::vector<double> Check, OpenSsl, HashOnly;
    long CheckPeak = 0, OpenSslPeak = 0;
    for (int Round = 0; Round < Rounds; ++Round) {
      const TChildRun Digest = RunChild({"openssl", "dgst", "-sha256", File.string()});
      const TChildRun Run =
          RunChild({Host, "--plugin", PluginDir, "--profile", Profile.string(), "--panel",
                    Dir.string(), "--current", "large.bin", "--keys", "Esc", "menu"},
                   Transcript.string(), Service.Env());
      // The report rows prove that the check went all the way to the dialog.
      if (Digest.ExitCode != 0 || Run.ExitCode != 0 || !FileContains(Transcript, "  |  "))
        throw std::runtime_error("round " + std::to_string(Round + 1) + " failed");
      HashOnly.push_back(HashOnlySeconds(Size));
      OpenSsl.push_back(Digest.Seconds);
      Check.push_back(Run.Seconds);
      OpenSslPeak = std::max(OpenSslPeak, Digest.PeakKiB);
      CheckPeak = std::max(CheckPeak, Run.PeakKiB);
      std::printf("round %d: check %.3f s, openssl %.3f s\n", Round + 1, Run.Seconds,
                  Digest.Seconds);
    }

    std::vector<double> Ratios;
    for (size_t i = 0; i < Check.size(); ++i)
      Ratios.push_back(Check[i] / OpenSsl[i]);
    const double Ratio = Median(Ratios);
    const double PeakMiB = static_cast<double>(CheckPeak) / 1024;
    const bool Kept = !UploadLimit.empty();
    const double PeakLimit = Kept ? static_cast<double>(MiB) + 32 : 32;
    const double GiB = static_cast<double>(MiB) / 1024;
    std::printf("median wall time: check %.3f s (%.3f s per GiB), openssl dgst -sha256 %.3f s, "
                "median paired ratio %.2f (target <= 0.70)\n",
                Median(Check), Median(Check) / GiB, Median(OpenSsl), Ratio);
    std::printf("peak resident set: check %.1f MiB (target <= %.0f MiB), openssl %.1f MiB\n",
                PeakMiB, PeakLimit, static_cast<double>(OpenSslPeak) / 1024);
    std::vector<double> Floors;
    for (size_t i = 0; i < HashOnly.size(); ++i)
      Floors.push_back(HashOnly[i] / OpenSsl[i]);
    std::printf("SHA-256 alone over as many bytes in memory (no check can be faster): %.3f s, "
                "median paired ratio %.2f\n",
                Median(HashOnly), Median(Floors));
    const bool Met = Ratio <= 0.7 && PeakMiB <= PeakLimit;
    return Met;
  });
}
