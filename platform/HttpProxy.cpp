// Reading the proxy setting of a request.
#include "platform/HttpProxy.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lowercase(std::string Text) {
  // The cast to unsigned char keeps tolower defined for bytes above 127.
  std::transform(Text.begin(), Text.end(), Text.begin(),
                 [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
  return Text;
}

bool IsHostChar(char C) {
  return std::isalnum(static_cast<unsigned char>(C)) || C == '-' || C == '.' || C == '_';
}

} // namespace

std::string THttpProxy::HostPort() const {
  // A colon can only come from an IPv6 address, since the parser rejects colons in plain host
  // names; "::1" with port 8080 gives "[::1]:8080".
  const bool v6 = Host.find(':') != std::string::npos;
  return (v6 ? "[" + Host + "]" : Host) + ":" + std::to_string(Port);
}

std::optional<THttpProxy> ParseHttpProxy(const std::string& Text) {
  THttpProxy proxy;
  // An empty text keeps Kind at System.
  if (Text.empty())
    return proxy;
  const std::string lower = Lowercase(Text);
  if (lower == "direct") {
    proxy.Kind = THttpProxy::TKind::Direct;
    return proxy;
  }
  constexpr std::string_view Scheme = "http://";
  if (lower.rfind(Scheme, 0) != 0)
    return std::nullopt;
  std::string rest = Text.substr(Scheme.size());
  // Only one trailing "/" is dropped; with a second one, the port is not all digits and the text
  // is refused.
  if (!rest.empty() && rest.back() == '/')
    rest.pop_back();

  std::string host, port;
  if (!rest.empty() && rest.front() == '[') {
    const size_t close = rest.find(']');
    // The "]" must be followed at once by ":" and a port: "[::1]:8080" gives host "::1" and port
    // "8080".
    if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
      return std::nullopt;
    host = rest.substr(1, close - 1);
    port = rest.substr(close + 2);
    if (host.empty() || !std::all_of(host.begin(), host.end(), [](char C) {
          return std::isxdigit(static_cast<unsigned char>(C)) || C == ':' || C == '.';
        }))
      return std::nullopt;
  } else {
    // The last colon splits host from port, so an unbracketed IPv6 address leaves colons in the
    // host and fails IsHostChar.
    const size_t colon = rest.rfind(':');
    if (colon == std::string::npos)
      return std::nullopt;
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    if (host.empty() || !std::all_of(host.begin(), host.end(), IsHostChar))
      return std::nullopt;
  }
  // At most five digits keep stoi in range; the range check then refuses "0" and "99999".
  if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char C) {
        return std::isdigit(static_cast<unsigned char>(C));
      }))
    return std::nullopt;
  const int number = std::stoi(port);
  if (number < 1 || number > 65535)
    return std::nullopt;
  proxy.Kind = THttpProxy::TKind::Named;
  proxy.Host = host;
  proxy.Port = number;
  return proxy;
}
