// The checks and encodings a value gets before it goes into a request: identifiers the service
// gave, in a path or a query; the key, in a header or a form field; upload addresses.
#pragma once

#include <cstddef>
#include <string>

// The longest identifier the service gives (analysis ids are about a hundred characters).
constexpr std::size_t VirusTotalMaxIdLength = 256;
// The longest upload address the service names (about five hundred characters).
constexpr std::size_t VirusTotalMaxUrlLength = 4096;

// An identifier as the service gives them: a hash in hexadecimal, or a v2 scan id
// ("<sha256>-<time>") or v3 analysis id (base64, padded), so 1 to VirusTotalMaxIdLength of
// A-Z a-z 0-9 + / = _ -. Anything else raises EVirusTotalError: it never names a path or a query
// (".." would name another path once the transport removes dot segments).
void VirusTotalCheckId(const std::wstring& Id);

// The identifier, checked as above, as one percent-encoded path segment ("/" and "+" encoded).
std::string VirusTotalIdPathSegment(const std::wstring& Id);

// "x-apikey: <key>". A header line carries printable ASCII without spaces only, so a key with
// anything else raises EVirusTotalKeyRefusedError.
std::string VirusTotalKeyHeader(const std::wstring& ApiKey);

// Raises EVirusTotalKeyRefusedError for a key that a multipart/form-data field cannot carry: a
// field's value goes in unencoded, so a control character (CR and LF among them) would take part
// in framing the form.
void VirusTotalCheckKeyFormValue(const std::wstring& ApiKey);

// Raises EVirusTotalError unless Url has the shape of an upload address: https, printable ASCII
// without spaces, at most VirusTotalMaxUrlLength long, and no "." or ".." segment in its path.
// Whose address it is is VirusTotalUploadAddress's to check (uUploadAddress.h).
void VirusTotalCheckUploadUrl(const std::string& Url);
