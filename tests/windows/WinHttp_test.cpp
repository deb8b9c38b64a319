// The WinHTTP transport against the stand-in service under Wine. The Linux test starts the
// service (with-service.sh) and passes its address, CA and capture folder in the environment.
#include <gtest/gtest.h>

#include <windows.h>

#include <wincrypt.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Http.h"
#include "platform/Text.h"

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Adds the service's throw-away CA (PEM) to the current user's trusted roots of this prefix.
void TrustCa(const std::string& pemPath) {
  const std::string pem = ReadFile(pemPath);
  ASSERT_FALSE(pem.empty()) << "no CA at " << pemPath;
  DWORD size = 0;
  ASSERT_TRUE(CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size,
                                   nullptr, nullptr));
  std::vector<BYTE> der(size);
  ASSERT_TRUE(CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, der.data(), &size,
                                   nullptr, nullptr));
  HCERTSTORE store =
      CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"ROOT");
  ASSERT_NE(store, nullptr);
  const BOOL added = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size,
                                                      CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
  CertCloseStore(store, 0);
  ASSERT_TRUE(added) << GetLastError();
}

// Every request the service captured, as received.
std::vector<std::string> Captured() {
  std::vector<std::string> requests;
  const std::string folder = Env("VT_TEST_CAPTURE");
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    requests.push_back(ReadFile(entry.path()));
  return requests;
}

// The captured request whose bytes hold marker, or "" when the service saw none.
std::string CapturedWith(const std::string& marker) {
  for (const std::string& request : Captured())
    if (request.find(marker) != std::string::npos)
      return request;
  return {};
}

THttpRequest Get(const std::string& key, const std::string& resource) {
  THttpRequest request;
  request.Url =
      Env("VT_TEST_URL") + "/vtapi/v2/file/report?apikey=" + key + "&resource=" + resource;
  return request;
}

std::string Describe(const THttpResult& result) {
  return "code " + std::to_string(result.ErrorCode) + ": " + WideToUtf8(result.Error);
}

class WinHttp : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ASSERT_FALSE(Env("VT_TEST_URL").empty()) << "run through with-service.sh";
    TrustCa(Env("VT_TEST_CA"));
  }
};

} // namespace

TEST_F(WinHttp, GetsStatusAndBodyAndReportsEveryBlockRead) {
  THttpRequest request = Get("reader-key", std::string(64, '0'));
  int64_t read = 0, announced = -2;
  request.OnTransfer = [&](THttpTransferKind kind, int64_t bytes, int64_t length) {
    if (kind == THttpTransferKind::Read) {
      read += bytes;
      announced = length;
    }
  };
  const THttpResult result = HttpPerform(request);
  ASSERT_TRUE(result.Completed) << Describe(result);
  EXPECT_EQ(result.Status, 200);
  EXPECT_NE(result.Body.find("response_code"), std::string::npos) << result.Body;
  EXPECT_EQ(announced, static_cast<int64_t>(result.Body.size()));
  EXPECT_GT(read, static_cast<int64_t>(result.Body.size())); // the headers count too
}

TEST_F(WinHttp, PostsTheBodyUnchangedInBlocksWithTheClientsHeaders) {
  // Larger than several transport blocks, so the upload is reported as it advances; held pieces
  // around one read in uneven parts while it is sent.
  const std::string marker = "post-marker-" + std::to_string(GetTickCount());
  const std::string first = "&apikey=poster-key&resource=" + marker;
  const std::string middle(300000, 'x');
  const std::string last = "&end=1";
  const std::string body = first + middle + last;
  THttpRequest request;
  request.Method = "POST";
  request.Url = Env("VT_TEST_URL") + "/vtapi/v2/file/rescan";
  size_t taken = 0;
  request.Body.Append(first);
  request.Body.Append(middle.size(), [&](char* target, size_t count) {
    count = std::min<size_t>({count, 7777, middle.size() - taken});
    std::copy_n(middle.data() + taken, count, target);
    taken += count;
    return count;
  });
  request.Body.Append(last);
  request.ContentType = "application/x-www-form-urlencoded";
  int64_t written = 0;
  int blocks = 0;
  request.OnTransfer = [&](THttpTransferKind kind, int64_t bytes, int64_t) {
    if (kind == THttpTransferKind::Written) {
      written += bytes;
      ++blocks;
    }
  };
  const THttpResult result = HttpPerform(request);
  ASSERT_TRUE(result.Completed) << Describe(result);
  EXPECT_EQ(result.Status, 403); // the stand-in refuses rescans unless told otherwise
  EXPECT_GE(written, static_cast<int64_t>(body.size()));
  EXPECT_GT(blocks, 2);

  const std::string seen = CapturedWith(marker);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.rfind("POST /vtapi/v2/file/rescan HTTP/1.0\r\n", 0), 0u) << seen.substr(0, 200);
  const std::string head = seen.substr(0, seen.find("\r\n\r\n") + 2);
  for (const std::string& line : std::vector<std::string>{
           "Keep-Alive: 300\r\n", "Content-Type: application/x-www-form-urlencoded\r\n",
           "Content-Length: " + std::to_string(body.size()) + "\r\n"})
    EXPECT_NE(head.find(line), std::string::npos) << line << "\n" << head;
  ASSERT_GE(seen.size(), body.size());
  EXPECT_EQ(seen.substr(seen.size() - body.size()), body);
}

TEST_F(WinHttp, ReturnsEveryStatusAsItIsAndFollowsNoRedirection) {
  const struct {
    const char* Key;
    int Status;
  } cases[] = {{"fault-302", 302}, {"fault-500", 500},     {"fault-204", 204},
               {"fault-400", 400}, {"fault-chunked", 200}, {"fault-html", 200}};
  for (const auto& c : cases) {
    const THttpResult result = HttpPerform(Get(c.Key, "abc"));
    ASSERT_TRUE(result.Completed) << c.Key << " " << Describe(result);
    EXPECT_EQ(result.Status, c.Status) << c.Key;
    // A redirection names where it pointed, for the error the user sees; no other answer does.
    EXPECT_EQ(result.Location.find("/vtapi/v2/moved") != std::string::npos, c.Status == 302)
        << c.Key << " " << result.Location;
  }
  EXPECT_TRUE(CapturedWith("/vtapi/v2/moved").empty()) << "the redirection was followed";
}

TEST_F(WinHttp, StalledServerTimesOut) {
  THttpRequest request = Get("fault-hang", "abc");
  request.ReceiveTimeout = std::chrono::milliseconds(1500);
  const auto start = std::chrono::steady_clock::now();
  const THttpResult result = HttpPerform(request);
  EXPECT_FALSE(result.Completed);
  EXPECT_EQ(result.ErrorCode, ERROR_WINHTTP_TIMEOUT) << Describe(result);
  EXPECT_FALSE(result.Error.empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// The caller's thread keeps its hook going while the service says nothing; what the hook raises
// (the user's Esc) ends the wait at once, long before the wait for data would.
TEST_F(WinHttp, WaitHookRunsWhileTheServerHangsAndCanEndTheRequest) {
  THttpRequest request = Get("fault-hang", "abc");
  int calls = 0;
  request.OnWait = [&calls] {
    if (++calls == 10)
      throw std::runtime_error("gave up");
  };
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(HttpPerform(request), std::runtime_error);
  EXPECT_EQ(calls, 10);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

// A request the caller gave up leaves its worker to end on its own; the library's exit waits
// for it and joins it, so that no thread runs the library's code once the host unloads it. The
// wait is bounded: a worker stuck in a call the system does not cancel is let go.
TEST_F(WinHttp, TheExitWaitJoinsAbandonedExchangesThatEndAndIsBounded) {
  HttpWaitForAbandoned(std::chrono::milliseconds(0)); // those of earlier tests are let go
  // However the system's cancellation fares, this worker's wait for an answer ends by itself.
  THttpRequest given = Get("fault-hang", "abc");
  given.ReceiveTimeout = std::chrono::milliseconds(2000);
  given.OnWait = [] { throw std::runtime_error("Esc"); };
  EXPECT_THROW(HttpPerform(given), std::runtime_error);
  EXPECT_TRUE(HttpWaitForAbandoned(std::chrono::seconds(20)));
  EXPECT_TRUE(HttpWaitForAbandoned(std::chrono::milliseconds(0))) << "nothing is left to wait for";

  THttpRequest hang = Get("fault-hang", "abc");
  hang.OnWait = [] { throw std::runtime_error("Esc"); };
  EXPECT_THROW(HttpPerform(hang), std::runtime_error);
  const auto start = std::chrono::steady_clock::now();
  HttpWaitForAbandoned(std::chrono::milliseconds(500));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// An answer larger than allowed is refused; one that trickles in ends at the deadline.
TEST_F(WinHttp, OversizedAnswersAreRefusedAndSlowOnesEndAtTheDeadline) {
  for (const char* key : {"fault-huge", "fault-endless", "fault-chunked"}) {
    THttpRequest request = Get(key, "abc");
    request.MaxResponseBytes = 100;
    const THttpResult result = HttpPerform(request);
    EXPECT_FALSE(result.Completed) << key;
    EXPECT_TRUE(result.TooLarge) << key << " " << Describe(result);
  }
  THttpRequest slow = Get("fault-slow", "abc");
  slow.Deadline = std::chrono::milliseconds(1500);
  const THttpResult result = HttpPerform(slow);
  EXPECT_FALSE(result.Completed);
  EXPECT_EQ(result.ErrorCode, ERROR_WINHTTP_TIMEOUT) << Describe(result);
}

TEST_F(WinHttp, TransportFailuresCarryTheSystemsDescription) {
  struct Case {
    std::string Name;
    THttpRequest Request;
  };
  THttpRequest reset = Get("fault-reset", "abc");
  THttpRequest refused;
  refused.Url = "https://localhost:1/vtapi/v2/file/report?apikey=secret-key";
  THttpRequest plain;
  plain.Url = "http" + Env("VT_TEST_URL").substr(5) + "/vtapi/v2/file/report?apikey=plain-marker";
  for (const Case& c : {Case{"reset mid-body", reset}, Case{"nobody listening", refused},
                        Case{"plain http", plain}}) {
    const THttpResult result = HttpPerform(c.Request);
    EXPECT_FALSE(result.Completed) << c.Name;
    EXPECT_NE(result.ErrorCode, 0) << c.Name;
    // The system's text, never a bare number and never the query with the key.
    EXPECT_EQ(result.Error.find(L"Error "), std::wstring::npos)
        << c.Name << " " << Describe(result);
    EXPECT_EQ(result.Error.find(L"apikey"), std::wstring::npos) << c.Name;
  }
  // A plain address is refused before anything is sent.
  EXPECT_TRUE(CapturedWith("plain-marker").empty());
}

TEST_F(WinHttp, AHookThatRaisesAbortsTheRequest) {
  THttpRequest request = Get("hook-key", "abc");
  request.OnTransfer = [](THttpTransferKind, int64_t, int64_t) {
    throw std::runtime_error("cancelled");
  };
  EXPECT_THROW(HttpPerform(request), std::runtime_error);
}

// Run by a separate test whose service CA is never added to the prefix's roots.
TEST(WinHttpUntrusted, RefusesAnUntrustedServerBeforeSendingAnything) {
  ASSERT_FALSE(Env("VT_TEST_URL").empty()) << "run through with-service.sh";
  const THttpResult result = HttpPerform(Get("untrusted-secret", "abc"));
  EXPECT_FALSE(result.Completed);
  EXPECT_EQ(result.Error.rfind(L"Secure connection failed: ", 0), 0u) << Describe(result);
  EXPECT_TRUE(Captured().empty()) << "the request reached an unverified server";
}

// Only trusts the service's CA in the prefix, for the end-to-end check that follows it.
TEST(WinHttpTrust, AddsTheServiceCaToTheRoots) {
  ASSERT_FALSE(Env("VT_TEST_CA").empty()) << "run through with-service.sh";
  TrustCa(Env("VT_TEST_CA"));
}
