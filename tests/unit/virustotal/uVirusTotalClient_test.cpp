// The service client against the stand-in service: requests, answers, failures, TLS, progress.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/Text.h"
#include "plugin/check/uMemoryStream.h"
#include "plugin/service/uVirusTotalClient.h"
#include "plugin/service/uVirusTotalFactory.h"
#include "tests/support/ClientMultipart.h"
#include "tests/support/ServiceProcess.h"

namespace {

using vt::test::ScratchDir;
using vt::test::ServiceProcess;
using namespace std::chrono_literals;

// This is the payload of the queued upload test, which expects more than half of over 50 engines
// to detect it.
const std::string Eicar = R"(X5O!P%@AP[4\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*)";
// The known-reports file given to the service is keyed by this hash, so a report request for it
// returns those scans.
const std::string KnownHash = "275a021bbfb6489e54d471899f7db9d1663fc695ec2fe2a2c4538aabf651fd0f";

// The client points at the service's URL and trusts only that service's CA file. The 90 s receive
// timeout is shortened to 2 s in the failure test, so hangs end quickly.
std::shared_ptr<TVirusTotal> Client(const ServiceProcess& Service, const std::wstring& Key = L"key",
                                    std::chrono::milliseconds Timeout = 90s) {
  TVirusTotalEndpoint endpoint;
  endpoint.BaseUrl = Service.BaseUrl();
  endpoint.CaBundle = Service.CaFile().string();
  endpoint.ReceiveTimeout = Timeout;
  return std::make_shared<TVirusTotal>(Key, endpoint);
}

// One captured request split at the end of its headers.
struct TCaptured {
  std::string Head;
  std::string Body;
};

// Splits at the first blank line, and Head keeps the CRLF that ends its last header so that
// HeaderValue can find the value's end. For example, "GET / HTTP/1.0\r\nA: b\r\n\r\nxy" gives the
// head "GET / HTTP/1.0\r\nA: b\r\n" and the body "xy"; without a blank line everything is head.
TCaptured Split(const std::string& Request) {
  const size_t end = Request.find("\r\n\r\n");
  if (end == std::string::npos)
    return {Request, {}};
  return {Request.substr(0, end + 2), Request.substr(end + 4)};
}

// The search needs a leading CRLF, so the request line never matches and the name must match
// exactly. The 4 skips the CRLF and the ": ". A missing header gives "".
std::string HeaderValue(const std::string& Head, const std::string& Name) {
  const size_t at = Head.find("\r\n" + Name + ": ");
  if (at == std::string::npos)
    return {};
  const size_t from = at + Name.size() + 4;
  return Head.substr(from, Head.find("\r\n", from) - from);
}

// Runs Call and gives the class name and message of what it raised ("" when nothing).
template <typename F> std::pair<std::wstring, std::wstring> Raised(F&& Call) {
  // Only Exception and its subclasses are caught; anything else passes through to the test.
  try {
    Call();
  } catch (const Exception& e) {
    return {e.ClassName(), e.Message()};
  }
  return {};
}

} // namespace

TEST(VirusTotalClient, ReportOfAKnownHashAndOfAnUnknownOne) {
  ScratchDir dir;
  const auto known = dir.Write("known.json", R"({")" + KnownHash + R"(": {
    "scan_date": "2014-02-03 17:05:09",
    "scans": {"Alpha": {"detected": true, "version": "1", "result": "EICAR-Test-File",
                        "update": "20140203"},
              "Beta": {"detected": false, "version": "2", "result": null,
                       "update": "20140202"}}}})");
  ServiceProcess service({"--known", known.string()});
  const auto client = Client(service);

  const auto report = client->GetFileReport(Utf8ToWide(KnownHash));
  EXPECT_EQ(report->GetStatus(), vtsReady);
  EXPECT_EQ(report->GetSHA256(), Utf8ToWide(KnownHash));
  // Whole days plus the time of day as a fraction: 17:05:09 is 61509 seconds, divided by 86400.
  EXPECT_DOUBLE_EQ(report->GetScanDate(), 41673 + (17 * 3600 + 5 * 60 + 9) / 86400.0);
  ASSERT_EQ(report->GetCount(), 2);
  // Sorting by engine name fixes the order, so Alpha is item 0.
  report->Sort([](IVirusTotalReportItem* L, IVirusTotalReportItem* R) {
    return L->GetEngine().compare(R->GetEngine());
  });
  EXPECT_EQ(report->GetItem(0)->GetEngine(), L"Alpha");
  EXPECT_TRUE(report->GetItem(0)->GetDetected());
  EXPECT_EQ(report->GetItem(0)->GetResult(), L"EICAR-Test-File");
  // A null result reads as an empty string.
  EXPECT_EQ(report->GetItem(1)->GetResult(), L"");
  // The update stamp has no time part, so it reads as a whole day count.
  EXPECT_DOUBLE_EQ(report->GetItem(1)->GetUpdate(), 41672);

  // A hash the service does not know gives vtsNotFound with no items, not an error.
  const auto unknown = client->GetFileReport(std::wstring(64, L'0'));
  EXPECT_EQ(unknown->GetStatus(), vtsNotFound);
  EXPECT_EQ(unknown->GetCount(), 0);
}

TEST(VirusTotalClient, UploadIsQueuedThenReadyByScanId) {
  // With --queued-polls 2, the first two report requests for a scan id answer that it is queued.
  ServiceProcess service({"--queued-polls", "2"});
  const auto client = Client(service);
  TMemoryStream data;
  data.Append(Eicar);
  // The upload answer is itself ready and carries the scan id, but the report it leads to is not
  // ready yet.
  const auto scan = client->UploadStream(data);
  EXPECT_EQ(scan->GetStatus(), vtsReady);
  const std::wstring scanId = scan->GetScanId();
  ASSERT_FALSE(scanId.empty());

  EXPECT_EQ(client->GetFileReport(scanId)->GetStatus(), vtsQueued);
  EXPECT_EQ(client->GetFileReport(scanId)->GetStatus(), vtsQueued);
  const auto report = client->GetFileReport(scanId);
  ASSERT_EQ(report->GetStatus(), vtsReady);
  // The finished report names the same file as the upload answer did.
  EXPECT_EQ(report->GetSHA256(), scan->GetSHA256());
  EXPECT_GT(report->GetCount(), 50);
  int detections = 0;
  for (int32_t i = 0; i < report->GetCount(); ++i)
    detections += report->GetItem(i)->GetDetected() ? 1 : 0;
  EXPECT_GT(detections, report->GetCount() / 2);
}

TEST(VirusTotalClient, UploadFileSendsTheFileOrNamesWhyItCannot) {
  ScratchDir dir;
  // Larger than the transport's send buffer: the file is read in several pieces as it is sent.
  std::string content = "file content";
  // The loop appends a decimal counter and a NUL until the content reaches 200000 bytes, starting
  // "file content0\0", so that bytes which are not text must also arrive unchanged.
  for (int i = 0; content.size() < 200000; ++i)
    content += std::to_string(i) + '\0';
  const auto path = dir.Write("sample.bin", content);
  // Capture keeps each raw request, so the test can check exactly what was sent.
  ServiceProcess service({}, ServiceProcess::Capture::On);
  const auto client = Client(service);
  EXPECT_EQ(client->UploadFile(path.wstring())->GetStatus(), vtsReady);
  const auto sent = Split(service.Captured().at(0));
  // The whole file must sit between the end of a part's headers and the next boundary line.
  EXPECT_NE(sent.Body.find("\r\n\r\n" + content + "\r\n--"), std::string::npos);
  // The announced length must match what was actually sent, since the file was read in pieces.
  EXPECT_EQ(HeaderValue(sent.Head, "Content-Length"), std::to_string(sent.Body.size()));

  const std::wstring missing = (dir.Path() / "missing.bin").wstring();
  // A missing file raises EOSError, with the path and the system's reason in the message.
  const auto [cls, message] = Raised([&] { client->UploadFile(missing); });
  EXPECT_EQ(cls, L"EOSError");
  EXPECT_NE(message.find(missing), std::wstring::npos) << WideToUtf8(message);
  EXPECT_NE(message.find(L"No such file or directory"), std::wstring::npos) << WideToUtf8(message);
}

TEST(VirusTotalClient, RescanIsRefusedUnlessTheKeyMayRescan) {
  ScratchDir dir;
  const auto known = dir.Write("known.json", R"({")" + KnownHash + R"(": {"scans": {}}})");
  ServiceProcess refusing({"--known", known.string()});
  // Without --allow-rescan the service refuses, and the client names the refusal with its own
  // class.
  EXPECT_EQ(Raised([&] { Client(refusing)->RescanFile(Utf8ToWide(KnownHash)); }),
            std::make_pair(std::wstring(L"EVirusTotalRescanRefusedError"),
                           std::wstring(L"Not enough privileges")));

  // With --queued-polls 1, the rescan's report answers queued once and is ready on the next
  // request.
  ServiceProcess allowing({"--known", known.string(), "--allow-rescan", "--queued-polls", "1"});
  const auto client = Client(allowing);
  const auto rescan = client->RescanFile(Utf8ToWide(KnownHash));
  EXPECT_EQ(rescan->GetStatus(), vtsReady);
  ASSERT_FALSE(rescan->GetScanId().empty());
  EXPECT_EQ(client->GetFileReport(rescan->GetScanId())->GetStatus(), vtsQueued);
  EXPECT_EQ(client->GetFileReport(rescan->GetScanId())->GetStatus(), vtsReady);
}

TEST(VirusTotalClient, EveryFailureGivesItsClassAndMessage) {
  // The service refuses the key "denied", which gives the key-refused case.
  ServiceProcess service({"--deny-key", "denied"});
  const struct {
    std::wstring Key;
    std::wstring Class;
    std::wstring Message; // empty: the transport's own description
  } cases[] = {
      {L"fault-204", L"EVirusTotalThrottlingError", L"Too many requests"},
      {L"fault-400", L"EVirusTotalError", L"Incorrect request"},
      {L"denied", L"EVirusTotalKeyRefusedError", L"Not enough privileges"},
      {L"fault-500", L"EVirusTotalUnavailableError", L"Unspecified error (500)"},
      {L"fault-302", L"EVirusTotalError", L"Unspecified error (302)"},
      {L"fault-empty", L"EVirusTotalError", L"Incorrect response"},
      {L"fault-html", L"EVirusTotalError", L"Incorrect response"},
      {L"fault-badutf8", L"Exception", L"Invalid character encountered"},
      {L"fault-reset", L"EVirusTotalError", L""},
      {L"fault-hang", L"EVirusTotalError", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.Key));
    // The 2 s receive timeout makes fault-hang end quickly.
    const auto client = Client(service, c.Key, 2s);
    const auto [cls, message] = Raised([&] { client->GetFileReport(L"abc"); });
    EXPECT_EQ(cls, c.Class);
    if (!c.Message.empty()) {
      EXPECT_EQ(message, c.Message);
    } else {
      // A transport failure must describe itself: the message is not empty, not the generic
      // "Connection failed", and it must not contain the key, which travels in the request URL.
      EXPECT_FALSE(message.empty());
      EXPECT_NE(message, L"Connection failed");
      EXPECT_EQ(message.find(c.Key), std::wstring::npos) << WideToUtf8(message);
    }
    // The client is usable after any failure.
    const auto good = Client(service, L"key");
    EXPECT_EQ(good->GetFileReport(L"abc")->GetStatus(), vtsNotFound);
  }
  // Uploads and rescans go through the same exchange.
  TMemoryStream data;
  data.Append("x");
  // Uploads and rescans map failures to the same classes and messages as reports.
  EXPECT_EQ(Raised([&] { Client(service, L"fault-204")->UploadStream(data); }).first,
            L"EVirusTotalThrottlingError");
  EXPECT_EQ(Raised([&] { Client(service, L"fault-500")->RescanFile(L"abc"); }).second,
            L"Unspecified error (500)");
}

TEST(VirusTotalClient, UnusualButValidAnswersAreRead) {
  ServiceProcess service;
  // Both answers are valid, one in UTF-16 and one chunked, and both must be read without an error.
  for (const wchar_t* key : {L"fault-utf16", L"fault-chunked"}) {
    SCOPED_TRACE(WideToUtf8(key));
    EXPECT_NO_THROW(Client(service, key)->GetFileReport(L"abc"));
  }
}

TEST(VirusTotalClient, RequestsAreSentByteExact) {
  ServiceProcess service({"--allow-rescan"}, ServiceProcess::Capture::On);
  // The key holds +, /, = and a space, so that it must be percent-encoded in the URL and the form
  // body but sent raw in the multipart.
  const auto client = Client(service, L"k+y/= 1");
  client->GetFileReport(L"a+b/=");
  client->RescanFile(L"ff");
  TMemoryStream first;
  first.Append("0123456789");
  // The upload starts at the stream's position, so only "456789" is sent.
  first.Seek(4);
  client->UploadStream(first);
  TMemoryStream empty;
  // An empty stream is still uploaded, with an empty file part.
  client->UploadStream(empty);

  const auto captured = service.Captured();
  // The four requests arrive in the order they were sent: report, rescan, then the two uploads.
  ASSERT_EQ(captured.size(), 4u);
  const auto report = Split(captured[0]);
  // The report request is an HTTP/1.0 GET with the key and the resource in the query, with + as
  // %2B, / as %2F, = as %3D and the space as %20.
  EXPECT_EQ(report.Head.substr(0, report.Head.find("\r\n")),
            "GET /vtapi/v2/file/report?apikey=k%2By%2F%3D%201&resource=a%2Bb%2F%3D HTTP/1.0");
  EXPECT_EQ(HeaderValue(report.Head, "Connection"), "keep-alive");
  EXPECT_EQ(HeaderValue(report.Head, "Keep-Alive"), "300");
  EXPECT_FALSE(HeaderValue(report.Head, "User-Agent").empty());
  EXPECT_EQ(report.Body, "");

  const auto rescan = Split(captured[1]);
  // The form body starts with "&", so it is compared byte for byte.
  EXPECT_EQ(rescan.Head.substr(0, rescan.Head.find("\r\n")), "POST /vtapi/v2/file/rescan HTTP/1.0");
  EXPECT_EQ(HeaderValue(rescan.Head, "Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(rescan.Body, "&apikey=k%2By%2F%3D%201&resource=ff");
  EXPECT_EQ(HeaderValue(rescan.Head, "Content-Length"), std::to_string(rescan.Body.size()));

  std::string boundaries[2];
  const std::string contents[2] = {"456789", ""};
  for (int i = 0; i < 2; ++i) {
    const auto upload = Split(captured[2 + i]);
    EXPECT_EQ(upload.Head.substr(0, upload.Head.find("\r\n")), "POST /vtapi/v2/file/scan HTTP/1.0");
    const std::string type = HeaderValue(upload.Head, "Content-Type");
    const std::string prefix = "multipart/form-data; boundary=";
    ASSERT_EQ(type.substr(0, prefix.size()), prefix);
    boundaries[i] = type.substr(prefix.size());
    EXPECT_EQ(boundaries[i].size(), 44u);
    EXPECT_EQ(boundaries[i].substr(0, 8), "--------");
    // The multipart carries the key unencoded, built around the boundary that this request
    // announced.
    EXPECT_EQ(upload.Body, vt::test::ClientMultipart(boundaries[i], "k+y/= 1", contents[i]));
    EXPECT_EQ(HeaderValue(upload.Head, "Content-Length"), std::to_string(upload.Body.size()));
  }
  // Each upload gets a new boundary.
  EXPECT_NE(boundaries[0], boundaries[1]);
}

TEST(VirusTotalClient, TlsRefusalsCarryTheTransportDescription) {
  ServiceProcess other;
  ServiceProcess wrongName({"--cert-name", "other.example"});
  ServiceProcess service;
  const std::wstring key = L"secret-key-0123456789";

  TVirusTotalEndpoint untrusted;
  untrusted.BaseUrl = service.BaseUrl();
  // The CA belongs to another service, so the certificate is not trusted and the message says so.
  untrusted.CaBundle = other.CaFile().string();
  const auto [cls1, message1] = Raised([&] { TVirusTotal(key, untrusted).GetFileReport(L"abc"); });
  EXPECT_EQ(cls1, L"EVirusTotalError");
  EXPECT_NE(message1.find(L"certificate"), std::wstring::npos) << WideToUtf8(message1);

  // The certificate was made for another name, so the message names the host that was asked for.
  const auto [cls2, message2] = Raised([&] { Client(wrongName, key)->GetFileReport(L"abc"); });
  EXPECT_EQ(cls2, L"EVirusTotalError");
  EXPECT_NE(message2.find(L"127.0.0.1"), std::wstring::npos) << WideToUtf8(message2);

  // Nothing listens on the port of a stopped service.
  const std::string closedUrl = other.BaseUrl();
  // The URL is taken before Stop, so it names a port with nothing behind it.
  other.Stop();
  TVirusTotalEndpoint closed;
  closed.BaseUrl = closedUrl;
  const auto [cls3, message3] = Raised([&] { TVirusTotal(key, closed).GetFileReport(L"abc"); });
  EXPECT_EQ(cls3, L"EVirusTotalError");

  // None of the three messages may echo the request URL: neither the key nor the name of its query
  // parameter appears.
  for (const auto& message : {message1, message2, message3}) {
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(message.find(key), std::wstring::npos) << WideToUtf8(message);
    EXPECT_EQ(message.find(L"apikey"), std::wstring::npos) << WideToUtf8(message);
  }
}

TEST(VirusTotalClient, PlainHttpIsNeverUsed) {
  TVirusTotalEndpoint plain;
  plain.BaseUrl = "http://127.0.0.1:9";
  // A plain http URL must fail with a message that does not carry the key.
  const auto [cls, message] =
      Raised([&] { TVirusTotal(L"secret-key-0123456789", plain).GetFileReport(L"abc"); });
  EXPECT_EQ(cls, L"EVirusTotalError");
  EXPECT_EQ(message.find(L"secret"), std::wstring::npos) << WideToUtf8(message);
}

TEST(VirusTotalClient, ProgressReportsBytesAndCanAbort) {
  ServiceProcess service;
  const auto client = Client(service);
  std::vector<std::pair<int64_t, int64_t>> downloads, uploads;
  // The sender passed to the callback is the client itself.
  client->SetOnDownloadProgress([&](IVirusTotal& Sender, int64_t Position, int64_t Total) {
    EXPECT_EQ(&Sender, client.get());
    downloads.emplace_back(Position, Total);
  });
  client->SetOnUploadProgress([&](IVirusTotal&, int64_t Position, int64_t Total) {
    uploads.emplace_back(Position, Total);
  });
  EXPECT_TRUE(client->GetOnDownloadProgress());

  // The payload is 3 << 20, that is 3145728 bytes, enough for many progress reports.
  const std::string data(3 << 20, 'd');
  TMemoryStream stream;
  stream.Append(data);
  client->UploadStream(stream);
  ASSERT_FALSE(uploads.empty());
  const int64_t total = uploads.back().second;
  // The total covers the whole multipart, so it is more than the file alone.
  EXPECT_GT(total, static_cast<int64_t>(data.size()));
  EXPECT_GE(uploads.back().first, total);
  // Positions rise strictly, and every report gives the same total.
  for (size_t i = 1; i < uploads.size(); ++i) {
    EXPECT_GT(uploads[i].first, uploads[i - 1].first);
    EXPECT_EQ(uploads[i].second, total);
  }
  ASSERT_FALSE(downloads.empty());
  EXPECT_GT(downloads.back().second, 1); // the answer announced its length

  // An answer of unannounced length gives (0, 1) for every block.
  downloads.clear();
  const auto chunked = Client(service, L"fault-chunked");
  chunked->SetOnDownloadProgress([&](IVirusTotal&, int64_t Position, int64_t Total) {
    downloads.emplace_back(Position, Total);
  });
  chunked->GetFileReport(L"abc");
  ASSERT_FALSE(downloads.empty());
  for (const auto& d : downloads)
    EXPECT_EQ(d, std::make_pair(int64_t{0}, int64_t{1}));

  // A callback that raises ends the request with its own exception; the client stays usable.
  struct TCancelled {};
  int calls = 0;
  client->SetOnUploadProgress([&](IVirusTotal&, int64_t, int64_t) {
    // The second report throws, so the upload stops partway through.
    if (++calls == 2)
      throw TCancelled();
  });
  // The first upload read the stream to its end, and a stream at its end sends nothing.
  stream.Rewind();
  EXPECT_THROW(client->UploadStream(stream), TCancelled);
  // No report comes after the one that threw.
  EXPECT_EQ(calls, 2);
  client->SetOnUploadProgress(nullptr);
  EXPECT_EQ(client->GetFileReport(L"abc")->GetStatus(), vtsNotFound);
}

TEST(VirusTotalClient, CreateVirusTotalTakesTheEndpointFromTheEnvironment) {
  ServiceProcess service;
  // The URL is given with a trailing slash, and the requests still reach the service.
  setenv("VT_API_URL", (service.BaseUrl() + "/").c_str(), 1);
  setenv("VT_CA_BUNDLE", service.CaFile().c_str(), 1);
  const auto client = CreateVirusTotal(L"key");
  // The variables are cleared before any request, which shows that the endpoint is read when the
  // client is created.
  unsetenv("VT_API_URL");
  unsetenv("VT_CA_BUNDLE");
  EXPECT_EQ(client->GetFileReport(L"abc")->GetStatus(), vtsNotFound);
  // A client from the factory starts with no upload callback.
  EXPECT_FALSE(client->GetOnUploadProgress());
}
