// The result log and the folder clean-up on signals: what tools/run-check relies on.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "HostFixture.h"
#include "standin/host/HostError.h"
#include "standin/host/RemoveOnSignal.h"
#include "standin/host/ResultLog.h"

using namespace hosttest;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace

// A record is one line whatever the plugin's texts hold, separator lines are no text, and every
// record is on disk at once (a run cut off still tells what it showed).
TEST(ResultLog, RecordsStayOneLineEachAndAreWrittenAtOnce) {
  TempDir dir;
  const fs::path file = dir / "result";
  ResultLog log(file);
  EXPECT_EQ(ResultLog::Current(), &log);
  log.Box(true, {L"Ошибка:\tline\r\nbreak", L"\x01", L"\x02separator", L""}, 1, -1);
  log.Editor(L"VirusTotal", {L"Alpha | Trojan", L"tab\there"});
  EXPECT_EQ(ReadAll(file), "box\twarning\t1\t-1\n"
                           "line\tОшибка: line  break\n"
                           "line\t\n"
                           "editor\tVirusTotal\n"
                           "text\tAlpha | Trojan\n"
                           "text\ttab here\n");
  EXPECT_THROW(ResultLog second(dir / "other"), EHostError);
  EXPECT_FALSE(fs::exists(dir / "other"));
}

TEST(ResultLog, AFileThatCannotBeWrittenIsBadInput) {
  TempDir dir;
  EXPECT_THROW(ResultLog log(dir / "missing" / "result"), EHostError);
  EXPECT_EQ(ResultLog::Current(), nullptr);
}

// The signal's handler removes nested folders and files, then the process still ends by that
// signal, as its parent expects; a folder no longer watched is left alone.
TEST(RemoveOnSignal, AnEndingSignalRemovesTheFolderAndStillEndsTheProcess) {
  // Forked, not run again: the child must watch the folder this test made.
  GTEST_FLAG_SET(death_test_style, "fast");
  TempDir dir;
  { RemoveOnSignal unwatched(dir / "kept"); }
  fs::create_directories(dir / "kept");
  const fs::path watched = dir / "watched";
  for (int signal : {SIGHUP, SIGTERM}) {
    fs::create_directories(watched / "sub" / "deeper");
    for (const fs::path& file :
         {watched / "a.tmp", watched / "sub" / "b", watched / "sub" / "deeper" / "c"})
      std::ofstream(file) << "x";
    EXPECT_EXIT(
        {
          RemoveOnSignal guard(watched);
          std::raise(signal);
        },
        testing::KilledBySignal(signal), "");
    EXPECT_FALSE(fs::exists(watched)) << "signal " << signal;
  }
  EXPECT_TRUE(fs::exists(dir / "kept"));
}
