// The hashes and ids an answer gives, compared with the file that was asked about.
#include "plugin/service/uReportIdentity.h"

#include <algorithm>
#include <cwctype>

#include "plugin/service/uVirusTotal.h"
#include "plugin/service/uVirusTotalV3.h"

namespace {

// Hexadecimal digits are the same in either case.
bool SameHash(const std::wstring& Left, const std::wstring& Right) {
  return std::equal(Left.begin(), Left.end(), Right.begin(), Right.end(),
                    [](wchar_t A, wchar_t B) { return std::towlower(A) == std::towlower(B); });
}

} // namespace

std::wstring ForeignHash(const IVirusTotalReport& Report, const std::wstring& Asked) {
  std::wstring Named;
  switch (Asked.size()) {
  case 64:
    Named = Report.GetSHA256();
    break;
  case 40:
    Named = Report.GetSHA1();
    break;
  case 32:
    Named = Report.GetMD5();
    break;
  default:
    return {};
  }
  if (!Named.empty() && !SameHash(Named, Asked))
    return Named;
  if (const auto* V3 = dynamic_cast<const TVirusTotalV3Report*>(&Report)) {
    const std::wstring Id = V3->AnsweredId();
    if (Id.empty())
      return {};
    if (V3->IsAnalysis() ? Id != V3->GetResource() : Asked.size() == 64 && !SameHash(Id, Asked))
      return Id;
  }
  return {};
}
