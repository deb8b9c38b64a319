// The v3 client: requests, the upload URL for large files, and the error objects as exceptions.
#include "plugin/service/uVirusTotalV3Client.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <array>
#include <cwctype>

#include "platform/Format.h"
#include "platform/Text.h"
#include "plugin/service/uGUID.h"
#include "plugin/service/uRequestValues.h"
#include "plugin/service/uUploadAddress.h"
#include "plugin/service/uVirusTotalRequest.h"

namespace {

// Multipart framing lines end in CR LF, as the form-data format requires.
constexpr std::string_view Crlf = "\r\n";

// The error object's code and message ("WrongCredentialsError: Wrong API key"), or Fallback when
// the body carries none.
// Read like every answer: with the nesting depth checked before the parser sees it.
TVirusTotalJson ParsedOrEmpty(const std::string& Body) {
  // Any exception from parsing becomes an empty object. This covers an empty body, a non-JSON body
  // and malformed text. Callers then find no members and use their own fallbacks instead of
  // raising a parse error.
  try {
    return VirusTotalParseBody(Body);
  } catch (const std::exception&) {
    return std::make_shared<const nlohmann::json>(nlohmann::json::object());
  }
}

// The error text depends on which strings are present. With only a code such as "NotFoundError",
// or only a message, that one string is returned without the separator. With neither, or with no
// "error" object at all, Fallback is returned.
std::wstring ErrorText(const std::string& Body, const std::wstring& Fallback) {
  const TVirusTotalJson parsed = ParsedOrEmpty(Body);
  const nlohmann::json& document = *parsed;
  if (!document.is_object() || !document.contains("error") || !document.at("error").is_object())
    return Fallback;
  const nlohmann::json& error = document.at("error");
  // A member that is missing or not a string, such as a numeric code, reads as empty.
  const auto text = [&error](const char* Name) {
    const auto it = error.find(Name);
    return it != error.end() && it->is_string() ? Utf8ToWide(it->get<std::string>())
                                                : std::wstring();
  };
  const std::wstring code = text("code"), message = text("message");
  if (code.empty() && message.empty())
    return Fallback;
  if (code.empty() || message.empty())
    return code + message;
  return code + L": " + message;
}

} // namespace

// The blank line after the part headers ends them, so the file's bytes follow directly. Tail opens
// with CR LF to end those bytes before the closing delimiter "--" + Boundary + "--".
TVirusTotalMultipart VirusTotalV3Multipart(const std::string& Boundary) {
  TVirusTotalMultipart frame;
  std::string& head = frame.Head;
  head.append("--").append(Boundary).append(Crlf);
  head.append("Content-Disposition: form-data; name=\"file\"; filename=\"file\"").append(Crlf);
  head.append("Content-Type: application/octet-stream").append(Crlf);
  head.append(Crlf);
  frame.Tail.append(Crlf).append("--").append(Boundary).append("--").append(Crlf);
  return frame;
}

// The lengths 32, 40 and 64 are those of hexadecimal MD5, SHA-1 and SHA-256. The C < 128 test
// limits the match to ASCII hex digits. A 64-digit hex string is a file; anything else is taken as
// an analysis identifier.
bool VirusTotalV3IsFileId(const std::wstring& Resource) {
  const size_t size = Resource.size();
  return (size == 32 || size == 40 || size == 64) &&
         std::all_of(Resource.begin(), Resource.end(),
                     [](wchar_t C) { return C < 128 && std::iswxdigit(C); });
}

TVirusTotalV3::TVirusTotalV3(std::wstring AApiKey, TVirusTotalEndpoint AEndpoint)
    : TVirusTotalClient(std::move(AApiKey), std::move(AEndpoint)) {}

std::string TVirusTotalV3::ApiUrl(const std::string& Path) const {
  return Endpoint.BaseUrl + "/api/v3" + Path;
}

std::shared_ptr<IVirusTotalReport> TVirusTotalV3::GetFileReport(const std::wstring& Resource) {
  const bool file = VirusTotalV3IsFileId(Resource);
  const std::string id = VirusTotalIdPathSegment(Resource);
  using TSource = TVirusTotalV3Report::TSource;
  // The source is chosen before the request so that ResultsPath points the parser at
  // "last_analysis_results" for a file and at "results" for an analysis.
  const TSource source = file ? TSource::File : TSource::Analysis;
  // A report may name thousands of engines: each is made into its item as it is read.
  const std::vector<std::string> path = TVirusTotalV3Report::ResultsPath(source);
  TJsonItemList<TVirusTotalV3ReportItem> results(&TVirusTotalV3ReportItem::FromMember);
  // A 404 comes back as an answer here rather than raising. The results sink is only fed for a 200
  // answer.
  TAnswer answer = Execute("GET", ApiUrl((file ? "/files/" : "/analyses/") + id), std::nullopt, {},
                           404, &path, &results);
  // For a 404 the body is read with ParsedOrEmpty, so the report's verbose message can come from
  // the error object if the body carries one.
  if (answer.Status == 404)
    return std::make_shared<TVirusTotalV3Report>(TSource::NotFound, answer.Json, Resource);
  return std::make_shared<TVirusTotalV3Report>(source, answer.Json, Resource, results.Take());
}

std::shared_ptr<IVirusTotalScan> TVirusTotalV3::UploadFile(const std::wstring& FileName) {
  // The file stays open through the whole upload because the body reads from it while sending. It
  // closes when this call returns.
  TSharedReadFile file(FileName);
  return UploadStream(file);
}

std::shared_ptr<IVirusTotalScan> TVirusTotalV3::UploadStream(IByteStream& Stream) {
  // A fresh GUID for each upload makes it unlikely that the boundary line occurs inside the file's
  // bytes.
  const std::string boundary = "--------" + VirusTotalAnsiText(NewGuidText());
  const TVirusTotalMultipart frame = VirusTotalV3Multipart(boundary);
  THttpBody body = VirusTotalMultipartBody(frame, Stream);
  std::string url = ApiUrl("/files");
  // The body is built first so that its full size, including the framing, decides whether an extra
  // GET for a one-use upload URL is needed.
  if (static_cast<int64_t>(body.Size()) > VirusTotalDirectUploadLimit) {
    const TAnswer answer = Execute("GET", ApiUrl("/files/upload_url"), std::nullopt, {});
    // The upload URL must be a string under "data"; anything else is treated as an incorrect
    // response.
    const auto data = answer.Json->find("data");
    if (data == answer.Json->end() || !data->is_string())
      throw EVirusTotalError(L"Incorrect response");
    // The key goes with the upload: only to the service's own hosts, and only over TLS.
    url = VirusTotalUploadAddress(Endpoint.BaseUrl, data->get<std::string>());
  }
  const TAnswer answer =
      Execute("POST", url, std::move(body), "multipart/form-data; boundary=" + boundary);
  // The upload answer names no SHA-256, so the scan's resource and permalink are empty.
  return std::make_shared<TVirusTotalV3Scan>(answer.Json, std::wstring());
}

std::shared_ptr<IVirusTotalScan> TVirusTotalV3::RescanFile(const std::wstring& Resource) {
  const std::string id = VirusTotalIdPathSegment(Resource);
  // The empty body still makes this a request with a body, so it goes out with the default form
  // content type.
  TAnswer answer = Execute("POST", ApiUrl("/files/" + id + "/analyse"), "", {}, 404);
  if (answer.Status == 404) {
    // The service does not know the file: an answer without an analysis to poll.
    auto none = std::make_shared<const nlohmann::json>(nlohmann::json::object());
    // With an empty object, the scan's identifier reads as "" while its resource keeps the
    // asked-for hash.
    return std::make_shared<TVirusTotalV3Scan>(none, Resource);
  }
  return std::make_shared<TVirusTotalV3Scan>(answer.Json, Resource);
}

TVirusTotalV3::TAnswer TVirusTotalV3::Execute(const std::string& Method, const std::string& Url,
                                              std::optional<THttpBody> Body,
                                              const std::string& ContentType, int Accepted,
                                              const std::vector<std::string>* ItemsPath,
                                              IJsonItemSink* Items) {
  const std::string keyHeader = VirusTotalKeyHeader(ApiKey);
  THttpRequest request;
  request.Method = Method;
  request.Url = Url;
  if (Body) {
    request.Body = std::move(*Body);
    // A body given without a content type is sent as a URL-encoded form.
    request.ContentType = ContentType.empty() ? "application/x-www-form-urlencoded" : ContentType;
  }
  request.Headers.push_back(keyHeader);
  const THttpResult result = Perform(request);
  TAnswer answer;
  answer.Status = result.Status;
  if (result.Status == 200) {
    answer.Json = ItemsPath && Items ? VirusTotalParseBody(result.Body, *ItemsPath, *Items)
                                     : VirusTotalParseBody(result.Body);
    return answer;
  }
  // An Accepted value of 0 accepts no extra status.
  if (Accepted != 0 && result.Status == Accepted) {
    answer.Json = ParsedOrEmpty(result.Body);
    return answer;
  }
  switch (result.Status) {
  case 400:
    throw EVirusTotalError(ErrorText(result.Body, L"Incorrect request"));
  case 401:
    throw EVirusTotalKeyRefusedError(ErrorText(result.Body, L"Wrong API key"));
  case 403:
    throw EVirusTotalPrivilegesError(ErrorText(result.Body, L"Not enough privileges"));
  case 413:
    throw EVirusTotalTooLargeError(ErrorText(result.Body, L"Request too large"));
  case 429:
    throw EVirusTotalThrottlingError(ErrorText(result.Body, L"Too many requests"));
  default:
    // For 5xx statuses the body is not read: 503 gives "Unspecified error (503)".
    if (result.Status >= 500 && result.Status <= 599)
      throw EVirusTotalUnavailableError(FormatText(L"Unspecified error (%d)", result.Status));
    // Any other status, such as a 404 not accepted here or a redirect with its Location, raises.
    // The message is empty when the body has no error text.
    throw EVirusTotalStatusError(result.Status, ErrorText(result.Body, L""), result.Location);
  }
}
