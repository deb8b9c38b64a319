// The upload URL's host against the interface's: the key goes nowhere else.
#include "plugin/service/uUploadAddress.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "plugin/service/uRequestValues.h"
#include "plugin/service/uVirusTotal.h"

namespace {

struct TAddress {
  bool Secure = true;
  std::string Host; // lower case; an IPv6 address with its brackets
  bool IpAddress = false;
  std::string PortText; // as written, "" when the URL names none
  int Port = 0;         // the port it goes to
  std::string Rest;     // the path, query and fragment
};

char Lower(char C) {
  return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

bool IsDigit(char C) {
  return C >= '0' && C <= '9';
}

bool IsNameCharacter(char C) {
  return (C >= 'a' && C <= 'z') || IsDigit(C) || C == '-';
}

bool IsIpv6Character(char C) {
  return IsDigit(C) || (C >= 'a' && C <= 'f') || C == ':' || C == '.';
}

// A host name in the only spelling the service uses: labels of letters, digits and hyphens. Percent
// escapes, other characters and empty labels (a leading, doubled or trailing dot) would let the
// transport read another host than the one compared here.
bool IsHostName(std::string_view Host, bool& AllNumeric) {
  AllNumeric = true;
  size_t label = 0;
  for (const char C : Host) {
    if (C == '.') {
      if (label == 0)
        return false;
      label = 0;
    } else if (IsNameCharacter(C)) {
      AllNumeric = AllNumeric && IsDigit(C);
      ++label;
    } else {
      return false;
    }
  }
  return label != 0;
}

std::optional<TAddress> Parse(const std::string& Url) {
  const size_t schemeEnd = Url.find("://");
  if (schemeEnd == std::string::npos)
    return std::nullopt;
  std::string scheme = Url.substr(0, schemeEnd);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), Lower);
  TAddress address;
  if (scheme == "http")
    address.Secure = false;
  else if (scheme != "https")
    return std::nullopt;
  const size_t hostStart = schemeEnd + 3;
  const size_t hostEnd = std::min(Url.find_first_of("/?#", hostStart), Url.size());
  std::string authority = Url.substr(hostStart, hostEnd - hostStart);
  address.Rest = Url.substr(hostEnd);
  // User info ("trusted.host@elsewhere") and backslashes (read as "/" by some transports) make a
  // URL name one host to this check and another to the transport.
  if (authority.empty() || authority.find('@') != std::string::npos ||
      Url.find('\\') != std::string::npos)
    return std::nullopt;
  std::transform(authority.begin(), authority.end(), authority.begin(), Lower);
  size_t portAt = std::string::npos;
  if (authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string::npos || close < 3)
      return std::nullopt;
    const std::string_view inside = std::string_view(authority).substr(1, close - 1);
    if (!std::all_of(inside.begin(), inside.end(), IsIpv6Character))
      return std::nullopt;
    address.Host = authority.substr(0, close + 1);
    address.IpAddress = true;
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':')
        return std::nullopt;
      portAt = close + 2;
    }
  } else {
    const size_t colon = authority.find(':');
    address.Host = authority.substr(0, colon);
    if (!IsHostName(address.Host, address.IpAddress))
      return std::nullopt;
    if (colon != std::string::npos)
      portAt = colon + 1;
  }
  address.Port = address.Secure ? 443 : 80;
  if (portAt != std::string::npos) {
    address.PortText = authority.substr(portAt);
    if (address.PortText.empty() || address.PortText.size() > 5 ||
        !std::all_of(address.PortText.begin(), address.PortText.end(), IsDigit))
      return std::nullopt;
    address.Port = std::stoi(address.PortText);
    if (address.Port == 0 || address.Port > 65535)
      return std::nullopt;
  }
  return address;
}

[[noreturn]] void RefuseForm() {
  throw EVirusTotalError(
      L"Incorrect response: an upload address of a form the service never gives");
}

// Whether Host is the interface's own or another host of its parent domain.
bool IsServiceHost(const std::string& Host, bool HostIsIp, const TAddress& Api) {
  if (Host == Api.Host)
    return true;
  if (HostIsIp || Api.IpAddress || std::count(Api.Host.begin(), Api.Host.end(), '.') < 2)
    return false;
  const std::string_view parent = std::string_view(Api.Host).substr(Api.Host.find('.'));
  return Host.size() > parent.size() && Host.ends_with(parent);
}

} // namespace

std::string VirusTotalUploadAddress(const std::string& ApiBaseUrl, const std::string& Offered) {
  if (Offered.size() > VirusTotalMaxUrlLength)
    RefuseForm();
  std::optional<TAddress> offered = Parse(Offered);
  if (!offered)
    RefuseForm();
  std::string apiUrl = ApiBaseUrl;
  // A fully qualified name ("www.virustotal.com.") names the same host as without its dot.
  if (const size_t scheme = apiUrl.find("://"); scheme != std::string::npos) {
    const size_t hostEnd = std::min(apiUrl.find_first_of(":/?#", scheme + 3), apiUrl.size());
    if (hostEnd > scheme + 3 && apiUrl[hostEnd - 1] == '.')
      apiUrl.erase(hostEnd - 1, 1);
  }
  const std::optional<TAddress> api = Parse(apiUrl);
  // An http:// upload URL goes over TLS, to the port TLS has where it named none or HTTP's own.
  if (!offered->Secure && (offered->PortText.empty() || offered->Port == 80)) {
    offered->PortText.clear();
    offered->Port = 443;
  }
  if (!api || !IsServiceHost(offered->Host, offered->IpAddress, *api) ||
      offered->Port != api->Port) {
    // Only letters, digits and ".-:[]" get this far: the name is shown as it came.
    std::string named = offered->Host;
    if (!offered->PortText.empty())
      named += ":" + offered->PortText;
    std::wstring host(named.begin(), named.end());
    if (host.size() > 100)
      host = host.substr(0, 100) + L"...";
    throw EVirusTotalError(L"The service named an upload address outside its own domain (" + host +
                           L")");
  }
  std::string address = "https://" + offered->Host;
  if (!offered->PortText.empty())
    address += ":" + offered->PortText;
  address += offered->Rest;
  VirusTotalCheckUploadUrl(address);
  return address;
}
