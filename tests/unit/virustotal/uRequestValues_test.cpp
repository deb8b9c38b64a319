// Values checked and encoded for where they go in a request, and hostile ones kept from the
// service altogether.
#include <gtest/gtest.h>

#include "platform/Text.h"
#include "plugin/check/uMemoryStream.h"
#include "plugin/service/uRequestValues.h"
#include "plugin/service/uVirusTotalClient.h"
#include "plugin/service/uVirusTotalRequest.h"
#include "plugin/service/uVirusTotalV3Client.h"
#include "tests/support/ServiceProcess.h"

namespace {

using vt::test::ServiceProcess;

const std::wstring Sha256 = L"275a021bbfb6489e54d471899f7db9d1663fc695ec2fe2a2c4538aabf651fd0f";

// The class name of what Call raised ("" when nothing).
template <typename F> std::wstring Raised(F&& Call) {
  try {
    Call();
  } catch (const Exception& e) {
    return e.ClassName();
  }
  return {};
}

TEST(RequestValues, IdsOfTheServicesShapesBecomePathSegmentsOthersAreRefused) {
  const struct {
    std::wstring Id;
    std::string Segment; // "" = refused
  } Cases[] = {
      {Sha256, WideToUtf8(Sha256)},
      {Sha256 + L"-1700000000", WideToUtf8(Sha256) + "-1700000000"}, // a v2 scan id
      {L"MjdhMDIxYjpmKy8=", "MjdhMDIxYjpmKy8%3D"},                   // a v3 analysis id
      {L"a+b/c", "a%2Bb%2Fc"},
      {L"f-" + std::wstring(254, L'0'), "f-" + std::string(254, '0')}, // the longest
      {L"f-" + std::wstring(255, L'0'), ""},
      {std::wstring(1 << 20, L'A'), ""}, // a megabyte where an id belongs
      {L"", ""},
      {L".", ""},
      {L"..", ""},
      {L"../files", ""},
      {L"a b", ""},
      {L"a\r\nx-other: 1", ""},
      {L"a?b", ""},
      {L"a%2e", ""},
      {L"\u00e9", ""},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(WideToUtf8(Case.Id.substr(0, 40)));
    if (Case.Segment.empty()) {
      EXPECT_EQ(Raised([&] { VirusTotalIdPathSegment(Case.Id); }), L"EVirusTotalError");
      EXPECT_EQ(Raised([&] { VirusTotalCheckId(Case.Id); }), L"EVirusTotalError");
    } else {
      EXPECT_EQ(VirusTotalIdPathSegment(Case.Id), Case.Segment);
    }
  }
}

TEST(RequestValues, KeysGoIntoHeadersAndFormsOnlyWhenTheyCanBeCarried) {
  const struct {
    std::wstring Key;
    bool Header, Form;
  } Cases[] = {
      {L"0123456789abcdef", true, true},
      {L"key with spaces", false, true},
      {L"\u043a\u043b\u044e\u0447", false, true}, // non-ASCII: 8-bit text in a form
      {L"key\r\nx-other: 1", false, false},
      {L"key\n", false, false},
      {L"key\t", false, false},
      {std::wstring(L"a\0b", 3), false, false},
      {L"key\x7f", false, false},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(WideToUtf8(Case.Key));
    if (Case.Header)
      EXPECT_EQ(VirusTotalKeyHeader(Case.Key), "x-apikey: " + WideToUtf8(Case.Key));
    else
      EXPECT_EQ(Raised([&] { VirusTotalKeyHeader(Case.Key); }), L"EVirusTotalKeyRefusedError");
    EXPECT_EQ(Raised([&] { VirusTotalMultipart("b", Case.Key); }),
              Case.Form ? L"" : L"EVirusTotalKeyRefusedError");
  }
}

TEST(RequestValues, UploadAddressesOfOtherShapesAreRefused) {
  const struct {
    std::string Url;
    bool Accepted;
  } Cases[] = {
      {"https://www.virustotal.com/_ah/upload/AMmfu6a-x_Yz/ALBNUaY/", true},
      {"https://h:1/u?next=/a/../b", true}, // dots in the query are the query's
      {"https://h:1/_ah/upload/../../api/v3/files", false},
      {"https://h:1/_ah/./upload", false},
      {"https://h:1/_ah/%2E%2e/upload", false},
      {"https://h:1/_ah/upload/..", false},
      {"http://h:1/_ah/upload/", false},
      {"https://h:1/_ah/upload/a b", false},
      {"https://h:1/_ah/upload/\r\nx-other: 1", false},
      {"https://h:1/" + std::string(VirusTotalMaxUrlLength, 'a'), false},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Url.substr(0, 60));
    EXPECT_EQ(Raised([&] { VirusTotalCheckUploadUrl(Case.Url); }),
              Case.Accepted ? L"" : L"EVirusTotalError");
  }
}

// Each request below carries a value that must not go out as it is: each is refused with the
// error the workflow tells apart, and the service sees nothing of any of them.
TEST(RequestValues, HostileValuesNeverReachTheService) {
  ServiceProcess Service({}, ServiceProcess::Capture::On);
  TVirusTotalEndpoint Endpoint;
  Endpoint.BaseUrl = Service.BaseUrl();
  Endpoint.CaBundle = Service.CaFile().string();
  Endpoint.Proxy = "direct";
  const auto V2 = [&](const std::wstring& Key) { return TVirusTotal(Key, Endpoint); };
  const auto V3 = [&](const std::wstring& Key) { return TVirusTotalV3(Key, Endpoint); };
  TMemoryStream File;
  File.Append("content");
  const std::wstring CrLfKey = L"key\r\nContent-Disposition: form-data; name=\"extra\"\r\n\r\n1";
  const std::wstring Huge(1 << 20, L'A');

  EXPECT_EQ(Raised([&] { V2(CrLfKey).UploadStream(File); }), L"EVirusTotalKeyRefusedError");
  EXPECT_EQ(Raised([&] { V3(CrLfKey).GetFileReport(Sha256); }), L"EVirusTotalKeyRefusedError");
  // An analysis id of ".." would name /api/v3/ once the transport removes the dot segment.
  EXPECT_EQ(Raised([&] { V3(L"key").GetFileReport(L".."); }), L"EVirusTotalError");
  EXPECT_EQ(Raised([&] { V3(L"key").RescanFile(L".."); }), L"EVirusTotalError");
  EXPECT_EQ(Raised([&] { V3(L"key").GetFileReport(Huge); }), L"EVirusTotalError");
  EXPECT_EQ(Raised([&] { V2(L"key").GetFileReport(Huge); }), L"EVirusTotalError");
  EXPECT_EQ(Raised([&] { V2(L"key").RescanFile(Huge); }), L"EVirusTotalError");
  EXPECT_TRUE(Service.Captured().empty()) << Service.Captured().front().substr(0, 200);

  // The ids the service gives go through unchanged.
  EXPECT_EQ(V2(L"key").GetFileReport(Sha256 + L"-1700000000")->GetStatus(), vtsNotFound);
  EXPECT_EQ(V3(L"key").GetFileReport(L"MjdhMDIxYjpmKy8=")->GetStatus(), vtsNotFound);
  EXPECT_EQ(Service.Captured().size(), 2u);
}

} // namespace
