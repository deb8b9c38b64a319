// The one strict reading of verdicts for both interfaces, and reports that hold no verdict.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Path.h"
#include "plugin/check/uReportStore.h"
#include "plugin/service/uVerdict.h"
#include "plugin/service/uVirusTotalResponse.h"
#include "plugin/service/uVirusTotalV3.h"
#include "tests/support/ScratchDir.h"

namespace {

using nlohmann::json;

// Sixty-four characters, the length of a SHA-256 in hex, used both as the v2 sha256 and as the v3
// file id and hash.
const std::string Sha(64, 'd');

// A ready v2 report; without Scans when it is null.
std::shared_ptr<IVirusTotalReport> V2(const json& Scans) {
  // With response_code 1 the report reads as ready even when it has no scans, as the last test
  // checks.
  json Document = {{"response_code", 1}, {"sha256", Sha}};
  // Leaving the member out, rather than writing null, is what lets "v2 without scans" differ from
  // scans given as {} or [].
  if (!Scans.is_null())
    Document["scans"] = Scans;
  return std::make_shared<TVirusTotalReport>(std::make_shared<const json>(Document));
}

// A v3 file object; without attributes when they are null.
std::shared_ptr<IVirusTotalReport> V3File(const json& Attributes) {
  json Data = {{"type", "file"}, {"id", Sha}};
  if (!Attributes.is_null())
    Data["attributes"] = Attributes;
  // The hash is widened character by character, which keeps its value because every character is
  // ASCII.
  return std::make_shared<TVirusTotalV3Report>(TVirusTotalV3Report::TSource::File,
                                               std::make_shared<const json>(json{{"data", Data}}),
                                               std::wstring(Sha.begin(), Sha.end()));
}

// The results member is written even when Results is null, so "v3 results null" reads as a ready
// report of no engines, while a file that lacks the member reads as vtsNotFound.
std::shared_ptr<IVirusTotalReport> V3Results(const json& Results) {
  return V3File(
      {{"sha256", Sha}, {"last_analysis_date", 1700000000}, {"last_analysis_results", Results}});
}

TEST(Verdicts, OneStrictReadingForBothInterfaces) {
  using enum TVerdict;
  struct TCase {
    const char* Name;
    int Version;
    json Engine;
    TVerdict Expected;
  };
  // v2 takes only a boolean detected, so 1, "true" and null are Absent. v3 categories match in any
  // letter case, and an unknown category or a non-string one is Absent. Beside v2's members a
  // category only refines them: true with suspicious gives Suspicious, false stays Clean, and with
  // no detected only the timeout comes through.
  const std::vector<TCase> Cases = {
      {"v2 true", 2, {{"detected", true}, {"result", "Worm"}}, Detected},
      {"v2 false", 2, {{"detected", false}, {"result", nullptr}}, Clean},
      {"v2 a result, no verdict field", 2, {{"result", "Worm"}, {"version", "1"}}, Absent},
      {"v2 detected 1", 2, {{"detected", 1}, {"result", "Worm"}}, Absent},
      {"v2 detected \"true\"", 2, {{"detected", "true"}}, Absent},
      {"v2 detected null", 2, {{"detected", nullptr}}, Absent},
      // What a remembered report keeps beside v2's members: the v3 category.
      {"v2 true, suspicious", 2, {{"detected", true}, {"category", "suspicious"}}, Suspicious},
      {"v2 false, suspicious", 2, {{"detected", false}, {"category", "suspicious"}}, Clean},
      {"v2 no verdict, timeout", 2, {{"category", "confirmed-timeout"}}, Timeout},
      {"v2 no verdict, malicious", 2, {{"category", "malicious"}}, Absent},
      {"v3 malicious", 3, {{"category", "malicious"}}, Detected},
      {"v3 MALICIOUS", 3, {{"category", "MALICIOUS"}, {"result", "Worm"}}, Detected},
      {"v3 Suspicious", 3, {{"category", "Suspicious"}}, Suspicious},
      {"v3 undetected", 3, {{"category", "undetected"}}, Clean},
      {"v3 HARMLESS", 3, {{"category", "HARMLESS"}}, Clean},
      {"v3 type-unsupported", 3, {{"category", "type-unsupported"}}, Unsupported},
      {"v3 timeout", 3, {{"category", "timeout"}}, Timeout},
      {"v3 confirmed-timeout", 3, {{"category", "confirmed-timeout"}}, Timeout},
      {"v3 failure", 3, {{"category", "Failure"}}, Failure},
      {"v3 a category added later", 3, {{"category", "pending"}}, Absent},
      {"v3 [\"malicious\"]", 3, {{"category", {"malicious"}}}, Absent},
      {"v3 no category", 3, {{"result", "Worm"}}, Absent},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Every case is a report of one engine named "Engine", so item 0 is the case's engine.
    const auto Report =
        Case.Version == 2 ? V2({{"Engine", Case.Engine}}) : V3Results({{"Engine", Case.Engine}});
    // ASSERT rather than EXPECT, so GetItem(0) is never reached on a report of no items.
    ASSERT_EQ(Report->GetCount(), 1);
    const IVirusTotalReportItem& Item = *Report->GetItem(0);
    EXPECT_EQ(Item.GetVerdict(), Case.Expected);
    // Only a malicious verdict is a detection: a suspicious one is counted apart.
    EXPECT_EQ(Item.GetDetected(), Case.Expected == Detected);
    // On a one-engine report, HasEngineVerdict is true exactly when the verdict is not one that
    // IsNoVerdict marks. For example, "v3 timeout" must give false.
    EXPECT_EQ(HasEngineVerdict(*Report), !IsNoVerdict(Case.Expected));
  }
}

// The one count of a report, for both interfaces: each kind of verdict apart, suspicious apart
// from the detections, and a report whose engines all gave none has no verdict at all.
TEST(Verdicts, TheTallyCountsEachKindOnce) {
  // One engine per category, which gives 1 detected (A), 1 suspicious (B), 2 clean (C, D), 3
  // without a verdict (E, F, G) and 7 engines.
  const json V3 = {{"A", {{"category", "malicious"}}},  {"B", {{"category", "suspicious"}}},
                   {"C", {{"category", "undetected"}}}, {"D", {{"category", "harmless"}}},
                   {"E", {{"category", "timeout"}}},    {"F", {{"category", "type-unsupported"}}},
                   {"G", {{"category", "failure"}}}};
  // D carries only a result, so it has no verdict: 1 detected, 2 clean, 1 without a verdict, 4
  // engines.
  const json V2Scans = {{"A", {{"detected", true}}},
                        {"B", {{"detected", false}}},
                        {"C", {{"detected", false}}},
                        {"D", {{"result", "x"}}}};
  // Expected is read in the order Detected, Suspicious, Clean, NoVerdict, Engines, which matches
  // the counts worked out above.
  struct TCase {
    const char* Name;
    std::shared_ptr<IVirusTotalReport> Report;
    TVerdictTally Expected;
    int32_t Detections;
    TReportVerdict Verdict;
  };
  using enum TReportVerdict;
  // The report verdict takes the strongest kind present: any detection gives Detected, otherwise
  // any suspicious gives Suspicious, otherwise any clean gives Clean, otherwise NoVerdict.
  const std::vector<TCase> Cases = {
      {"v3", V3Results(V3), {1, 1, 2, 3, 7}, 1, Detected},
      {"v2", V2(V2Scans), {1, 0, 2, 1, 4}, 1, Detected},
      {"v3 suspicious only",
       V3Results({{"A", {{"category", "suspicious"}}},
                  {"B", {{"category", "undetected"}}},
                  {"C", {{"category", "timeout"}}}}),
       {0, 1, 1, 1, 3},
       0,
       Suspicious},
      {"v3 clean beside no verdicts",
       V3Results({{"A", {{"category", "harmless"}}}, {"B", {{"category", "failure"}}}}),
       {0, 0, 1, 1, 2},
       0,
       Clean},
      {"v3 all type-unsupported",
       V3Results(
           {{"A", {{"category", "type-unsupported"}}}, {"B", {{"category", "type-unsupported"}}}}),
       {0, 0, 0, 2, 2},
       0,
       NoVerdict},
      {"v2 none", V2(json::object()), {0, 0, 0, 0, 0}, 0, NoVerdict},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TVerdictTally& Tally = Case.Report->GetTally();
    EXPECT_EQ(Tally.Detected, Case.Expected.Detected);
    EXPECT_EQ(Tally.Suspicious, Case.Expected.Suspicious);
    EXPECT_EQ(Tally.Clean, Case.Expected.Clean);
    EXPECT_EQ(Tally.NoVerdict, Case.Expected.NoVerdict);
    EXPECT_EQ(Tally.Engines, Case.Expected.Engines);
    // Detections counts malicious only: the v3 case gives 1, not 2, and "suspicious only" gives 0.
    EXPECT_EQ(Tally.Detections(), Case.Detections);
    // A report has a verdict when fewer engines lack one than there are engines. Two
    // type-unsupported engines of 2 give false, and so does 0 of 0.
    EXPECT_EQ(Tally.HasVerdict(), Case.Expected.NoVerdict < Case.Expected.Engines);
    EXPECT_EQ(ReportVerdictOf(Tally), Case.Verdict);
    // Sorting reorders the items, never the count.
    Case.Report->Sort([](IVirusTotalReportItem* L, IVirusTotalReportItem* R) {
      // The comparator is read by its sign, and this one orders items by descending verdict value.
      return static_cast<int32_t>(R->GetVerdict()) - static_cast<int32_t>(L->GetVerdict());
    });
    // The tally is read again after the sort, to show that reordering the items leaves the count
    // unchanged.
    EXPECT_EQ(Case.Report->GetTally().Detections(), Case.Detections);
  }
}

// No engines is no verdict from any engine (never "0 of 0, clean") and nothing to remember; a
// v3 file without analysis results has not been analysed yet: it is to be uploaded or
// analysed, not waited for.
TEST(Verdicts, AReportOfNoEnginesHoldsNoVerdictAndIsNotRemembered) {
  vt::test::ScratchDir Dir;
  // The store is kept under a fresh directory, so nothing from another run can be found in it.
  const TReportStore Store(PathText(Dir.Path() / "Reports"));
  // No scans, an empty object and an empty array are each tried for both interfaces.
  const std::vector<std::pair<const char*, std::shared_ptr<IVirusTotalReport>>> Empty = {
      {"v2 without scans", V2(nullptr)},           {"v2 scans {}", V2(json::object())},
      {"v2 scans []", V2(json::array())},          {"v3 results null", V3Results(nullptr)},
      {"v3 results []", V3Results(json::array())}, {"v3 results {}", V3Results(json::object())},
  };
  for (const auto& [Name, Report] : Empty) {
    SCOPED_TRACE(Name);
    // An empty answer is still a ready report, not a missing one; it just holds nothing.
    EXPECT_EQ(Report->GetStatus(), vtsReady);
    EXPECT_EQ(Report->GetCount(), 0);
    EXPECT_FALSE(HasEngineVerdict(*Report));
    // Save refuses a report without an engine verdict, so there is nothing to remember.
    EXPECT_FALSE(Store.Save(*Report, 1800000000));
  }
  // Despite its name, this report holds a result-only engine and a string detected, which are both
  // Absent under the strict reading.
  const auto Timeouts = V2({{"A", {{"result", "x"}}}, {"B", {{"detected", "yes"}}}});
  EXPECT_FALSE(HasEngineVerdict(*Timeouts)) << "engines that all gave none";
  EXPECT_FALSE(Store.Save(*Timeouts, 1800000000));

  // Without last_analysis_results the file counts as not analysed and reads as not found, even
  // though an analysis date is present.
  EXPECT_EQ(V3File({{"sha256", Sha}, {"last_analysis_date", 1700000000}})->GetStatus(), vtsNotFound)
      << "a date but no results";
  EXPECT_EQ(V3File(nullptr)->GetStatus(), vtsNotFound) << "no attributes";
}

} // namespace
