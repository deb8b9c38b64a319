// Benchmark: the panels' verdict column for a folder of 10,000 files with an index of 100,000
// checked files: reading the index (once per session), and the cells of every file of the
// folder beyond the look at each file's size and time, which any panel pays for its own columns.
//
//   build-release/bin/bench_ContentColumn [files] [entries] [rounds]   (default 10000 100000 5)
//
// Targets: the index read in < 20 ms; the folder's cells, beyond the size look-ups, in < 30 ms
// (the median of the rounds).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "framework/FarModule.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "plugin/check/uCheckedIndex.h"
#include "plugin/check/uContentColumns.h"
#include "plugin/check/uReportStore.h"

namespace {

namespace fs = std::filesystem;

double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values[Values.size() / 2];
}

template <typename F> double Milliseconds(F&& Body) {
  const auto Start = std::chrono::steady_clock::now();
  Body();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start)
      .count();
}

} // namespace

int main(int argc, char** argv) {
  const int Files = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int Entries = argc > 2 ? std::atoi(argv[2]) : 100000;
  const int Rounds = argc > 3 ? std::atoi(argv[3]) : 5;
  const fs::path Root =
      fs::temp_directory_path() / ("vt-bench-columns-" + std::to_string(::getpid()));
  const fs::path Folder = Root / "files", Store = Root / "Reports";
  fs::create_directories(Folder);
  const std::int64_t Now = TReportStore::Now();

  // The folder's files, every one of them in the index, among entries of other folders.
  std::vector<TCheckedEntry> Index;
  std::vector<std::wstring> HostPaths;
  for (int i = 0; i < Files; ++i) {
    const fs::path File = Folder / ("sample-file-" + std::to_string(i) + ".exe");
    std::ofstream(File, std::ios::binary) << i;
    TCheckedEntry Entry;
    Entry.Path = PathText(File);
    FileStamp(Entry.Path, Entry.Size, Entry.WriteTime);
    Entry.Detected = static_cast<std::uint16_t>(i % 5);
    Entry.Engines = 70;
    Entry.Label = L"Trojan.Win32.Sample";
    Entry.CheckedAt = Now - i;
    Index.push_back(std::move(Entry));
    HostPaths.push_back(L"\\\\?\\" + PathText(File));
  }
  for (int i = Files; i < Entries; ++i) {
    TCheckedEntry Entry;
    Entry.Path = L"/home/user/downloads/folder-" + std::to_wstring(i % 500) + L"/some-file-" +
                 std::to_wstring(i) + L".bin";
    Entry.Size = static_cast<std::uint64_t>(i) * 1000;
    Entry.Engines = 70;
    Entry.CheckedAt = Now - i;
    Index.push_back(std::move(Entry));
  }
  TCheckedIndex(PathText(Store)).Record(std::move(Index));

  const std::vector<std::wstring_view> Names{L"VT", L"VT.Label"};
  std::vector<double> Loads, Cells;
  std::size_t Shown = 0;
  for (int Round = 0; Round < Rounds; ++Round) {
    TCheckedIndex Session(PathText(Store));
    Loads.push_back(Milliseconds([&] {
      if (Session.Count() != static_cast<std::size_t>(Entries))
        std::fprintf(stderr, "the index lost entries\n");
    }));
    const double Stamps = Milliseconds([&] {
      std::uint64_t Size = 0, Time = 0;
      for (const std::wstring& Path : HostPaths)
        FileStamp(HostFilePath(Path), Size, Time);
    });
    Shown = 0;
    const double Columns = Milliseconds([&] {
      for (const std::wstring& Path : HostPaths) {
        // As GetContentDataW answers and FreeContentDataW frees.
        for (const std::wstring& Cell : TContentColumns::Cells(Session, Path, Names)) {
          if (Cell.empty())
            continue;
          wchar_t* Value = TFarModule::HostString(Cell);
          ++Shown;
          TFarModule::FreeHostString(Value);
        }
      }
    });
    Cells.push_back(Columns - Stamps);
  }
  fs::remove_all(Root);

  const double Load = Median(Loads), Cell = Median(Cells);
  std::printf("index of %d entries read in %.1f ms (target < 20 ms)\n", Entries, Load);
  std::printf("%d files' cells beyond their size look-ups: %.1f ms (target < 30 ms); %zu cells\n",
              Files, Cell, Shown);
  return Load < 20 && Cell < 30 ? 0 : 1;
}
