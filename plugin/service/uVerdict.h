// The one reading of an engine's verdict, for both interfaces of the service.
#pragma once

#include <nlohmann/json.hpp>

class IVirusTotalReport;

enum class TVerdict { Detected, Clean, None };

// v2: the engine's "detected" member, and only a JSON boolean counts: true is a detection, false
// clean. Anything else (no member, null, 1, "true") is no verdict: never clean and never counted
// as a detection, whatever the engine's result text or the report's "positives" say.
TVerdict VerdictOfV2(const nlohmann::json& Engine);
// v3: the engine's "category", a string compared without regard to case: malicious and
// suspicious are detections, undetected and harmless clean; anything else (timeout, failure,
// type-unsupported, a category the service adds later, no string at all) is no verdict.
TVerdict VerdictOfV3(const nlohmann::json& Category);

// Whether any engine of the report gave a verdict. A report without one (no engines at all, or
// none that gave a verdict) says nothing about the file: it is not "0 of 0, clean", and it is
// not remembered.
bool HasEngineVerdict(const IVirusTotalReport& Report);
