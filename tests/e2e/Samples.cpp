// Sample reports and the texts derived from them.
#include "Samples.h"

#include <fstream>

#include "CheckHarness.h"
#include "platform/DateTime.h"
#include "platform/Format.h"
#include "platform/Locale.h"
#include "platform/Sha256.h"
#include "platform/Text.h"
#include "plugin/uMessages.h"

namespace e2e {

std::string Sha256Hex(const std::string& Content) {
  TSha256 Digest;
  Digest.Update(Content.data(), Content.size());
  return WideToUtf8(TSha256::ToHex(Digest.Final()));
}

std::string KnownReportFile(const vt::test::ScratchDir& Dir, const std::string& Content,
                            const nlohmann::json& Report) {
  // The one-key object maps the lowercase hex hash to Report; the file name reuses that hash's
  // first eight digits.
  const nlohmann::json Known = {{Sha256Hex(Content), Report}};
  return Dir.Write("known-" + Sha256Hex(Content).substr(0, 8) + ".json", Known.dump()).string();
}

nlohmann::json ThreeEngineReport() {
  return {{"scan_date", ThreeEngineScanDate},
          {"scan_id", "three-engine-scan"},
          {"permalink", "https://www.virustotal.com/gui/file/three-engine-scan"},
          {"scans",
           {{"Beta", {{"detected", true}, {"version", "2.0"}, {"result", "Trojan.Beta"}}},
            {"alpha", {{"detected", true}, {"version", ""}, {"result", "Worm.Alpha"}}},
            {"Gamma", {{"detected", false}, {"version", "3"}, {"result", nullptr}}}}}};
}

std::wstring ThreeEngineDateText() {
  const double Date = EncodeDateTime(2014, 2, 3, 17, 5, 9);
  return LocaleShortDate(Date) + L" " + LocaleLongTime(Date);
}

std::wstring ThreeEngineSummary() {
  // The counts follow ThreeEngineReport: Beta and alpha detect (2), Gamma is clean (1), three
  // engines in all.
  return FormatText(Msg(MSummary), 2) + L", " + FormatText(Msg(MSummaryClean), 1) + L", " +
         FormatText(Msg(MSummaryEngines), 3) + L", " +
         FormatText(Msg(MSummaryScanned), ThreeEngineDateText());
}

std::wstring ReportRow(const std::wstring& Caption, size_t Width, const std::wstring& Verdict) {
  // Cutting before padding gives every row exactly Width characters: "ab" at Width 4 becomes "ab
  // ", and "abcdef" becomes "abcd".
  std::wstring Column = Caption.substr(0, Width);
  Column.resize(Width, L' ');
  return Column + L"  |  " + Verdict;
}

} // namespace e2e
