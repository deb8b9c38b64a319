// File search and shared-read files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/JsonDepth.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "tests/support/ScratchDir.h"

namespace fs = std::filesystem;

class FileSystemTest : public ::testing::Test {
protected:
  std::wstring Write(const std::string& name, const std::string& content) {
    return Utf8ToWide(Scratch.Write(name, content).string());
  }
  vt::test::ScratchDir Scratch;
  const fs::path& Dir = Scratch.Path();
};

TEST_F(FileSystemTest, FindsEntriesWithTheirKind) {
  TFileEntry entry;
  ASSERT_TRUE(FindFileEntry(Write("a.bin", "12345"), entry));
  EXPECT_EQ(entry.Name, L"a.bin");
  EXPECT_EQ(entry.Size, 5u);
  EXPECT_FALSE(entry.Directory || entry.Hidden || entry.Special);

  ASSERT_TRUE(FindFileEntry(Utf8ToWide(Dir.string()), entry));
  EXPECT_TRUE(entry.Directory);
  ASSERT_TRUE(FindFileEntry(Write(".hidden", "x"), entry));
  EXPECT_TRUE(entry.Hidden);
  ASSERT_TRUE(FindFileEntry(L"/dev/null", entry));
  EXPECT_TRUE(entry.Special);
  EXPECT_FALSE(FindFileEntry(Utf8ToWide((Dir / "missing").string()), entry));
}

TEST_F(FileSystemTest, ReadsWholeFileInChunks) {
  TSharedReadFile file(Write("data", std::string(10000, 'z')));
  EXPECT_EQ(file.Size(), 10000u);
  char buffer[4096];
  size_t total = 0, n;
  while ((n = file.Read(buffer, sizeof buffer)) > 0)
    total += n;
  EXPECT_EQ(total, 10000u);
}

TEST_F(FileSystemTest, OpenFailureNamesFileAndReason) {
  const std::wstring missing = Utf8ToWide((Dir / "gone.txt").string());
  try {
    TSharedReadFile file(missing);
    FAIL() << "no error";
  } catch (const EOSError& e) {
    EXPECT_NE(e.Message().find(missing), std::wstring::npos);
    EXPECT_NE(e.Message().find(L"No such file"), std::wstring::npos);
  }
}

TEST(PathFileName, IsWhatFollowsTheLastSeparator) {
  const std::pair<std::wstring, std::wstring> Cases[] = {
      {L"/home/u/setup.exe", L"setup.exe"},
      {L"setup.exe", L"setup.exe"},
      {L"/dir/", L""},
      {L"a b/c d.txt", L"c d.txt"},
      {L"/", L""},
      {L"", L""},
      {L"dir\\name.txt", L"dir\\name.txt"}}; // a backslash is part of a Linux name
  for (const auto& [Path, Name] : Cases)
    EXPECT_EQ(PathFileName(Path), Name) << testing::PrintToString(Path);
}

TEST(JsonDepth, CountsBracketsOutsideStringsOnly) {
  EXPECT_FALSE(JsonNestsDeeperThan("[[[]]]", 3));
  EXPECT_TRUE(JsonNestsDeeperThan("[[[[]]]]", 3));
  EXPECT_FALSE(JsonNestsDeeperThan(R"({"a": "[[[[[[", "b": {}})", 3));
  EXPECT_FALSE(JsonNestsDeeperThan(R"(["\"[[[[", [1]])", 2))
      << "an escaped quote keeps the string open";
  EXPECT_TRUE(JsonNestsDeeperThan(std::string(201, '{'), 200));
}
