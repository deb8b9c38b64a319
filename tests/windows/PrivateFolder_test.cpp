// The plugin's own folder on Windows (run under Wine): files written whole and read back, and
// nothing read that is not a disk file of the folder itself, nor through a folder that is a link.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>

#include "platform/PrivateFolder.h"

namespace {

std::wstring FreshFolder() {
  wchar_t Base[MAX_PATH];
  GetTempPathW(MAX_PATH, Base);
  return std::wstring(Base) + L"vt-private-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(GetTickCount64());
}

TEST(PrivateFolder, FilesAreWrittenWholeAndReadBack) {
  const std::wstring Path = FreshFolder() + L"\\deep\\Reports";
  const auto Folder = TPrivateFolder::Open(Path, true);
  ASSERT_TRUE(Folder);
  Folder->Write(L"a.json", "{\"first\":1}", TWriteDurability::System);
  Folder->Write(L"a.json", "{\"second\":2}", TWriteDurability::Disk);
  std::string Bytes;
  ASSERT_TRUE(Folder->Read(L"a.json", Bytes, 1024));
  EXPECT_EQ(Bytes, "{\"second\":2}");
  EXPECT_FALSE(Folder->Read(L"a.json", Bytes, 4)) << "above the limit";
  EXPECT_FALSE(Folder->Read(L"missing.json", Bytes, 1024));
  CreateDirectoryW((Path + L"\\sub.json").c_str(), nullptr);
  EXPECT_FALSE(Folder->Read(L"sub.json", Bytes, 1024)) << "a folder";
  EXPECT_FALSE(TPrivateFolder::Open(FreshFolder() + L"\\absent", false));
}

// The links and the pipe are made on the Linux side (Wine makes none itself) by the test's
// script, which names their folder in VT_LINK_FIXTURE: "linked" is a link to the folder "real",
// which holds the pipe "pipe.json" and the file "file.json".
TEST(PrivateFolder, AFolderThatIsALinkAndAPipeInAFilesPlaceAreRefused) {
  const char* Fixture = std::getenv("VT_LINK_FIXTURE");
  if (!Fixture || !*Fixture)
    GTEST_SKIP() << "no folder of links prepared (VT_LINK_FIXTURE)";
  const std::string Narrow(Fixture);
  const std::wstring Base(Narrow.begin(), Narrow.end());

  EXPECT_FALSE(TPrivateFolder::Open(Base + L"\\linked", false)) << "read through a link";
  EXPECT_FALSE(TPrivateFolder::Open(Base + L"\\linked", true)) << "written through a link";

  const auto Real = TPrivateFolder::Open(Base + L"\\real", false);
  ASSERT_TRUE(Real);
  std::string Bytes;
  EXPECT_TRUE(Real->Read(L"file.json", Bytes, 1024));
  auto Piped = std::async(std::launch::async, [&Real] {
    std::string Ignored;
    return Real->Read(L"pipe.json", Ignored, 1024);
  });
  ASSERT_EQ(Piped.wait_for(std::chrono::seconds(10)), std::future_status::ready)
      << "reading a pipe waited for a writer";
  EXPECT_FALSE(Piped.get());
}

} // namespace
