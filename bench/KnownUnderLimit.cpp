// Benchmark: the check of a 31 MiB file that the stand-in service knows, with the default upload
// limit (32M, so the file may have to be uploaded) against the same check with the limit at 1M
// (so it never may): what the chance of an upload costs a file that the service knows.
//
//   build-release/bin/bench_KnownUnderLimit [MiB] [rounds]   (default 31 MiB, 7 rounds)
//
// Targets: median paired time ratio <= 1.10, peak resident set <= the 1M check's + 2 MiB.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CheckSupport.h"

int main(int argc, char** argv) {
  using namespace bench;
  const std::uint64_t MiB = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 31;
  const int Rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;

  return RunMeasured([&](const fs::path& Dir) {
    const fs::path File = Dir / "known.bin";
    WriteSampleFile(File, MiB << 20);
    TService Service(Dir, {"--know", File.string()});
    const fs::path Default = MakeProfile(Dir / "default");
    const fs::path Small = MakeProfile(Dir / "small", "1M");
    const std::string Host = std::string(VT_BIN_DIR) + "/farhost";
    const std::string PluginDir = std::string(VT_BIN_DIR) + "/../plugins/VirusTotal";
    const fs::path Transcript = Dir / "transcript.txt";
    WarmPageCache(File);

    const auto Check = [&](const fs::path& Profile) {
      const TChildRun Run =
          RunChild({Host, "--plugin", PluginDir, "--profile", Profile.string(), "--panel",
                    Dir.string(), "--current", "known.bin", "--keys", "Esc", "menu"},
                   Transcript.string(), Service.Env());
      if (Run.ExitCode != 0 || !FileContains(Transcript, "  |  "))
        throw std::runtime_error("the check did not reach its report");
      return Run;
    };
    std::vector<double> Ratios, Times, SmallTimes;
    long Peak = 0, SmallPeak = 0;
    for (int Round = 0; Round < Rounds; ++Round) {
      // Paired and in turns, so that a busy moment of the machine falls on both.
      const bool DefaultFirst = Round % 2 == 0;
      const TChildRun First = Check(DefaultFirst ? Default : Small);
      const TChildRun Second = Check(DefaultFirst ? Small : Default);
      const TChildRun& WithDefault = DefaultFirst ? First : Second;
      const TChildRun& WithSmall = DefaultFirst ? Second : First;
      Ratios.push_back(WithDefault.Seconds / WithSmall.Seconds);
      Times.push_back(WithDefault.Seconds);
      SmallTimes.push_back(WithSmall.Seconds);
      Peak = std::max(Peak, WithDefault.PeakKiB);
      SmallPeak = std::max(SmallPeak, WithSmall.PeakKiB);
    }
    const double Ratio = Median(Ratios);
    const double Growth = static_cast<double>(Peak - SmallPeak) / 1024;
    std::printf("known %llu MiB file: limit 32M %.3f s, limit 1M %.3f s (medians), median paired "
                "ratio %.2f (target <= 1.10)\n",
                static_cast<unsigned long long>(MiB), Median(Times), Median(SmallTimes), Ratio);
    std::printf("peak resident set: limit 32M %.1f MiB, limit 1M %.1f MiB, difference %+.1f MiB "
                "(target <= +2 MiB)\n",
                static_cast<double>(Peak) / 1024, static_cast<double>(SmallPeak) / 1024, Growth);
    return Ratio <= 1.1 && Growth <= 2.0;
  });
}
