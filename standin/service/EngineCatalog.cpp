// Engine names, versions and EICAR detection names, shaped like the real service's answers.
#include "standin/service/EngineCatalog.h"

#include <array>

namespace vtservice {

namespace {

// One row per engine. Every field points at a string literal, so the table needs no storage of its
// own, and a null EicarResult keeps that engine clean even when the content holds the test string.
struct Engine {
  const char* Name;
  const char* Version;
  const char* EicarResult; // nullptr: this engine does not flag the test file
};

// Roughly the line-up the service ran; a few engines ignore the test string, as real ones do.
constexpr std::array<Engine, 70> kEngines{{
    {"Bkav", "2.0.0.1", nullptr},
    {"Lionic", "7.5", "Test.File.EICAR.y!c"},
    {"Elastic", "4.0.117", "eicar"},
    {"MicroWorld-eScan", "14.0.409.0", "EICAR-Test-File"},
    {"ClamAV", "1.2.1.0", "Win.Test.EICAR_HDB-1"},
    {"CMC", "2.4.2022.1", "Eicar.test.file"},
    {"CAT-QuickHeal", "22.00", "EICAR.TestFile"},
    {"Skyhigh", "v2021.2.0+4045", "EICAR test file"},
    {"McAfee", "6.0.6.653", "EICAR test file"},
    {"Malwarebytes", "4.5.5.54", "EICAR-AV-Test"},
    {"Zillya", "2.0.0.4972", "EICAR.TestFile"},
    {"Sangfor", "2.23.0.0", "EICAR-Test-File"},
    {"K7AntiVirus", "12.123.50384", "EICAR_Test_File"},
    {"K7GW", "12.123.50384", "EICAR_Test_File"},
    {"Baidu", "1.0.0.2", "Win32.Test.Eicar.a"},
    {"VirIT", "9.5.600", "EICAR-Test-File"},
    {"Symantec", "1.21.0.0", "EICAR Test String"},
    {"tehtris", "v0.1.4", "EICAR"},
    {"ESET-NOD32", "28304", "Eicar test file"},
    {"APEX", "6.476", "EICAR Anti-Virus Test File"},
    {"TrendMicro-HouseCall", "10.0.0.1040", "Eicar_test_file"},
    {"Avast", "23.9.8494.0", "EICAR Test-NOT virus!!!"},
    {"Cynet", "4.0.0.27", "Malicious (score: 99)"},
    {"Kaspersky", "22.0.1.28", "EICAR-Test-File"},
    {"BitDefender", "7.2", "EICAR-Test-File (not a virus)"},
    {"NANO-Antivirus", "1.0.146.25796", "Marker.Dos.EICAR-Test-File.dyb"},
    {"SUPERAntiSpyware", "5.6.0.1032", "NotAThreat.EICAR[TestFile]"},
    {"Tencent", "1.0.0.1", "EICAR.TEST.NOT-A-VIRUS"},
    {"Emsisoft", "2022.6.0.32461", "EICAR-Test-File (not a virus) (B)"},
    {"F-Secure", "18.10.1547.307", "EICAR_Test_File"},
    {"DrWeb", "7.0.61.8090", "EICAR Test File (NOT a Virus!)"},
    {"VIPRE", "6.0.0.35", "EICAR-Test-File (not a virus)"},
    {"TrendMicro", "11.0.0.1006", "Eicar_test_file"},
    {"FireEye", "35.24.1.0", "EICAR-Test-File (not a virus)"},
    {"Sophos", "2.4.3.0", "EICAR-AV-Test"},
    {"Ikarus", "6.2.4.0", "EICAR-Test-File"},
    {"GData", "A:25.36960B:27.33660", "EICAR_TEST_FILE"},
    {"Jiangmin", "16.0.100", "EICAR-Test-File"},
    {"Webroot", "1.0.0.403", "W32.Eicar.Testvirus.Gen"},
    {"Varist", "6.5.1.2", "EICAR_Test_File"},
    {"Avira", "8.3.3.16", "Eicar-Test-Signature"},
    {"Antiy-AVL", "3.0", "TestFile/Win32.EICAR"},
    {"Kingsoft", "2017.9.26.565", "Test.eicar.aa"},
    {"Gridinsoft", "1.0.137.174", "Test.File.EICAR.cc"},
    {"Xcitium", "36124", "Malware@#2975xfk8s2pq1"},
    {"Arcabit", "2022.0.0.18", "EICAR-Test-File (not a virus)"},
    {"ViRobot", "2014.3.20.0", "EICAR-test"},
    {"ZoneAlarm", "1.0", "EICAR-Test-File"},
    {"Microsoft", "1.1.23110.2", "Virus:DOS/EICAR_Test_File"},
    {"Google", "1698224499", "Detected"},
    {"AhnLab-V3", "3.24.2.10365", "Virus/EICAR_Test_File"},
    {"Acronis", "1.2.0.121", nullptr},
    {"VBA32", "5.0.0", "EICAR-Test-File"},
    {"ALYac", "1.1.3.1", "Misc.Eicar-Test-File"},
    {"MAX", "2023.1.4.1", "malware (ai score=100)"},
    {"Panda", "4.6.4.2", "EICAR-AV-TEST-FILE"},
    {"Zoner", "2.2.2.0", "EICAR.Test.File-NoVirus.250"},
    {"Rising", "25.0.0.27", "EICAR-Test-File (CLASSIC)"},
    {"Yandex", "5.5.2.24", "EICAR_test_file"},
    {"SentinelOne", "23.3.0.3", "Static AI - Malicious COM"},
    {"MaxSecure", "1.0.0.1", "Virus.EICAR_Test_File"},
    {"Fortinet", "7.0.30.0", "EICAR_TEST_FILE"},
    {"AVG", "23.9.8494.0", "EICAR Test-NOT virus!!!"},
    {"Cybereason", "1.2.449", nullptr},
    {"DeepInstinct", "5.0.0.8", "MALICIOUS"},
    {"CrowdStrike", "1.0", nullptr},
    {"Alibaba", "0.3.0.5", "Virus:Any/EICAR_Test_File.534838ff"},
    {"Trapmine", "4.0.14.97", nullptr},
    {"Paloalto", "0.9.0.1003", nullptr},
    {"BitDefenderFalx", "2.0.936.0", nullptr},
}};

// ContainsEicar searches for exactly this byte sequence, case and all. The doubled backslash in
// the literal is a single byte of the string.
constexpr std::string_view kEicar =
    "X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";

// Formats the UTC date of a time as eight digits, year then month then day. The 16-byte buffer
// leaves room for those digits and the terminator.
std::string UpdateDate(std::time_t when) {
  std::tm tm{};
  gmtime_r(&when, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &tm);
  return text;
}

} // namespace

// This is a plain substring search, so the test string counts wherever it sits, with anything
// before or after it. Empty content never matches.
bool ContainsEicar(std::string_view content) {
  return content.find(kEicar) != std::string_view::npos;
}

// The result is an ordered_json object, so engines come out in table order rather than sorted by
// name. The index counts the rows, so each engine's lag depends only on its place in the table.
nlohmann::ordered_json ScanResults(bool eicar, std::time_t scanTime) {
  nlohmann::ordered_json scans = nlohmann::ordered_json::object();
  std::size_t index = 0;
  for (const Engine& engine : kEngines) {
    // Signature updates lag the scan by up to two days, varying from engine to engine.
    std::time_t updated = scanTime - static_cast<std::time_t>((index * 7) % 3) * 86400;
    // An engine detects only when both hold: the content carried the test string and the engine
    // has a result for it. Clean content leaves every engine undetected.
    bool detected = eicar && engine.EicarResult != nullptr;
    nlohmann::ordered_json item;
    item["detected"] = detected;
    item["version"] = engine.Version;
    // Both branches are wrapped as ordered_json so the conditional has one type. An undetected
    // engine gets a JSON null result.
    item["result"] = detected ? nlohmann::ordered_json(engine.EicarResult) : nullptr;
    item["update"] = UpdateDate(updated);
    scans[engine.Name] = std::move(item);
    ++index;
  }
  return scans;
}

} // namespace vtservice
