// The v3 interface's file and analysis objects as reports, and its analysis answers as scans.
#include <algorithm>
#include <cmath>

#include "platform/DateTime.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "plugin/service/uVerdict.h"
#include "plugin/service/uVirusTotalV3.h"

namespace {

using nlohmann::json;

const json& Member(const json& Object, const char* Name) {
  static const json Null;
  if (!Object.is_object())
    return Null;
  const auto it = Object.find(Name);
  return it == Object.end() ? Null : *it;
}

std::wstring Text(const json& Value) {
  if (Value.is_string())
    return Utf8ToWide(Value.get_ref<const std::string&>());
  if (Value.is_null())
    return {};
  return Utf8ToWide(Value.dump(-1, ' ', false, json::error_handler_t::replace));
}

// "YYYYMMDD" at midnight, or 0.
double UpdateDate(const std::wstring& S) {
  if (S.size() != 8 ||
      !std::all_of(S.begin(), S.end(), [](wchar_t C) { return C >= L'0' && C <= L'9'; }))
    return 0;
  const int n = std::stoi(S);
  const int year = n / 10000, month = (n / 100) % 100, day = n % 100;
  return IsValidDate(year, month, day) ? EncodeDateTime(year, month, day) : 0;
}

// Unix seconds (UTC) as days since 1899-12-30, in the service's time as v2's dates are; 0 for
// anything that is not a plausible date.
double UnixDate(const json& Value) {
  if (!Value.is_number())
    return 0;
  const double seconds = std::floor(Value.get<double>());
  if (!(seconds > 0 && seconds < 253402300800.0)) // before 10000-01-01
    return 0;
  return 25569.0 + seconds / 86400.0;
}

} // namespace

std::wstring VirusTotalV3Permalink(const std::wstring& Sha256) {
  return Sha256.empty() ? std::wstring() : L"https://www.virustotal.com/gui/file/" + Sha256;
}

// ---- TVirusTotalV3ReportItem -------------------------------------------------------------------

TVirusTotalV3ReportItem::TVirusTotalV3ReportItem(std::wstring AEngine, const nlohmann::json& Data) {
  Engine = std::move(AEngine);
  Version = Text(Member(Data, "engine_version"));
  Category = Text(Member(Data, "category"));
  Result = Text(Member(Data, "result"));
  Update = UpdateDate(Text(Member(Data, "engine_update")));
  Verdict = VerdictOfV3(Member(Data, "category"));
}

std::unique_ptr<TVirusTotalV3ReportItem>
TVirusTotalV3ReportItem::FromMember(const std::string& Key, const nlohmann::json& Data) {
  const json& name = Member(Data, "engine_name");
  return std::make_unique<TVirusTotalV3ReportItem>(
      name.is_string() && !name.get_ref<const std::string&>().empty() ? Text(name)
                                                                      : Utf8ToWide(Key),
      Data);
}

// ---- TVirusTotalV3Report -----------------------------------------------------------------------

TVirusTotalV3Report::TVirusTotalV3Report(TSource ASource, TVirusTotalJson AJson,
                                         std::wstring AResource)
    : Source(ASource), Json(std::move(AJson)), Resource(std::move(AResource)) {
  Settle(nullptr);
}

TVirusTotalV3Report::TVirusTotalV3Report(TSource ASource, TVirusTotalJson AJson,
                                         std::wstring AResource, TItems AResults)
    : Source(ASource), Json(std::move(AJson)), Resource(std::move(AResource)) {
  Settle(&AResults);
}

std::vector<std::string> TVirusTotalV3Report::ResultsPath(TSource Source) {
  return {"data", "attributes", Source == TSource::Analysis ? "results" : "last_analysis_results"};
}

void TVirusTotalV3Report::Settle(TItems* Read) {
  const json& attributes = Attributes();
  const json* results = nullptr;
  const bool readApart = Read && !Read->empty();
  switch (Source) {
  case TSource::NotFound:
    Status = vtsNotFound;
    break;
  case TSource::File: {
    // A file the service holds but has not analysed has no results member at all (or no
    // attributes): nothing is being analysed that waiting would bring, so it counts as not known
    // and is uploaded or analysed. Results that are there but name no engine (null, [], {}) are
    // a report without a verdict.
    const bool analysed = attributes.is_object() && attributes.contains("last_analysis_results");
    Status = Member(*Json, "data").is_object() ? (analysed ? vtsReady : vtsNotFound) : vtsError;
    results = &Member(attributes, "last_analysis_results");
    break;
  }
  case TSource::Analysis: {
    const std::wstring state = Text(Member(attributes, "status"));
    Status = state == L"completed"                           ? vtsReady
             : state == L"queued" || state == L"in-progress" ? vtsQueued
                                                             : vtsError;
    results = &Member(attributes, "results");
    break;
  }
  }
  // Results of an analysis are complete only once it is: a queued one shows none.
  if (Status != vtsReady)
    return;
  if (readApart) {
    ItemList = std::move(*Read);
  } else if (results && results->is_object()) {
    ItemList.reserve(results->size());
    for (const auto& [engine, data] : results->items())
      ItemList.push_back(TVirusTotalV3ReportItem::FromMember(engine, data));
  }
  Tally = TallyVerdicts(*this);
}

int32_t TVirusTotalV3Report::GetResponseCode() const {
  // The v2 codes of the same states, for readers that show the code.
  switch (Status) {
  case vtsReady:
    return 1;
  case vtsNotFound:
    return 0;
  case vtsQueued:
    return -2;
  default:
    return -1;
  }
}

std::wstring TVirusTotalV3Report::GetVerboseMsg() const {
  if (Source == TSource::NotFound)
    return Text(Member(Member(*Json, "error"), "message"));
  if (Source == TSource::Analysis)
    return Text(Member(Attributes(), "status"));
  return {};
}

const nlohmann::json& TVirusTotalV3Report::Attributes() const {
  return Member(Member(*Json, "data"), "attributes");
}

std::wstring TVirusTotalV3Report::HashText(const char* Name) const {
  if (Source == TSource::Analysis)
    return Text(Member(Member(Member(*Json, "meta"), "file_info"), Name));
  return Text(Member(Attributes(), Name));
}

std::wstring TVirusTotalV3Report::GetSHA256() const {
  std::wstring sha256 = HashText("sha256");
  if (sha256.empty() && Source == TSource::File)
    sha256 = Text(Member(Member(*Json, "data"), "id"));
  return sha256;
}

std::wstring TVirusTotalV3Report::AnsweredId() const {
  return Source == TSource::NotFound ? std::wstring() : Text(Member(Member(*Json, "data"), "id"));
}

std::wstring TVirusTotalV3Report::GetScanId() const {
  if (Source == TSource::Analysis)
    return Text(Member(Member(*Json, "data"), "id"));
  // A file object names no analysis; its last one is known by the file and the date, as v2's
  // identifiers were.
  const json& date = Member(Attributes(), "last_analysis_date");
  if (Source != TSource::File || !date.is_number_integer())
    return {};
  return GetSHA256() + L"-" + std::to_wstring(date.get<int64_t>());
}

double TVirusTotalV3Report::GetScanDate() const {
  return UnixDate(
      Member(Attributes(), Source == TSource::Analysis ? "date" : "last_analysis_date"));
}

std::wstring TVirusTotalV3Report::GetPermalink() const {
  return VirusTotalV3Permalink(GetSHA256());
}

IVirusTotalReportItem* TVirusTotalV3Report::GetItem(int32_t Index) const {
  if (Index < 0 || Index >= GetCount())
    throw EListError(FormatText(L"List index out of bounds (%d)", Index));
  return ItemList[static_cast<size_t>(Index)].get();
}

void TVirusTotalV3Report::Sort(const TVirusTotalReportItemComparer& Comparer) {
  if (!Comparer)
    return;
  std::stable_sort(ItemList.begin(), ItemList.end(),
                   [&Comparer](const auto& Left, const auto& Right) {
                     return Comparer(Left.get(), Right.get()) < 0;
                   });
}

// ---- TVirusTotalV3Scan -------------------------------------------------------------------------

TVirusTotalV3Scan::TVirusTotalV3Scan(TVirusTotalJson AJson, std::wstring ASha256)
    : Json(std::move(AJson)), Sha256(std::move(ASha256)) {}

std::wstring TVirusTotalV3Scan::GetScanId() const {
  return Text(Member(Member(*Json, "data"), "id"));
}

std::wstring TVirusTotalV3Scan::GetPermalink() const {
  return VirusTotalV3Permalink(Sha256);
}
