// The pieces of a run over several files: names and masks, request pacing, remembered reports.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/FileStore.h"
#include "platform/Path.h"
#include "plugin/check/uFileNames.h"
#include "plugin/check/uReportStore.h"
#include "plugin/check/uRequestPacer.h"
#include "plugin/service/uVirusTotalResponse.h"
#include "tests/support/ScratchDir.h"

namespace {

TEST(FileNames, CommandLineTextSplitsIntoNames) {
  const struct {
    std::wstring Text;
    std::vector<std::wstring> Names;
  } Cases[] = {
      {L"a.txt", {L"a.txt"}},
      {L"  a.txt   b.txt ", {L"a.txt", L"b.txt"}},
      {L"\"my file.txt\" b", {L"my file.txt", L"b"}},
      {L"\"say \"\"hi\"\".txt\"", {L"say \"hi\".txt"}},
      {L"\"unclosed name", {L"unclosed name"}},
      {L"\"\" x", {L"x"}},
      {L"", {}},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(SplitFileNames(Case.Text), Case.Names) << WideToUtf8(Case.Text);
}

TEST(FileNames, MasksMatchAsTheShellDoes) {
  const struct {
    const wchar_t *Name, *Mask;
    bool Matches;
  } Cases[] = {
      {L"setup.exe", L"*.exe", true},      {L"setup.exe", L"*.ex", false},
      {L"setup.exe", L"s?tup.*", true},    {L"setup.exe", L"*", true},
      {L"a", L"??", false},                {L"abcabcabd", L"*abd", true},
      {L"archive.tar.gz", L"*.*.gz", true}, {L"", L"*", true},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(MatchesMask(Case.Name, Case.Mask), Case.Matches)
        << WideToUtf8(Case.Name) << " ~ " << WideToUtf8(Case.Mask);
  // A long run of stars against a long name stays quick (no exponential backtracking).
  EXPECT_FALSE(MatchesMask(std::wstring(5000, L'a'), std::wstring(50, L'*') + L"b"));
}

TEST(RequestPacer, NoMinuteEverHoldsMoreThanTheRate) {
  for (const int32_t Rate : {1, 4, 7, 30}) {
    std::uint64_t Now = 1000;
    TRequestPacer Pacer(Rate, [&Now] { return Now; });
    std::vector<std::uint64_t> Sent;
    while (Sent.size() < 3 * static_cast<size_t>(Rate) + 2) {
      Now += Pacer.Delay();
      EXPECT_EQ(Pacer.Delay(), 0u);
      Pacer.Sent();
      Sent.push_back(Now);
      Now += 13; // the request itself takes a little while
    }
    for (size_t i = 0; i < Sent.size(); ++i) {
      size_t InWindow = 0;
      for (size_t j = i; j < Sent.size() && Sent[j] < Sent[i] + 60000; ++j)
        ++InWindow;
      EXPECT_LE(InWindow, static_cast<size_t>(Rate)) << "rate " << Rate;
    }
  }
  std::uint64_t Now = 0;
  TRequestPacer Unlimited(0, [&Now] { return Now; });
  Unlimited.Sent();
  EXPECT_EQ(Unlimited.Delay(), 0u);
  Unlimited.Hold(60000);
  EXPECT_EQ(Unlimited.Delay(), 60000u);
}

// A window, not an even spacing: the allowance goes out at once, and the next request waits
// exactly until the oldest of the window leaves it; a refusal holds everything.
TEST(RequestPacer, TheAllowanceGoesAtOnceAndTheWindowSlides) {
  std::uint64_t Now = 5000;
  TRequestPacer Pacer(3, [&Now] { return Now; });
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Pacer.Delay(), 0u) << i;
    Pacer.Sent();
    Now += 10;
  }
  EXPECT_EQ(Pacer.Delay(), 60000u - 30u);
  Now = 5000 + 60000;
  EXPECT_EQ(Pacer.Delay(), 0u);
  Pacer.Sent();
  EXPECT_EQ(Pacer.Delay(), 10u) << "the second request leaves the window 10 ms later";
  Now += 10;
  Pacer.Hold(30000);
  EXPECT_EQ(Pacer.Delay(), 30000u);
}

// A save time of the reports below (2027-01-15).
constexpr int64_t T0 = 1800000000;

// A ready report of two engines in the service's answer form.
std::shared_ptr<IVirusTotalReport> SampleReport(const std::string& Sha256) {
  auto Json = std::make_shared<const nlohmann::json>(nlohmann::json{
      {"response_code", 1},
      {"sha256", Sha256},
      {"md5", "m"},
      {"scan_date", "2026-12-01 10:20:30"},
      {"permalink", "https://example.invalid/p"},
      {"scans",
       {{"Alpha", {{"detected", true}, {"version", "1"}, {"result", "Worm"}, {"update", "20261201"}}},
        {"Beta", {{"detected", false}, {"version", "2"}, {"result", nullptr}}}}}});
  return std::make_shared<TVirusTotalReport>(Json);
}

TEST(ReportStore, RoundTripAgeAndDamage) {
  vt::test::ScratchDir Dir;
  const TReportStore Store(PathText(Dir.Path() / "deep" / "Reports"));
  const std::string Sha(64, 'a');
  const std::wstring WideSha(Sha.begin(), Sha.end());
  ASSERT_TRUE(Store.Save(*SampleReport(Sha), T0));

  const auto Found = Store.Find(WideSha, 3600, T0 + 3599);
  ASSERT_TRUE(Found);
  EXPECT_EQ(Found->SavedAt, T0);
  const IVirusTotalReport& Report = *Found->Report;
  ASSERT_EQ(Report.GetCount(), 2);
  EXPECT_EQ(Report.GetSHA256(), WideSha);
  EXPECT_EQ(Report.GetScanDate(), SampleReport(Sha)->GetScanDate());
  EXPECT_TRUE(Report.GetItem(0)->GetDetected() != Report.GetItem(1)->GetDetected());
  for (int32_t i = 0; i < 2; ++i) {
    const IVirusTotalReportItem* Item = Report.GetItem(i);
    EXPECT_EQ(Item->GetResult(), Item->GetEngine() == L"Alpha" ? L"Worm" : L"");
  }

  EXPECT_FALSE(Store.Find(WideSha, 3600, T0 + 3601)) << "older than the age";
  EXPECT_FALSE(Store.Find(WideSha, 0, T0)) << "an age of 0 reuses nothing";
  EXPECT_FALSE(Store.Find(WideSha, 3600, T0 - 1)) << "saved in the future";

  for (const std::string& Damage : std::vector<std::string>{
           "", "{\"far_plugin_format\":1,\"far_plugin_saved\":1800000000,", "[]",
           "{\"far_plugin_format\":\"1\",\"far_plugin_saved\":1800000000}",
           "{\"far_plugin_format\":1,\"far_plugin_saved\":1800000000}", std::string(100000, '[')}) {
    std::ofstream(PathFromText(Store.FileOf(WideSha)), std::ios::trunc) << Damage;
    EXPECT_FALSE(Store.Find(WideSha, 3600, T0)) << Damage.substr(0, 40);
  }
  // Names that are not a SHA-256 never become a path.
  for (const std::wstring& Bad : std::vector<std::wstring>{L"../../etc/passwd", std::wstring(63, L'a'), std::wstring(64, L'g')})
    EXPECT_EQ(Store.FileOf(Bad), L"");
  EXPECT_FALSE(TReportStore(L"").Save(*SampleReport(Sha), 1));
}

// What the service may send in a name or a verdict comes back as it was, however JSON must
// write it.
TEST(ReportStore, TextsThatNeedEscapingComeBackAsTheyWere) {
  vt::test::ScratchDir Dir;
  const TReportStore Store(PathText(Dir.Path() / "Reports"));
  const std::string Sha(64, 'b');
  const std::vector<std::string> Texts = {"quote \" inside",
                                          "back\\slash",
                                          "tab\there",
                                          "line\nbreak",
                                          std::string("nul\0byte", 8),
                                          "\x01\x1f",
                                          "\xd0\x92\xd0\xb8\xd1\x80\xd1\x83\xd1\x81",
                                          "\xe2\x80\xae rtl",
                                          "/ slash"};
  nlohmann::json Scans = nlohmann::json::object();
  for (size_t i = 0; i < Texts.size(); ++i)
    Scans[Texts[i] + " engine"] = {{"detected", i % 2 == 0},
                                   {"version", Texts[i]},
                                   {"result", Texts[Texts.size() - 1 - i]},
                                   {"update", "20261130"}};
  const auto Original = std::make_shared<TVirusTotalReport>(
      std::make_shared<const nlohmann::json>(nlohmann::json{{"response_code", 1},
                                                            {"sha256", Sha},
                                                            {"scan_id", "id \"1\""},
                                                            {"permalink", "p\\q"},
                                                            {"scans", Scans}}));
  ASSERT_TRUE(Store.Save(*Original, T0));
  const auto Found = Store.Find(std::wstring(Sha.begin(), Sha.end()), 3600, T0);
  ASSERT_TRUE(Found);
  const IVirusTotalReport& Copy = *Found->Report;
  EXPECT_EQ(Copy.GetScanId(), Original->GetScanId());
  EXPECT_EQ(Copy.GetPermalink(), Original->GetPermalink());
  ASSERT_EQ(Copy.GetCount(), Original->GetCount());
  for (int32_t i = 0; i < Copy.GetCount(); ++i) {
    const IVirusTotalReportItem* A = Original->GetItem(i);
    const IVirusTotalReportItem* B = Copy.GetItem(i);
    EXPECT_EQ(B->GetEngine(), A->GetEngine());
    EXPECT_EQ(B->GetVersion(), A->GetVersion());
    EXPECT_EQ(B->GetResult(), A->GetResult());
    EXPECT_EQ(B->GetDetected(), A->GetDetected());
    EXPECT_EQ(B->GetUpdate(), A->GetUpdate());
  }
}

TEST(ListFolder, FoldersReachedThroughALinkAreLeftOut) {
  vt::test::ScratchDir Dir;
  Dir.Write("a.txt", "a");
  std::filesystem::create_directory(Dir.Path() / "sub");
  std::filesystem::create_directory_symlink(Dir.Path(), Dir.Path() / "sub" / "loop");
  std::filesystem::create_symlink(Dir.Path() / "a.txt", Dir.Path() / "sub" / "b.txt");
  std::vector<std::wstring> Names;
  ASSERT_TRUE(ListFolder(PathText(Dir.Path() / "sub"),
                         [&Names](const TFileEntry& Entry) { Names.push_back(Entry.Name); }));
  EXPECT_EQ(Names, std::vector<std::wstring>{L"b.txt"}) << "a linked file stays, a linked folder goes";
  EXPECT_FALSE(ListFolder(PathText(Dir.Path() / "absent"), [](const TFileEntry&) {}));
}

} // namespace
