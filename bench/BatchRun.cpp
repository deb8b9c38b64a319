// Benchmark: a run over many small files that the stand-in service knows, in the stand-in host.
//
//   build/bin/bench_BatchRun [files] [rounds]   (default 1000 files, 3 rounds)
//
// The first run asks the service for every file (no request rate); the next ones find every
// report remembered in the profile and send nothing, so their time is the run's own work alone:
// hashing, bookkeeping, the remembered reports, drawing and the results list.
//
// Rounds with remembered reports not reused (CacheHours 0) ask the service for every file: their
// time beyond the service's own (its processor time over the round) is the plugin's per request,
// and the service counts the TLS handshakes each round made.
//
// Targets: the run's own work < 1 s for 1,000 files; <= 1.5 ms a file beyond the service's own
// time when every file is asked; one TLS handshake per run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CheckSupport.h"

int main(int argc, char** argv) {
  using namespace bench;
  const int Files = argc > 1 ? std::max(2, std::atoi(argv[1])) : 1000;
  const int Rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

  return RunMeasured([&](const fs::path& Dir) {
    const fs::path Panel = Dir / "panel";
    fs::create_directories(Panel);
    std::vector<std::string> ServiceArgs, Selection;
    for (int i = 0; i < Files; ++i) {
      char Name[32];
      std::snprintf(Name, sizeof Name, "file%05d.txt", i);
      std::ofstream(Panel / Name) << "small file number " << i << "\n";
      ServiceArgs.insert(ServiceArgs.end(), {"--know", (Panel / Name).string()});
      Selection.insert(Selection.end(), {"--select", Name});
    }
    TService Service(Dir, ServiceArgs);
    const fs::path Profile = Dir / "profile";
    fs::create_directories(Profile / "PluginsData");
    std::ofstream(Profile / "PluginsData" / "{C3D1038F-B6B0-4F6F-8684-8B538D86FC0B}.json")
        << R"({"keys": {}, "values": {"ApiKey": {"string": "bench-key"},)"
        << R"( "RequestsPerMinute": {"qword": 0}, "InitialScanTime": {"qword": 0},)"
        << R"( "DelayBetweenReportChecks": {"qword": 0}}})";
    std::vector<std::string> Args = {std::string(VT_BIN_DIR) + "/farhost",
                                     "--plugin",
                                     std::string(VT_BIN_DIR) + "/../plugins/VirusTotal",
                                     "--profile",
                                     Profile.string(),
                                     "--panel",
                                     Panel.string(),
                                     "--keys",
                                     "Esc"};
    Args.insert(Args.end(), Selection.begin(), Selection.end());
    Args.push_back("menu");
    const fs::path Transcript = Dir / "transcript.txt";

    // Asked of the service every round: the same run with remembered reports not reused.
    const fs::path Asking = Dir / "asking";
    fs::create_directories(Asking / "PluginsData");
    std::ofstream(Asking / "PluginsData" / "{C3D1038F-B6B0-4F6F-8684-8B538D86FC0B}.json")
        << R"({"keys": {}, "values": {"ApiKey": {"string": "bench-key"},)"
        << R"( "RequestsPerMinute": {"qword": 0}, "InitialScanTime": {"qword": 0},)"
        << R"( "CacheHours": {"qword": 0}, "DelayBetweenReportChecks": {"qword": 0}}})";
    std::vector<std::string> AskingArgs = Args;
    AskingArgs[4] = Asking.string();
    std::vector<double> Beyond;
    bool OneHandshake = true;
    for (int Round = 0; Round < Rounds; ++Round) {
      const double ServiceBefore = Service.CpuSeconds();
      const int HandshakesBefore = Service.Handshakes();
      const TChildRun Run = RunChild(AskingArgs, Transcript.string(), Service.Env());
      if (Run.ExitCode != 0 || !FileContains(Transcript, "Files: " + std::to_string(Files)))
        throw std::runtime_error("asking round " + std::to_string(Round + 1) + " failed");
      const double ServiceSeconds = Service.CpuSeconds() - ServiceBefore;
      const int Handshakes = Service.Handshakes() - HandshakesBefore;
      OneHandshake = OneHandshake && Handshakes == 1;
      Beyond.push_back((Run.Seconds - ServiceSeconds) * 1000 / Files);
      std::printf("round %d: %d files asked of the service: %.3f s, the service's own time %.3f s, "
                  "%d TLS handshake(s)\n",
                  Round + 1, Files, Run.Seconds, ServiceSeconds, Handshakes);
    }
    const double PerFile = Median(Beyond);
    std::printf("beyond the service's own time (median): %.2f ms a file (target <= 1.5 ms); one "
                "TLS handshake per run: %s\n",
                PerFile, OneHandshake ? "yes" : "NO");

    const TChildRun First = RunChild(Args, Transcript.string(), Service.Env());
    if (First.ExitCode != 0 || !FileContains(Transcript, "Files: " + std::to_string(Files)))
      throw std::runtime_error("the first run failed");
    std::printf("%d files, every one looked up: %.3f s (the service's answers included)\n", Files,
                First.Seconds);
    std::vector<double> Own;
    for (int Round = 0; Round < Rounds; ++Round) {
      const TChildRun Run = RunChild(Args, Transcript.string(), Service.Env());
      if (Run.ExitCode != 0 || !FileContains(Transcript, "Files: " + std::to_string(Files)))
        throw std::runtime_error("round " + std::to_string(Round + 1) + " failed");
      Own.push_back(Run.Seconds);
      std::printf("round %d: %d files, every report remembered: %.3f s\n", Round + 1, Files,
                  Run.Seconds);
    }
    const double OwnWork = Median(Own);
    std::printf("the run's own work (median): %.3f s (target < 1 s for 1000 files)\n", OwnWork);
    return OwnWork < 1.0 * Files / 1000 && PerFile <= 1.5 && OneHandshake;
  });
}
