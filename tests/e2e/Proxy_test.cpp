// A check through a proxy: the system's (the environment's on Linux), a named one, or none. The
// test proxy only tunnels, so it must never see the key, whichever interface carries it where.
#include <cstdlib>
#include <map>
#include <optional>

#include <gtest/gtest.h>

#include "CheckHarness.h"
#include "platform/Text.h"
#include "plugin/uMessages.h"
#include "standin/proxy/ConnectProxy.h"

using namespace e2e;

namespace {

// Sets the proxy variables of the environment for one test and puts back what was there.
class TProxyEnvironment {
public:
  explicit TProxyEnvironment(const std::string& HttpsProxy) {
    for (const char* Name :
         {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
      const char* Value = std::getenv(Name);
      FSaved[Name] = Value ? std::optional<std::string>(Value) : std::nullopt;
      ::unsetenv(Name);
    }
    ::setenv("https_proxy", HttpsProxy.c_str(), 1);
  }
  ~TProxyEnvironment() {
    for (const auto& [Name, Value] : FSaved)
      if (Value)
        ::setenv(Name.c_str(), Value->c_str(), 1);
      else
        ::unsetenv(Name.c_str());
  }
  TProxyEnvironment(const TProxyEnvironment&) = delete;
  TProxyEnvironment& operator=(const TProxyEnvironment&) = delete;

private:
  std::map<std::string, std::optional<std::string>> FSaved;
};

TEST(Proxy, ChecksGoThroughTheProxyTheSettingNamesAndItNeverSeesTheKey) {
  struct TCase {
    const char* Name;
    bool Named; // the setting names the test proxy; otherwise it is ""/"direct" as below
    std::string Setting;
    bool Tunnelled;
  };
  const std::vector<TCase> Cases = {
      {"system settings (https_proxy)", false, "", true},
      {"named proxy", true, "", true},
      {"direct", false, "direct", false},
  };
  const std::string Key = "secret-key-for-the-proxy-test";
  for (int Version : {2, 3}) {
    for (const TCase& Case : Cases) {
      SCOPED_TRACE(testing::Message() << "v" << Version << ", " << Case.Name);
      vtproxy::ConnectProxy Proxy;
      Proxy.Start();
      // The environment names the proxy in every case: only "" may follow it.
      TProxyEnvironment Environment(Case.Named ? "http://127.0.0.1:9" : Proxy.Url());
      TCheck Check;
      Check.AddFile("fresh.bin", "content the service has never seen");
      Check.Set("ApiVersion", static_cast<std::uint64_t>(Version));
      Check.Set("ApiKey", Key);
      Check.Set("Proxy", Case.Named ? Proxy.Url() : Case.Setting);

      const TRun Run = Check.Menu(L"fresh.bin", L"Esc");
      Proxy.Stop();

      EXPECT_TRUE(Run.Boxes().empty()) << WideToUtf8(Run.Transcript);
      EXPECT_TRUE(Run.Shows(Msg(MRescan))) << "the report dialog";
      EXPECT_EQ(Check.Service().Captured().size(), 4u);
      // The check's requests share one connection: one tunnel carries them all.
      EXPECT_EQ(Proxy.Tunnels(), Case.Tunnelled ? 1u : 0u);
      EXPECT_EQ(Proxy.Refused(), 0u);
      for (const std::string& Head : Proxy.Heads()) {
        EXPECT_EQ(Head.rfind("CONNECT 127.0.0.1:" + std::to_string(Check.Service().Port()), 0), 0u)
            << Head;
        EXPECT_EQ(Head.find(Key), std::string::npos) << Head;
      }
      if (Case.Tunnelled) {
        EXPECT_GT(Proxy.Carried().size(), 1000u) << "the requests went through the tunnel";
      }
      EXPECT_EQ(Proxy.Carried().find(Key), std::string::npos) << "the key in the clear";
    }
  }
}

} // namespace
