// The leftovers of killed hosts: removed by name, owner and age, links never followed.
#include <gtest/gtest.h>

#include <unistd.h>

#include "HostFixture.h"
#include "standin/host/StaleFiles.h"

using namespace hosttest;

namespace {

// Sets the modification time an hour past StaleAge, so the entry is clearly older than the limit.
void MakeOld(const fs::path& path) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - StaleAge - std::chrono::hours(1));
}

} // namespace

// Each case builds one entry under dir; the table says whether the cleanup must remove it.
TEST(StaleFiles, OnlyOldTempFoldersOfTheHostsOwnNameGo) {
  TempDir dir;
  TempDir outside;
  WriteFile(outside / "target" / "precious.txt", "keep me");
  MakeOld(outside / "target");
  struct Case {
    const char* Name;
    enum { OldFolder, NewFolder, OldFile, LinkToOld } Kind;
    bool Removed;
  };
  const Case cases[] = {
      {"farhost-a1B2c3", Case::OldFolder, true},
      {"farhost-4242-99-0", Case::OldFolder, true}, // the Windows build's names
      {"farhost-d4e5f6", Case::NewFolder, false},
      {"farhost-keep01", Case::OldFolder, false}, // the running host's own
      {"farhost-file01", Case::OldFile, false},
      {"farhost-link01", Case::LinkToOld, false},
      {"farhost-", Case::OldFolder, false},
      {"farhost-a.b", Case::OldFolder, false},
      {"other-a1b2c3", Case::OldFolder, false},
  };
  for (const Case& c : cases) {
    const fs::path path = dir / c.Name;
    switch (c.Kind) {
    case Case::OldFolder:
    case Case::NewFolder:
      // What a killed host leaves inside, a link out of it included.
      WriteFile(path / "FAR00001.tmp", "text");
      // A link out of the folder to another folder that holds a file; removal must take the link,
      // not the target's contents.
      fs::create_directory_symlink(outside / "target", path / "out");
      // A NewFolder keeps its current time, so only its age keeps it.
      if (c.Kind == Case::OldFolder)
        MakeOld(path);
      break;
    case Case::OldFile:
      WriteFile(path, "a file");
      MakeOld(path);
      break;
    case Case::LinkToOld:
      // The link itself is not aged; it only points at an old folder.
      fs::create_directory_symlink(outside / "target", path);
      break;
    }
  }

  // The second argument is the running host's own folder, which stays whatever its age.
  RemoveStaleTempFolders(dir.Path(), dir / "farhost-keep01");

  for (const Case& c : cases)
    EXPECT_EQ(!fs::exists(fs::symlink_status(dir / c.Name)), c.Removed) << c.Name;
  // The file behind the links inside removed folders is still there.
  EXPECT_EQ(ReadFile(outside / "target" / "precious.txt"), "keep me");
}

TEST(StaleFiles, AnotherUsersOldTempFolderStays) {
  // Changing a folder's owner needs root.
  if (::geteuid() != 0)
    GTEST_SKIP() << "only root can give a folder to another user";
  TempDir dir;
  WriteFile(dir / "farhost-other1" / "FAR00001.tmp", "theirs");
  // Hands the folder and its ids to another user.
  ASSERT_EQ(::chown((dir / "farhost-other1").c_str(), 65534, 65534), 0);
  MakeOld(dir / "farhost-other1");
  // No folder of a running host is kept here.
  RemoveStaleTempFolders(dir.Path(), {});
  EXPECT_TRUE(fs::exists(dir / "farhost-other1" / "FAR00001.tmp"));
}

TEST(StaleFiles, OnlyOldHalfWrittenSettingsGo) {
  TempDir dir;
  const char* const guid = "{C3D1038F-B6B0-4F6F-8684-8B538D86FC0B}";
  struct Case {
    std::string Name;
    bool Old;
    bool Removed;
  };
  const Case cases[] = {
      {std::string(guid) + ".json.new", true, true},
      {std::string(guid) + ".local.json.new", true, true},
      {"fresh.json.new", false, false}, // another host may be saving it now
      {std::string(guid) + ".json", true, false},
      {"notes.new", true, false},
  };
  for (const Case& c : cases) {
    WriteFile(dir / c.Name, "{}");
    if (c.Old)
      MakeOld(dir / c.Name);
  }
  WriteFile(dir / "elsewhere" / "target.txt", "keep me");
  MakeOld(dir / "elsewhere" / "target.txt");
  // A link with a matching name to an old file: neither the link nor its target may go.
  fs::create_symlink(dir / "elsewhere" / "target.txt", dir / "link.json.new");

  RemoveStaleSettingsTemporaries(dir.Path());

  for (const Case& c : cases)
    EXPECT_EQ(!fs::exists(dir / c.Name), c.Removed) << c.Name;
  EXPECT_TRUE(fs::is_symlink(dir / "link.json.new"));
  EXPECT_TRUE(fs::exists(dir / "elsewhere" / "target.txt"));
}
