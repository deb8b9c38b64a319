// The service client's request forms and the decoding of its answers, kept apart for tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ByteStream.h"
#include "platform/HttpBody.h"
#include "plugin/service/uJsonItems.h"
#include "plugin/service/uVirusTotal.h"

// The text as 8-bit text in the system's ANSI code page (UTF-8 where that is the system's own).
std::string VirusTotalAnsiText(const std::wstring& Text);

// Percent-encodes every byte but letters, digits and ! $ ' ( ) * , - . _ ~ (uppercase hex).
std::string VirusTotalEncodeValue(std::string_view Value);

// base + "/vtapi/v2/file/report?apikey=" + enc(key) + "&resource=" + enc(resource).
std::string VirusTotalReportUrl(const std::string& BaseUrl, const std::wstring& ApiKey,
                                const std::wstring& Resource);

// "&apikey=" + enc(key) + "&resource=" + enc(resource): the service takes the empty first pair.
std::string VirusTotalRescanBody(const std::wstring& ApiKey, const std::wstring& Resource);

// The multipart/form-data framing of an upload around the file's bytes: Head holds the key's part
// and the head of the part "file" named "dummy", Tail the closing boundary. A key the form cannot
// carry raises EVirusTotalKeyRefusedError (VirusTotalCheckKeyFormValue).
struct TVirusTotalMultipart {
  std::string Head;
  std::string Tail;
};
TVirusTotalMultipart VirusTotalMultipart(const std::string& Boundary, const std::wstring& ApiKey);

// The body of an upload: Frame.Head, the stream's bytes from its current position to its end, and
// Frame.Tail, in pieces. Bytes the stream holds in memory are sent from there and others are read
// while they are sent, so the upload never holds a second copy of the data. Frame and Stream must
// outlive the body; the stream is left where the sending leaves it.
THttpBody VirusTotalMultipartBody(const TVirusTotalMultipart& Frame, IByteStream& Stream);

// The parsed document of a 200 answer: UTF-8 (UTF-16LE after FF FE), strict JSON. Raises
// EVirusTotalError "Incorrect response" for an empty or non-JSON body and the base Exception
// "Invalid character encountered" for text that is not well-formed.
TVirusTotalJson VirusTotalParseBody(std::string_view Body);
// The same, with the members of the object at ItemsPath handed to Sink as they are read instead
// of kept in the document (see ParseJsonWithItems).
TVirusTotalJson VirusTotalParseBody(std::string_view Body,
                                    const std::vector<std::string>& ItemsPath, IJsonItemSink& Sink);
