// The service's own limit on an upload, for the one-file check and the run alike.
#pragma once

#include <cstdint>
#include <string>

// Whether the service takes the body that carries Size bytes on the interface in use (a v3
// body above the direct limit goes through the upload URL and its larger limit).
bool WithinServiceLimit(int32_t ApiVersion, const std::wstring& ApiKey, int64_t Size);

// Why the service will not take the file FileName of Size bytes, in the plugin's words.
std::wstring ServiceTooLargeText(int32_t ApiVersion, const std::wstring& ApiKey,
                                 const std::wstring& FileName, int64_t Size);
