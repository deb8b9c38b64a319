// libFuzzer target: arbitrary answer bodies through body decoding, strict JSON and the response
// objects, which must raise only the system's own exceptions and never crash.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plugin/service/uVirusTotalRequest.h"
#include "plugin/service/uVirusTotalResponse.h"
#include "plugin/service/uVirusTotalV3.h"

namespace {

// Stops the run with a finding when a property of the response layer does not hold.
void Require(bool Condition) {
  if (!Condition)
    std::abort();
}

// The report dialog's order: detections first, then by engine name.
int32_t DetectedThenName(IVirusTotalReportItem* Left, IVirusTotalReportItem* Right) {
  if (Left->GetDetected() != Right->GetDetected())
    return Left->GetDetected() ? -1 : 1;
  return Left->GetEngine().compare(Right->GetEngine());
}

void ReadResponse(const IVirusTotalResponse& Response) {
  const TVirusTotalStatus status = Response.GetStatus();
  const int32_t code = Response.GetResponseCode();
  Require(status == (code == 1    ? vtsReady
                     : code == 0  ? vtsNotFound
                     : code == -2 ? vtsQueued
                                  : vtsError));
  (void)Response.GetVerboseMsg();
}

void ReadReport(TVirusTotalReport& Report) {
  ReadResponse(Report);
  (void)Report.GetScanId();
  const double date = Report.GetScanDate();
  Require(date == 0 || (date >= -693593 && date < 2958466)); // years 1 to 9999
  (void)Report.GetResource();
  (void)Report.GetMD5();
  (void)Report.GetSHA1();
  (void)Report.GetSHA256();
  (void)Report.GetPermalink();
  for (int32_t i = 0; i < Report.GetCount(); ++i) {
    const IVirusTotalReportItem* item = Report.GetItem(i);
    (void)item->GetEngine();
    (void)item->GetVersion();
    (void)item->GetDetected();
    (void)item->GetResult();
    Require(item->GetUpdate() == 0 || item->GetUpdate() >= -693593);
  }
  Report.Sort(DetectedThenName);
  for (int32_t i = 1; i < Report.GetCount(); ++i)
    Require(DetectedThenName(Report.GetItem(i - 1), Report.GetItem(i)) <= 0);
  try {
    Report.GetItem(Report.GetCount());
    Require(false);
  } catch (const EListError&) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TVirusTotalJson document;
  try {
    document = VirusTotalParseBody(std::string_view(reinterpret_cast<const char*>(Data), Size));
  } catch (const EVirusTotalError& e) {
    Require(e.Message() == L"Incorrect response");
    return 0;
  } catch (const Exception& e) {
    Require(e.Message() == L"Invalid character encountered");
    return 0;
  }
  Require(document != nullptr);
  TVirusTotalReport report(document);
  // The reader that makes engines into items as it reads gives the same report, and the same
  // document with "scans" left empty.
  const std::shared_ptr<TVirusTotalReport> streamed =
      TVirusTotalReport::Read(std::string_view(reinterpret_cast<const char*>(Data), Size));
  Require(streamed->GetCount() == report.GetCount());
  for (int32_t i = 0; i < report.GetCount(); ++i) {
    const IVirusTotalReportItem* a = report.GetItem(i);
    const IVirusTotalReportItem* b = streamed->GetItem(i);
    Require(a->GetEngine() == b->GetEngine() && a->GetVersion() == b->GetVersion() &&
            a->GetDetected() == b->GetDetected() && a->GetResult() == b->GetResult() &&
            a->GetUpdate() == b->GetUpdate());
  }
  nlohmann::json expected = *document;
  if (expected.is_object() && expected.contains("scans") && expected["scans"].is_object())
    expected["scans"] = nlohmann::json::object();
  Require(streamed->Document() == expected);
  // The same for the v3 interface's file and analysis objects.
  for (const auto source :
       {TVirusTotalV3Report::TSource::File, TVirusTotalV3Report::TSource::Analysis}) {
    const TVirusTotalV3Report whole(source, document, L"r");
    TJsonItemList<TVirusTotalV3ReportItem> results(&TVirusTotalV3ReportItem::FromMember);
    const TVirusTotalJson rest =
        VirusTotalParseBody(std::string_view(reinterpret_cast<const char*>(Data), Size),
                            TVirusTotalV3Report::ResultsPath(source), results);
    const TVirusTotalV3Report apart(source, rest, L"r", results.Take());
    Require(apart.GetStatus() == whole.GetStatus() && apart.GetCount() == whole.GetCount());
    for (int32_t i = 0; i < whole.GetCount(); ++i)
      Require(apart.GetItem(i)->GetEngine() == whole.GetItem(i)->GetEngine() &&
              apart.GetItem(i)->GetCategory() == whole.GetItem(i)->GetCategory() &&
              apart.GetItem(i)->GetResult() == whole.GetItem(i)->GetResult());
  }
  ReadReport(report);
  TVirusTotalScan scan(document);
  ReadResponse(scan);
  (void)scan.GetScanId();
  (void)scan.GetResource();
  (void)scan.GetSHA256();
  (void)scan.GetPermalink();
  return 0;
}
