// The proxy a request names: the system's settings, none, or one given as http://host:port.
#pragma once

#include <optional>
#include <string>

struct THttpProxy {
  enum class TKind { System, Direct, Named };
  TKind Kind = TKind::System;
  std::string Host; // Named: the host name or address (IPv6 without brackets)
  int Port = 0;     // Named: 1 to 65535

  // "host:port" (IPv6 in brackets), as transports take a named proxy.
  std::string HostPort() const;
};

// "" = the system's settings, "direct" (any case) = none, "http://host:port" (an optional "/" may
// end it) = that proxy. Anything else, including other schemes, user names and paths, gives none:
// a proxy the transport would read differently from what the user sees must not be used.
std::optional<THttpProxy> ParseHttpProxy(const std::string& Text);
