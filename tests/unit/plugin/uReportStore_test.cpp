// Remembered reports read from and written to a folder others may have tampered with: a pipe in
// a report's place, a forged save time, a Reports folder that is a link or not the user's own.
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Path.h"
#include "plugin/check/uReportStore.h"
#include "plugin/service/uVirusTotalResponse.h"
#include "tests/support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t Now = 1800000000; // 2027-01-15
const std::string Sha(64, 'c');
const std::wstring WideSha(64, L'c');

std::shared_ptr<IVirusTotalReport> OneEngineReport() {
  return std::make_shared<TVirusTotalReport>(std::make_shared<const nlohmann::json>(
      nlohmann::json{{"response_code", 1},
                     {"sha256", Sha},
                     {"scans", {{"Alpha", {{"detected", true}, {"result", "Worm"}}}}}}));
}

TEST(ReportStore, SaveTimesInTheFutureOrBefore2000AreDamage) {
  vt::test::ScratchDir Dir;
  const TReportStore Store(PathText(Dir.Path() / "Reports"));
  constexpr int64_t Year2000 = 946684800;
  constexpr int64_t Century = int64_t{100} * 366 * 24 * 3600;
  for (const int64_t Forged : {std::numeric_limits<int64_t>::min(), int64_t{-1}, int64_t{0},
                               Year2000 - 1, Now + 1, std::numeric_limits<int64_t>::max()}) {
    ASSERT_TRUE(Store.Save(*OneEngineReport(), Forged));
    EXPECT_FALSE(Store.Find(WideSha, Century, Now)) << "saved at " << Forged;
  }
  ASSERT_TRUE(Store.Save(*OneEngineReport(), Year2000));
  EXPECT_TRUE(Store.Find(WideSha, Century, Now)) << "saved at the first second of 2000";
}

// A pipe in a report's place would hold the read until some program wrote to it: the store
// does not wait for one. A link or a folder there is no report either.
TEST(ReportStore, OnlyARegularFileIsReadAsARememberedReport) {
  vt::test::ScratchDir Dir;
  const TReportStore Store(PathText(Dir.Path() / "Reports"));
  const TReportStore Elsewhere(PathText(Dir.Path() / "Elsewhere"));
  ASSERT_TRUE(Store.Save(*OneEngineReport(), Now));
  ASSERT_TRUE(Elsewhere.Save(*OneEngineReport(), Now));
  const fs::path File = PathFromText(Store.FileOf(WideSha));

  fs::remove(File);
  ASSERT_EQ(::mkfifo(File.c_str(), 0600), 0);
  auto Found = std::async(std::launch::async, [&] { return Store.Find(WideSha, 3600, Now); });
  if (Found.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // Let the blocked read go: a writer that comes and leaves ends it.
    const int Writer = ::open(File.c_str(), O_WRONLY | O_NONBLOCK);
    if (Writer >= 0)
      ::close(Writer);
    FAIL() << "reading a pipe in a report's place waited for a writer";
  }
  EXPECT_FALSE(Found.get()) << "a pipe";

  fs::remove(File);
  fs::create_symlink(PathFromText(Elsewhere.FileOf(WideSha)), File);
  EXPECT_FALSE(Store.Find(WideSha, 3600, Now)) << "a link to a report";

  fs::remove(File);
  fs::create_directory(File);
  EXPECT_FALSE(Store.Find(WideSha, 3600, Now)) << "a folder";
}

// A Reports folder swapped for a link would have the plugin read and write wherever it leads;
// one that another user owns could be filled with reports of that user's choosing.
TEST(ReportStore, AReportsFolderThatIsALinkOrNotTheUsersOwnIsNotUsed) {
  vt::test::ScratchDir Dir;
  const fs::path Target = Dir.Path() / "Target";
  const TReportStore Real(PathText(Target));
  ASSERT_TRUE(Real.Save(*OneEngineReport(), Now));
  const fs::path Linked = Dir.Path() / "Reports";
  fs::create_directory_symlink(Target, Linked);
  const TReportStore Store(PathText(Linked));

  EXPECT_FALSE(Store.Find(WideSha, 3600, Now)) << "read through the link";
  fs::remove(PathFromText(Real.FileOf(WideSha)));
  EXPECT_FALSE(Store.Save(*OneEngineReport(), Now));
  EXPECT_TRUE(fs::is_empty(Target)) << "written through the link";

  if (::geteuid() != 0)
    GTEST_SKIP() << "only root can give a folder to another user";
  const fs::path Foreign = Dir.Path() / "Foreign";
  const TReportStore Theirs(PathText(Foreign));
  ASSERT_TRUE(Theirs.Save(*OneEngineReport(), Now));
  ASSERT_EQ(::chown(Foreign.c_str(), 4242, 4242), 0);
  EXPECT_FALSE(Theirs.Find(WideSha, 3600, Now)) << "read from another user's folder";
  fs::remove(PathFromText(Theirs.FileOf(WideSha)));
  EXPECT_FALSE(Theirs.Save(*OneEngineReport(), Now));
  EXPECT_TRUE(fs::is_empty(Foreign)) << "written into another user's folder";
}

} // namespace

// What the store would refuse to read back is never written: it would be written again on every
// check of the file and never reused. The same report a little smaller is kept and read back.
TEST(ReportStore, AReportLargerThanTheReadBoundIsNotWritten) {
  vt::test::ScratchDir Dir;
  const TReportStore Store(PathText(Dir.Path() / "Reports"));
  const auto Report = [](std::size_t NameLength) {
    nlohmann::json Scans = nlohmann::json::object();
    for (int i = 0; i < 4000; ++i)
      Scans[std::to_string(i) + std::string(NameLength, 'n')] = {{"detected", false}};
    return std::make_shared<TVirusTotalReport>(std::make_shared<const nlohmann::json>(
        nlohmann::json{{"response_code", 1}, {"sha256", Sha}, {"scans", Scans}}));
  };
  const std::size_t PerEngine = TReportStore::MaxFileBytes / 4000;
  EXPECT_FALSE(Store.Save(*Report(PerEngine), Now));
  EXPECT_FALSE(fs::exists(PathFromText(Store.FileOf(WideSha))));
  ASSERT_TRUE(Store.Save(*Report(PerEngine / 2), Now));
  const auto Found = Store.Find(WideSha, 3600, Now);
  ASSERT_TRUE(Found);
  EXPECT_EQ(Found->Report->GetCount(), 4000);
}
