// TReportStore: reports as small JSON files of their own, written atomically, read with care.
#include "plugin/check/uReportStore.h"

#include <chrono>
#include <cwctype>

#include <nlohmann/json.hpp>

#include "platform/DateTime.h"
#include "platform/FileStore.h"
#include "platform/Format.h"
#include "platform/Path.h"
#include "platform/PrivateFolder.h"
#include "platform/Sha256.h"
#include "platform/Text.h"
#include "plugin/service/uVerdict.h"
#include "plugin/service/uVirusTotalRequest.h"
#include "plugin/service/uVirusTotalResponse.h"

namespace {

constexpr int FormatVersion = 1;
// Members of our own beside the service's: names the service never uses.
constexpr const char* FormatMember = "far_plugin_format";
constexpr const char* SavedMember = "far_plugin_saved";
// No report was saved before 2000 (2000-01-01 00:00:00 UTC): an earlier time is a forged one.
constexpr int64_t EarliestSave = 946684800;

std::string DateText(double Date) {
  if (Date <= 0)
    return "";
  const TDateParts P = DecodeDateTime(Date);
  return WideToUtf8(FormatText(L"%04d-%02d-%02d %02d:%02d:%02d", P.Year, P.Month, P.Day, P.Hour,
                               P.Minute, P.Second));
}

// Each report row has one: made without the formatting engine.
std::string DayText(double Date) {
  if (Date <= 0)
    return "";
  const TDateParts P = DecodeDateTime(Date);
  std::string Text(8, '0');
  int Value = P.Year * 10000 + P.Month * 100 + P.Day;
  if (P.Year < 0 || P.Year > 9999)
    return "";
  for (size_t i = Text.size(); i-- > 0; Value /= 10)
    Text[i] = static_cast<char>('0' + Value % 10);
  return Text;
}

// Text as a JSON string: quoted, with quotes, backslashes and control characters escaped.
void AppendString(std::string& Out, const std::string& Text) {
  static const char Hex[] = "0123456789abcdef";
  Out += '"';
  for (const char C : Text) {
    const auto Byte = static_cast<unsigned char>(C);
    if (C == '"' || C == '\\') {
      Out += '\\';
      Out += C;
    } else if (Byte < 0x20) {
      Out += "\\u00";
      Out += Hex[Byte >> 4];
      Out += Hex[Byte & 0x0F];
    } else {
      Out += C;
    }
  }
  Out += '"';
}

void AppendMember(std::string& Out, const char* Name, const std::string& Text) {
  Out += '"';
  Out += Name;
  Out += "\":";
  AppendString(Out, Text);
  Out += ',';
}

// The report in the service's own report form, so that the one reader of reports reads it back,
// with our members beside it. Written out directly: a report of thousands of engines is saved
// while the user waits for its dialog, and a document tree of it costs several times more.
std::string ReportFileText(const IVirusTotalReport& Report, int64_t Now) {
  // Room for a typical engine's line taken at once: a string grown by doubling to a megabyte
  // passes through several large blocks, each new memory to the system.
  std::string Out;
  Out.reserve(1024 + static_cast<size_t>(Report.GetCount()) * 128);
  Out += '{';
  AppendMember(Out, "scan_id", WideToUtf8(Report.GetScanId()));
  AppendMember(Out, "scan_date", DateText(Report.GetScanDate()));
  AppendMember(Out, "resource", WideToUtf8(Report.GetResource()));
  AppendMember(Out, "md5", WideToUtf8(Report.GetMD5()));
  AppendMember(Out, "sha1", WideToUtf8(Report.GetSHA1()));
  AppendMember(Out, "sha256", WideToUtf8(Report.GetSHA256()));
  AppendMember(Out, "permalink", WideToUtf8(Report.GetPermalink()));
  Out += "\"scans\":{";
  for (int32_t i = 0; i < Report.GetCount(); ++i) {
    const IVirusTotalReportItem* Item = Report.GetItem(i);
    if (i > 0)
      Out += ',';
    AppendString(Out, WideToUtf8(Item->GetEngine()));
    Out += ":{";
    // An engine without a verdict is written without one; the service's category beside it
    // brings back why, and a suspicious verdict apart from a detection.
    const TVerdict Verdict = Item->GetVerdict();
    if (!Item->GetCategory().empty())
      AppendMember(Out, "category", WideToUtf8(Item->GetCategory()));
    if (!IsNoVerdict(Verdict))
      Out += Verdict == TVerdict::Clean ? "\"detected\":false," : "\"detected\":true,";
    AppendMember(Out, "version", WideToUtf8(Item->GetVersion()));
    AppendMember(Out, "result", WideToUtf8(Item->GetResult()));
    Out += "\"update\":";
    AppendString(Out, DayText(Item->GetUpdate()));
    Out += '}';
  }
  Out += "},\"response_code\":1,\"positives\":" + std::to_string(Report.GetTally().Detections()) +
         ",\"total\":" + std::to_string(Report.GetCount()) + ",\"" + FormatMember +
         "\":" + std::to_string(FormatVersion) + ",\"" + SavedMember + "\":" + std::to_string(Now) +
         "}";
  return Out;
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
  if (FFolder.empty() || !TSha256::IsHex(Sha256))
    return {};
  return IncludeTrailingPathDelimiter(FFolder) + NameOf(Sha256);
}

std::wstring TReportStore::NameOf(const std::wstring& Sha256) {
  return TSha256::LowerHex(Sha256) + L".json";
}

std::optional<TReportStore::TRemembered>
TReportStore::Find(const std::wstring& Sha256, int64_t MaxAgeSeconds, int64_t Now) const {
  std::string Bytes;
  if (FileOf(Sha256).empty() || MaxAgeSeconds <= 0)
    return std::nullopt;
  const std::unique_ptr<TPrivateFolder> Folder = TPrivateFolder::Open(FFolder, false);
  if (!Folder || !Folder->Read(NameOf(Sha256), Bytes, MaxFileBytes))
    return std::nullopt;
  // The file is outside input like any answer of the service: parsed once with the same
  // reader (nesting depth included), and every member checked before it is used.
  try {
    // The engines are made into items as they are read, the rest kept as a document.
    std::shared_ptr<TVirusTotalReport> Report = TVirusTotalReport::Read(Bytes);
    const nlohmann::json& Document = Report->Document();
    const auto Format = Document.find(FormatMember);
    const auto Saved = Document.find(SavedMember);
    if (!Document.is_object() || Format == Document.end() || *Format != FormatVersion ||
        Saved == Document.end() || !Saved->is_number_integer())
      return std::nullopt;
    // A time in the future or before any save is damage; between the two the age cannot
    // overflow.
    const int64_t SavedAt = Saved->get<int64_t>();
    if (SavedAt < EarliestSave || SavedAt > Now || Now - SavedAt > MaxAgeSeconds)
      return std::nullopt;
    if (Report->GetStatus() != vtsReady ||
        TSha256::LowerHex(Report->GetSHA256()) != TSha256::LowerHex(Sha256))
      return std::nullopt;
    return TRemembered{std::move(Report), SavedAt};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool TReportStore::Save(const IVirusTotalReport& Report, int64_t Now) const {
  // A report without a verdict says nothing worth keeping: the next check asks again.
  if (FileOf(Report.GetSHA256()).empty() || !HasEngineVerdict(Report))
    return false;
  try {
    const std::unique_ptr<TPrivateFolder> Folder = TPrivateFolder::Open(FFolder, true);
    if (!Folder)
      return false;
    // What Find would refuse to read is not written: it would never be reused, and would be
    // written again on every check of the file.
    const std::string Text = ReportFileText(Report, Now);
    if (Text.size() > MaxFileBytes)
      return false;
    // A remembered report is a copy of what the service holds: a power cut may cost it (the damaged
    // or missing file is asked for again), while waiting for the disk would cost every check.
    Folder->Write(NameOf(Report.GetSHA256()), Text, TWriteDurability::System);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
