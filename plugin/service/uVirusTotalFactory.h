// What the interface version decides: the client made for it and the size of its upload bodies.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Http.h"
#include "plugin/service/uVirusTotal.h"

// A client of the service for one API key. The environment variables VT_API_URL (base address)
// and, on Linux, VT_CA_BUNDLE (a PEM file of roots to trust instead of the system's) are read here,
// and so are VT_RECEIVE_TIMEOUT_MS and VT_REQUEST_DEADLINE_MS (shorter waits for the stand-ins).
std::shared_ptr<IVirusTotal> CreateVirusTotal(const std::wstring& ApiKey);
// The same for the interface ApiVersion (2, or 3 for the current one; anything else is 2),
// through Proxy ("" = the system's settings, "direct", or "http://host:port"), over the
// connections of Session when given (shared by the clients of one check or run).
std::shared_ptr<IVirusTotal> CreateVirusTotal(const std::wstring& ApiKey, int32_t ApiVersion,
                                              const std::wstring& Proxy,
                                              std::shared_ptr<THttpSession> Session = nullptr);

// The size of the body that uploads FileSize bytes on the interface ApiVersion with this key.
int64_t VirusTotalUploadBodySize(int32_t ApiVersion, const std::wstring& ApiKey, int64_t FileSize);
// The largest body the interface takes: the direct limit for v2, the upload URL's for v3.
int64_t VirusTotalUploadLimit(int32_t ApiVersion);
