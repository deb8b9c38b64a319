// Benchmark: filtering a 100-engine report as the user types in the report dialog's search line,
// in the stand-in host: the time one keystroke adds (filter, list update, redraw), measured as
// the difference between a run that types and one that does not.
//
//   build/bin/bench_FilterReport [keystrokes] [rounds]     (default 240 keystrokes, 5 rounds)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CheckSupport.h"

namespace {

double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values[Values.size() / 2];
}

// A report of 100 engines, a third of them detecting something.
std::string HundredEngineReport(const std::string& Sha256) {
  std::string Scans;
  for (int i = 0; i < 100; ++i) {
    const bool Detected = i % 3 == 0;
    Scans += (i ? "," : "") + std::string("\"Engine") + std::to_string(i) +
             "\": {\"detected\": " + (Detected ? "true" : "false") + ", \"version\": \"" +
             std::to_string(i) + ".0\", \"result\": " +
             (Detected ? "\"Trojan.Win32.Sample" + std::to_string(i) + "\"" : "null") +
             ", \"update\": \"20261201\"}";
  }
  return "{\"" + Sha256 + "\": {\"scan_date\": \"2026-12-01 10:00:00\", \"scans\": {" + Scans +
         "}}}";
}

} // namespace

int main(int argc, char** argv) {
  using namespace bench;
  const int Keystrokes = argc > 1 ? std::max(6, std::atoi(argv[1])) : 240;
  const int Rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

  std::string Template = (fs::temp_directory_path() / "vt-bench-XXXXXX").string();
  if (!mkdtemp(Template.data()))
    return 1;
  const fs::path Dir = Template;
  int Result = 1;
  try {
    // "sample" has this SHA-256.
    const std::string Content = "sample";
    const std::string Sha256 = "af2bdbe1aa9b6ec1e2ade1d694f41fc71a831d0268e9891562113d8a62add1bf";
    std::ofstream(Dir / "sample.bin") << Content;
    std::ofstream(Dir / "known.json") << HundredEngineReport(Sha256);
    TService Service(Dir, {"--known", (Dir / "known.json").string()});
    const fs::path Profile = MakeProfile(Dir);
    const std::string Host = std::string(VT_BIN_DIR) + "/farhost";
    const std::string PluginDir = std::string(VT_BIN_DIR) + "/../plugins/VirusTotal";

    // Type "trojan" and take it back again, as often as the keystrokes allow.
    std::string Typing;
    int Typed = 0;
    while (Typed + 12 <= Keystrokes) {
      Typing += "t r o j a n BS BS BS BS BS BS ";
      Typed += 12;
    }
    const auto RunWith = [&](const std::string& Keys) {
      const TChildRun Run =
          RunChild({Host, "--plugin", PluginDir, "--profile", Profile.string(), "--panel",
                    Dir.string(), "--current", "sample.bin", "--keys", Keys + "Esc", "menu"},
                   (Dir / "transcript.txt").string(), Service.Env());
      if (Run.ExitCode != 0 || !FileContains(Dir / "transcript.txt", "Engine0 0.0"))
        throw std::runtime_error("the report dialog did not show the report");
      return Run.Seconds;
    };
    std::vector<double> PerKey;
    for (int Round = 0; Round < Rounds; ++Round) {
      const double Base = RunWith("");
      const double Typing_ = RunWith(Typing);
      PerKey.push_back((Typing_ - Base) / Typed * 1000);
      std::printf("round %d: %.2f ms per keystroke (%d keystrokes, %.3f s vs %.3f s)\n", Round + 1,
                  PerKey.back(), Typed, Typing_, Base);
    }
    std::printf("median: %.2f ms per keystroke for a 100-engine report, drawing and transcript "
                "included\n",
                Median(PerKey));
    Result = 0;
  } catch (const std::exception& E) {
    std::fprintf(stderr, "%s\n", E.what());
  }
  fs::remove_all(Dir);
  return Result;
}
