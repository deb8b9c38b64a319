// TReportStore: reports as small JSON files of their own, written atomically, read with care.
#include "plugin/uReportStore.h"

#include <chrono>
#include <cwctype>

#include <nlohmann/json.hpp>

#include "platform/DateTime.h"
#include "platform/FileStore.h"
#include "platform/Format.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "plugin/uVirusTotalRequest.h"

namespace {

// A report is a few tens of kilobytes; anything far larger is not one of ours.
constexpr std::size_t MaxFileBytes = 4 * 1024 * 1024;
constexpr int FormatVersion = 1;
// Members of our own beside the service's: names the service never uses.
constexpr const char* FormatMember = "far_plugin_format";
constexpr const char* SavedMember = "far_plugin_saved";

std::string DateText(double Date) {
  if (Date <= 0)
    return "";
  const TDateParts P = DecodeDateTime(Date);
  return WideToUtf8(FormatText(L"%04d-%02d-%02d %02d:%02d:%02d", P.Year, P.Month, P.Day, P.Hour,
                               P.Minute, P.Second));
}

std::string DayText(double Date) {
  if (Date <= 0)
    return "";
  const TDateParts P = DecodeDateTime(Date);
  return WideToUtf8(FormatText(L"%04d%02d%02d", P.Year, P.Month, P.Day));
}

// The report in the service's own report form, so that the one reader of reports reads it back.
nlohmann::json ReportJson(const IVirusTotalReport& Report) {
  nlohmann::json Scans = nlohmann::json::object();
  int Positives = 0;
  for (int32_t i = 0; i < Report.GetCount(); ++i) {
    const IVirusTotalReportItem* Item = Report.GetItem(i);
    Positives += Item->GetDetected() ? 1 : 0;
    Scans[WideToUtf8(Item->GetEngine())] = {{"detected", Item->GetDetected()},
                                            {"version", WideToUtf8(Item->GetVersion())},
                                            {"result", WideToUtf8(Item->GetResult())},
                                            {"update", DayText(Item->GetUpdate())}};
  }
  return {{"response_code", 1},
          {"scan_id", WideToUtf8(Report.GetScanId())},
          {"scan_date", DateText(Report.GetScanDate())},
          {"resource", WideToUtf8(Report.GetResource())},
          {"md5", WideToUtf8(Report.GetMD5())},
          {"sha1", WideToUtf8(Report.GetSHA1())},
          {"sha256", WideToUtf8(Report.GetSHA256())},
          {"permalink", WideToUtf8(Report.GetPermalink())},
          {"positives", Positives},
          {"total", Report.GetCount()},
          {"scans", std::move(Scans)}};
}

bool IsSha256(const std::wstring& Text) {
  if (Text.size() != 64)
    return false;
  for (const wchar_t C : Text)
    if (!((C >= L'0' && C <= L'9') || (C >= L'a' && C <= L'f') || (C >= L'A' && C <= L'F')))
      return false;
  return true;
}

std::wstring Lower(std::wstring Text) {
  for (wchar_t& C : Text)
    if (C >= L'A' && C <= L'F')
      C = static_cast<wchar_t>(C - L'A' + L'a');
  return Text;
}

} // namespace

TReportStore::TReportStore(std::wstring Folder) : FFolder(std::move(Folder)) {}

std::wstring TReportStore::DefaultFolder() {
  std::wstring Profile = EnvironmentText(L"FARLOCALPROFILE");
  if (Profile.empty())
    Profile = EnvironmentText(L"FARPROFILE");
  if (Profile.empty())
    return {};
  return IncludeTrailingPathDelimiter(Profile) + L"PluginsData" + PathDelimiter + L"VirusTotal" +
         PathDelimiter + L"Reports";
}

int64_t TReportStore::Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::wstring TReportStore::FileOf(const std::wstring& Sha256) const {
  if (FFolder.empty() || !IsSha256(Sha256))
    return {};
  return IncludeTrailingPathDelimiter(FFolder) + Lower(Sha256) + L".json";
}

std::optional<TReportStore::TRemembered>
TReportStore::Find(const std::wstring& Sha256, int64_t MaxAgeSeconds, int64_t Now) const {
  const std::wstring File = FileOf(Sha256);
  std::string Bytes;
  if (File.empty() || MaxAgeSeconds <= 0 || !ReadWholeFile(File, Bytes, MaxFileBytes))
    return std::nullopt;
  // The file is outside input like any answer of the service: parsed once with the same
  // reader (nesting depth included), and every member checked before it is used.
  try {
    const TVirusTotalJson Document = VirusTotalParseBody(Bytes);
    const auto Format = Document->find(FormatMember);
    const auto Saved = Document->find(SavedMember);
    if (!Document->is_object() || Format == Document->end() || *Format != FormatVersion ||
        Saved == Document->end() || !Saved->is_number_integer())
      return std::nullopt;
    const int64_t SavedAt = Saved->get<int64_t>();
    if (SavedAt > Now || Now - SavedAt > MaxAgeSeconds)
      return std::nullopt;
    // The file is the report itself, read by the one reader of reports without a copy.
    auto Report = std::make_shared<TVirusTotalReport>(Document);
    if (Report->GetStatus() != vtsReady || Lower(Report->GetSHA256()) != Lower(Sha256))
      return std::nullopt;
    return TRemembered{std::move(Report), SavedAt};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool TReportStore::Save(const IVirusTotalReport& Report, int64_t Now) const {
  const std::wstring File = FileOf(Report.GetSHA256());
  if (File.empty() || !EnsureFolder(FFolder))
    return false;
  try {
    nlohmann::json Document = ReportJson(Report);
    Document[FormatMember] = FormatVersion;
    Document[SavedMember] = Now;
    WriteFileAtomically(File, Document.dump());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
