// The outcomes of a check as one JSON document.
#include "plugin/check/uCheckOutcome.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/DateTime.h"
#include "platform/Text.h"
#include "plugin/service/uVerdict.h"

namespace {

// Reported and NoVerdict are both named from the report's tally through ReportVerdictOf, not from
// the kind. Any kind not listed, NotChecked included, gives "not checked".
const char* VerdictName(const TCheckOutcome& Outcome) {
  switch (Outcome.Kind) {
  case TCheckOutcome::Reported:
  case TCheckOutcome::NoVerdict: {
    // A report in which no engine gave a verdict says nothing of the file: never "clean"; one
    // that only suspicious verdicts flag is neither clean nor detected.
    if (!Outcome.Report)
      return "no verdict";
    switch (ReportVerdictOf(Outcome.Report->GetTally())) {
    case TReportVerdict::Detected:
      return "detected";
    case TReportVerdict::Suspicious:
      return "suspicious";
    case TReportVerdict::Clean:
      return "clean";
    default:
      return "no verdict";
    }
  }
  case TCheckOutcome::NotKnown:
  case TCheckOutcome::NotUploaded:
    return "not known";
  case TCheckOutcome::NothingToCheck:
    return "nothing to check";
  case TCheckOutcome::NotFound:
    return "not found";
  case TCheckOutcome::Stopped:
    return "stopped";
  case TCheckOutcome::Failed:
  case TCheckOutcome::TooLarge:
  case TCheckOutcome::TooLargeForService:
    return "error";
  default:
    return "not checked";
  }
}

// What a verdict shared by several kinds does not tell apart.
const char* ReasonName(TCheckOutcome::TKind Kind) {
  switch (Kind) {
  case TCheckOutcome::TooLarge:
    return "too large";
  case TCheckOutcome::TooLargeForService:
    return "too large for the service";
  case TCheckOutcome::NotUploaded:
    return "not uploaded";
  default:
    // Null for the kinds whose verdict already tells them apart, so OutcomeJson then writes no
    // "reason" member.
    return nullptr;
  }
}

const char* StageName(TCheckStage Stage) {
  switch (Stage) {
  case TCheckStage::Reading:
    return "reading";
  case TCheckStage::LookingUp:
    return "looking up";
  case TCheckStage::Reanalysing:
    return "re-analysis";
  case TCheckStage::Uploading:
    return "uploading";
  case TCheckStage::Waiting:
    return "waiting";
  case TCheckStage::Polling:
    return "polling";
  case TCheckStage::Shown:
    return "report shown";
  default:
    // Starting and any value not listed above read as "starting".
    return "starting";
  }
}

// The service's category where it names one; the v2 interface tells only detected or not.
std::string Category(const IVirusTotalReportItem& Item) {
  // A category the service names wins. The verdict and detected flag are consulted only when it
  // names none, and no verdict is checked before suspicious.
  if (const std::wstring Named = Item.GetCategory(); !Named.empty())
    return WideToUtf8(Named);
  if (IsNoVerdict(Item.GetVerdict()))
    return "no verdict";
  if (Item.GetVerdict() == TVerdict::Suspicious)
    return "suspicious";
  return Item.GetDetected() ? "malicious" : "undetected";
}

// "2026-12-01 10:20:30", in the service's own time as it gave it.
std::string DateText(double Date) {
  const TDateParts Parts = DecodeDateTime(Date);
  char Text[32];
  // Each field is zero-padded, e.g. month 3 gives "03". The 19 characters of a four-digit year fit
  // in the 32-byte buffer.
  std::snprintf(Text, sizeof Text, "%04d-%02d-%02d %02d:%02d:%02d", Parts.Year, Parts.Month,
                Parts.Day, Parts.Hour, Parts.Minute, Parts.Second);
  return Text;
}

// Two shapes. With a report it returns early with the tally, link and results, and no "error".
// Without one it carries "reason" and "stopped_at" where they apply, and always "error", even when
// Message is empty.
nlohmann::json OutcomeJson(const TCheckOutcome& Outcome) {
  nlohmann::json File = nlohmann::json::object();
  if (!Outcome.Path.empty())
    File["path"] = WideToUtf8(Outcome.Path);
  if (!Outcome.Hash.empty())
    File["hash"] = WideToUtf8(Outcome.Hash);
  // The outcome's own digest is preferred; the report's is taken only when the outcome has none.
  std::wstring Sha256 = Outcome.Sha256;
  if (Outcome.Report) {
    const IVirusTotalReport& Report = *Outcome.Report;
    if (Sha256.empty())
      Sha256 = Report.GetSHA256();
    nlohmann::json Results = nlohmann::json::array();
    for (int32_t i = 0; i < Report.GetCount(); ++i) {
      const IVirusTotalReportItem& Item = *Report.GetItem(i);
      const std::wstring Result = Item.GetResult();
      nlohmann::json Engine = {{"engine", WideToUtf8(Item.GetEngine())},
                               {"version", WideToUtf8(Item.GetVersion())},
                               {"category", Category(Item)},
                               {"result", nullptr}};
      if (!Result.empty())
        Engine["result"] = WideToUtf8(Result);
      Results.push_back(std::move(Engine));
    }
    File["sha256"] = WideToUtf8(Sha256);
    File["verdict"] = VerdictName(Outcome);
    File["detected"] = Report.GetTally().Detected;
    File["suspicious"] = Report.GetTally().Suspicious;
    File["engines"] = Report.GetTally().Engines;
    File["link"] = WideToUtf8(Outcome.Link);
    // A date of 0 or less is treated as absent, and "scan_date" is left out.
    if (const double Date = Report.GetScanDate(); Date > 0)
      File["scan_date"] = DateText(Date);
    File["results"] = std::move(Results);
    return File;
  }
  if (!Sha256.empty())
    File["sha256"] = WideToUtf8(Sha256);
  File["verdict"] = VerdictName(Outcome);
  if (const char* Reason = ReasonName(Outcome.Kind))
    File["reason"] = Reason;
  if (Outcome.Kind == TCheckOutcome::Stopped)
    File["stopped_at"] = StageName(Outcome.Stage);
  File["error"] = {{"message", WideToUtf8(Outcome.Message)}};
  return File;
}

} // namespace

TCheckOutcome OutcomeOf(TCheckOutcome::TKind Kind, const std::wstring& Message, TCheckStage Stage) {
  // Only Kind, Message and Stage are set; path, hash, report and link stay empty for the caller to
  // fill.
  TCheckOutcome Outcome;
  Outcome.Kind = Kind;
  Outcome.Message = Message;
  Outcome.Stage = Stage;
  return Outcome;
}

std::string TCheckOutcomes::ToJson() const {
  nlohmann::json Files = nlohmann::json::array();
  // Files appear in the order they were added.
  for (const TCheckOutcome& Outcome : FOutcomes)
    Files.push_back(OutcomeJson(Outcome));
  // Text that is not UTF-8 cannot come from WideToUtf8; replace rather than throw regardless.
  return nlohmann::json{{"files", std::move(Files)}}.dump(-1, ' ', false,
                                                          nlohmann::json::error_handler_t::replace);
}
