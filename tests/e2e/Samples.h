// Sample reports for the stand-in service and the texts the plugin derives from them.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/ServiceProcess.h"

namespace e2e {

// Lowercase hexadecimal SHA-256 of Content.
std::string Sha256Hex(const std::string& Content);

// Writes a --known file to Dir holding Report for the SHA-256 of Content; returns its path.
std::string KnownReportFile(const vt::test::ScratchDir& Dir, const std::string& Content,
                            const nlohmann::json& Report);

// Three engines in an order that sorting changes: Beta and alpha detect, Gamma does not.
nlohmann::json ThreeEngineReport();
constexpr const char* ThreeEngineScanDate = "2014-02-03 17:05:09";

// The scan date of ThreeEngineReport as the plugin writes it in the user's locale.
std::wstring ThreeEngineDateText();

// The report dialog's summary of ThreeEngineReport: "Detected 2, clean 1, engines 3, scanned
// DATE" in the run's language.
std::wstring ThreeEngineSummary();

// A row of the report list: the caption padded (or cut) to Width, then the verdict.
std::wstring ReportRow(const std::wstring& Caption, size_t Width, const std::wstring& Verdict);

} // namespace e2e
