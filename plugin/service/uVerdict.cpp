// Verdicts read strictly, and counted, in one place for both interfaces.
#include "plugin/service/uVerdict.h"

#include <algorithm>
#include <string_view>

namespace {

// Only Text's ASCII capitals are lowered, so Word must be given in lower case, and lengths must
// match: "Malicious" matches "malicious", "malicious " does not.
bool SameWord(std::string_view Text, std::string_view Word) {
  return std::equal(Text.begin(), Text.end(), Word.begin(), Word.end(), [](char A, char B) {
    return (A >= 'A' && A <= 'Z' ? static_cast<char>(A - 'A' + 'a') : A) == B;
  });
}

} // namespace

TVerdict VerdictOfV2(const nlohmann::json& Engine) {
  if (!Engine.is_object())
    return TVerdict::Absent;
  const auto Category = Engine.find("category");
  // The v2 category is read with the v3 words, so it can stand in for or refine "detected".
  const TVerdict Named = Category == Engine.end() ? TVerdict::Absent : VerdictOfV3(*Category);
  const auto Detected = Engine.find("detected");
  // Without a boolean "detected", only a category IsNoVerdict accepts is kept; a clean or
  // malicious category alone gives Absent.
  if (Detected == Engine.end() || !Detected->is_boolean())
    return IsNoVerdict(Named) ? Named : TVerdict::Absent;
  if (!Detected->get<bool>())
    return TVerdict::Clean;
  // A detection whose category reads "suspicious" stays Suspicious; any other detected=true, with
  // or without a category, is Detected.
  return Named == TVerdict::Suspicious ? TVerdict::Suspicious : TVerdict::Detected;
}

TVerdict VerdictOfV3(const nlohmann::json& Category) {
  if (!Category.is_string())
    return TVerdict::Absent;
  const std::string& Text = Category.get_ref<const std::string&>();
  if (SameWord(Text, "malicious"))
    return TVerdict::Detected;
  if (SameWord(Text, "suspicious"))
    return TVerdict::Suspicious;
  if (SameWord(Text, "undetected") || SameWord(Text, "harmless"))
    return TVerdict::Clean;
  if (SameWord(Text, "type-unsupported"))
    return TVerdict::Unsupported;
  if (SameWord(Text, "timeout") || SameWord(Text, "confirmed-timeout"))
    return TVerdict::Timeout;
  if (SameWord(Text, "failure"))
    return TVerdict::Failure;
  return TVerdict::Absent;
}

TVerdictTally TallyVerdicts(const IVirusTotalReport& Report) {
  TVerdictTally Tally;
  Tally.Engines = Report.GetCount();
  for (int32_t i = 0; i < Tally.Engines; ++i) {
    switch (Report.GetItem(i)->GetVerdict()) {
    case TVerdict::Detected:
      ++Tally.Detected;
      break;
    case TVerdict::Suspicious:
      ++Tally.Suspicious;
      break;
    case TVerdict::Clean:
      ++Tally.Clean;
      break;
    // Absent, Unsupported, Timeout and Failure all land here, so the four counts add up to
    // Engines.
    default:
      ++Tally.NoVerdict;
      break;
    }
  }
  return Tally;
}

TReportVerdict ReportVerdictOf(const TVerdictTally& Tally) {
  if (!Tally.HasVerdict())
    return TReportVerdict::NoVerdict;
  // Detection outranks suspicion: 1 detected and 3 suspicious engines give Detected.
  if (Tally.Detected > 0)
    return TReportVerdict::Detected;
  return Tally.Suspicious > 0 ? TReportVerdict::Suspicious : TReportVerdict::Clean;
}

bool HasEngineVerdict(const IVirusTotalReport& Report) {
  return Report.GetTally().HasVerdict();
}
