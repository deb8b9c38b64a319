// The v3 interface of the stand-in service: files, uploads (direct and through one-use upload
// URLs), analyses and rescans, error objects, and the same faults as v2, all over the one store.
#include <algorithm>
#include <cctype>
#include <ctime>
#include <iostream>
#include <optional>
#include <string_view>

#include "standin/service/ServiceApi.h"

namespace vtservice {

namespace {

using Json = ReportStore::Json;

// The 64 symbols in value order: a symbol's 6-bit value is its position here, which Unbase64 finds
// by searching this table.
constexpr const char* kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Encodes three bytes at a time into four symbols and pads a short last group with '='; for
// example the one byte "M" (0x4D) gives n = 0x4D0000 and so "TQ==".
std::string Base64(std::string_view data) {
  std::string out;
  for (std::size_t i = 0; i < data.size(); i += 3) {
    // The group's bytes fill the top 24 bits of n; a missing second or third byte stays zero.
    unsigned n = static_cast<unsigned char>(data[i]) << 16;
    if (i + 1 < data.size())
      n |= static_cast<unsigned char>(data[i + 1]) << 8;
    if (i + 2 < data.size())
      n |= static_cast<unsigned char>(data[i + 2]);
    out += kBase64[(n >> 18) & 63];
    out += kBase64[(n >> 12) & 63];
    out += i + 1 < data.size() ? kBase64[(n >> 6) & 63] : '=';
    out += i + 2 < data.size() ? kBase64[n & 63] : '=';
  }
  return out;
}

// Collects 6 bits per symbol and gives out a byte whenever 8 or more are pending; bits left over
// at the end are dropped, and everything from the first '=' on is ignored.
std::optional<std::string> Unbase64(std::string_view text) {
  std::string out;
  unsigned n = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=')
      break;
    const char* at = std::char_traits<char>::find(kBase64, 64, c);
    // Any character outside the 64 symbols, such as '-', '_' or whitespace, makes the whole text
    // invalid rather than being skipped.
    if (at == nullptr)
      return std::nullopt;
    n = (n << 6) | static_cast<unsigned>(at - kBase64);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // Only the low 8 of the pending bits are taken; higher bits still in n were given out
      // earlier and are masked off.
      out += static_cast<char>((n >> bits) & 0xFF);
    }
  }
  return out;
}

// An analysis is known by its v2 scan_id, written as the service writes its ids (base64 with
// padding, so clients must encode "/", "+" and "=" in a path).
std::string AnalysisId(const std::string& scanId) {
  // The trailing colon is what ScanIdOf checks for; scan id "ab" becomes "ab:", which encodes to
  // "YWI6".
  return Base64(scanId + ":");
}

// Undoes AnalysisId: text that is not base64, decodes to nothing, or does not end in ':' yields no
// scan id, so the caller answers 404 without asking the store.
std::optional<std::string> ScanIdOf(const std::string& analysisId) {
  std::optional<std::string> text = Unbase64(analysisId);
  if (!text || text->empty() || text->back() != ':')
    return std::nullopt;
  text->pop_back();
  return text;
}

// Only Content-Type is set here; the body is the compact dump of the document.
Answer JsonAnswer(int status, const Json& document) {
  Answer answer;
  answer.Status = status;
  answer.Headers.emplace_back("Content-Type", "application/json");
  answer.Body = document.dump();
  return answer;
}

Json ErrorObject(const std::string& code, const std::string& message) {
  return {{"error", {{"code", code}, {"message", message}}}};
}

Answer Error(int status, const std::string& code, const std::string& message) {
  return JsonAnswer(status, ErrorObject(code, message));
}

// The title goes into the markup unescaped; every caller passes a fixed title.
Answer Html(int status, const std::string& title) {
  Answer answer;
  answer.Status = status;
  answer.Headers.emplace_back("Content-Type", "text/html; charset=utf-8");
  answer.Body = "<!DOCTYPE html>\n<html><head><title>" + title + "</title></head>\n<body><h1>" +
                title + "</h1><p>The service is not available right now.</p></body></html>\n";
  return answer;
}

// Reads a v2 "YYYY-MM-DD HH:MM:SS" date as seconds since the epoch; a non-string, a text not
// matching the format, or one with anything after the seconds gives 0.
std::int64_t UnixTime(const Json& scanDate) {
  if (!scanDate.is_string())
    return 0;
  std::tm tm{};
  const std::string text = scanDate.get<std::string>();
  const char* end = strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &tm);
  // timegm reads the broken-down time as UTC, not local time.
  return end != nullptr && *end == '\0' ? static_cast<std::int64_t>(timegm(&tm)) : 0;
}

// v2's "scans" as v3's results and their counts. An engine of a known report may name its own
// category (timeout, type-unsupported, ...); otherwise "detected" decides.
std::pair<Json, Json> Results(const Json& scans) {
  Json results = Json::object();
  Json stats = {{"malicious", 0}, {"suspicious", 0},      {"undetected", 0},
                {"harmless", 0},  {"timeout", 0},         {"confirmed-timeout", 0},
                {"failure", 0},   {"type-unsupported", 0}};
  if (!scans.is_object())
    return {results, stats};
  // Example: {"E": {"detected": true, "result": "X"}} gives results.E with category "malicious"
  // and result "X" and raises stats.malicious to 1; {"detected": false, "result": ""} gives
  // "undetected" with a null result.
  for (const auto& [engine, scan] : scans.items()) {
    const Json empty = Json::object();
    // A non-object entry is read as an empty object, so it counts as undetected with null version,
    // update and result.
    const Json& item = scan.is_object() ? scan : empty;
    const Json detected = item.value("detected", Json());
    std::string category =
        detected.is_boolean() && detected.get<bool>() ? "malicious" : "undetected";
    if (item.contains("category") && item["category"].is_string())
      category = item["category"].get<std::string>();
    const Json result = item.value("result", Json());
    results[engine] = {
        {"category", category},
        {"engine_name", engine},
        {"engine_version", item.value("version", Json())},
        {"engine_update", item.value("update", Json())},
        {"method", "blacklist"},
        {"result", result.is_string() && !result.get<std::string>().empty() ? result : Json()}};
    // A category outside the eight counted names still appears in results but adds to no count.
    if (stats.contains(category))
      stats[category] = stats[category].get<int>() + 1;
  }
  return {results, stats};
}

// A v2 report (response_code 1 or -2) as a v3 file object; a queued one has no analysis yet.
Json FileObject(const Json& report, const std::string& sha256) {
  // The report's own sha256 wins; the id from the path is used only when the report has none.
  Json attributes = {{"sha256", report.value("sha256", sha256)},
                     {"reputation", 0},
                     {"total_votes", {{"harmless", 0}, {"malicious", 0}}}};
  if (report.contains("sha1"))
    attributes["sha1"] = report["sha1"];
  if (report.contains("md5"))
    attributes["md5"] = report["md5"];
  // Only a finished report (response_code 1) carries the last analysis; a queued one (-2) gets
  // hashes, reputation and votes only.
  if (report.value("response_code", 0) == 1) {
    auto [results, stats] = Results(report.value("scans", Json()));
    attributes["last_analysis_date"] = UnixTime(report.value("scan_date", Json()));
    attributes["last_analysis_stats"] = std::move(stats);
    attributes["last_analysis_results"] = std::move(results);
  }
  // The object's id is read back from attributes, so it follows whichever sha256 was chosen above.
  return {{"data", {{"type", "file"}, {"id", attributes["sha256"]}, {"attributes", attributes}}}};
}

Json AnalysisObject(const Json& report, const std::string& id, const std::string& scanId) {
  // Not done is answered as queued: empty results, all-zero stats and the current time as its
  // date.
  const bool done = report.value("response_code", 0) == 1;
  auto [results, stats] = Results(done ? report.value("scans", Json()) : Json());
  // Without a sha256 in the report, the scan id's text before its first '-' stands in, or all of
  // it if it has no '-'.
  Json fileInfo = {{"sha256", report.value("sha256", scanId.substr(0, scanId.find('-')))}};
  if (report.contains("sha1"))
    fileInfo["sha1"] = report["sha1"];
  if (report.contains("md5"))
    fileInfo["md5"] = report["md5"];
  Json attributes = {{"status", done ? "completed" : "queued"},
                     {"date", done ? UnixTime(report.value("scan_date", Json()))
                                   : static_cast<std::int64_t>(std::time(nullptr))},
                     {"stats", std::move(stats)},
                     {"results", std::move(results)}};
  return {{"data", {{"type", "analysis"}, {"id", id}, {"attributes", std::move(attributes)}}},
          {"meta", {{"file_info", std::move(fileInfo)}}}};
}

Json AnalysisStarted(const Json& answer) {
  // A missing scan_id still yields an id, the encoding of ":" alone ("Og==").
  const std::string scanId = answer.value("scan_id", std::string());
  return {{"data", {{"type", "analysis"}, {"id", AnalysisId(scanId)}}}};
}

// The path's segments after the prefix, each percent-decoded.
std::vector<std::string> Segments(std::string_view path) {
  // Splits on every '/', keeping empty segments: "files/" gives {"files", ""} and an empty path
  // one empty segment; decoding after splitting lets "%2F" stand inside an id without splitting
  // it.
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= path.size()) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    parts.push_back(PercentDecode(path.substr(at, slash - at)));
    at = slash + 1;
  }
  return parts;
}

} // namespace

std::string ServiceApi::UploadHost(const HttpRequest& request) const {
  // The --upload-host option wins over anything the request says.
  if (FOptions.UploadHost)
    return *FOptions.UploadHost;
  // The host the client reached us as, without its port; anything but a plain name is taken as
  // the loopback address.
  std::string host = request.Header("Host").value_or("");
  // Drops ":port"; a bracketed IPv6 host such as "[::1]:443" leaves "[", which fails the name test
  // below.
  host = host.substr(0, host.find(':'));
  const bool name = !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
  });
  if (!name)
    return "127.0.0.1";
  // The public service answers at www.<domain> and names bigfiles.<domain> for uploads; a name of
  // fewer labels (localhost, an address) has no such sibling and is named as it is.
  const bool ipAddress = std::all_of(host.begin(), host.end(),
                                     [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
  if (ipAddress || std::count(host.begin(), host.end(), '.') < 2)
    return host;
  return "bigfiles" + host.substr(host.find('.'));
}

// The host is worked out before taking the lock, since it reads only the options and the request.
std::string ServiceApi::NewUploadUrl(const HttpRequest& request) {
  const std::string host = UploadHost(request);
  std::lock_guard lock(FLock);
  // The counter is raised under the lock, so every path differs even when two URLs are issued
  // within one second, e.g. "/_ah/upload/u1-<seconds>" then "/_ah/upload/u2-<seconds>".
  const std::string path = std::string(kUploadUrlPrefix) + "u" + std::to_string(++FUploadUrlCount) +
                           "-" + std::to_string(std::time(nullptr));
  FUploadUrls.insert(path);
  // The port is the one this service listens on, whatever port the Host header named.
  return "https://" + host + ":" + std::to_string(FPort) + path;
}

bool ServiceApi::TakeUploadUrl(const std::string& path) {
  std::lock_guard lock(FLock);
  // Removing the path is what makes a URL single-use: a second upload to it, or one to a path
  // never issued, erases nothing and gets false.
  return FUploadUrls.erase(path) == 1;
}

Answer ServiceApi::HandleV3(const HttpRequest& request) {
  // An upload URL path starts with kUploadUrlPrefix, not kV3Prefix; its segments are still
  // computed, but dispatch for it looks only at the method.
  const bool uploadUrl = request.Path.rfind(kUploadUrlPrefix, 0) == 0;
  const std::vector<std::string> path =
      Segments(std::string_view(request.Path).substr(std::string_view(kV3Prefix).size()));
  const bool get = request.Method == "GET", post = request.Method == "POST";
  // Matches the segments against a pattern of the same length, where nullptr stands for any one
  // segment, such as a hash or an analysis id.
  const auto is = [&path](std::initializer_list<const char*> names) {
    if (path.size() != names.size())
      return false;
    std::size_t i = 0;
    for (const char* name : names) {
      if (name != nullptr && path[i] != name)
        return false;
      ++i;
    }
    return true;
  };
  enum class Call { None, UploadUrl, File, Upload, Analyse, Analysis };
  Call call = Call::None;
  // Order matters: "files/upload_url" is tested before "files/{id}" so it is never looked up as a
  // file, and a POST under the upload prefix is an upload whatever path follows.
  if (uploadUrl && post)
    call = Call::Upload;
  else if (!uploadUrl && get && is({"files", "upload_url"}))
    call = Call::UploadUrl;
  else if (!uploadUrl && get && is({"files", nullptr}))
    call = Call::File;
  else if (!uploadUrl && post && is({"files"}))
    call = Call::Upload;
  else if (!uploadUrl && post && is({"files", nullptr, "analyse"}))
    call = Call::Analyse;
  else if (!uploadUrl && get && is({"analyses", nullptr}))
    call = Call::Analysis;
  // An unknown route gets 404 before the key is read, so a fault key does not change it.
  if (call == Call::None)
    return Error(404, "NotFoundError", "Resource not found");

  // The body limit comes first: the service's front refuses a large body whoever sends it.
  const std::size_t limit = uploadUrl ? kLargeUploadLimit : kDirectUploadLimit;
  // Only uploads are measured: through an upload URL up to kLargeUploadLimit, directly up to
  // kDirectUploadLimit (32 MiB); a fault key or a missing key gets this 413 too.
  if (call == Call::Upload && request.Body.size() > limit)
    return Error(413, "PayloadTooLargeError", "Request entity too large");

  const std::string key = request.Header("x-apikey").value_or("");
  std::string fault;
  // A key "fault-NAME" selects NAME; each fault answered in this block returns at once, without
  // the key, denial or rate checks.
  if (key.rfind("fault-", 0) == 0) {
    fault = key.substr(6);
    if (fault == "hang") {
      Answer answer;
      answer.How = Answer::Delivery::Hang;
      return answer;
    }
    if (fault == "html")
      return Html(200, "VirusTotal");
    if (fault == "500")
      return Html(500, "Internal Server Error");
    if (fault == "503")
      return Error(503, "TransientError", "Please try again later");
    if (fault == "302") {
      Answer answer = Html(302, "Found");
      answer.Headers.emplace_back("Location",
                                  "https://127.0.0.1:" + std::to_string(FPort) + "/api/v3/moved");
      return answer;
    }
    if (fault == "400")
      return Error(400, "BadRequestError", "Bad request");
    // On calls other than uploads "413" stays set as a fault that nothing below acts on, so the
    // call is answered normally but skips the key checks.
    if (fault == "413" && call == Call::Upload)
      return Error(413, "PayloadTooLargeError", "Request entity too large");
    // v3 has no empty-body quota answer, so "204" is answered exactly like "429".
    if (fault == "204" || fault == "429")
      return Error(429, "QuotaExceededError", "Quota exceeded");
    if (fault == "empty") {
      // A null document dumps as "null"; clearing it leaves an empty body still labelled
      // application/json.
      Answer answer = JsonAnswer(200, Json());
      answer.Body.clear();
      return answer;
    }
    // The listed faults alter a normal answer after it is built, so the request goes on; any other
    // name is logged and dropped, and the key is then checked as an ordinary key.
    if (fault != "reset" && fault != "badutf8" && fault != "huge" && fault != "utf16" &&
        fault != "chunked" && fault != "noscanid" && fault != "413" && fault != "foreign" &&
        fault != "queued" && fault != "noattributes") {
      std::cerr << "vtservice: unknown fault \"" << fault << "\", answering normally\n";
      fault.clear();
    }
  }
  // Fault keys skip authentication, the denied list and the rate limit.
  if (fault.empty()) {
    if (key.empty())
      return Error(401, "AuthenticationRequiredError", "X-Apikey header is missing");
    if (FOptions.DeniedKeys.count(key))
      return Error(401, "WrongCredentialsError", "Wrong API key");
    // Admit counts the request against the key's quota, so denied keys are refused before they use
    // any of it.
    if (!Admit(key))
      return Error(429, "QuotaExceededError", "Quota exceeded");
  }

  // One wall-clock and one steady time serve the whole request and are handed to every store call.
  const std::time_t now = std::time(nullptr);
  const auto tick = std::chrono::steady_clock::now();
  int status = 200;
  Json document;
  switch (call) {
  case Call::UploadUrl:
    document = {{"data", NewUploadUrl(request)}};
    break;
  case Call::File: {
    // An object loaded with --known-v3 is answered as it is and takes precedence over a v2 report
    // for the same id.
    if (std::optional<Json> object = FStore.FileObject(path[1])) {
      document = std::move(*object);
      break;
    }
    const Json report = FStore.Report(path[1], now, tick);
    // response_code 0 means the store does not know the file; a queued report (-2) still gives a
    // file object.
    if (report.value("response_code", 0) == 0) {
      status = 404;
      document = ErrorObject("NotFoundError", "File \"" + path[1] + "\" not found");
    } else {
      document = FileObject(report, path[1]);
    }
    break;
  }
  case Call::Upload: {
    // The URL is used up before the form is read, so a malformed upload through it still spends
    // it.
    if (uploadUrl && !TakeUploadUrl(request.Path)) {
      status = 404;
      document = ErrorObject("NotFoundError", "The upload URL was used or never issued");
      break;
    }
    std::optional<std::string> fileData;
    // A missing or unparsable multipart form, or one without a "file" part, leaves fileData empty;
    // of several "file" parts only the first is kept.
    if (auto boundary = MultipartBoundary(request.Header("Content-Type").value_or("")))
      if (auto parts = ParseMultipart(request.Body, *boundary))
        for (auto& part : *parts)
          if (part.Name == "file" && !fileData)
            fileData = std::move(part.Data);
    if (!fileData) {
      status = 400;
      document = ErrorObject("BadRequestError", "No file part in the form");
      break;
    }
    document = AnalysisStarted(FStore.Upload(*fileData, now, tick));
    break;
  }
  case Call::Analyse: {
    // Unlike v2's rescan, any key may ask for one (within its quota).
    const Json answer = FStore.Rescan(path[1], now, tick);
    if (answer.value("response_code", 0) == 0) {
      status = 404;
      document = ErrorObject("NotFoundError", "File \"" + path[1] + "\" not found");
    } else {
      document = AnalysisStarted(answer);
    }
    break;
  }
  case Call::Analysis: {
    const std::optional<std::string> scanId = ScanIdOf(path[1]);
    // A malformed analysis id is answered 404 without a store lookup.
    const Json report = scanId ? FStore.Report(*scanId, now, tick) : Json();
    if (!scanId || report.value("response_code", 0) == 0) {
      status = 404;
      document = ErrorObject("NotFoundError", "Analysis \"" + path[1] + "\" not found");
    } else {
      document = AnalysisObject(report, path[1], *scanId);
    }
    break;
  }
  case Call::None:
    break;
  }

  // The fault edits below touch only successful answers, so a 404 error object is sent unchanged.
  if (status == 200 && call == Call::File) {
    Json& data = document["data"];
    if (fault == "foreign") {
      // The id and attributes.sha256 are both replaced, so they agree with each other but not with
      // the hash asked for.
      data["id"] = ForeignSha256(data.value("id", std::string()));
      data["attributes"]["sha256"] = data["id"];
    }
    if (fault == "noattributes")
      data.erase("attributes"); // a file the service holds but has not analysed
  }
  if (status == 200 && call == Call::Analysis) {
    Json& attributes = document["data"]["attributes"];
    if (fault == "foreign")
      document["meta"]["file_info"]["sha256"] =
          ForeignSha256(document["meta"]["file_info"].value("sha256", std::string()));
    // Status and results are reset while stats and date keep the finished report's values.
    if (fault == "queued") {
      attributes["status"] = "queued";
      attributes["results"] = Json::object();
    }
  }
  // Removing data.id leaves the client with no analysis id to poll.
  if (fault == "noscanid" && (call == Call::Upload || call == Call::Analyse) && status == 200)
    document["data"].erase("id");
  Answer answer = JsonAnswer(status, document);
  if (fault == "reset")
    answer.How = Answer::Delivery::Reset;
  if (fault == "chunked")
    answer.How = Answer::Delivery::Chunked;
  // Recodes the already dumped body; Content-Type is the only header JsonAnswer adds, so back() is
  // it.
  if (fault == "utf16") {
    answer.Body = Utf16Le(answer.Body);
    answer.Headers.back().second = "application/json; charset=utf-16";
  }
  if (fault == "badutf8") {
    // WithRawMessage gives the document's text with an empty "verbose_msg" and the offset where
    // the message text goes; the fixed text is spliced in there as raw bytes, outside the JSON
    // library's escaping.
    auto [body, at] = WithRawMessage(document);
    body.insert(at, "Scan finished \xC3\x28 \xFF\xFE broken");
    answer.Body = std::move(body);
  }
  if (fault == "huge") {
    auto [body, at] = WithRawMessage(document);
    answer.Body = std::move(body);
    // 64 << 20 is 67108864 bytes of 'x' sent at that offset, so Length() is the text's size plus
    // 64 MiB while the padding is never held in memory.
    answer.Padding = 64ull << 20;
    answer.PadAt = at;
  }
  return answer;
}

} // namespace vtservice
