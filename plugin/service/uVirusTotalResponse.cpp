// The service's answers: status, report fields, engine items with their dates, sorting.
#include "plugin/service/uVirusTotalResponse.h"

#include <algorithm>
#include <cmath>

#include "platform/DateTime.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "plugin/service/uVerdict.h"
#include "plugin/service/uVirusTotal.h"
#include "plugin/service/uVirusTotalRequest.h"

namespace {

using nlohmann::json;

// Members are looked up at the time of the call; anything but an object has no members.
const json* FindMember(const json& Object, const char* Name) {
  if (!Object.is_object())
    return nullptr;
  const auto it = Object.find(Name);
  return it == Object.end() ? nullptr : &*it;
}

std::wstring TextOf(const json* Value) {
  if (!Value || Value->is_null())
    return {};
  if (Value->is_string())
    return Utf8ToWide(Value->get_ref<const std::string&>());
  // Numbers, booleans, arrays and objects read as their JSON text.
  return Utf8ToWide(Value->dump(-1, ' ', false, json::error_handler_t::replace));
}

int64_t IntegerOf(const json* Value) {
  if (!Value)
    return 0;
  if (Value->is_number_integer() || Value->is_number_unsigned())
    return Value->is_number_unsigned() ? static_cast<int64_t>(Value->get<uint64_t>())
                                       : Value->get<int64_t>();
  if (Value->is_number_float()) {
    const double v = std::trunc(Value->get<double>());
    // Beyond the range of a 64-bit integer (or NaN) there is no sensible integer value.
    if (v >= -9.2e18 && v <= 9.2e18)
      return static_cast<int64_t>(v);
  }
  return 0;
}

// A decimal integer made of digits only (with an optional sign), or -1 when the text is not one
// or does not fit 32 bits.
int32_t DecimalOrMinusOne(std::wstring_view Text) {
  size_t i = 0;
  bool negative = false;
  if (!Text.empty() && (Text[0] == L'+' || Text[0] == L'-')) {
    negative = Text[0] == L'-';
    i = 1;
  }
  if (i == Text.size())
    return -1;
  int64_t value = 0;
  for (; i < Text.size(); ++i) {
    if (Text[i] < L'0' || Text[i] > L'9')
      return -1;
    value = value * 10 + (Text[i] - L'0');
    if (value > INT32_MAX + int64_t{1})
      return -1;
  }
  value = negative ? -value : value;
  return value < INT32_MIN || value > INT32_MAX ? -1 : static_cast<int32_t>(value);
}

// "YYYY-MM-DD HH:MM:SS": the date plus the time of day; an invalid time counts as midnight.
double ParseScanDate(const std::wstring& S) {
  if (S.size() < 19 || S[4] != L'-' || S[7] != L'-' || S[10] != L' ' || S[13] != L':' ||
      S[16] != L':')
    return 0;
  const auto part = [&S](size_t from, size_t count) {
    return DecimalOrMinusOne(std::wstring_view(S).substr(from, count));
  };
  const int year = part(0, 4), month = part(5, 2), day = part(8, 2);
  if (!IsValidDate(year, month, day))
    return 0;
  const int hour = part(11, 2), minute = part(14, 2), second = part(17, 2);
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    return EncodeDateTime(year, month, day);
  return EncodeDateTime(year, month, day, hour, minute, second);
}

// "YYYYMMDD" as one decimal number: that day at midnight, or 0.
double ParseUpdateDate(const std::wstring& S) {
  const int32_t n = DecimalOrMinusOne(S);
  if (n <= 0)
    return 0;
  const int year = n / 10000, month = (n / 100) % 100, day = n % 100;
  return IsValidDate(year, month, day) ? EncodeDateTime(year, month, day) : 0;
}

} // namespace

// ---- TVirusTotalResponse -----------------------------------------------------------------------

TVirusTotalResponse::TVirusTotalResponse(TVirusTotalJson AJson) : Json(std::move(AJson)) {}

TVirusTotalStatus TVirusTotalResponse::GetStatus() const {
  switch (GetResponseCode()) {
  case 1:
    return vtsReady;
  case 0:
    return vtsNotFound;
  case -2:
    return vtsQueued;
  default:
    return vtsError;
  }
}

int32_t TVirusTotalResponse::GetResponseCode() const {
  // Only the low 32 bits count, as for any 32-bit reader of the member.
  return static_cast<int32_t>(static_cast<uint32_t>(ReadInteger("response_code")));
}

std::wstring TVirusTotalResponse::GetVerboseMsg() const {
  return ReadText("verbose_msg");
}

std::wstring TVirusTotalResponse::ReadText(const char* Name) const {
  return TextOf(FindMember(*Json, Name));
}

int64_t TVirusTotalResponse::ReadInteger(const char* Name) const {
  return IntegerOf(FindMember(*Json, Name));
}

// ---- TVirusTotalReportItem ---------------------------------------------------------------------

TVirusTotalReportItem::TVirusTotalReportItem(std::wstring AEngine, const nlohmann::json& Data) {
  Engine = std::move(AEngine);
  Version = TextOf(FindMember(Data, "version"));
  Verdict = VerdictOfV2(Data);
  Result = TextOf(FindMember(Data, "result"));
  Update = ParseUpdateDate(TextOf(FindMember(Data, "update")));
  // The service's v2 answers name no category; a remembered report keeps the v3 one.
  Category = TextOf(FindMember(Data, "category"));
}

// ---- TVirusTotalReport -------------------------------------------------------------------------

TVirusTotalReport::TVirusTotalReport(TVirusTotalJson AJson)
    : TVirusTotalResponse(std::move(AJson)) {
  const json* scans = FindMember(*Json, "scans");
  if (!scans || !scans->is_object())
    return;
  ItemList.reserve(scans->size());
  for (const auto& [engine, data] : scans->items())
    ItemList.push_back(std::make_unique<TVirusTotalReportItem>(Utf8ToWide(engine), data));
  Tally = TallyVerdicts(*this);
}

TVirusTotalReport::TVirusTotalReport(TVirusTotalJson AJson, TItems AItems)
    : TVirusTotalResponse(std::move(AJson)), ItemList(std::move(AItems)) {
  Tally = TallyVerdicts(*this);
}

std::shared_ptr<TVirusTotalReport> TVirusTotalReport::Read(std::string_view Body) {
  TJsonItemList<TVirusTotalReportItem> Scans(
      [](const std::string& Name, const nlohmann::json& Value) {
        return std::make_unique<TVirusTotalReportItem>(Utf8ToWide(Name), Value);
      });
  TVirusTotalJson Json = VirusTotalParseBody(Body, {"scans"}, Scans);
  return std::make_shared<TVirusTotalReport>(std::move(Json), Scans.Take());
}

double TVirusTotalReport::GetScanDate() const {
  return ParseScanDate(ReadText("scan_date"));
}

IVirusTotalReportItem* TVirusTotalReport::GetItem(int32_t Index) const {
  if (Index < 0 || Index >= GetCount())
    throw EListError(FormatText(L"List index out of bounds (%d)", Index));
  return ItemList[static_cast<size_t>(Index)].get();
}

void TVirusTotalReport::Sort(const TVirusTotalReportItemComparer& Comparer) {
  if (!Comparer)
    return;
  // Stable, so that sorting again with the same comparer never reshuffles equal items.
  std::stable_sort(ItemList.begin(), ItemList.end(),
                   [&Comparer](const auto& Left, const auto& Right) {
                     return Comparer(Left.get(), Right.get()) < 0;
                   });
}
