// Verdicts read strictly, in one place for both interfaces.
#include "plugin/service/uVerdict.h"

#include <algorithm>
#include <string_view>

#include "plugin/service/uVirusTotal.h"

namespace {

bool SameWord(std::string_view Text, std::string_view Word) {
  return std::equal(Text.begin(), Text.end(), Word.begin(), Word.end(), [](char A, char B) {
    return (A >= 'A' && A <= 'Z' ? static_cast<char>(A - 'A' + 'a') : A) == B;
  });
}

} // namespace

TVerdict VerdictOfV2(const nlohmann::json& Engine) {
  if (!Engine.is_object())
    return TVerdict::None;
  const auto Detected = Engine.find("detected");
  if (Detected == Engine.end() || !Detected->is_boolean())
    return TVerdict::None;
  return Detected->get<bool>() ? TVerdict::Detected : TVerdict::Clean;
}

TVerdict VerdictOfV3(const nlohmann::json& Category) {
  if (!Category.is_string())
    return TVerdict::None;
  const std::string& Text = Category.get_ref<const std::string&>();
  if (SameWord(Text, "malicious") || SameWord(Text, "suspicious"))
    return TVerdict::Detected;
  if (SameWord(Text, "undetected") || SameWord(Text, "harmless"))
    return TVerdict::Clean;
  return TVerdict::None;
}

bool HasEngineVerdict(const IVirusTotalReport& Report) {
  for (int32_t i = 0; i < Report.GetCount(); ++i)
    if (!Report.GetItem(i)->GetNoVerdict())
      return true;
  return false;
}
