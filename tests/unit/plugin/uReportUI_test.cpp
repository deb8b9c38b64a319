// The report's texts that need no dialog: how a verdict reads, and which address the web page
// and copy keys use.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/Format.h"
#include "platform/Text.h"
#include "plugin/service/uVirusTotalResponse.h"
#include "plugin/uMessages.h"
#include "plugin/uPlugin.h"
#include "plugin/ui/uReportUI.h"
#include "tests/support/FakeHost.h"
#include "tests/support/TestPlugin.h"

using vt::test::FakeHost;
using vt::test::TestPluginScope;

namespace {

class TItem final : public IVirusTotalReportItem {
public:
  TItem(TVerdict AVerdict, std::wstring AResult, std::wstring ACategory = L"")
      : Verdict(AVerdict), Result(std::move(AResult)), Category(std::move(ACategory)) {}
  const std::wstring& GetEngine() const override { return Engine; }
  const std::wstring& GetVersion() const override { return Version; }
  TVerdict GetVerdict() const override { return Verdict; }
  const std::wstring& GetResult() const override { return Result; }
  double GetUpdate() const override { return 0; }
  const std::wstring& GetCategory() const override { return Category; }

private:
  TVerdict Verdict;
  std::wstring Engine = L"Engine";
  std::wstring Version = L"1";
  std::wstring Result;
  std::wstring Category;
};

class ReportTextsTest : public testing::Test {
protected:
  ReportTextsTest() { Host.LoadLanguageFile(VT_SOURCE_DIR "/lng/VirusTotalEng.lng"); }
  std::wstring Msg(int Number) const { return Host.Messages.at(static_cast<size_t>(Number)); }

  FakeHost Host;
  TestPluginScope Scope{Host, std::make_unique<TPlugin>()};
};

TEST_F(ReportTextsTest, VerdictSaysDetectedCleanOrNoneWhenTheEngineNamesNothing) {
  struct TCase {
    TItem Item;
    std::wstring Shown;
  };
  using enum TVerdict;
  const TCase Cases[] = {
      {TItem(Detected, L"Trojan.X"), L"Trojan.X"},
      {TItem(Detected, L""), Msg(MVerdictDetected)},
      {TItem(Suspicious, L""), Msg(MVerdictSuspicious)},
      {TItem(Suspicious, L"Heur.Packed"), L"Heur.Packed"},
      {TItem(Clean, L""), Msg(MVerdictClean)},
      // An engine without a verdict is neither clean nor a detection, whatever its result says.
      {TItem(Absent, L""), Msg(MVerdictNone)},
      {TItem(Timeout, L"Trojan.Old", L"timeout"), Msg(MVerdictNone) + L" (timeout)"},
      {TItem(Unsupported, L"", L"type-\x1b[2Junsupported"),
       Msg(MVerdictNone) + L" (type-\uFFFD[2Junsupported)"},
      {TItem(Detected, L"Tro\njan"), L"Tro\uFFFDjan"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(WideToUtf8(Case.Shown));
    EXPECT_EQ(ReportItemVerdict(Case.Item), Case.Shown);
  }
}

// The summary under the rows has the list's width: 66 columns at 80x25, 46 at 60x20. Parts give
// way whole, the date first, and the counts of detected and suspicious engines always stay.
TEST(ReportSummary, FitsTheListsWidthInBothLanguagesByDroppingWholeParts) {
  const std::wstring LongDate = L"12/28/2026 11:59:58 PM";
  for (const char* Language : {"Eng", "Rus"}) {
    SCOPED_TRACE(Language);
    FakeHost Host;
    Host.LoadLanguageFile(std::string(VT_SOURCE_DIR "/lng/VirusTotal") + Language + ".lng");
    TestPluginScope Scope{Host, std::make_unique<TPlugin>()};
    const auto Msg = [&Host](int Number, auto Value) {
      return FormatText(Host.Messages.at(static_cast<size_t>(Number)), Value);
    };
    const std::wstring Detected = Msg(MSummary, 4), Suspicious = Msg(MSummarySuspicious, 3),
                       Clean = Msg(MSummaryClean, 65), None = Msg(MSummaryNoVerdictCount, 4),
                       Engines = Msg(MSummaryEngines, 76), Date = Msg(MSummaryScanned, LongDate);
    const TVerdictTally Mixed{4, 3, 65, 4, 76};
    EXPECT_EQ(ReportSummaryText(Mixed, LongDate, std::wstring::npos),
              Detected + L", " + Suspicious + L", " + Clean + L", " + None + L", " + Engines +
                  L", " + Date);
    // A report without suspicious or silent engines reads as it always has.
    const TVerdictTally Plain{2, 0, 1, 0, 3};
    EXPECT_EQ(ReportSummaryText(Plain, LongDate, 66), Msg(MSummary, 2) + L", " +
                                                          Msg(MSummaryClean, 1) + L", " +
                                                          Msg(MSummaryEngines, 3) + L", " + Date);
    for (const size_t Width : {size_t{66}, size_t{46}}) {
      SCOPED_TRACE(Width);
      const std::wstring Shown = ReportSummaryText(Mixed, LongDate, Width);
      EXPECT_LE(Shown.size(), Width) << WideToUtf8(Shown);
      EXPECT_TRUE(Shown.starts_with(Detected + L", " + Suspicious)) << WideToUtf8(Shown);
      EXPECT_EQ(Shown.find(Date), std::wstring::npos) << WideToUtf8(Shown);
    }
    // Wide enough for all but the date: the rest stays.
    const std::wstring AllCounts =
        Detected + L", " + Suspicious + L", " + Clean + L", " + None + L", " + Engines;
    EXPECT_EQ(ReportSummaryText(Mixed, LongDate, AllCounts.size()), AllCounts);
  }
}

// The address goes to the system's shell: it is built from a SHA-256 and nothing else.
TEST(ReportWebAddress, IsTheFilePageOfAWellFormedSha256Only) {
  const std::string Sha(64, 'a');
  const std::string Upper = "ABCDEF" + std::string(58, '0');
  struct TCase {
    const char* Name;
    nlohmann::json Report;
    std::string Sha256;
  };
  const TCase Cases[] = {
      {"report's SHA-256", {{"sha256", Sha}, {"resource", "other"}}, Sha},
      {"upper case", {{"sha256", Upper}}, "abcdef" + std::string(58, '0')},
      {"resource only", {{"resource", Sha}}, Sha},
      {"scan id as resource", {{"resource", Sha + "-1700000000"}}, ""},
      {"permalink only", {{"permalink", "file:///etc/passwd"}}, ""},
      {"not hexadecimal", {{"sha256", std::string(63, 'a') + "g"}}, ""},
      {"shell text", {{"sha256", "calc.exe & " + std::string(53, 'a')}}, ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TVirusTotalReport Report(std::make_shared<const nlohmann::json>(Case.Report));
    EXPECT_EQ(WideToUtf8(ReportSha256(Report)), Case.Sha256);
    EXPECT_EQ(WideToUtf8(ReportWebAddress(Report)),
              Case.Sha256.empty() ? "" : "https://www.virustotal.com/gui/file/" + Case.Sha256);
  }
}

} // namespace

// The text document's name comes from outside (the checked file's name): it must stay in the
// host's temporary folder, hold nothing a file name cannot, and stay unique by the host's name.
TEST(ReportDocumentName, IsTheCheckedFilesNameMadeSafeInTheHostsTemporaryFolder) {
  const std::wstring Temp = L"/tmp/host/FAR00002.tmp";
  const struct {
    std::wstring Checked;
    std::wstring Name;
  } Cases[] = {
      {L"/home/user/setup.exe", L"setup.exe (FAR00002).txt"},
      {L"/home/user/a<b>c:d\"e|f?g*h\\i.exe", L"a_b_c_d_e_f_g_h_i.exe (FAR00002).txt"},
      {L"evil\u202Etxt.exe", L"evil_txt.exe (FAR00002).txt"},
      {std::wstring(L"tab\tand\nline"), L"tab_and_line (FAR00002).txt"},
      {L"trailing dots. . .", L"trailing dots (FAR00002).txt"},
      {L"...", L"report (FAR00002).txt"},
      {L"/home/user/", L"_home_user_ (FAR00002).txt"}, // no name: the path, made safe
      {std::wstring(100, L'n'), std::wstring(64, L'n') + L" (FAR00002).txt"},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(ReportDocumentName(Temp, Case.Checked), L"/tmp/host/" + Case.Name)
        << WideToUtf8(Case.Checked);
}
