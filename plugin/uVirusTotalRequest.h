// The service client's request forms and the decoding of its answers, kept apart for tests.
#pragma once

#include <istream>
#include <string>
#include <string_view>

#include "plugin/uVirusTotal.h"

// The text as 8-bit text in the system's ANSI code page (UTF-8 where that is the system's own).
std::string VirusTotalAnsiText(const std::wstring& Text);

// Percent-encodes every byte but letters, digits and ! $ ' ( ) * , - . _ ~ (uppercase hex).
std::string VirusTotalEncodeValue(std::string_view Value);

// base + "/vtapi/v2/file/report?apikey=" + enc(key) + "&resource=" + enc(resource).
std::string VirusTotalReportUrl(const std::string& BaseUrl, const std::wstring& ApiKey,
                                const std::wstring& Resource);

// "&apikey=" + enc(key) + "&resource=" + enc(resource): the service takes the empty first pair.
std::string VirusTotalRescanBody(const std::wstring& ApiKey, const std::wstring& Resource);

// The multipart/form-data body of an upload: the key and the stream's bytes from its current
// position to its end, as the part "file" named "dummy". Built in one buffer sized up front, so
// the upload holds one copy of the data besides the caller's stream.
std::string VirusTotalMultipartBody(const std::string& Boundary, const std::wstring& ApiKey,
                                    std::istream& Stream);

// The parsed document of a 200 answer: UTF-8 (UTF-16LE after FF FE), strict JSON. Raises
// EVirusTotalError "Incorrect response" for an empty or non-JSON body and the base Exception
// "Invalid character encountered" for text that is not well-formed.
TVirusTotalJson VirusTotalParseBody(std::string_view Body);
