// The plugin's leftovers of a killed host: removed at the next start by name and age alone,
// never a file of another program, a young one, a link or a folder.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/Path.h"
#include "plugin/check/uStaleFiles.h"
#include "tests/support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;

const std::wstring Sha(64, L'c');

TEST(StaleFiles, NamesThePluginGivesItsLeftovers) {
  const struct {
    std::wstring Name;
    bool Temporary, TextReport;
  } Cases[] = {
      {Sha + L".json.a1b2c3d4e5f6.tmp", true, false},
      {Sha + L".json", false, false},                  // the report itself
      {Sha + L".json.a1b2c3d4e5f.tmp", false, false},  // 11 random characters
      {Sha + L".json.A1B2C3D4E5F6.tmp", false, false}, // ours are lower case
      {std::wstring(63, L'c') + L".json.a1b2c3d4e5f6.tmp", false, false},
      {std::wstring(64, L'g') + L".json.a1b2c3d4e5f6.tmp", false, false},
      {L"sample.exe (FAR2e2).txt", false, true},           // Wine
      {L"sample.exe (FAR2E2F).txt", false, true},          // Windows
      {L"VirusTotal results (FAR00001).txt", false, true}, // the stand-in host
      {L"x (far1).txt", false, true},
      {L" (FAR1).txt", false, false},       // an empty name: never one of ours
      {L"(FAR1).txt", false, false},        // no name before it
      {L"a (FAR).txt", false, false},       // no digits
      {L"a (FAR123456).txt", false, false}, // six
      {L"a (FARxyz).txt", false, false},
      {L"a (FAR12).TXT", false, false},
      {L"a (FAR12).txt.bak", false, false},
      {L"FAR2e2.tmp", false, false}, // the host's own name
      {L"notes (BAR12).txt", false, false},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(IsReportTemporaryName(Case.Name), Case.Temporary) << PathFromText(Case.Name);
    EXPECT_EQ(IsTextReportName(Case.Name), Case.TextReport) << PathFromText(Case.Name);
  }
}

class StaleFilesTest : public testing::Test {
protected:
  void Make(const fs::path& Folder, const std::wstring& Name, int64_t AgeSeconds) {
    const fs::path File = Folder / PathFromText(Name);
    std::ofstream(File) << "x";
    fs::last_write_time(File, fs::file_time_type::clock::now() - std::chrono::seconds(AgeSeconds));
  }
  static int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }

  vt::test::ScratchDir Dir;
  const fs::path Reports = Dir.Path() / "Reports";
  const fs::path Temp = Dir.Path() / "Temp";
  const int64_t Day = StaleAfterSeconds;
};

TEST_F(StaleFilesTest, OnlyThePluginsOwnLeftoversOlderThanADayAreRemoved) {
  fs::create_directories(Reports);
  fs::create_directories(Temp);
  const std::wstring OldTemporary = Sha + L".json.000000000000.tmp";
  const std::wstring OldText = L"a.exe (FAR1f).txt";
  Make(Reports, OldTemporary, Day + 60);
  Make(Reports, Sha + L".json.111111111111.tmp", Day - 60); // another host may be writing it
  Make(Reports, Sha + L".json", Day * 30);                  // a report, however old
  Make(Reports, OldText, Day + 60);                         // a text report's name, wrong folder
  Make(Temp, OldText, Day + 60);
  Make(Temp, L"b.exe (FAR2).txt", 60); // still open in the editor
  Make(Temp, L"FAR1f.tmp", Day * 2);   // the host's, or another plugin's
  Make(Temp, OldTemporary, Day + 60);  // a report temporary, wrong folder
  // A link with our name is never followed nor removed, nor is a folder with one.
  fs::create_symlink(Temp / "FAR1f.tmp", Temp / "c.exe (FAR3).txt");
  fs::create_directory(Temp / "d.exe (FAR4).txt");
  const auto Old = fs::file_time_type::clock::now() - std::chrono::seconds(Day * 2);
  fs::last_write_time(Temp / "d.exe (FAR4).txt", Old);

  EXPECT_EQ(RemoveStaleLeftovers(PathText(Reports), PathText(Temp), Now()), 2);

  EXPECT_FALSE(fs::exists(Reports / PathFromText(OldTemporary)));
  EXPECT_FALSE(fs::exists(Temp / PathFromText(OldText)));
  for (const fs::path& Kept :
       {Reports / PathFromText(Sha + L".json.111111111111.tmp"),
        Reports / PathFromText(Sha + L".json"), Reports / PathFromText(OldText),
        Temp / "b.exe (FAR2).txt", Temp / "FAR1f.tmp", Temp / PathFromText(OldTemporary),
        Temp / "d.exe (FAR4).txt"})
    EXPECT_TRUE(fs::exists(Kept)) << Kept;
  EXPECT_TRUE(fs::is_symlink(Temp / "c.exe (FAR3).txt"));
}

// A folder that is a link is not walked; a missing one or none named is nothing to do; a file
// written "in the future" (a clock set back) waits for its day.
TEST_F(StaleFilesTest, ALinkedOrMissingFolderAndFutureTimesAreLeftAlone) {
  fs::create_directories(Temp);
  Make(Temp, L"a.exe (FAR1).txt", Day * 2);
  fs::create_directory_symlink(Temp, Dir.Path() / "Linked");
  EXPECT_EQ(RemoveStaleLeftovers(L"", PathText(Dir.Path() / "Linked"), Now()), 0);
  EXPECT_EQ(RemoveStaleLeftovers(PathText(Dir.Path() / "Missing"), L"", Now()), 0);
  EXPECT_EQ(RemoveStaleLeftovers(L"", PathText(Temp), Now() - Day * 3), 0);
  EXPECT_TRUE(fs::exists(Temp / "a.exe (FAR1).txt"));
  EXPECT_EQ(RemoveStaleLeftovers(L"", PathText(Temp), Now()), 1);
}

} // namespace
