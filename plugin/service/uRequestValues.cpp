// Values checked and encoded for the part of a request they go into.
#include "plugin/service/uRequestValues.h"

#include <algorithm>

#include "plugin/service/uVirusTotal.h"

namespace {

bool IsIdCharacter(wchar_t C) {
  return (C >= L'a' && C <= L'z') || (C >= L'A' && C <= L'Z') || (C >= L'0' && C <= L'9') ||
         C == L'+' || C == L'/' || C == L'=' || C == L'_' || C == L'-';
}

[[noreturn]] void RaiseKeyRefused() {
  throw EVirusTotalKeyRefusedError(L"The API key holds characters no key has");
}

} // namespace

void VirusTotalCheckId(const std::wstring& Id) {
  // The length first: an answer may carry megabytes where an id belongs.
  if (Id.empty() || Id.size() > VirusTotalMaxIdLength ||
      !std::all_of(Id.begin(), Id.end(), IsIdCharacter))
    throw EVirusTotalError(L"Incorrect response: an identifier of a form the service never gives");
}

std::string VirusTotalIdPathSegment(const std::wstring& Id) {
  VirusTotalCheckId(Id);
  std::string segment;
  for (const wchar_t C : Id) {
    if (C == L'+')
      segment += "%2B";
    else if (C == L'/')
      segment += "%2F";
    else if (C == L'=')
      segment += "%3D";
    else
      segment += static_cast<char>(C);
  }
  return segment;
}

std::string VirusTotalKeyHeader(const std::wstring& ApiKey) {
  if (!std::all_of(ApiKey.begin(), ApiKey.end(), [](wchar_t C) { return C >= 0x21 && C <= 0x7E; }))
    RaiseKeyRefused();
  std::string line = "x-apikey: ";
  for (const wchar_t C : ApiKey)
    line += static_cast<char>(C);
  return line;
}

void VirusTotalCheckKeyFormValue(const std::wstring& ApiKey) {
  if (std::any_of(ApiKey.begin(), ApiKey.end(), [](wchar_t C) { return C < 0x20 || C == 0x7F; }))
    RaiseKeyRefused();
}

void VirusTotalCheckUploadUrl(const std::string& Url) {
  const auto refuse = [] {
    throw EVirusTotalError(
        L"Incorrect response: an upload address of a form the service never gives");
  };
  if (Url.size() > VirusTotalMaxUrlLength || !Url.starts_with("https://") ||
      !std::all_of(Url.begin(), Url.end(), [](char C) { return C >= 0x21 && C <= 0x7E; }))
    refuse();
  // The path's segments, up to the query or fragment: a dot segment would be resolved away by the
  // transport and lead elsewhere on the host.
  const size_t pathStart = Url.find('/', std::string_view("https://").size());
  if (pathStart == std::string::npos)
    return;
  const size_t pathEnd = std::min(Url.find_first_of("?#", pathStart), Url.size());
  for (size_t at = pathStart; at < pathEnd;) {
    const size_t next = std::min(Url.find('/', at + 1), pathEnd);
    // Servers that decode before they resolve take "%2e" for a dot as well.
    std::string segment;
    for (size_t i = at + 1; i < next; ++i) {
      if (Url[i] == '%' && i + 2 < next && Url[i + 1] == '2' && (Url[i + 2] | 0x20) == 'e') {
        segment += '.';
        i += 2;
      } else {
        segment += Url[i];
      }
    }
    if (segment == "." || segment == "..")
      refuse();
    at = next;
  }
}
