// Benchmark: what a service that answers without end costs the client: a 64 MiB answer, a 2 GiB
// one announced and streamed, and one that trickles in at two bytes a second (with a 3 s deadline
// in place of the 120 s one, so the run stays short).
//
//   build/bin/bench_OversizedAnswer     (needs build/bin/vtservice)
//
// Target: each ends in "Incorrect response" or the deadline within 1 s beyond its deadline, and
// the client's peak resident set grows by less than 16 MiB (the cap on an answer is 4 MiB).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include "CheckSupport.h"
#include "platform/Text.h"
#include "plugin/service/uVirusTotalClient.h"

namespace {

long StatusKiB(const std::string& Name) {
  std::ifstream Status("/proc/self/status");
  std::string Line;
  while (std::getline(Status, Line))
    if (Line.rfind(Name + ":", 0) == 0)
      return std::strtol(Line.c_str() + Name.size() + 1, nullptr, 10);
  return -1;
}

bool ResetPeak() {
  std::ofstream Clear("/proc/self/clear_refs");
  Clear << "5";
  Clear.close();
  return !Clear.fail();
}

} // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path Dir = fs::temp_directory_path() / ("bench_Oversized." + std::to_string(getpid()));
  fs::create_directories(Dir);
  int Status = 1;
  try {
    bench::TService Service(Dir, {});
    TVirusTotalEndpoint Endpoint;
    Endpoint.BaseUrl = Service.Url;
    Endpoint.CaBundle = Service.CaFile;
    TVirusTotal(L"warm-up", Endpoint).GetFileReport(L"abc"); // TLS set-up not counted

    bool Pass = true;
    for (const char* Fault : {"fault-huge", "fault-endless", "fault-slow"}) {
      TVirusTotalEndpoint Bounded = Endpoint;
      Bounded.Deadline = std::chrono::seconds(3);
      TVirusTotal Client(Utf8ToWide(Fault), Bounded);
      const long Before = StatusKiB("VmRSS");
      const bool PeakReset = ResetPeak();
      const auto Start = std::chrono::steady_clock::now();
      std::wstring Outcome = L"answered";
      try {
        Client.GetFileReport(L"abc");
      } catch (const Exception& E) {
        Outcome = E.Message();
      }
      const double Seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
      const double GrowthMiB = static_cast<double>(StatusKiB("VmHWM") - Before) / 1024;
      const bool Ok = Outcome != L"answered" && Seconds < 4 && GrowthMiB < 16;
      Pass = Pass && Ok;
      std::printf("%-14s %6.2f s  peak growth %6.1f MiB%s  %s  %s\n", Fault, Seconds, GrowthMiB,
                  PeakReset ? "" : " (upper bound)", WideToUtf8(Outcome).c_str(),
                  Ok ? "ok" : "OVER TARGET");
    }
    Status = Pass ? 0 : 1;
    std::printf("%s\n", Pass ? "PASS" : "FAIL");
  } catch (const std::exception& E) {
    std::fprintf(stderr, "bench_OversizedAnswer: %s\n", E.what());
  }
  std::error_code Ignored;
  fs::remove_all(Dir, Ignored);
  return Status;
}
