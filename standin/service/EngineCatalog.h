// The anti-virus engines the stand-in service pretends to run, and the verdicts they give.
#pragma once

#include <ctime>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vtservice {

// True when the content carries the EICAR anti-virus test string anywhere.
bool ContainsEicar(std::string_view content);

// The "scans" member of a report made at scanTime: one entry per engine, in the service's order,
// each with "detected", "version", "result" (null when clean) and "update" (YYYYMMDD).
nlohmann::ordered_json ScanResults(bool eicar, std::time_t scanTime);

} // namespace vtservice
