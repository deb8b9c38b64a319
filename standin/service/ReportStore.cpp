// Reports kept in memory: what a known, uploaded or rescanned file reads like at each poll.
#include "standin/service/ReportStore.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include <openssl/evp.h>

#include "standin/service/EngineCatalog.h"

namespace vtservice {

namespace {

using Json = ReportStore::Json;

// The verbose_msg texts for the four answer kinds: not found, queued, finished, and rescan or
// upload accepted.
constexpr const char* kNotFound =
    "The requested resource is not among the finished, queued or pending scans";
constexpr const char* kQueued = "Your resource is queued for analysis";
constexpr const char* kFinished = "Scan finished, information embedded";
constexpr const char* kScanQueued =
    "Scan request successfully queued, come back later for the report";

// Digests a buffer in one call and returns lowercase hex via HexText.
std::string Digest(const EVP_MD* md, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(data.data(), data.size(), out, &size, md, nullptr) != 1)
    throw std::runtime_error("digest failed");
  return HexText(out, size);
}

// Identifiers are stored and looked up in lowercase, so an uppercase hash finds the same file.
std::string Lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Exactly 64 hex digits, in either case.
bool IsSha256(std::string_view text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return std::isxdigit(static_cast<unsigned char>(c));
         });
}

// The UTC time as "YYYY-MM-DD HH:MM:SS", the form ParseScanDate reads back.
std::string ScanDate(std::time_t when) {
  std::tm tm{};
  gmtime_r(&when, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

// Reads the string as UTC with timegm. Trailing text or a value that is not a string gives
// nothing.
std::optional<std::time_t> ParseScanDate(const Json& value) {
  if (!value.is_string())
    return std::nullopt;
  std::tm tm{};
  const std::string text = value.get<std::string>();
  const char* end = strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &tm);
  if (end == nullptr || *end != '\0')
    return std::nullopt;
  return timegm(&tm);
}

std::string Permalink(const std::string& sha256, std::time_t when) {
  return "https://www.virustotal.com/gui/file/" + sha256 + "/detection/f-" + sha256 + "-" +
         std::to_string(when);
}

// total counts every member of scans, while positives counts only members whose "detected" is the
// boolean true. With three engines, one detected true and one detected given as the string "true",
// total is 3 and positives is 1.
Json ReadyReport(const FileHashes& hashes, Json scans, std::time_t scanTime) {
  int positives = 0, total = 0;
  if (scans.is_object())
    for (const auto& item : scans.items()) {
      ++total;
      const Json& detected =
          item.value().is_object() ? item.value().value("detected", Json()) : Json();
      if (detected.is_boolean() && detected.get<bool>())
        ++positives;
    }
  Json report;
  report["scans"] = std::move(scans);
  // The scan_id is the sha256, a dash, then the scan time. StartAnalysis keys FAnalyses by this
  // same value.
  report["scan_id"] = hashes.Sha256 + "-" + std::to_string(scanTime);
  // A digest the service was not given is left out rather than made up: users compare these
  // with sha1sum and md5sum.
  if (!hashes.Sha1.empty())
    report["sha1"] = hashes.Sha1;
  report["response_code"] = 1;
  report["scan_date"] = ScanDate(scanTime);
  report["permalink"] = Permalink(hashes.Sha256, scanTime);
  report["verbose_msg"] = kFinished;
  report["total"] = total;
  report["positives"] = positives;
  report["sha256"] = hashes.Sha256;
  if (!hashes.Md5.empty())
    report["md5"] = hashes.Md5;
  return report;
}

// The service echoes the resource it was asked about.
Json Answer(Json document, std::string_view resource) {
  // A resource already in the document is kept. The document is passed by value, so the stored
  // report is never changed by adding the echo.
  if (!document.contains("resource"))
    document["resource"] = std::string(resource);
  return document;
}

Json NotFound(std::string_view resource) {
  Json answer;
  answer["response_code"] = 0;
  answer["resource"] = std::string(resource);
  answer["verbose_msg"] = kNotFound;
  return answer;
}

} // namespace

// Always yields all three digests, unlike AddKnown, which keeps only the digests a report gives.
FileHashes HashContent(std::string_view content) {
  return {Digest(EVP_sha256(), content), Digest(EVP_sha1(), content), Digest(EVP_md5(), content)};
}

// With both limits set, the analysis stays queued only while both remain. With Polls 2 and Seconds
// 10, a third poll at second 1 finds no polls left and gets the report. With neither set, nothing
// is ever queued.
bool ReportStore::IsQueued(const Analysis& analysis, SteadyTime tick) const {
  const bool byPolls = FPolicy.Polls > 0, bySeconds = FPolicy.Seconds > 0;
  const bool pollsLeft = analysis.QueuedAnswers < FPolicy.Polls;
  const bool timeLeft =
      std::chrono::duration<double>(tick - analysis.Started).count() < FPolicy.Seconds;
  if (byPolls && bySeconds)
    return pollsLeft && timeLeft;
  if (byPolls)
    return pollsLeft;
  if (bySeconds)
    return timeLeft;
  return false;
}

// Once the queue ends, the pending report becomes the file's last finished report. Callers do this
// under FLock before they answer.
void ReportStore::Settle(File& file, SteadyTime tick) {
  if (file.Pending && !IsQueued(*file.Pending, tick)) {
    file.LastReady = file.Pending->Ready;
    file.Pending.reset();
  }
}

// The id must already be lowercase. The SHA-256 key is tried first, then the MD5 and SHA-1
// aliases.
ReportStore::File* ReportStore::FindFile(const std::string& id) {
  if (auto it = FFiles.find(id); it != FFiles.end())
    return &it->second;
  if (auto alias = FAliases.find(id); alias != FAliases.end())
    return &FFiles.at(alias->second);
  return nullptr;
}

// Creates the file on first use and replaces its digests. An empty digest adds no alias.
ReportStore::File& ReportStore::FileFor(const FileHashes& hashes) {
  File& file = FFiles[hashes.Sha256];
  file.Hashes = hashes;
  if (!hashes.Md5.empty())
    FAliases[hashes.Md5] = hashes.Sha256;
  if (!hashes.Sha1.empty())
    FAliases[hashes.Sha1] = hashes.Sha256;
  return file;
}

// Only Pending changes and LastReady is kept, so a rescan does not hide the previous finished
// report. The file object is cleared. The caller holds FLock.
Json ReportStore::StartAnalysis(File& file, Json scans, std::time_t now, SteadyTime tick) {
  auto analysis = std::make_shared<Analysis>();
  analysis->Sha256 = file.Hashes.Sha256;
  analysis->Ready = ReadyReport(file.Hashes, std::move(scans), now);
  analysis->ScanId = analysis->Ready["scan_id"].get<std::string>();
  analysis->Started = tick;
  file.Pending = analysis;
  file.Object = Json();
  FAnalyses[analysis->ScanId] = analysis;

  Json answer;
  answer["scan_id"] = analysis->ScanId;
  if (!file.Hashes.Sha1.empty())
    answer["sha1"] = file.Hashes.Sha1;
  answer["resource"] = file.Hashes.Sha256;
  answer["response_code"] = 1;
  answer["sha256"] = file.Hashes.Sha256;
  answer["permalink"] = analysis->Ready["permalink"];
  if (!file.Hashes.Md5.empty())
    answer["md5"] = file.Hashes.Md5;
  answer["verbose_msg"] = kScanQueued;
  return answer;
}

// Validation happens before FLock is taken, so a bad report changes nothing.
void ReportStore::AddKnown(std::string_view sha256Text, Json report, std::time_t now) {
  if (!IsSha256(sha256Text))
    throw std::invalid_argument("not a SHA-256: " + std::string(sha256Text));
  if (!report.is_object() || !report.contains("scans"))
    throw std::invalid_argument("report of " + std::string(sha256Text) + " lacks \"scans\"");
  const std::string sha256 = Lowercase(sha256Text);

  // Only the digests the report gives: the others cannot be computed without the file, and a
  // made-up one would not match what sha1sum or md5sum says of it.
  FileHashes hashes{sha256, {}, {}};
  if (report.contains("sha1") && report["sha1"].is_string())
    hashes.Sha1 = Lowercase(report["sha1"].get<std::string>());
  if (report.contains("md5") && report["md5"].is_string())
    hashes.Md5 = Lowercase(report["md5"].get<std::string>());

  // Without a readable scan_date, the report is dated one day before now.
  std::time_t scanTime = ParseScanDate(report.value("scan_date", Json())).value_or(now - 86400);
  Json filled = ReadyReport(hashes, report["scans"], scanTime);
  // The report's own members are copied over the derived ones, so a given total, positives or
  // scan_id wins.
  for (auto& [key, value] : report.items())
    filled[key] = value;

  std::lock_guard lock(FLock);
  File& file = FileFor(hashes);
  file.LastReady = filled;
  file.Pending.reset();
  // If the given scan_id is not a string, no analysis entry is made and the report is reachable
  // only by its hashes.
  if (filled["scan_id"].is_string()) {
    auto analysis = std::make_shared<Analysis>();
    analysis->Sha256 = sha256;
    analysis->ScanId = Lowercase(filled["scan_id"].get<std::string>());
    analysis->Ready = filled;
    FAnalyses[analysis->ScanId] = analysis;
  }
}

void ReportStore::AddScanned(std::string_view content, std::time_t now) {
  AddScanned(HashContent(content), ContainsEicar(content), now);
}

void ReportStore::AddScanned(const FileHashes& hashes, bool eicar, std::time_t now) {
  // Scanned files are dated three days back and are ready at once, with no queued phase.
  std::time_t scanTime = now - 3 * 86400;
  Json report = ReadyReport(hashes, ScanResults(eicar, scanTime), scanTime);

  std::lock_guard lock(FLock);
  File& file = FileFor(hashes);
  file.LastReady = report;
  file.Pending.reset();
  auto analysis = std::make_shared<Analysis>();
  analysis->Sha256 = hashes.Sha256;
  analysis->ScanId = report["scan_id"].get<std::string>();
  analysis->Ready = std::move(report);
  FAnalyses[analysis->ScanId] = analysis;
}

// Turns an object with data.attributes into the report form that AddKnown takes. The SHA-256 comes
// from attributes.sha256, or else from data.id.
void ReportStore::AddFileObject(Json object, std::time_t now) {
  const Json empty = Json::object();
  const Json& data = object.is_object() ? object.value("data", empty) : empty;
  const Json& attributes = data.is_object() ? data.value("attributes", empty) : empty;
  const std::string sha256 = attributes.value("sha256", data.value("id", std::string()));
  Json report = {{"scans", Json::object()}};
  for (const char* digest : {"sha1", "md5"})
    if (attributes.contains(digest))
      report[digest] = attributes[digest];
  if (const Json& date = attributes.value("last_analysis_date", Json()); date.is_number_integer())
    report["scan_date"] = ScanDate(static_cast<std::time_t>(date.get<std::int64_t>()));
  const Json& results = attributes.value("last_analysis_results", empty);
  if (results.is_object())
    for (const auto& [engine, result] : results.items()) {
      if (!result.is_object())
        continue;
      const std::string category = result.value("category", std::string());
      Json scan = {{"category", category},
                   {"version", result.value("engine_version", Json())},
                   {"result", result.value("result", Json())},
                   {"update", result.value("engine_update", Json())}};
      // Any other category leaves "detected" out, so ReadyReport counts that engine in total but
      // never in positives.
      if (category == "malicious" || category == "suspicious")
        scan["detected"] = true;
      else if (category == "undetected" || category == "harmless")
        scan["detected"] = false;
      // The engine is keyed by its engine_name, falling back to the member name when that is
      // missing.
      report["scans"][result.value("engine_name", engine)] = std::move(scan);
    }
  // AddKnown throws on a bad SHA-256, so in that case no object is stored.
  AddKnown(sha256, std::move(report), now);
  std::lock_guard lock(FLock);
  // The file is looked up by the lowercase SHA-256, the key under which AddKnown stored it.
  FFiles.at(Lowercase(sha256)).Object = std::move(object);
}

// Finds the file by SHA-256, SHA-1 or MD5, and returns a copy of the object.
std::optional<Json> ReportStore::FileObject(std::string_view resource) {
  std::lock_guard lock(FLock);
  const File* file = FindFile(Lowercase(resource));
  if (file == nullptr || file->Object.is_null())
    return std::nullopt;
  return file->Object;
}

Json ReportStore::Report(std::string_view resource, std::time_t, SteadyTime tick) {
  const std::string id = Lowercase(resource);
  std::lock_guard lock(FLock);

  // A scan_id is looked up before the hashes. An analysis that has finished, or has been replaced
  // by a newer one, answers with its own report.
  if (auto it = FAnalyses.find(id); it != FAnalyses.end()) {
    std::shared_ptr<Analysis> analysis = it->second;
    File& file = FFiles.at(analysis->Sha256);
    Settle(file, tick);
    if (file.Pending != analysis)
      return Answer(analysis->Ready, resource);
    // Each queued answer counts toward the poll limit that IsQueued checks.
    ++analysis->QueuedAnswers;
    Json answer;
    answer["response_code"] = -2;
    answer["resource"] = std::string(resource);
    answer["scan_id"] = analysis->ScanId;
    answer["verbose_msg"] = kQueued;
    return answer;
  }

  File* file = FindFile(id);
  if (file == nullptr)
    return NotFound(resource);
  Settle(*file, tick);
  // While a rescan runs, the hash still leads to the last finished report.
  if (!file->LastReady.is_null())
    return Answer(file->LastReady, resource);
  ++file->Pending->QueuedAnswers;
  Json answer;
  answer["response_code"] = -2;
  answer["resource"] = std::string(resource);
  answer["scan_id"] = file->Pending->ScanId;
  answer["verbose_msg"] = kQueued;
  return answer;
}

Json ReportStore::Upload(std::string_view content, std::time_t now, SteadyTime tick) {
  // The hashing and verdicts are computed before the lock is taken, which keeps the time spent
  // holding it short.
  FileHashes hashes = HashContent(content);
  Json scans = ScanResults(ContainsEicar(content), now);
  std::lock_guard lock(FLock);
  return StartAnalysis(FileFor(hashes), std::move(scans), now, tick);
}

Json ReportStore::Rescan(std::string_view resource, std::time_t now, SteadyTime tick) {
  const std::string id = Lowercase(resource);
  std::lock_guard lock(FLock);
  // Either a hash or a scan_id names the file to rescan.
  File* file = FindFile(id);
  if (file == nullptr)
    if (auto it = FAnalyses.find(id); it != FAnalyses.end())
      file = &FFiles.at(it->second->Sha256);
  if (file == nullptr)
    return NotFound(resource);
  Settle(*file, tick);
  const Json& previous = file->LastReady.is_null() ? file->Pending->Ready : file->LastReady;
  // The previous engine results are reused, so a rescan repeats the old verdict under a new scan
  // time.
  Json scans = previous.contains("scans") ? previous["scans"] : Json::object();
  return StartAnalysis(*file, std::move(scans), now, tick);
}

// Writes two lowercase hex digits per byte, high nibble first, so 0xAB becomes "ab".
std::string HexText(const unsigned char* bytes, size_t size) {
  static const char hex[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    text += hex[bytes[i] >> 4];
    text += hex[bytes[i] & 15];
  }
  return text;
}

} // namespace vtservice

