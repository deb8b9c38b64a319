// The service client: report look-up, upload and rescan, each turned into a response or an error.
#include "plugin/uVirusTotalClient.h"

#include <cstdlib>

#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "plugin/uGUID.h"
#include "plugin/uVirusTotalRequest.h"

namespace {

std::string TrimmedBase(std::string Url) {
  while (!Url.empty() && Url.back() == '/')
    Url.pop_back();
  return Url;
}

} // namespace

// Starts from the endpoint's defaults. VT_API_URL replaces the base only when it is set and
// non-empty. VT_CA_BUNDLE is read only outside Windows, so on Windows CaBundle keeps its default.
TVirusTotalEndpoint TVirusTotalEndpoint::FromEnvironment() {
  TVirusTotalEndpoint endpoint;
  if (const char* url = std::getenv("VT_API_URL"); url && *url)
    endpoint.BaseUrl = TrimmedBase(url);
#ifndef _WIN32
  // Windows trusts its own store only: its transport cannot limit trust to a file safely.
  if (const char* bundle = std::getenv("VT_CA_BUNDLE"); bundle && *bundle)
    endpoint.CaBundle = bundle;
#endif
  return endpoint;
}

std::shared_ptr<IVirusTotal> CreateVirusTotal(const std::wstring& ApiKey) {
  return std::make_shared<TVirusTotal>(ApiKey, TVirusTotalEndpoint::FromEnvironment());
}

TVirusTotal::TVirusTotal(std::wstring AApiKey, TVirusTotalEndpoint AEndpoint)
    : ApiKey(std::move(AApiKey)), Endpoint(std::move(AEndpoint)) {}

void TVirusTotal::SetOnDownloadProgress(TVirusTotalProgress Value) {
  OnDownloadProgress = std::move(Value);
}

void TVirusTotal::SetOnUploadProgress(TVirusTotalProgress Value) {
  OnUploadProgress = std::move(Value);
}

// A request without a body is sent as a GET to the report URL; the key and resource travel in its
// query string.
std::shared_ptr<IVirusTotalReport> TVirusTotal::GetFileReport(const std::wstring& Resource) {
  return std::make_shared<TVirusTotalReport>(
      ExecuteRequest(VirusTotalReportUrl(Endpoint.BaseUrl, ApiKey, Resource), std::nullopt));
}

std::shared_ptr<IVirusTotalScan> TVirusTotal::UploadFile(const std::wstring& FileName) {
  TSharedReadFile file(FileName);
  return UploadStream(file);
}

// The boundary comes from fresh GUID text on each upload. The same string frames the body's parts
// and is named in the Content-Type, because the server splits the parts by it.
std::shared_ptr<IVirusTotalScan> TVirusTotal::UploadStream(IByteStream& Stream) {
  const std::string boundary = "--------" + VirusTotalAnsiText(NewGuidText());
  const TVirusTotalMultipart frame = VirusTotalMultipart(boundary, ApiKey);
  return std::make_shared<TVirusTotalScan>(ExecuteRequest(
      Endpoint.BaseUrl + "/vtapi/v2/file/scan", VirusTotalMultipartBody(frame, Stream),
      "multipart/form-data; boundary=" + boundary));
}

// A rescan is a form POST whose body carries the key and resource; the parsed answer is wrapped as
// a scan, as an upload's is.
std::shared_ptr<IVirusTotalScan> TVirusTotal::RescanFile(const std::wstring& Resource) {
  return std::make_shared<TVirusTotalScan>(
      PostForm(Endpoint.BaseUrl + "/vtapi/v2/file/rescan", VirusTotalRescanBody(ApiKey, Resource)));
}

TVirusTotalJson TVirusTotal::PostForm(const std::string& Url, const std::string& Text,
                                      const std::string& ContentType) {
  return ExecuteRequest(Url, Text, ContentType);
}

// Any Body makes the request a POST; an empty ContentType then falls back to the url-encoded form
// type. The three counters are reset here because SocketStatusHook only ever adds to them.
TVirusTotalJson TVirusTotal::ExecuteRequest(const std::string& Url, std::optional<THttpBody> Body,
                                            const std::string& ContentType) {
  THttpRequest request;
  request.Url = Url;
  if (Body) {
    request.Method = "POST";
    request.Body = std::move(*Body);
    request.ContentType = ContentType.empty() ? "application/x-www-form-urlencoded" : ContentType;
  }
  request.CaBundle = Endpoint.CaBundle;
  request.ReceiveTimeout = Endpoint.ReceiveTimeout;
  request.OnTransfer = [this](THttpTransferKind Kind, int64_t Bytes, int64_t ContentLength) {
    SocketStatusHook(Kind, Bytes, ContentLength);
  };
  // Set before HttpPerform so upload progress has its total from the first callback; a GET has 0.
  UploadTotal = Body ? static_cast<int64_t>(request.Body.Size()) : 0;
  UploadedBytes = 0;
  DownloadedBytes = 0;

  const THttpResult result = HttpPerform(request);
  // The transport's own text is used only when it gave both an error code and a message; otherwise
  // the generic "Connection failed" is raised.
  if (!result.Completed)
    throw EVirusTotalError(result.ErrorCode != 0 && !result.Error.empty() ? result.Error
                                                                          : L"Connection failed");
  // Only 200 reaches the parser. 204 is the service's quota answer and raises the throttling
  // error. 403 raises the privileges error, and any other status raises a generic error that names
  // it.
  switch (result.Status) {
  case 200:
    break;
  case 204:
    throw EVirusTotalThrottlingError(L"Too many requests");
  case 400:
    throw EVirusTotalError(L"Incorrect request");
  case 403:
    throw EVirusTotalPrivilegesError(L"Not enough privileges");
  default:
    throw EVirusTotalError(FormatText(L"Unspecified error (%d)", result.Status));
  }
  return VirusTotalParseBody(result.Body);
}

// Bytes is an increment added to the running totals. A download of unknown length is reported as 0
// of 1, so the handler never receives a zero total.
void TVirusTotal::SocketStatusHook(THttpTransferKind Kind, int64_t Bytes, int64_t ContentLength) {
  if (Kind == THttpTransferKind::Read) {
    DownloadedBytes += Bytes;
    if (OnDownloadProgress) {
      if (ContentLength > 0)
        OnDownloadProgress(*this, DownloadedBytes, ContentLength);
      else
        OnDownloadProgress(*this, 0, 1);
    }
  } else {
    UploadedBytes += Bytes;
    if (OnUploadProgress)
      OnUploadProgress(*this, UploadedBytes, UploadTotal);
  }
}
