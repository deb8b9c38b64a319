// The endpoints of the v2 file API and the faults the tests ask for through the API key.
#include "standin/service/ServiceApi.h"

#include <ctime>
#include <iostream>
#include <optional>
#include <variant>

namespace vtservice {

namespace {

using Json = ReportStore::Json;

// The huge fault pads verbose_msg with 64 << 20 = 67,108,864 bytes, which the server writes in
// blocks of 'x' at the answer's PadAt offset, so a client that reads it all still gets well-formed
// JSON.
constexpr std::uint64_t kHugeBody = 64ull << 20;
constexpr std::uint64_t kEndlessBody = 2ull
                                       << 30; // announced in full, streamed until the client leaves
// Set as verbose_msg before dumping so that its position in the dumped text marks where raw bytes
// or padding go; it holds no character that the dump would escape.
constexpr const char* kPlaceholder = "@@vtservice-raw-message@@";

// Any other path outside the v3 prefixes gets the 404 HTML page.
constexpr const char* kReportPath = "/vtapi/v2/file/report";
constexpr const char* kScanPath = "/vtapi/v2/file/scan";
constexpr const char* kRescanPath = "/vtapi/v2/file/rescan";

// The outcome of an endpoint before faults: a JSON document for 200, or a bare status.
using Outcome = std::variant<Json, int>;

// Status only, with no headers or body; int outcomes and most refusals take this form.
Answer Bare(int status) {
  Answer answer;
  answer.Status = status;
  return answer;
}

// The title goes into the page as is; callers pass fixed titles.
Answer Html(int status, const std::string& title) {
  Answer answer;
  answer.Status = status;
  answer.Headers.emplace_back("Content-Type", "text/html; charset=utf-8");
  answer.Body = "<!DOCTYPE html>\n<html><head><title>" + title + "</title></head>\n<body><h1>" +
                title + "</h1><p>The service is not available right now.</p></body></html>\n";
  return answer;
}

Answer JsonAnswer(std::string body) {
  Answer answer;
  answer.Headers.emplace_back("Content-Type", "application/json");
  answer.Body = std::move(body);
  return answer;
}

// A JSON outcome is dumped compactly with its Content-Type; an int outcome becomes a bare status.
Answer FromOutcome(const Outcome& outcome) {
  if (const Json* document = std::get_if<Json>(&outcome))
    return JsonAnswer(document->dump());
  return Bare(std::get<int>(outcome));
}

// A JSON body for the faults that bend a 200 answer, also when the request itself would fail.
Json FaultDocument(const Outcome& outcome) {
  // A status outcome, such as 400 for a missing resource or 403 for a refused rescan, is swapped
  // for a response_code 0 document, so body-bending faults still have JSON to bend.
  if (const Json* document = std::get_if<Json>(&outcome))
    return *document;
  Json document;
  document["response_code"] = 0;
  document["verbose_msg"] =
      "The requested resource is not among the finished, queued or pending scans";
  return document;
}

} // namespace

// Flips the first digit between 'f' and '0', so the result always differs from the input: "ab…"
// gives "fb…", "f1…" gives "01…". Input that is not 64 long becomes 64 zeros, then "f000…".
std::string ForeignSha256(const std::string& sha256) {
  std::string other = sha256.size() == 64 ? sha256 : std::string(64, '0');
  other[0] = other[0] == 'f' ? '0' : 'f';
  return other;
}

// Starts with the byte order mark FF FE, then writes each code point as 16-bit units, low byte
// first.
std::string Utf16Le(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  auto put = [&out](unsigned unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  };
  for (std::size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    unsigned cp;
    std::size_t n;
    // The lead byte decides the sequence length and keeps its payload bits; lead bytes from 0xF0
    // take the four-byte path.
    if (c < 0x80) {
      cp = c;
      n = 1;
    } else if ((c >> 5) == 6) {
      cp = c & 0x1F;
      n = 2;
    } else if ((c >> 4) == 14) {
      cp = c & 0x0F;
      n = 3;
    } else {
      cp = c & 0x07;
      n = 4;
    }
    // A sequence cut short by the end of input keeps the bits read so far; i then passes the end
    // and the loop stops.
    for (std::size_t k = 1; k < n && i + k < utf8.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += n;
    // Code points above the BMP become a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving
    // 0xD83D then 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put(0xD800 + (cp >> 10));
      put(0xDC00 + (cp & 0x3FF));
    } else {
      put(cp);
    }
  }
  return out;
}

// The body of a dumped document with its verbose_msg replaced by raw bytes.
std::pair<std::string, std::size_t> WithRawMessage(ReportStore::Json document) {
  // The returned offset lies between the quotes of an empty verbose_msg, so text inserted there
  // lands inside that JSON string.
  document["verbose_msg"] = kPlaceholder;
  std::string body = document.dump();
  std::size_t at = body.find(kPlaceholder);
  body.erase(at, std::string(kPlaceholder).size());
  return {body, at};
}

// The server's status line uses this; statuses not listed read "Unknown".
const char* ReasonPhrase(int status) {
  switch (status) {
  case 100:
    return "Continue";
  case 200:
    return "OK";
  case 204:
    return "No Content";
  case 302:
    return "Found";
  case 400:
    return "Bad Request";
  case 401:
    return "Unauthorized";
  case 403:
    return "Forbidden";
  case 404:
    return "Not Found";
  case 405:
    return "Method Not Allowed";
  case 413:
    return "Payload Too Large";
  case 429:
    return "Too Many Requests";
  case 500:
    return "Internal Server Error";
  case 503:
    return "Service Unavailable";
  default:
    return "Unknown";
  }
}

ServiceApi::ServiceApi(const ServiceOptions& options, ReportStore& store, int port)
    : FOptions(options), FStore(store), FPort(port) {}

// Sliding one-minute window per key: with RateLimit 4, four requests within a minute pass and a
// fifth is refused until the oldest is a minute old.
bool ServiceApi::Admit(const std::string& key) {
  if (FOptions.RateLimit <= 0)
    return true;
  auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(FLock);
  auto& recent = FRecent[key];
  while (!recent.empty() && now - recent.front() >= std::chrono::minutes(1))
    recent.pop_front();
  if (recent.size() >= static_cast<std::size_t>(FOptions.RateLimit))
    return false; // refused requests do not count, so a minute's pause always helps
  recent.push_back(now);
  return true;
}

Answer ServiceApi::Handle(const HttpRequest& request) {
  // v3 and upload-URL paths leave before any v2 handling, so the fault keys below apply to v2
  // requests only.
  if (request.Path.rfind(kV3Prefix, 0) == 0 || request.Path.rfind(kUploadUrlPrefix, 0) == 0)
    return HandleV3(request);
  const bool isReport = request.Path == kReportPath;
  const bool isScan = request.Path == kScanPath;
  const bool isRescan = request.Path == kRescanPath;
  if (!isReport && !isScan && !isRescan)
    return Html(404, "Not Found");
  const bool get = request.Method == "GET";
  const bool post = request.Method == "POST";
  // Report takes GET or POST; scan and rescan take POST only, and a 405 names what is allowed.
  if ((isReport && !get && !post) || ((isScan || isRescan) && !post)) {
    Answer answer = Bare(405);
    answer.Headers.emplace_back("Allow", isReport ? "GET, POST" : "POST");
    return answer;
  }
  // Checked before the body is parsed or the key read, so even a fault key gets 413 for an
  // oversized upload.
  if (isScan && request.Body.size() > kDirectUploadLimit)
    return Bare(413); // the limit counts the whole body, as the service's does

  // Parameters come from the form body first, then from the query string, as the service allows.
  FormFields params;
  std::optional<std::string> fileData;
  const std::string contentType = request.Header("Content-Type").value_or("");
  bool badForm = false;
  if (post) {
    if (auto boundary = MultipartBoundary(contentType)) {
      if (auto parts = ParseMultipart(request.Body, *boundary)) {
        for (auto& part : *parts) {
          // Only the first "file" part becomes the upload; other parts become parameters.
          if (part.Name == "file" && !fileData)
            fileData = std::move(part.Data);
          else if (part.Name != "file")
            params.emplace(part.Name, std::move(part.Data));
        }
      } else {
        // An unparsable multipart body yields 400 only after the faults are applied, so a fault
        // key still takes effect.
        badForm = true;
      }
    } else if (contentType.rfind("application/x-www-form-urlencoded", 0) == 0) {
      params = ParseUrlEncoded(request.Body);
    }
  }
  for (auto& [name, value] : ParseUrlEncoded(request.Query))
    params.emplace(name, value);
  auto param = [&params](const char* name) {
    auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
  };
  const std::string key = param("apikey");

  std::string fault;
  if (key.rfind("fault-", 0) == 0) {
    fault = key.substr(6);
    // "NAME@STAGE" limits the fault to one kind of request: "lookup" (a report by hash), "poll"
    // (a report by scan identifier), "scan" or "rescan"; the others are answered normally.
    if (const std::size_t at = fault.find('@'); at != std::string::npos) {
      const std::string stage = fault.substr(at + 1);
      // Scan identifiers contain '-' and hashes do not, which tells a poll from a lookup:
      // "fault-reset@poll" resets only when the resource is like "abc-123".
      const bool byScanId = param("resource").find('-') != std::string::npos;
      const bool here = (stage == "lookup" && isReport && !byScanId) ||
                        (stage == "poll" && isReport && byScanId) || (stage == "scan" && isScan) ||
                        (stage == "rescan" && isRescan);
      // A stage that does not match clears the fault, and the key then faces the denied-key and
      // rate checks like any other key.
      fault = here ? fault.substr(0, at) : "";
    }
  }
  if (!fault.empty()) {
    // These faults answer without touching the store.
    if (fault == "hang") {
      Answer answer;
      answer.How = Answer::Delivery::Hang;
      return answer;
    }
    if (fault == "html")
      return Html(200, "VirusTotal");
    if (fault == "500")
      return Html(500, "Internal Server Error");
    if (fault == "302") {
      Answer answer = Html(302, "Found");
      answer.Headers.emplace_back("Location",
                                  "https://127.0.0.1:" + std::to_string(FPort) + "/vtapi/v2/moved");
      return answer;
    }
    if (fault == "400")
      return Bare(400);
    if (fault == "503")
      return Bare(503);
    // On other requests "413" stays set but no later branch acts on it, so the normal outcome is
    // sent without key checks.
    if (fault == "413" && isScan)
      return Bare(413); // what a body above the limit gets; other requests pass

    if (fault == "204")
      return Bare(204);
    if (fault == "empty") {
      Answer answer = JsonAnswer("");
      return answer;
    }
    if (fault == "notfound")
      return FromOutcome(FaultDocument(400));
    // Faults that bend the store's outcome; any other name is logged and dropped, and the request
    // is handled normally.
    if (fault != "reset" && fault != "badutf8" && fault != "huge" && fault != "utf16" &&
        fault != "chunked" && fault != "noscanid" && fault != "slow" && fault != "endless" &&
        fault != "413" && fault != "foreign" && fault != "queued") {
      std::cerr << "vtservice: unknown fault \"" << fault << "\", answering normally\n";
      fault.clear();
    }
  }
  if (fault.empty()) {
    // Only requests without a fault face the denied list and rate limit; an over-limit key gets
    // 204 with no body.
    if (key.empty() || FOptions.DeniedKeys.count(key))
      return Bare(403);
    if (!Admit(key))
      return Bare(204);
  }

  // Wall time goes into report dates; the steady tick times how long an analysis stays queued.
  const std::time_t now = std::time(nullptr);
  const auto tick = std::chrono::steady_clock::now();
  // Stays 400 when the resource or the file part is missing.
  Outcome outcome = 400;
  if (badForm) {
    outcome = 400;
  } else if (isReport) {
    std::string resource = param("resource");
    if (!resource.empty())
      outcome = FStore.Report(resource, now, tick);
  } else if (isScan) {
    if (fileData)
      outcome = FStore.Upload(*fileData, now, tick);
  } else if (!FOptions.AllowRescan) {
    outcome = 403; // the public service grants rescans to privileged keys only
  } else {
    std::string resource = param("resource");
    if (!resource.empty())
      outcome = FStore.Rescan(resource, now, tick);
  }

  if (Json* document = std::get_if<Json>(&outcome); document && isReport) {
    // A report about another file than the one asked for, or one that stays queued for ever.
    if (fault == "foreign" && document->value("response_code", 0) == 1)
      (*document)["sha256"] = ForeignSha256(document->value("sha256", std::string()));
    if (fault == "queued")
      *document = {{"response_code", -2},
                   {"resource", param("resource")},
                   {"verbose_msg", "Your resource is queued for analysis"}};
  }
  if (fault == "noscanid") {
    // An upload or rescan answered as accepted, but without the identifier to poll by.
    if (Json* document = std::get_if<Json>(&outcome); document && (isScan || isRescan))
      document->erase("scan_id");
  }
  // The server sends the head and half this body, then resets the connection.
  if (fault == "reset") {
    Answer answer = JsonAnswer(FaultDocument(outcome).dump());
    answer.How = Answer::Delivery::Reset;
    return answer;
  }
  if (fault == "chunked") {
    Answer answer = JsonAnswer(FaultDocument(outcome).dump());
    answer.How = Answer::Delivery::Chunked;
    return answer;
  }
  if (fault == "utf16") {
    Answer answer = JsonAnswer(Utf16Le(FaultDocument(outcome).dump()));
    // The last header is the Content-Type that JsonAnswer added.
    answer.Headers.back().second = "application/json; charset=utf-16";
    return answer;
  }
  if (fault == "badutf8") {
    // The bytes go inside the quoted verbose_msg without passing through the JSON library's
    // escaping.
    auto [body, at] = WithRawMessage(FaultDocument(outcome));
    body.insert(at, "Scan finished \xC3\x28 \xFF\xFE broken");
    return JsonAnswer(std::move(body));
  }
  if (fault == "huge" || fault == "endless") {
    auto [body, at] = WithRawMessage(FaultDocument(outcome));
    Answer answer = JsonAnswer(std::move(body));
    // The endless fault announces 2 GiB, which the client is not expected to read to the end.
    answer.Padding = fault == "huge" ? kHugeBody : kEndlessBody;
    answer.PadAt = at;
    return answer;
  }
  if (fault == "slow") {
    // The server writes this body one byte every 500 ms.
    Answer answer = FromOutcome(outcome);
    answer.How = Answer::Delivery::Slow;
    return answer;
  }
  return FromOutcome(outcome);
}

} // namespace vtservice
