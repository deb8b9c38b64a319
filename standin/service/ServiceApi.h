// What the stand-in service answers to a request: keys, request rate, faults and the three
// endpoints.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "standin/service/HttpMessage.h"
#include "standin/service/ReportStore.h"
#include "standin/service/ServiceOptions.h"

namespace vtservice {

struct Answer {
  // How the answer goes out; everything but Normal is a fault asked for by the API key.
  enum class Delivery {
    Normal,
    Hang,    // read the request, never answer, keep the connection until shutdown
    Reset,   // headers and part of the body, then a TCP reset
    Chunked, // chunked transfer encoding, no Content-Length
    Slow     // headers at once, then the body a few bytes a second
  };

  int Status = 200;
  std::vector<std::pair<std::string, std::string>> Headers; // beyond length, date and connection
  std::string Body;
  Delivery How = Delivery::Normal;
  // A body too large to hold: Padding bytes of 'x' go into Body at PadAt.
  std::uint64_t Padding = 0;
  std::size_t PadAt = 0;

  std::uint64_t Length() const { return Body.size() + Padding; }
};

const char* ReasonPhrase(int status);

// Where the v3 interface lives, and where its one-use upload URLs point.
constexpr const char* kV3Prefix = "/api/v3/";
constexpr const char* kUploadUrlPrefix = "/_ah/upload/";
// The largest body a direct upload may have (both interfaces), and one through an upload URL.
constexpr std::size_t kDirectUploadLimit = 33554432;
constexpr std::size_t kLargeUploadLimit = 681574400;
// What the server reads of one request at most: an upload URL's limit and the form around it.
constexpr std::size_t kMaxRequestBody = kLargeUploadLimit + (1u << 20);

// Another file's SHA-256 for the "foreign" fault: sha256 with its first digit changed.
std::string ForeignSha256(const std::string& sha256);
// UTF-8 text as UTF-16LE with a byte-order mark.
std::string Utf16Le(const std::string& utf8);
// A document's text with its "verbose_msg" left empty, and where the message's text goes.
std::pair<std::string, std::size_t> WithRawMessage(ReportStore::Json document);

class ServiceApi {
public:
  ServiceApi(const ServiceOptions& options, ReportStore& store, int port);

  Answer Handle(const HttpRequest& request);

private:
  bool Admit(const std::string& key);
  // The v3 interface and its upload URLs (ServiceApiV3.cpp).
  Answer HandleV3(const HttpRequest& request);
  // Where upload URLs point: the host the request reached, or its bigfiles.<domain> sibling.
  std::string UploadHost(const HttpRequest& request) const;
  std::string NewUploadUrl(const HttpRequest& request);
  bool TakeUploadUrl(const std::string& path);

  const ServiceOptions& FOptions;
  ReportStore& FStore;
  int FPort;
  std::mutex FLock;
  std::map<std::string, std::deque<std::chrono::steady_clock::time_point>> FRecent; // by key
  std::set<std::string> FUploadUrls; // paths of the upload URLs not used yet
  unsigned FUploadUrlCount = 0;
};

} // namespace vtservice
