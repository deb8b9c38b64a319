// The panel snapshot of a real directory: order, names, sizes, times, attributes, cursor.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "HostFixture.h"
#include "standin/host/DirectoryPanel.h"
#include "standin/host/HostError.h"

using namespace hosttest;

TEST(DirectoryPanel, ListsUpFoldersThenFilesWithRealSizesTimesAndAttributes) {
  TempDir dir;
  WriteFile(dir / "b.bin", std::string(1234, 'x'));
  WriteFile(dir / "A.txt", "a");
  WriteFile(dir / ".hidden", "");
  std::filesystem::create_directories(dir / "zdir");
  // The link's expected size of 1 and attributes 0x421 follow from its target A.txt (size 1, 0x21)
  // plus 0x400.
  ASSERT_EQ(::symlink("A.txt", (dir / "link").c_str()), 0);
  // Mode 0444 turns A.txt's attributes from 0x20 into 0x21, and the leading dot of ".hidden" turns
  // them into 0x22.
  ASSERT_EQ(::chmod((dir / "A.txt").c_str(), 0444), 0);
  // 2020-01-01 00:00:00 UTC plus half a second.
  const timespec times[2] = {{1577836800, 500000000}, {1577836800, 500000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "b.bin").c_str(), times, 0), 0);

  // The second argument names the item the cursor starts on. Current is b.bin's index, 4, in the
  // sorted list.
  const auto panel = ReadDirectoryPanel(dir.Path(), L"b.bin");
  std::vector<std::wstring> names;
  for (const auto& item : panel.Items)
    names.push_back(item.Name);
  // ".." comes first, then folders, then files in byte order, so uppercase letters sort before
  // lowercase: ".hidden" < "A.txt" < "b.bin" < "link".
  EXPECT_EQ(names,
            (std::vector<std::wstring>{L"..", L"zdir", L".hidden", L"A.txt", L"b.bin", L"link"}));
  EXPECT_EQ(panel.Current, 4u);
  EXPECT_EQ(panel.Directory, Utf8ToWide(dir.Path().string()));
  const struct {
    size_t Index;
    std::uint32_t Attributes;
    std::uint64_t Size;
  } expected[] = {{0, 0x10, 0}, {1, 0x10, 0},    {2, 0x22, 0},
                  {3, 0x21, 1}, {4, 0x20, 1234}, {5, 0x421, 1}};
  for (const auto& e : expected) {
    EXPECT_EQ(panel.Items[e.Index].Attributes, e.Attributes) << e.Index;
    EXPECT_EQ(panel.Items[e.Index].Size, e.Size) << e.Index;
  }
  // 100-nanosecond intervals since 1601: 132223104000000000 is 2020-01-01.
  EXPECT_EQ(panel.Items[4].LastWriteTime, 132223104005000000ull);
  // A single hard link to b.bin gives NumberOfLinks 1.
  EXPECT_EQ(panel.Items[4].NumberOfLinks, 1u);
}

// An empty folder still lists "..", the root lists none, and a missing current item or a missing
// folder throws EHostError.
TEST(DirectoryPanel, EmptyFolderRootAndBadRequests) {
  TempDir dir;
  const auto empty = ReadDirectoryPanel(dir.Path());
  ASSERT_EQ(empty.Items.size(), 1u);
  EXPECT_EQ(empty.Items[0].Name, L"..");
  EXPECT_EQ(empty.Current, 0u);
  const auto root = ReadDirectoryPanel("/");
  EXPECT_EQ(root.Directory, L"/");
  ASSERT_FALSE(root.Items.empty());
  EXPECT_NE(root.Items[0].Name, L"..");
  EXPECT_THROW(ReadDirectoryPanel(dir.Path(), L"absent"), EHostError);
  EXPECT_THROW(ReadDirectoryPanel(dir / "absent"), EHostError);
}
