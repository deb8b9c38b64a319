// The stand-in service as a program: the answers the plugin's client relies on, over HTTPS.
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <regex>
#include <thread>

#include <nlohmann/json.hpp>

#include "standin/service/ReportStore.h"
#include "tests/support/ServiceProcess.h"

using vt::test::ScratchDir;
using vt::test::ServiceProcess;
using Json = nlohmann::json;

namespace {

// Content holding this text is expected to be detected by most engines in the upload test.
const std::string kEicar = "X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";

// The outcome of one exchange: Status stays 0 when no response arrived, Code holds libcurl's
// result, and Document throws if the body is not JSON.
struct Reply {
  long Status = 0;
  std::string Body;
  CURLcode Code = CURLE_OK;

  Json Document() const { return Json::parse(Body); }
};

// libcurl's write callback: appends each chunk to the string given as WRITEDATA and returns the
// full byte count, since returning less makes libcurl abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// One request with libcurl, trusting only the service's CA; a body makes it a POST.
Reply Send(const ServiceProcess& service, const std::string& pathAndQuery,
           const std::string* body = nullptr, const std::string& contentType = "") {
  Reply reply;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  const std::string url = service.BaseUrl() + pathAndQuery;
  const std::string ca = service.CaFile().string();
  // The header list stays null without a content type, which leaves libcurl's own headers; it is
  // freed only after perform, because libcurl uses it during the transfer.
  curl_slist* headers = nullptr;
  if (!contentType.empty())
    headers = curl_slist_append(headers, ("Content-Type: " + contentType).c_str());
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_CAINFO, ca.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply.Body);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 30L);
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);
  if (body) {
    // libcurl does not copy POSTFIELDS, so the body must outlive perform; the explicit size lets
    // bodies with NUL bytes through whole.
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body->data());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(body->size()));
  }
  // The result is kept, not checked, so a test can expect the transfer to fail.
  reply.Code = curl_easy_perform(curl.get());
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &reply.Status);
  curl_slist_free_all(headers);
  return reply;
}

Reply Report(const ServiceProcess& service, const std::string& resource,
             const std::string& key = "key") {
  // The key and resource go into the query unescaped, so callers pass only URL-safe text.
  return Send(service, "/vtapi/v2/file/report?apikey=" + key + "&resource=" + resource);
}

Reply Rescan(const ServiceProcess& service, const std::string& resource,
             const std::string& key = "key") {
  const std::string body = "&apikey=" + key + "&resource=" + resource;
  return Send(service, "/vtapi/v2/file/rescan", &body, "application/x-www-form-urlencoded");
}

// Builds the multipart body with a fixed boundary that Upload repeats in its Content-Type; the two
// must match or the service cannot split the body.
std::string Multipart(const std::string& key, const std::string& data) {
  const std::string b = "--------6ba7b810-9dad-11d1-80b4-00c04fd430c8";
  return "\r\n--" + b + "\r\nContent-Disposition: form-data; name=\"apikey\"\r\n\r\n" + key +
         "\r\n--" + b +
         "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"dummy\"\r\n"
         "Content-Type: application/octet-stream\r\n\r\n" +
         data + "\r\n--" + b + "--\r\n";
}

Reply Upload(const ServiceProcess& service, const std::string& data,
             const std::string& key = "key") {
  const std::string body = Multipart(key, data);
  return Send(service, "/vtapi/v2/file/scan", &body,
              "multipart/form-data; boundary=--------6ba7b810-9dad-11d1-80b4-00c04fd430c8");
}

// Sends the pieces over one TLS connection, pausing between them, and returns all it reads.
std::string RawExchange(const ServiceProcess& service, const std::vector<std::string>& pieces) {
  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> ctx(SSL_CTX_new(TLS_client_method()),
                                                        SSL_CTX_free);
  SSL_CTX_load_verify_locations(ctx.get(), service.CaFile().c_str(), nullptr);
  SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(service.Port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(ctx.get()), SSL_free);
  SSL_set_fd(ssl.get(), fd);
  SSL_set1_host(ssl.get(), "127.0.0.1");
  std::string response;
  if (SSL_connect(ssl.get()) == 1) {
    for (const std::string& piece : pieces) {
      SSL_write(ssl.get(), piece.data(), static_cast<int>(piece.size()));
      // The pause makes it likely that each piece reaches the service in a separate read, which is
      // what the capture test needs.
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    char buffer[4096];
    // Reading stops only when SSL_read returns zero or less, so this waits until the service ends
    // the connection after its reply.
    for (int n; (n = SSL_read(ssl.get(), buffer, sizeof buffer)) > 0;)
      response.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return response;
}

} // namespace

TEST(ServiceProcess, ServesAKnownReportByEachOfItsIdentifiers) {
  ScratchDir dir;
  const std::string sha256(64, 'a');
  const auto known = dir.Write("known.json", R"({")" + sha256 + R"(": {
      "scan_date": "2014-02-03 17:05:09", "md5": "0123456789ABCDEF0123456789abcdef",
      "scans": {"One": {"detected": true, "version": "1.0", "result": "Bad", "update": "20140202"},
                "Two": {"detected": false, "version": "2.0", "result": null, "update": "20140203"}}}})");
  ServiceProcess service({"--known", known.string()});

  Json report = Report(service, sha256).Document();
  EXPECT_EQ(report["response_code"], 1);
  EXPECT_EQ(report["resource"], sha256);
  EXPECT_EQ(report["sha256"], sha256);
  EXPECT_EQ(report["scan_date"], "2014-02-03 17:05:09");
  EXPECT_EQ(report["scans"]["One"]["result"], "Bad");
  EXPECT_TRUE(report["scans"]["Two"]["result"].is_null());
  // Both counts come from the known scans: one engine of two detects.
  EXPECT_EQ(report["positives"], 1);
  EXPECT_EQ(report["total"], 2);
  // A digest the known report does not give is left out, never made up (users compare them
  // with sha1sum).
  EXPECT_FALSE(report.contains("sha1"));
  // The expected suffix is the known scan_date read as seconds since the epoch in UTC.
  EXPECT_EQ(report["scan_id"], sha256 + "-1391447109");
  EXPECT_NE(report["permalink"].get<std::string>().find(sha256), std::string::npos);

  // The same report by md5 (any case) and by scan_id; the resource is echoed as asked.
  for (const std::string& id :
       {std::string("0123456789abcdef0123456789ABCDEF"), report["scan_id"].get<std::string>()}) {
    // The md5 is asked in the opposite case to the one stored, and the scan_id is taken from the
    // first answer.
    Json again = Report(service, id).Document();
    EXPECT_EQ(again["sha256"], sha256) << id;
    EXPECT_EQ(again["resource"], id);
  }

  Json unknown = Report(service, std::string(64, 'b')).Document();
  EXPECT_EQ(unknown["response_code"], 0);
  EXPECT_EQ(unknown.count("scans"), 0u);
}

TEST(ServiceProcess, UploadStaysQueuedForTheSetPollsThenCarriesVerdicts) {
  // With two queued polls, the first two report requests for a new scan_id answer -2 and the third
  // carries the finished report.
  ServiceProcess service({"--queued-polls", "2"});
  struct Case {
    std::string Content;
    bool Eicar;
  };
  for (const Case& c : {Case{"prefix " + kEicar + " suffix", true}, Case{"harmless", false}}) {
    Reply upload = Upload(service, c.Content);
    ASSERT_EQ(upload.Status, 200);
    Json scan = upload.Document();
    // The expected hash comes from the service's own HashContent, so both sides digest the same
    // bytes.
    const std::string sha256 = vtservice::HashContent(c.Content).Sha256;
    EXPECT_EQ(scan["response_code"], 1);
    EXPECT_EQ(scan["sha256"], sha256);
    const std::string scanId = scan["scan_id"];
    EXPECT_TRUE(std::regex_match(scanId, std::regex(sha256 + "-[0-9]+")));

    for (int poll = 0; poll < 2; ++poll) {
      Json queued = Report(service, scanId).Document();
      EXPECT_EQ(queued["response_code"], -2) << poll;
      EXPECT_EQ(queued.count("scans"), 0u);
    }
    Json ready = Report(service, scanId).Document();
    ASSERT_EQ(ready["response_code"], 1);
    EXPECT_EQ(ready["scan_id"], scanId);
    EXPECT_TRUE(std::regex_match(ready["scan_date"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
    const Json& scans = ready["scans"];
    // At least 60 engines; each detecting one names its result, each clean one gives null, and
    // positives must equal the detecting count.
    EXPECT_GE(scans.size(), 60u);
    int detected = 0;
    for (const auto& [engine, item] : scans.items()) {
      EXPECT_TRUE(std::regex_match(item["update"].get<std::string>(), std::regex(R"(\d{8})")));
      EXPECT_FALSE(item["version"].get<std::string>().empty());
      if (item["detected"]) {
        ++detected;
        EXPECT_FALSE(item["result"].get<std::string>().empty()) << engine;
      } else {
        EXPECT_TRUE(item["result"].is_null()) << engine;
      }
    }
    EXPECT_EQ(ready["positives"], detected);
    // More than three quarters must detect: with 60 engines, 60 * 3 / 4 is 45, so 46 or more.
    if (c.Eicar)
      EXPECT_GT(detected, static_cast<int>(scans.size()) * 3 / 4);
    else
      EXPECT_EQ(detected, 0);
    // The hash now leads to the finished report too.
    EXPECT_EQ(Report(service, sha256).Document()["scan_id"], scanId);
  }
}

TEST(ServiceProcess, QueuedSecondsAloneHoldTheReportForThatTime) {
  // With no queued polls, time alone holds the report: polls within the first second stay at -2,
  // and after 1.1 seconds it is ready.
  ServiceProcess service({"--queued-polls", "0", "--queued-seconds", "1"});
  const std::string scanId = Upload(service, "timed").Document()["scan_id"];
  for (int poll = 0; poll < 3; ++poll)
    EXPECT_EQ(Report(service, scanId).Document()["response_code"], -2);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_EQ(Report(service, scanId).Document()["response_code"], 1);
}

TEST(ServiceProcess, RescanIsRefusedUnlessAllowed) {
  ScratchDir dir;
  const auto file = dir.Write("sample.bin", "sample");
  const std::string sha256 = vtservice::HashContent("sample").Sha256;
  {
    // "--know" makes the service hold a report for the file's hash; without "--allow-rescan" a
    // rescan is answered 403 and the report stays.
    ServiceProcess service({"--know", file.string()});
    Reply refused = Rescan(service, sha256);
    EXPECT_EQ(refused.Status, 403);
    EXPECT_EQ(Report(service, sha256).Document()["response_code"], 1);
  }
  // The first service ends with its block, so this one starts without its state.
  ServiceProcess service({"--know", file.string(), "--allow-rescan", "--queued-polls", "1"});
  const std::string before = Report(service, sha256).Document()["scan_id"];
  Json scan = Rescan(service, sha256).Document();
  EXPECT_EQ(scan["response_code"], 1);
  const std::string scanId = scan["scan_id"];
  EXPECT_NE(scanId, before);
  // While the rescan runs, the hash still gives the last finished report.
  EXPECT_EQ(Report(service, sha256).Document()["scan_id"], before);
  // One queued poll answers -2, the next is finished, and only then does the hash lead to the new
  // scan.
  EXPECT_EQ(Report(service, scanId).Document()["response_code"], -2);
  EXPECT_EQ(Report(service, scanId).Document()["response_code"], 1);
  EXPECT_EQ(Report(service, sha256).Document()["scan_id"], scanId);
  // A rescan of a hash the service does not know answers 0.
  EXPECT_EQ(Rescan(service, std::string(64, 'c')).Document()["response_code"], 0);
}

TEST(ServiceProcess, RefusesKeysAndThrottlesByTheMinute) {
  ServiceProcess service({"--deny-key", "denied", "--rate-limit", "2"});
  // An empty key and the denied key are refused with 403, for reports and uploads alike.
  EXPECT_EQ(Report(service, "x", "").Status, 403);
  EXPECT_EQ(Report(service, "x", "denied").Status, 403);
  EXPECT_EQ(Upload(service, "data", "").Status, 403);

  EXPECT_EQ(Report(service, "x").Status, 200);
  EXPECT_EQ(Upload(service, "data").Status, 200);
  Reply throttled = Report(service, "x");
  // The third request in the minute with the same key is throttled: status 204 and an empty body.
  EXPECT_EQ(throttled.Status, 204);
  EXPECT_EQ(throttled.Body, "");
  EXPECT_EQ(Report(service, "x", "other").Status, 200); // the limit is per key
}

TEST(ServiceProcess, CapturesRequestsExactlyEvenWhenTheyArriveInPieces) {
  // With capture on, the service keeps the raw bytes of each request it receives, in order.
  ServiceProcess service({}, ServiceProcess::Capture::On);
  // The file holds a NUL, CR LF, "--" and a 0xFF byte, none of which may change on the way
  // through.
  const std::string body = Multipart("key", std::string("\0\r\n--\xFF", 6));
  const std::string head =
      "POST /vtapi/v2/file/scan HTTP/1.0\r\nHost: 127.0.0.1\r\n"
      "Keep-Alive: 300\r\nConnection: keep-alive\r\n"
      "Content-Type: multipart/form-data; boundary=--------6ba7b810-9dad-11d1-80b4-00c04fd430c8\r\n"
      "Content-Length: " +
      std::to_string(body.size()) + "\r\n\r\n";
  const std::string request = head + body;
  // Three pieces: the first ten bytes, then a piece that runs ten bytes into the body, then the
  // rest; the capture must still equal the request exactly.
  std::string response =
      RawExchange(service, {request.substr(0, 10), request.substr(10, head.size()),
                            request.substr(10 + head.size())});
  // The reply's status line is HTTP/1.1 even though the request was HTTP/1.0.
  EXPECT_EQ(response.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << response;
  std::string json = response.substr(response.find("\r\n\r\n") + 4);
  EXPECT_EQ(Json::parse(json)["sha256"],
            vtservice::HashContent(std::string("\0\r\n--\xFF", 6)).Sha256);

  const std::string rescan = "&apikey=key&resource=r";
  // This rescan goes through libcurl, so its request line is HTTP/1.1 and its form body is at the
  // end of the capture.
  Rescan(service, "r");
  auto captured = service.Captured();
  ASSERT_EQ(captured.size(), 2u);
  EXPECT_EQ(captured[0], request);
  EXPECT_EQ(captured[1].substr(captured[1].size() - rescan.size()), rescan);
  EXPECT_EQ(captured[1].rfind("POST /vtapi/v2/file/rescan HTTP/1.1\r\n", 0), 0u);
}

TEST(ServiceProcess, StopsCleanlyWhileAConnectionHangs) {
  // The client asks with the key "fault-hang" and expects its transfer to fail; the service lives
  // in a unique_ptr the thread reaches by reference, so it stays valid until the join.
  auto service = std::make_unique<ServiceProcess>();
  std::thread client([&service] {
    Reply reply = Report(*service, "x", "fault-hang");
    EXPECT_NE(reply.Code, CURLE_OK);
  });
  // The pause gives the request time to reach the service, so Stop has to end it while the
  // connection hangs and still return 0.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(service->Stop(), 0);
  client.join();
}

TEST(ServiceProcess, AServiceThatCannotStartIsReportedAtOnceInItsOwnWords) {
  // Each ends the program before it listens (a mistaken option, a file it cannot read); the wait
  // ends with it, and the exception carries how it ended and what it said.
  struct Case {
    std::vector<std::string> Args;
    std::string Words;
  };
  // Each case must make the constructor throw a runtime_error naming that it did not start, its
  // exit status, and the bad option or path; with no throw, what stays empty and all three checks
  // fail.
  for (const Case& c : {Case{{"--no-such-option"}, "--no-such-option"},
                        Case{{"--known", "/nonexistent/known.json"}, "/nonexistent/known.json"}}) {
    std::string what;
    try {
      ServiceProcess service(c.Args);
    } catch (const std::runtime_error& e) {
      what = e.what();
    }
    EXPECT_NE(what.find("did not start"), std::string::npos) << what;
    EXPECT_NE(what.find("exit status"), std::string::npos) << what;
    EXPECT_NE(what.find(c.Words), std::string::npos) << what;
  }
}
