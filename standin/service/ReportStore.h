// The stand-in service's memory of files: ready reports, queued analyses, and look-up by any id.
#pragma once

#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vtservice {

struct FileHashes {
  std::string Sha256, Sha1, Md5; // lowercase hexadecimal
};

FileHashes HashContent(std::string_view content);

// How long a fresh analysis stays queued. A zero value leaves that limit out; with both limits in
// use the analysis is ready as soon as either runs out, and with neither it is ready at once.
struct QueuePolicy {
  int Polls = 2;
  double Seconds = 0;
};

class ReportStore {
public:
  using Json = nlohmann::ordered_json;
  using SteadyTime = std::chrono::steady_clock::time_point;

  explicit ReportStore(QueuePolicy policy) : FPolicy(policy) {}

  // A ready report given as the service would send it (at least "scans"); members it lacks are
  // made up. Raises std::invalid_argument for a hash that is not 64 hexadecimal digits.
  void AddKnown(std::string_view sha256, Json report, std::time_t now);
  // A file the service scanned before: its report is ready at once.
  void AddScanned(std::string_view content, std::time_t now);
  // The same for a file known by its digests and whether it holds the test string.
  void AddScanned(const FileHashes& hashes, bool eicar, std::time_t now);
  // A v3 file object as the service sends it ({"data": {"type": "file", "id", "attributes"}}):
  // the v3 interface answers with it as it is until the file is analysed again; v2 reads its
  // engines as a report's "scans" (each with its category). Raises std::invalid_argument for an
  // object without a SHA-256.
  void AddFileObject(Json object, std::time_t now);
  // The file object given for the file with this id (any of its digests) while it stands.
  std::optional<Json> FileObject(std::string_view resource);

  // The answers of the three requests, as JSON documents for a 200 answer.
  Json Report(std::string_view resource, std::time_t now, SteadyTime tick);
  Json Upload(std::string_view content, std::time_t now, SteadyTime tick);
  Json Rescan(std::string_view resource, std::time_t now, SteadyTime tick);

private:
  struct Analysis {
    std::string Sha256;
    std::string ScanId;
    Json Ready; // the report as it reads once the analysis is finished
    SteadyTime Started;
    int QueuedAnswers = 0;
  };
  struct File {
    FileHashes Hashes;
    Json LastReady; // null while the service holds no finished report
    Json Object;    // the v3 file object given for it, until it is analysed again
    std::shared_ptr<Analysis> Pending;
  };

  bool IsQueued(const Analysis& analysis, SteadyTime tick) const;
  // Moves a finished pending analysis into the file's last report.
  void Settle(File& file, SteadyTime tick);
  File* FindFile(const std::string& id);
  File& FileFor(const FileHashes& hashes);
  Json StartAnalysis(File& file, Json scans, std::time_t now, SteadyTime tick);

  QueuePolicy FPolicy;
  std::mutex FLock;
  std::map<std::string, File> FFiles;                         // by sha256
  std::map<std::string, std::string> FAliases;                // md5 and sha1 -> sha256
  std::map<std::string, std::shared_ptr<Analysis>> FAnalyses; // by scan_id
};

// Bytes as lowercase hexadecimal text, as the service writes its digests.
std::string HexText(const unsigned char* bytes, size_t size);

} // namespace vtservice
