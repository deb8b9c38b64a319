// The one reading of an engine's verdict, for both interfaces of the service, and the one count
// of a report's verdicts.
#pragma once

#include <nlohmann/json.hpp>

#include "plugin/service/uVirusTotal.h"

// v2: the engine's "detected" member, and only a JSON boolean counts: true is a detection, false
// clean. Anything else (no member, null, 1, "true") is no verdict: never clean and never counted
// as a detection, whatever the engine's result text or the report's "positives" say. A remembered
// report keeps the v3 category beside it, which tells a suspicious verdict from a detection and
// why there is none.
TVerdict VerdictOfV2(const nlohmann::json& Engine);
// v3: the engine's "category", a string compared without regard to case: malicious a detection,
// suspicious its weaker kind, undetected and harmless clean; type-unsupported, timeout,
// confirmed-timeout and failure no verdict for that reason; anything else (a category the
// service adds later, no string at all) no verdict.
TVerdict VerdictOfV3(const nlohmann::json& Category);

// Counts the verdicts of the report's items: the only place where they are counted. Reports call
// it once, when they are read; readers take GetTally.
TVerdictTally TallyVerdicts(const IVirusTotalReport& Report);

// What a report says of its file as a whole, read from its tally by every view (title, summary,
// results list, JSON, the verdict line): no verdict when no engine gave one; detected when any
// engine found it malicious; suspicious when only suspicious verdicts flag it (neither detected
// nor clean); clean otherwise.
enum class TReportVerdict : uint8_t { NoVerdict, Detected, Suspicious, Clean };
TReportVerdict ReportVerdictOf(const TVerdictTally& Tally);

// Whether any engine of the report gave a verdict (GetTally().HasVerdict()). A report without one
// is "no verdict" everywhere, and it is not remembered.
bool HasEngineVerdict(const IVirusTotalReport& Report);
