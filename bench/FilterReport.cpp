// Benchmark: the report dialog with many engines, in the stand-in host: how long the rows add to
// opening the dialog, and what one keystroke in its search line costs (filter, list update,
// redraw), each measured as the difference between runs that differ only in that.
//
//   build-release/bin/bench_FilterReport [keystrokes] [rounds]   (default 240 keystrokes, 5 rounds)
//
// Targets: 10,000 engines open in < 100 ms and filter in < 2 ms per keystroke; 100 engines filter
// in < 0.5 ms per keystroke. The opening of a report of today's size (70 engines) is shown beside.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CheckSupport.h"
#include "platform/Http.h"

namespace {

namespace fs = bench::fs;

// A report of Engines engines, a third of them detecting something.
std::string Report(const std::string& Sha256, int Engines) {
  std::string Scans;
  for (int i = 0; i < Engines; ++i) {
    const bool Detected = i % 3 == 0;
    const std::string Number = std::to_string(i);
    if (i > 0)
      Scans += ',';
    Scans += "\"Engine";
    Scans += Number;
    Scans += "\": {\"detected\": ";
    Scans += Detected ? "true" : "false";
    Scans += ", \"version\": \"";
    Scans += Number;
    Scans += ".0\", \"result\": ";
    Scans += Detected ? "\"Trojan.Win32.Sample" + Number + "\"" : std::string("null");
    Scans += ", \"update\": \"20261201\"}";
  }
  return "{\"" + Sha256 + "\": {\"scan_date\": \"2026-12-01 10:00:00\", \"scans\": {" + Scans +
         "}}}";
}

struct TFigures {
  double OpenMs = 0;    // what the rows add to a check that ends in the dialog
  double ServiceMs = 0; // of that, what the stand-in service adds to answering
  double KeyMs = 0;
};

// The time the service takes to answer the report request, through the plugin's own transport
// but without reading the answer.
double FetchSeconds(const bench::TService& Service, const std::string& Sha256) {
  THttpRequest Request;
  Request.Url = Service.Url + "/vtapi/v2/file/report?apikey=bench-key&resource=" + Sha256;
  Request.CaBundle = Service.CaFile;
  const auto Start = std::chrono::steady_clock::now();
  const THttpResult Result = HttpPerform(Request);
  if (!Result.Completed || Result.Status != 200)
    throw std::runtime_error("the service did not answer the report request");
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

TFigures Measure(const fs::path& Dir, int Engines, int Keystrokes, int Rounds) {
  using namespace bench;
  fs::create_directories(Dir);
  // "sample" has this SHA-256.
  const std::string Sha256 = "af2bdbe1aa9b6ec1e2ade1d694f41fc71a831d0268e9891562113d8a62add1bf";
  std::ofstream(Dir / "sample.bin") << "sample";
  std::ofstream(Dir / "one.json") << Report(Sha256, 1);
  std::ofstream(Dir / "many.json") << Report(Sha256, Engines);
  TService One(Dir / "one", {"--known", (Dir / "one.json").string()});
  TService Many(Dir / "many", {"--known", (Dir / "many.json").string()});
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
  const auto RunWith = [&](const TService& Service, const std::string& Keys) {
    const fs::path Transcript = Dir / "transcript.txt";
    const TChildRun Run =
        RunChild({Host, "--plugin", PluginDir, "--profile", Profile.string(), "--panel",
                  Dir.string(), "--current", "sample.bin", "--keys", Keys + "Esc", "menu"},
                 Transcript.string(), Service.Env());
    if (Run.ExitCode != 0 || !FileContains(Transcript, "Engine0 0.0"))
      throw std::runtime_error("the report dialog did not show the report");
    return Run.Seconds;
  };
  std::vector<double> Open, Fetch, PerKey;
  for (int Round = 0; Round < Rounds; ++Round) {
    const double Base = RunWith(One, "");
    const double Plain = RunWith(Many, "");
    const double Filtering = RunWith(Many, Typing);
    Open.push_back((Plain - Base) * 1000);
    Fetch.push_back((FetchSeconds(Many, Sha256) - FetchSeconds(One, Sha256)) * 1000);
    PerKey.push_back((Filtering - Plain) / Typed * 1000);
  }
  return {Median(Open), Median(Fetch), Median(PerKey)};
}

} // namespace

int main(int argc, char** argv) {
  using namespace bench;
  const int Keystrokes = argc > 1 ? std::max(12, std::atoi(argv[1])) : 240;
  const int Rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

  return RunMeasured([&](const fs::path& Dir) {
    // The size of a report today: what the rows of the common case add, for comparison.
    const TFigures Usual = Measure(Dir / "70", 70, 12, Rounds);
    const TFigures Small = Measure(Dir / "100", 100, Keystrokes, Rounds);
    const TFigures Large = Measure(Dir / "10000", 10000, Keystrokes, Rounds);
    std::printf("70 engines (a report today): the dialog opens in %+.1f ms against one engine "
                "(within the runs' noise when near 0)\n",
                Usual.OpenMs - Usual.ServiceMs);
    std::printf("100 engines: %.3f ms per keystroke (target < 0.5 ms)\n", Small.KeyMs);
    // The stand-in service's own time to make and send the larger answer is no part of opening
    // the dialog; the plugin's reading of the answer is.
    const double OpenMs = Large.OpenMs - Large.ServiceMs;
    std::printf("10,000 engines: the dialog opens in %.1f ms more than for one engine (target "
                "< 100 ms; the service's larger answer, %.1f ms, taken out), %.3f ms per keystroke "
                "(target < 2 ms)\n",
                OpenMs, Large.ServiceMs, Large.KeyMs);
    return Small.KeyMs < 0.5 && OpenMs < 100 && Large.KeyMs < 2;
  });
}
