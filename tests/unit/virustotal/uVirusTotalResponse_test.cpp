// The service's answers read as response objects: status, dates, members, items, sorting.
#include <gtest/gtest.h>

#include "plugin/service/uJsonItems.h"
#include "plugin/service/uVirusTotal.h"
#include "plugin/service/uVirusTotalResponse.h"

namespace {

using nlohmann::json;

std::shared_ptr<TVirusTotalReport> Report(const json& Document) {
  return std::make_shared<TVirusTotalReport>(std::make_shared<const json>(Document));
}

std::shared_ptr<TVirusTotalScan> Scan(const json& Document) {
  return std::make_shared<TVirusTotalScan>(std::make_shared<const json>(Document));
}

// 2014-02-03 as days since 1899-12-30.
constexpr double Feb3rd2014 = 41673;

} // namespace

// Report and scan read the same response_code the same way: 1 is ready, 0 or an absent member is
// not found, -2 is queued, and -1 or any other code is an error. The code is compared by value, so
// 1.0 reads as ready just as 1 does.
TEST(VirusTotalResponse, StatusFollowsResponseCode) {
  const struct {
    json Code;
    TVirusTotalStatus Status;
  } cases[] = {{1, vtsReady},          {0, vtsNotFound}, {-2, vtsQueued}, {-1, vtsError},
               {nullptr, vtsNotFound}, {2, vtsError},    {1.0, vtsReady}, {4294967297LL, vtsReady}};
  for (const auto& c : cases) {
    json document = {{"verbose_msg", "x"}};
    // A null Code in the table means the member is left out entirely, which is the absent case
    // rather than a JSON null.
    if (!c.Code.is_null())
      document["response_code"] = c.Code;
    // The dumped code labels whichever case fails, since the loop otherwise gives no hint of the
    // row.
    EXPECT_EQ(Report(document)->GetStatus(), c.Status) << c.Code.dump();
    EXPECT_EQ(Scan(document)->GetStatus(), c.Status) << c.Code.dump();
  }
}

// The date counts only when the text has the exact "YYYY-MM-DD HH:MM:SS" layout read by character
// position. A date that does not exist gives 0 for the whole value. A bad time keeps the date at
// midnight. Non-string values, an empty text and year 0 all give 0.
TEST(VirusTotalResponse, ScanDateParsesTheServiceShapeOnly) {
  // 17:05:09 is 61200 + 300 + 9 = 61509 seconds, and 61509 / 86400 is about 0.7119 of a day, added
  // to the day serial 41673.
  const double at170509 = Feb3rd2014 + (17 * 3600 + 5 * 60 + 9) / 86400.0;
  const struct {
    json Text;
    double Expected;
  } cases[] = {
      {"2014-02-03 17:05:09", at170509},
      {"2014-02-03 17:05:09 UTC", at170509}, // longer texts are read by position
      {"2014-02-30 10:00:00", 0},            // no such day
      {"2014-02-03 25:00:00", Feb3rd2014},   // a bad time counts as midnight
      {"2014-02-03 17:60:00", Feb3rd2014},
      {"2014-02-03 xx:05:09", Feb3rd2014},
      {"2014-02-03T17:05:09", 0},
      {"2014-02-03 17:05:0", 0}, // 18 characters
      {"0000-01-01 00:00:00", 0},
      {"2016-02-29 00:00:00", 42429},
      {"", 0},
      {nullptr, 0},
      {20140203, 0},
  };
  // EXPECT_DOUBLE_EQ allows a few units in the last place, so the computed time fraction need not
  // match bit for bit.
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(Report({{"scan_date", c.Text}})->GetScanDate(), c.Expected) << c.Text.dump();
  // A report with no scan_date member at all also reads as 0.
  EXPECT_EQ(Report(json::object())->GetScanDate(), 0);
}

// An engine's update date is exactly eight digits in YYYYMMDD order, given as a string or as a
// number. Signs, dashes, other lengths and impossible days such as 20140230 give 0.
TEST(VirusTotalResponse, EngineUpdateIsAnEightDigitDate) {
  const struct {
    json Update;
    double Expected;
  } cases[] = {{"20140203", Feb3rd2014},
               {20140203, Feb3rd2014},
               {"0", 0},
               {"", 0},
               {"2014-02-03", 0},
               {"20140230", 0},
               {"-20140203", 0},
               {nullptr, 0},
               {"99999999999", 0},
               {"101", 0}};
  for (const auto& c : cases) {
    // One engine, named Engine, whose only member is the update value under test.
    const auto report = Report({{"scans", {{"Engine", {{"update", c.Update}}}}}});
    // ASSERT rather than EXPECT, so GetItem(0) below is never reached on an empty list.
    ASSERT_EQ(report->GetCount(), 1);
    EXPECT_DOUBLE_EQ(report->GetItem(0)->GetUpdate(), c.Expected) << c.Update.dump();
  }
}

// Each member of "scans" becomes one item, named after the member. The item's fields are read from
// the member's value.
TEST(VirusTotalResponse, ReportMembersAndItems) {
  const auto report = Report(json::parse(R"({
    "response_code": 1, "verbose_msg": "Scan finished", "resource": "abc",
    "scan_id": "abc-1391447109", "md5": "m", "sha1": "s1", "sha256": "s256",
    "permalink": "https://example/abc", "positives": 1, "total": 2,
    "scans": {
      "Alpha": {"detected": true, "version": "1.2", "result": "Eicar-Test-Signature",
                "update": "20140203"},
      "Beta": {"detected": false, "version": null, "result": null},
      "Gamma": {"version": 7, "result": ["a", 1]},
      "Delta": "not an object"
    }})"));
  EXPECT_EQ(report->GetStatus(), vtsReady);
  EXPECT_EQ(report->GetResponseCode(), 1);
  EXPECT_EQ(report->GetVerboseMsg(), L"Scan finished");
  EXPECT_EQ(report->GetResource(), L"abc");
  EXPECT_EQ(report->GetScanId(), L"abc-1391447109");
  EXPECT_EQ(report->GetMD5(), L"m");
  EXPECT_EQ(report->GetSHA1(), L"s1");
  EXPECT_EQ(report->GetSHA256(), L"s256");
  EXPECT_EQ(report->GetPermalink(), L"https://example/abc");
  // Four items, so Delta counts even though its value is not an object: every member yields an
  // item.
  ASSERT_EQ(report->GetCount(), 4);

  // Items are keyed by engine name because this test checks fields, not the order in which items
  // come.
  std::map<std::wstring, IVirusTotalReportItem*> byEngine;
  for (int32_t i = 0; i < report->GetCount(); ++i)
    byEngine[report->GetItem(i)->GetEngine()] = report->GetItem(i);
  // Four distinct keys show that each item carries its own member's name.
  ASSERT_EQ(byEngine.size(), 4u);
  EXPECT_TRUE(byEngine[L"Alpha"]->GetDetected());
  EXPECT_EQ(byEngine[L"Alpha"]->GetVersion(), L"1.2");
  EXPECT_EQ(byEngine[L"Alpha"]->GetResult(), L"Eicar-Test-Signature");
  // The update is a whole day serial, so exact equality holds here.
  EXPECT_EQ(byEngine[L"Alpha"]->GetUpdate(), Feb3rd2014);
  // A clean verdict comes as null; missing members read as empty, false and no date.
  EXPECT_FALSE(byEngine[L"Beta"]->GetDetected());
  // A null result reads as an empty string.
  EXPECT_EQ(byEngine[L"Beta"]->GetResult(), L"");
  EXPECT_EQ(byEngine[L"Beta"]->GetVersion(), L"");
  EXPECT_EQ(byEngine[L"Beta"]->GetUpdate(), 0);
  // Values of other types read as their JSON text.
  EXPECT_FALSE(byEngine[L"Gamma"]->GetDetected());
  // A numeric version reads as its JSON text, 7 becoming L"7".
  EXPECT_EQ(byEngine[L"Gamma"]->GetVersion(), L"7");
  EXPECT_EQ(byEngine[L"Gamma"]->GetResult(), L"[\"a\",1]");
  // A member whose value is not an object gives an item whose fields read as empty.
  EXPECT_EQ(byEngine[L"Delta"]->GetVersion(), L"");
}

// None of these documents gives a usable member. They are an empty object, documents that are not
// objects at all, and one whose "scans" is a string and whose verbose_msg is null. Every getter
// returns its default instead of throwing, and the status is not found because response_code is
// absent.
TEST(VirusTotalResponse, AbsentMembersNeverRaise) {
  for (const json& document : {json::object(), json::array({1, 2}), json("text"), json(nullptr),
                               json{{"scans", "none"}, {"verbose_msg", nullptr}}}) {
    const auto report = Report(document);
    EXPECT_EQ(report->GetStatus(), vtsNotFound);
    EXPECT_EQ(report->GetVerboseMsg(), L"");
    EXPECT_EQ(report->GetScanId(), L"");
    EXPECT_EQ(report->GetPermalink(), L"");
    EXPECT_EQ(report->GetScanDate(), 0);
    EXPECT_EQ(report->GetCount(), 0);
    const auto scan = Scan(document);
    EXPECT_EQ(scan->GetScanId(), L"");
    EXPECT_EQ(scan->GetSHA256(), L"");
  }
}

TEST(VirusTotalResponse, GetItemOutOfRangeRaisesListError) {
  // With response_code 0 and no "scans", the report has no items, so index 0 is already out of
  // range.
  const auto empty = Report({{"response_code", 0}});
  try {
    empty->GetItem(0);
    FAIL() << "no exception";
  } catch (const EListError& e) {
    // The message carries the requested index in parentheses.
    EXPECT_EQ(e.Message(), L"List index out of bounds (0)");
  }
  const auto one = Report({{"scans", {{"A", json::object()}}}});
  EXPECT_NO_THROW(one->GetItem(0));
  EXPECT_THROW(one->GetItem(1), EListError);
  // Negative indices are refused as well as indices past the end.
  EXPECT_THROW(one->GetItem(-1), EListError);
}

// A scan reads the same members as a report's header, and the status comes from the same
// response_code.
TEST(VirusTotalResponse, ScanMembers) {
  const auto scan = Scan(json::parse(
      R"({"response_code": 1, "scan_id": "id-1", "resource": "r", "sha256": "h",
          "permalink": "p", "verbose_msg": "Scan request successfully queued"})"));
  EXPECT_EQ(scan->GetStatus(), vtsReady);
  EXPECT_EQ(scan->GetScanId(), L"id-1");
  EXPECT_EQ(scan->GetResource(), L"r");
  EXPECT_EQ(scan->GetSHA256(), L"h");
  EXPECT_EQ(scan->GetPermalink(), L"p");
  EXPECT_EQ(scan->GetVerboseMsg(), L"Scan request successfully queued");
}

TEST(VirusTotalResponse, SortOrdersItemsForEveryReader) {
  const auto report = Report(json::parse(R"({"scans": {
    "b": {"detected": false}, "A": {"detected": true}, "c": {"detected": true},
    "D": {"detected": false}, "e": {"detected": false}}})"));
  // The engine names are joined with a trailing space each, so a whole order compares as one
  // string.
  const auto names = [&report] {
    std::wstring all;
    for (int32_t i = 0; i < report->GetCount(); ++i)
      all += report->GetItem(i)->GetEngine() + L" ";
    return all;
  };
  const std::wstring before = names();
  // A null comparer leaves the order as it was.
  report->Sort(nullptr);
  EXPECT_EQ(names(), before);

  // Detections first; equal items stay as they were.
  const TVirusTotalReportItemComparer detectedFirst = [](IVirusTotalReportItem* L,
                                                         IVirusTotalReportItem* R) {
    // Negative means L comes first. With L detected and R not, 0 - 1 = -1, so detections lead. Two
    // items alike give 0.
    return static_cast<int32_t>(R->GetDetected()) - static_cast<int32_t>(L->GetDetected());
  };
  report->Sort(detectedFirst);
  const std::wstring once = names();
  // Exactly A and c are detected, so they fill positions 0 and 1 and the three clean items follow.
  EXPECT_TRUE(report->GetItem(0)->GetDetected());
  EXPECT_TRUE(report->GetItem(1)->GetDetected());
  EXPECT_FALSE(report->GetItem(2)->GetDetected());
  // Sorting again with the same comparer must not reorder the equal items, which shows the sort is
  // stable.
  report->Sort(detectedFirst);
  EXPECT_EQ(names(), once);

  report->Sort([](IVirusTotalReportItem* L, IVirusTotalReportItem* R) {
    // wstring::compare orders by character code, so the uppercase names A and D come before the
    // lowercase b, c and e.
    return L->GetEngine().compare(R->GetEngine());
  });
  EXPECT_EQ(names(), L"A D b c e ");
}

// Reading the engines as they come gives the report a whole document gives: the same items in
// the same order (a repeated name keeps its last value), and the rest of the document as it was.
TEST(VirusTotalResponse, EnginesReadAsTheyComeGiveTheSameReport) {
  // The bodies cover repeated engine names, non-ASCII and empty names, and values that are not
  // objects. They also cover "scans" given twice, as an array, or later replaced by a number, and
  // "scans" found only deeper than the top level. Two top-level values are not objects.
  const char* Bodies[] = {
      R"({"response_code": 1, "scans": {"b": {"detected": true, "result": "W"}, "a": {"version": 2}}})",
      R"({"scans": {"x": {"detected": false}, "x": {"detected": true, "result": "later"}}})",
      R"({"scans": {"\u00e9": {}, "Z": {}, "z": {}, "": {"update": "20140203"}}})",
      R"({"scans": {"n": null, "s": "text", "a": [1, {"detected": true}], "o": {"d": {"e": [[]]}}}})",
      R"({"scans": {"first": {}}, "md5": "m", "scans": {"second": {"detected": true}}})",
      R"({"scans": [{"a": {}}], "sha256": "x"})",
      R"({"scans": {"a": {"detected": true}}, "scans": 5})",
      R"({"scans": "none"})",
      R"({"scans": {}})",
      R"({"data": {"scans": {"deeper": {}}}, "list": [{"scans": {"in": {}}}]})",
      R"([{"scans": {"a": {}}}])",
      R"("just text")",
  };
  for (const char* Body : Bodies) {
    const json Whole = json::parse(Body);
    const auto Expected = Report(Whole);
    // Read parses the text itself and keeps the engines apart from the document it returns.
    const auto Streamed = TVirusTotalReport::Read(Body);
    ASSERT_EQ(Streamed->GetCount(), Expected->GetCount()) << Body;
    for (int32_t i = 0; i < Expected->GetCount(); ++i) {
      const IVirusTotalReportItem* A = Expected->GetItem(i);
      const IVirusTotalReportItem* B = Streamed->GetItem(i);
      EXPECT_EQ(B->GetEngine(), A->GetEngine()) << Body;
      EXPECT_EQ(B->GetVersion(), A->GetVersion()) << Body;
      EXPECT_EQ(B->GetDetected(), A->GetDetected()) << Body;
      EXPECT_EQ(B->GetResult(), A->GetResult()) << Body;
      EXPECT_EQ(B->GetUpdate(), A->GetUpdate()) << Body;
    }
    // The document kept after streaming equals the whole one with a top-level "scans" object
    // emptied. Where "scans" is not an object, as in the body whose later "scans" is 5, the
    // document is unchanged and the earlier engines are dropped.
    json Rest = Whole;
    if (Rest.is_object() && Rest.contains("scans") && Rest["scans"].is_object())
      Rest["scans"] = json::object();
    EXPECT_EQ(Streamed->Document(), Rest) << Body;
  }
  // A body cut off before its end, or followed by more text, raises EVirusTotalError.
  EXPECT_THROW(TVirusTotalReport::Read(R"({"scans": {"a": {}})"), EVirusTotalError);
  EXPECT_THROW(TVirusTotalReport::Read(R"({"scans": {"a": {}}} trailing)"), EVirusTotalError);
}

// No report names 10,000 engines: an answer naming more is refused as damaged while it is read,
// however its members are spread (one object, or repeated ones that would each replace the last),
// and so is a remembered report read with the same reader.
TEST(VirusTotalResponse, AnswerWithMoreEnginesThanAnyReportIsRefusedAsDamaged) {
  // Builds object text with Count members named e<From> through e<From+Count-1>, each
  // {"detected":false}, so separate calls give disjoint names.
  const auto Scans = [](std::size_t From, std::size_t Count) {
    std::string Text = "{";
    for (std::size_t i = From; i < From + Count; ++i)
      Text += (i > From ? ",\"e" : "\"e") + std::to_string(i) + "\":{\"detected\":false}";
    return Text + "}";
  };
  const std::string AtCap = R"({"response_code":1,"scans":)" + Scans(0, MaxJsonItems) + "}";
  // Exactly MaxJsonItems engines is still accepted.
  EXPECT_EQ(TVirusTotalReport::Read(AtCap)->GetCount(), static_cast<int32_t>(MaxJsonItems));
  const std::string Bodies[] = {
      R"({"response_code":1,"scans":)" + Scans(0, MaxJsonItems + 1) + "}",
      R"({"scans":)" + Scans(0, MaxJsonItems / 2) + R"(,"scans":)" +
          Scans(MaxJsonItems / 2, MaxJsonItems / 2 + 1) + "}",
      // Refused at the member beyond the bound: the text after it, damaged or not, is never read.
      R"({"scans":)" + Scans(0, MaxJsonItems + 1).substr(0, Scans(0, MaxJsonItems + 1).size() - 1) +
          ",\"x\":{} not json",
  };
  for (const std::string& Body : Bodies)
    EXPECT_THROW(TVirusTotalReport::Read(Body), EVirusTotalDamagedAnswerError) << Body.size();
}
