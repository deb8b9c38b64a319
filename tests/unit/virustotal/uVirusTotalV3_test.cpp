// The v3 client: its answers read as reports and scans, and its refusals as the same exception
// classes the workflow already tells apart.
#include <gtest/gtest.h>

#include "platform/DateTime.h"
#include "platform/Text.h"
#include "plugin/service/uVirusTotalV3Client.h"
#include "tests/support/ServiceProcess.h"

namespace {

using vt::test::ServiceProcess;
using namespace std::chrono_literals;
using nlohmann::json;

// Every client here talks only to the given ServiceProcess, using its base URL and CA file. The
// timeout sets how long a reply may take, 90 seconds unless a case asks for less.
std::shared_ptr<TVirusTotalV3> Client(const ServiceProcess& Service, const std::wstring& Key,
                                      std::chrono::milliseconds Timeout = 90s) {
  TVirusTotalEndpoint endpoint;
  endpoint.BaseUrl = Service.BaseUrl();
  endpoint.CaBundle = Service.CaFile().string();
  endpoint.ReceiveTimeout = Timeout;
  endpoint.Proxy = "direct";
  return std::make_shared<TVirusTotalV3>(Key, endpoint);
}

// Returns the class name and message of an Exception thrown by Call, or two empty strings when
// nothing is thrown. A throw not derived from Exception passes through and fails the test.
template <typename F> std::pair<std::wstring, std::wstring> Raised(F&& Call) {
  try {
    Call();
  } catch (const Exception& e) {
    return {e.ClassName(), e.Message()};
  }
  return {};
}

// Builds a v3 report straight from an in-memory document, always under the resource name
// L"resource".
TVirusTotalV3Report Report(TVirusTotalV3Report::TSource Source, const json& Document) {
  return TVirusTotalV3Report(Source, std::make_shared<const json>(Document), L"resource");
}

// Only "malicious" counts as a detection. "suspicious", "undetected" and "harmless" are verdicts
// without a detection. Every other category, including one the table invents, is a row without a
// verdict.
TEST(VirusTotalV3Report, CategoriesGiveDetectionsCleanRowsAndRowsWithoutAVerdict) {
  struct TCase {
    const char* Category;
    bool Detected, NoVerdict;
  };
  const TCase Cases[] = {
      {"malicious", true, false},
      {"suspicious", false, false}, // a verdict, but no detection: counted apart
      {"undetected", false, false},
      {"harmless", false, false},
      {"type-unsupported", false, true},
      {"timeout", false, true},
      {"confirmed-timeout", false, true},
      {"failure", false, true},
      {"a-category-added-later", false, true},
  };
  // Results are keyed by category and each engine is named after its category, so an item leads
  // back to its case.
  json results = json::object();
  for (const TCase& Case : Cases)
    results[Case.Category] = {{"category", Case.Category},
                              {"engine_name", std::string("Engine ") + Case.Category},
                              {"engine_version", "1.0"},
                              {"engine_update", "20240229"},
                              {"result", nullptr}};
  const auto File =
      Report(TVirusTotalV3Report::TSource::File, {{"data",
                                                   {{"type", "file"},
                                                    {"id", "ab"},
                                                    {"attributes",
                                                     {{"sha256", "ab"},
                                                      {"last_analysis_date", 1391447109},
                                                      {"last_analysis_results", results}}}}}});
  ASSERT_EQ(File.GetStatus(), vtsReady);
  // One item per entry of last_analysis_results.
  ASSERT_EQ(File.GetCount(), static_cast<int32_t>(std::size(Cases)));
  for (int32_t i = 0; i < File.GetCount(); ++i) {
    const IVirusTotalReportItem* Item = File.GetItem(i);
    const std::wstring Category = Item->GetCategory();
    SCOPED_TRACE(WideToUtf8(Category));
    // The case is found again by category, because item order is not what this test checks.
    const auto It = std::find_if(std::begin(Cases), std::end(Cases), [&](const TCase& Case) {
      return Utf8ToWide(Case.Category) == Category;
    });
    ASSERT_NE(It, std::end(Cases));
    EXPECT_EQ(Item->GetEngine(), L"Engine " + Category);
    EXPECT_EQ(Item->GetDetected(), It->Detected);
    EXPECT_EQ(IsNoVerdict(Item->GetVerdict()), It->NoVerdict);
    // A null result reads as an empty string for every category.
    EXPECT_EQ(Item->GetResult(), L"");
    // engine_update "20240229" reads as that date, a leap day.
    EXPECT_EQ(Item->GetUpdate(), EncodeDateTime(2024, 2, 29));
  }
  // Unix seconds in UTC, as v2's dates were: 2014-02-03 17:05:09.
  EXPECT_DOUBLE_EQ(File.GetScanDate(), EncodeDateTime(2014, 2, 3, 17, 5, 9));
  // The permalink and scan id are derived from the file's id "ab", the scan id joining it with the
  // last_analysis_date seconds.
  EXPECT_EQ(File.GetPermalink(), L"https://www.virustotal.com/gui/file/ab");
  EXPECT_EQ(File.GetScanId(), L"ab-1391447109");
}

// For a file, status and items depend on whether analysis results exist. For an analysis, queued
// and in-progress are both queued and withhold their items. Only completed is ready with items,
// and any other status is an error.
TEST(VirusTotalV3Report, StatusFollowsTheFileOrTheAnalysis) {
  using S = TVirusTotalV3Report::TSource;
  const json Results = {{"E", {{"category", "malicious"}, {"result", "X"}}}};
  const json Meta = {{"file_info", {{"sha256", "cd"}, {"md5", "m"}}}};
  // Every analysis carries the same one-engine results, so the item count reflects the status
  // alone.
  const auto Analysis = [&](const char* Status) {
    return json{{"data",
                 {{"type", "analysis"},
                  {"id", "id=="},
                  {"attributes", {{"status", Status}, {"date", 1}, {"results", Results}}}}},
                {"meta", Meta}};
  };
  struct TCase {
    const char* Name;
    S Source;
    json Document;
    TVirusTotalStatus Status;
    int32_t Items;
  };
  const TCase Cases[] = {
      {"file not analysed yet: to be uploaded, not waited for",
       S::File,
       {{"data", {{"type", "file"}, {"id", "cd"}, {"attributes", {{"sha256", "cd"}}}}}},
       vtsNotFound,
       0},
      {"not found",
       S::NotFound,
       {{"error", {{"code", "NotFoundError"}, {"message", "m"}}}},
       vtsNotFound,
       0},
      {"analysis queued", S::Analysis, Analysis("queued"), vtsQueued, 0},
      {"analysis running", S::Analysis, Analysis("in-progress"), vtsQueued, 0},
      {"analysis completed", S::Analysis, Analysis("completed"), vtsReady, 1},
      {"analysis in a state v3 does not name", S::Analysis, Analysis("lost"), vtsError, 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const auto R = Report(Case.Source, Case.Document);
    EXPECT_EQ(R.GetStatus(), Case.Status);
    EXPECT_EQ(R.GetCount(), Case.Items);
  }
  // A completed analysis takes its hashes from meta.file_info and its scan id from data.id.
  const auto Done = Report(S::Analysis, Analysis("completed"));
  EXPECT_EQ(Done.GetSHA256(), L"cd");
  EXPECT_EQ(Done.GetMD5(), L"m");
  EXPECT_EQ(Done.GetScanId(), L"id==");
  EXPECT_TRUE(Done.GetItem(0)->GetDetected());
  EXPECT_THROW(Done.GetItem(1), EListError);
}

// Results read as they come give the report the whole document gives: status, items and order.
TEST(VirusTotalV3Report, ResultsReadAsTheyComeGiveTheSameReport) {
  using TSource = TVirusTotalV3Report::TSource;
  const struct {
    TSource Source;
    const char* Body;
  } Cases[] = {
      {TSource::File, R"({"data": {"attributes": {"last_analysis_results": {
          "b": {"category": "malicious", "result": "W", "engine_name": "Bee"},
          "a": {"category": "timeout"}, "a": {"category": "undetected", "engine_version": "2"}}}}})"},
      {TSource::File,
       R"({"data": {"attributes": {"last_analysis_date": 5, "last_analysis_results": {}}}})"},
      {TSource::File, R"({"data": {"attributes": {"last_analysis_results": {}}}})"},
      {TSource::File,
       R"({"data": {"attributes": {"last_analysis_results": {"x": {}}}}, "data": {}})"},
      {TSource::File, R"({"data": {"attributes": {"results": {"x": {}}}}})"},
      {TSource::Analysis, R"({"data": {"attributes": {"status": "completed", "results": {
          "e": {"category": "suspicious", "engine_name": ""}, "d": {"category": "harmless"}}}}})"},
      {TSource::Analysis,
       R"({"data": {"attributes": {"status": "queued", "results": {"e": {}}}}})"},
      {TSource::Analysis, R"({"data": {"attributes": {"status": "completed", "results": [1]}}})"},
  };
  for (const auto& Case : Cases) {
    const TVirusTotalV3Report Whole = Report(Case.Source, json::parse(Case.Body));
    // FromMember turns each member found on the results path into one item.
    TJsonItemList<TVirusTotalV3ReportItem> Results(&TVirusTotalV3ReportItem::FromMember);
    TVirusTotalJson Rest =
        VirusTotalParseBody(Case.Body, TVirusTotalV3Report::ResultsPath(Case.Source), Results);
    // Take moves the collected items into the report, which is then compared with the one built
    // from the whole document.
    const TVirusTotalV3Report Streamed(Case.Source, Rest, L"resource", Results.Take());
    EXPECT_EQ(Streamed.GetStatus(), Whole.GetStatus()) << Case.Body;
    ASSERT_EQ(Streamed.GetCount(), Whole.GetCount()) << Case.Body;
    for (int32_t i = 0; i < Whole.GetCount(); ++i) {
      const IVirusTotalReportItem* A = Whole.GetItem(i);
      const IVirusTotalReportItem* B = Streamed.GetItem(i);
      EXPECT_EQ(B->GetEngine(), A->GetEngine()) << Case.Body;
      EXPECT_EQ(B->GetVersion(), A->GetVersion()) << Case.Body;
      EXPECT_EQ(B->GetCategory(), A->GetCategory()) << Case.Body;
      EXPECT_EQ(B->GetDetected(), A->GetDetected()) << Case.Body;
      EXPECT_EQ(B->GetVerdict(), A->GetVerdict()) << Case.Body;
      EXPECT_EQ(B->GetResult(), A->GetResult()) << Case.Body;
    }
  }
}

TEST(VirusTotalV3Client, RefusalsAndFailuresGiveTheClassesTheWorkflowTellsApart) {
  // A known file, so that the answers the faults bend are 200 answers.
  const std::string Known = "275a021bbfb6489e54d471899f7db9d1663fc695ec2fe2a2c4538aabf651fd0f";
  // The scratch file maps the known digest to an empty scan list, and its path is passed to the
  // service with --known.
  vt::test::ScratchDir dir;
  const auto known = dir.Write("known.json", R"({")" + Known + R"(": {"scans": {}}})");
  // The service is started with --deny-key naming "denied", the key the second case expects to be
  // refused.
  ServiceProcess service({"--deny-key", "denied", "--known", known.string()});
  const struct {
    std::wstring Key;
    std::wstring Class;
    std::wstring Message; // empty: only that there is one
  } cases[] = {
      {L"fault-429", L"EVirusTotalThrottlingError", L"QuotaExceededError: Quota exceeded"},
      {L"denied", L"EVirusTotalKeyRefusedError", L"WrongCredentialsError: Wrong API key"},
      {L"", L"EVirusTotalKeyRefusedError",
       L"AuthenticationRequiredError: X-Apikey header is missing"},
      {L"key\r\nx-other: 1", L"EVirusTotalKeyRefusedError", L""},
      {L"fault-400", L"EVirusTotalError", L"BadRequestError: Bad request"},
      {L"fault-500", L"EVirusTotalUnavailableError", L"Unspecified error (500)"},
      {L"fault-503", L"EVirusTotalUnavailableError", L"Unspecified error (503)"},
      {L"fault-302", L"EVirusTotalError", L"Unspecified error (302)"},
      {L"fault-html", L"EVirusTotalError", L"Incorrect response"},
      {L"fault-badutf8", L"Exception", L"Invalid character encountered"},
      {L"fault-reset", L"EVirusTotalError", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.Key));
    // A 5-second receive timeout keeps any case that gets no reply from holding up the run.
    const auto client = Client(service, c.Key, 5s);
    // Every case asks for the known file's report and records what it raises.
    const auto [cls, message] = Raised([&] { client->GetFileReport(Utf8ToWide(Known)); });
    EXPECT_EQ(cls, c.Class);
    // Where a case leaves its message empty, it is enough that some message is present.
    if (!c.Message.empty()) {
      EXPECT_EQ(message, c.Message);
    } else {
      EXPECT_FALSE(message.empty());
    }
  }
}

// A 64-character digest the service does not know reads as not found. So does a resource that is
// not a digest at all, and a rescan of the unknown file gives an empty scan id instead of
// throwing.
TEST(VirusTotalV3Client, UnknownFilesAreNotFoundAndCannotBeRescanned) {
  ServiceProcess service;
  const auto client = Client(service, L"key");
  const std::wstring Unknown(64, L'a');
  EXPECT_EQ(client->GetFileReport(Unknown)->GetStatus(), vtsNotFound);
  EXPECT_EQ(client->GetFileReport(L"bmV2ZXIgd2FzOg==")->GetStatus(), vtsNotFound);
  EXPECT_EQ(client->RescanFile(Unknown)->GetScanId(), L"");
}

} // namespace
