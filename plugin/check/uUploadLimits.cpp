// The service's own limit on an upload: the whole body it receives counts, not the file alone.
#include "plugin/check/uUploadLimits.h"

#include "framework/FarModule.h"
#include "platform/Format.h"
#include "plugin/check/uSizeText.h"
#include "plugin/service/uVirusTotal.h"
#include "plugin/service/uVirusTotalFactory.h"
#include "plugin/uMessages.h"

namespace {

int64_t ServiceLimitFor(int32_t Version, const std::wstring& Key, int64_t Size) {
  const int64_t Body = VirusTotalUploadBodySize(Version, Key, Size);
  return Body > VirusTotalDirectUploadLimit ? VirusTotalUploadLimit(Version)
                                            : VirusTotalDirectUploadLimit;
}

// The name without its folder: the box names the file the user picked, not the whole path.
std::wstring NameOf(const std::wstring& FileName) {
  const size_t Slash = FileName.find_last_of(L"\\/");
  return Slash == std::wstring::npos ? FileName : FileName.substr(Slash + 1);
}

} // namespace

bool WithinServiceLimit(int32_t ApiVersion, const std::wstring& ApiKey, int64_t Size) {
  return VirusTotalUploadBodySize(ApiVersion, ApiKey, Size) <=
         ServiceLimitFor(ApiVersion, ApiKey, Size);
}

std::wstring ServiceTooLargeText(int32_t ApiVersion, const std::wstring& ApiKey,
                                 const std::wstring& FileName, int64_t Size) {
  const int64_t Limit = ServiceLimitFor(ApiVersion, ApiKey, Size);
  const int64_t Body = VirusTotalUploadBodySize(ApiVersion, ApiKey, Size);
  // A file that fits the limit by itself, or whose size reads as the limit's, is refused for the
  // body that carries it: said in bytes, not "32 MB is too large for 32 MB".
  if (Body > Limit && (Size <= Limit || SizeText(Size) == SizeText(Limit)))
    return FormatText(TFarModule::GetMessageText(MServiceTooLargeFramed), NameOf(FileName),
                      static_cast<long long>(Body), static_cast<long long>(Limit));
  return FormatText(TFarModule::GetMessageText(MServiceTooLarge), NameOf(FileName), SizeText(Size),
                    SizeText(Limit));
}
