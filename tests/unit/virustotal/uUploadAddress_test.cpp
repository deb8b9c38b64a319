// Where an upload URL the service names may be used: its own hosts only, over TLS.
#include <gtest/gtest.h>

#include "platform/Text.h"
#include "plugin/service/uUploadAddress.h"
#include "plugin/service/uVirusTotal.h"

namespace {

// The address, or "refused: <message>".
std::string AddressOrRefusal(const std::string& Api, const std::string& Offered) {
  try {
    return VirusTotalUploadAddress(Api, Offered);
  } catch (const EVirusTotalError& e) {
    return "refused: " + WideToUtf8(e.Message());
  }
}

const std::string Form = "refused: Incorrect response: an upload address of a form the service "
                         "never gives";
std::string Outside(const std::string& Host) {
  return "refused: The service named an upload address outside its own domain (" + Host + ")";
}

TEST(UploadAddress, TheServicesOwnHostsOnlyAndAlwaysOverTls) {
  const std::string Vt = "https://www.virustotal.com";
  const struct {
    std::string Api, Offered, Expected;
  } Cases[] = {
      // The public service names its upload host, over either scheme.
      {Vt, "https://bigfiles.virustotal.com/_ah/upload/AMmfu6a/", ""},
      {Vt, "http://bigfiles.virustotal.com/_ah/upload/AMmfu6a/",
       "https://bigfiles.virustotal.com/_ah/upload/AMmfu6a/"},
      {Vt, "http://bigfiles.virustotal.com:80/_ah/upload/x",
       "https://bigfiles.virustotal.com/_ah/upload/x"},
      {Vt, "HTTPS://BigFiles.VirusTotal.COM/_ah/upload/x",
       "https://bigfiles.virustotal.com/_ah/upload/x"},
      {Vt, "https://www.virustotal.com/_ah/upload/x", ""},
      {Vt, "https://a.b.virustotal.com:443/u", ""},
      {"https://www.virustotal.com.", "https://bigfiles.virustotal.com/u", ""},
      {"https://www.vt.localhost:8443", "https://bigfiles.vt.localhost:8443/_ah/upload/u1", ""},
      {"https://www.vt.localhost:8443", "http://bigfiles.vt.localhost:8443/u",
       "https://bigfiles.vt.localhost:8443/u"},
      // Another domain, one that only ends alike, the parent itself, or another port of ours.
      {Vt, "https://bigfiles.elsewhere.com/u", Outside("bigfiles.elsewhere.com")},
      {Vt, "https://evilvirustotal.com/u", Outside("evilvirustotal.com")},
      {Vt, "https://virustotal.com/u", Outside("virustotal.com")},
      {Vt, "https://virustotal.com.evil.example/u", Outside("virustotal.com.evil.example")},
      {Vt, "https://bigfiles.virustotal.com:8443/u", Outside("bigfiles.virustotal.com:8443")},
      {Vt, "http://bigfiles.virustotal.com:8080/u", Outside("bigfiles.virustotal.com:8080")},
      {Vt, "https://10.0.0.1/u", Outside("10.0.0.1")},
      // Interfaces by address, by one label or two: that host alone (a parent of one label would
      // be a whole top-level domain).
      {"https://127.0.0.1:9", "https://127.0.0.1:9/_ah/upload/u", ""},
      {"https://127.0.0.1:9", "http://127.0.0.1:9/_ah/upload/u",
       "https://127.0.0.1:9/_ah/upload/u"},
      {"https://127.0.0.1:9", "https://localhost:9/u", Outside("localhost:9")},
      {"https://127.0.0.1:9", "https://1.0.0.1:9/u", Outside("1.0.0.1:9")},
      {"https://localhost:9", "https://localhost:9/u", ""},
      {"https://localhost:9", "https://bigfiles.localhost:9/u", Outside("bigfiles.localhost:9")},
      {"https://virustotal.com", "https://bigfiles.virustotal.com/u",
       Outside("bigfiles.virustotal.com")},
      {"https://[::1]:9", "https://[::1]:9/u", ""},
      {"https://[::1]:9", "https://[::2]:9/u", Outside("[::2]:9")},
      // Spellings that name one host to this check and another to the transport.
      {Vt, "https://www.virustotal.com@evil.example/u", Form},
      {Vt, "https://evil.example\\@bigfiles.virustotal.com/u", Form},
      {Vt, "https://bigfiles.virustotal.com./u", Form},
      {Vt, "https://bigfiles..virustotal.com/u", Form},
      {Vt, "https://bigfiles%2evirustotal.com/u", Form},
      {Vt, "https://bigfiles.virustotal.com:/u", Form},
      {Vt, "https://bigfiles.virustotal.com:99999/u", Form},
      {Vt, "https:///u", Form},
      {Vt, "ftp://bigfiles.virustotal.com/u", Form},
      {Vt, "/_ah/upload/u", Form},
      // The shape every upload address has as well.
      {Vt, "https://bigfiles.virustotal.com/_ah/upload/../../api/v3/files", Form},
      {Vt, "https://bigfiles.virustotal.com/_ah/upload/a b", Form},
      {Vt, "https://bigfiles.virustotal.com/" + std::string(5000, 'a'), Form},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Api + " <- " + Case.Offered.substr(0, 80));
    EXPECT_EQ(AddressOrRefusal(Case.Api, Case.Offered),
              Case.Expected.empty() ? Case.Offered : Case.Expected);
  }
}

} // namespace
