// Large v3 uploads go to the one-use URL the service names: on another host of its own domain
// they are sent (the key goes with them), anywhere else nothing is sent at all.
#include <gtest/gtest.h>

#include <cstdlib>

#include "CheckHarness.h"
#include "platform/Text.h"
#include "plugin/uMessages.h"

using namespace e2e;

namespace {

constexpr size_t MiB = 1024 * 1024;

std::string PathOf(const std::string& Request) {
  const size_t From = Request.find(' ') + 1;
  const std::string Target = Request.substr(From, Request.find(' ', From) - From);
  return Target.substr(0, Target.find('?'));
}

// The Host header of a captured request: the name the client reached the service by.
std::string HostOf(const std::string& Request) {
  const size_t At = Request.find("\r\nHost: ");
  if (At == std::string::npos)
    return {};
  const size_t From = At + 8;
  return Request.substr(From, Request.find("\r\n", From) - From);
}

// A check of a file over the direct-upload limit under v3, the service reached as ApiHost.
TRun CheckLargeFile(TCheck& Check, const std::string& ApiHost, const std::wstring& Keys) {
  Check.AddFile("large.bin", std::string(34 * MiB, 'L'));
  Check.Set("ApiVersion", static_cast<std::uint64_t>(3));
  Check.Set("MaxFileSizeStr", "64M");
  ::setenv("VT_API_URL", Check.Service().UrlAt(ApiHost).c_str(), 1);
  return Check.Menu(L"large.bin", Keys);
}

} // namespace

TEST(UploadHost, ALargeFileGoesToTheUploadHostOfTheServicesDomainAndItsReportIsShown) {
  const struct {
    const char* ApiHost;
    const char* UploadHost; // where the service names its upload URLs for that name
  } Cases[] = {
      {"www.vt.localhost", "bigfiles.vt.localhost"},
      {"localhost", "localhost"}, // as Wine reaches it: a single label has no sibling hosts
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.ApiHost);
    TCheck Check;
    const TRun Run = CheckLargeFile(Check, Case.ApiHost, L"Esc");

    EXPECT_TRUE(Run.Shows(Msg(MRescan))) << WideToUtf8(Run.Transcript);
    const std::string Port = std::to_string(Check.Service().Port());
    size_t Uploads = 0;
    for (const std::string& Request : Check.Service().Captured()) {
      SCOPED_TRACE(PathOf(Request));
      if (PathOf(Request).starts_with("/_ah/upload/")) {
        ++Uploads;
        EXPECT_EQ(HostOf(Request), Case.UploadHost + (":" + Port));
        EXPECT_NE(Request.find("\r\nx-apikey: e2e-test-key\r\n"), std::string::npos);
      } else {
        EXPECT_EQ(HostOf(Request), Case.ApiHost + (":" + Port));
      }
    }
    EXPECT_EQ(Uploads, 1u);
  }
}

TEST(UploadHost, AnUploadUrlOnAForeignDomainIsRefusedAndNothingGoesThere) {
  TCheck Check({"--upload-host", "www.elsewhere.localhost"});
  const TRun Run = CheckLargeFile(Check, "www.vt.localhost", L"Enter");

  const std::string Port = std::to_string(Check.Service().Port());
  // The box wraps the message between words: the host named stays in one piece.
  EXPECT_TRUE(Run.Shows(L"(www.elsewhere.localhost:" + Utf8ToWide(Port) + L")"))
      << WideToUtf8(Run.Transcript);
  EXPECT_FALSE(Run.Shows(Msg(MRescan)));
  const std::vector<std::string> Requests = Check.Service().Captured();
  ASSERT_FALSE(Requests.empty());
  for (const std::string& Request : Requests) {
    EXPECT_EQ(HostOf(Request), "www.vt.localhost:" + Port);
    EXPECT_FALSE(PathOf(Request).starts_with("/_ah/upload/"));
  }
  EXPECT_EQ(PathOf(Requests.back()), "/api/v3/files/upload_url");
}
