// What the interface version decides: v2 or v3 client over the endpoint the environment names, and
// the size of its upload bodies.
#include "plugin/service/uVirusTotalFactory.h"

#include "platform/Text.h"
#include "plugin/service/uGUID.h"
#include "plugin/service/uVirusTotalRequest.h"
#include "plugin/service/uVirusTotalClient.h"
#include "plugin/service/uVirusTotalV3Client.h"

std::shared_ptr<IVirusTotal> CreateVirusTotal(const std::wstring& ApiKey) {
  return std::make_shared<TVirusTotal>(ApiKey, TVirusTotalEndpoint::FromEnvironment());
}

std::shared_ptr<IVirusTotal> CreateVirusTotal(const std::wstring& ApiKey, int32_t ApiVersion,
                                              const std::wstring& Proxy,
                                              std::shared_ptr<THttpSession> Session) {
  TVirusTotalEndpoint endpoint = TVirusTotalEndpoint::FromEnvironment();
  endpoint.Proxy = WideToUtf8(Proxy);
  endpoint.Session = std::move(Session);
  if (ApiVersion == 3)
    return std::make_shared<TVirusTotalV3>(ApiKey, std::move(endpoint));
  return std::make_shared<TVirusTotal>(ApiKey, std::move(endpoint));
}

int64_t VirusTotalUploadBodySize(int32_t ApiVersion, const std::wstring& ApiKey, int64_t FileSize) {
  // The boundary's length is fixed: any GUID gives the size of every upload's frame.
  const std::string boundary = "--------" + VirusTotalAnsiText(NewGuidText());
  // v2's frame holds the key's text, which is checked only when an upload is made.
  const TVirusTotalMultipart frame =
      ApiVersion == 3 ? VirusTotalV3Multipart(boundary) : VirusTotalMultipart(boundary, L"");
  const size_t key = ApiVersion == 3 ? 0 : VirusTotalAnsiText(ApiKey).size();
  return static_cast<int64_t>(frame.Head.size() + key + frame.Tail.size()) + FileSize;
}

int64_t VirusTotalUploadLimit(int32_t ApiVersion) {
  return ApiVersion == 3 ? VirusTotalLargeUploadLimit : VirusTotalDirectUploadLimit;
}
