// What the stand-in service answers to a request: keys, request rate, faults and the three
// endpoints.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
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

class ServiceApi {
public:
  ServiceApi(const ServiceOptions& options, ReportStore& store, int port);

  Answer Handle(const HttpRequest& request);

private:
  bool Admit(const std::string& key);

  const ServiceOptions& FOptions;
  ReportStore& FStore;
  int FPort;
  std::mutex FLock;
  std::map<std::string, std::deque<std::chrono::steady_clock::time_point>> FRecent; // by key
};

} // namespace vtservice
