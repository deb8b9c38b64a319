// The proxy setting as the transports read it: what is taken, and what is refused outright.
#include <gtest/gtest.h>

#include "platform/HttpProxy.h"

namespace {

TEST(HttpProxy, SettingsAreReadOrRefused) {
  using K = THttpProxy::TKind;
  struct TCase {
    const char* Text;
    bool Valid;
    K Kind;
    const char* HostPort;
  };
  const TCase Cases[] = {
      {"", true, K::System, ""},
      {"direct", true, K::Direct, ""},
      {"DIRECT", true, K::Direct, ""},
      {"http://127.0.0.1:3128", true, K::Named, "127.0.0.1:3128"},
      {"HTTP://proxy.example.org:8080/", true, K::Named, "proxy.example.org:8080"},
      {"http://[::1]:3128", true, K::Named, "[::1]:3128"},
      // Refused: what a transport would read otherwise than the user does, or not at all.
      {"http://proxy", false, K::System, ""},
      {"http://proxy:0", false, K::System, ""},
      {"http://proxy:65536", false, K::System, ""},
      {"http://user:secret@proxy:3128", false, K::System, ""},
      {"http://proxy:3128/path", false, K::System, ""},
      {"socks5://proxy:1080", false, K::System, ""},
      {"proxy:3128", false, K::System, ""},
      {" http://proxy:3128", false, K::System, ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    const std::optional<THttpProxy> Proxy = ParseHttpProxy(Case.Text);
    ASSERT_EQ(Proxy.has_value(), Case.Valid);
    if (!Proxy)
      continue;
    EXPECT_EQ(Proxy->Kind, Case.Kind);
    if (Proxy->Kind == K::Named) {
      EXPECT_EQ(Proxy->HostPort(), Case.HostPort);
    }
  }
}

} // namespace
