// The service client: report look-up, upload and rescan, each turned into a response or an error.
#include "plugin/service/uVirusTotalClient.h"

#include <cstdlib>

#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "plugin/service/uGUID.h"
#include "plugin/service/uRequestValues.h"
#include "plugin/service/uVirusTotalRequest.h"
#include "plugin/service/uVirusTotalResponse.h"

namespace {

// The upload of a body is given this many bytes a second on top of the deadline, so that only a
// link slower than any the service can be used over runs out of time.
constexpr int64_t SlowestUploadBytesPerSecond = 8 * 1024;

// A positive number of milliseconds from the environment, or none.
std::optional<std::chrono::milliseconds> MillisecondsFromEnvironment(const char* Name) {
  // Gives no value when the variable is unset or empty. The text must be a whole base-10 number
  // above zero: "1500" gives 1500 ms, while "15s" (end stops at 's'), "0" and "-5" give none.
  // strtoll skips leading whitespace, so " 500" is taken.
  const char* text = std::getenv(Name);
  if (!text || !*text)
    return std::nullopt;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (*end != 0 || value <= 0)
    return std::nullopt;
  return std::chrono::milliseconds(value);
}

std::string TrimmedBase(std::string Url) {
  while (!Url.empty() && Url.back() == '/')
    Url.pop_back();
  return Url;
}

} // namespace

// Starts from the member defaults and overrides one field per variable, only when the variable is
// set and (for the waits) valid. Proxy and Session keep their defaults for the caller to fill.
TVirusTotalEndpoint TVirusTotalEndpoint::FromEnvironment() {
  TVirusTotalEndpoint endpoint;
  if (const char* url = std::getenv("VT_API_URL"); url && *url)
    endpoint.BaseUrl = TrimmedBase(url);
#ifndef _WIN32
  // Windows trusts its own store only: its transport cannot limit trust to a file safely.
  if (const char* bundle = std::getenv("VT_CA_BUNDLE"); bundle && *bundle)
    endpoint.CaBundle = bundle;
#endif
  // A wait that is unreadable or not positive leaves the default in place instead of raising.
  if (const auto wait = MillisecondsFromEnvironment("VT_RECEIVE_TIMEOUT_MS"))
    endpoint.ReceiveTimeout = *wait;
  if (const auto deadline = MillisecondsFromEnvironment("VT_REQUEST_DEADLINE_MS"))
    endpoint.Deadline = *deadline;
  return endpoint;
}

void TVirusTotalEndpoint::Apply(THttpRequest& Request) const {
  Request.CaBundle = CaBundle;
  Request.Proxy = Proxy;
  Request.ReceiveTimeout = ReceiveTimeout;
  // Reads the body's size, so the body must already be on the request. At 8 KB/s a 32 MB body
  // (33554432 bytes) adds 33554432 * 1000 / 8192 = 4096000 ms to the 120000 ms default; a request
  // without a body keeps the bare deadline.
  Request.Deadline = Deadline + std::chrono::milliseconds(static_cast<int64_t>(Request.Body.Size()) *
                                                          1000 / SlowestUploadBytesPerSecond);
  Request.MaxResponseBytes = MaxResponseBytes;
}

// The message carries only the status, e.g. 302 gives "Unspecified error (302)"; the service's
// text and any redirection target travel in the fields.
EVirusTotalStatusError::EVirusTotalStatusError(int AStatus, std::wstring AServiceMessage,
                                               std::string ALocation)
    : EVirusTotalError(FormatText(L"Unspecified error (%d)", AStatus)), Status(AStatus),
      ServiceMessage(std::move(AServiceMessage)), Location(std::move(ALocation)) {}

namespace {

// Raises EVirusTotalError for an exchange that brought no answer, or one beyond the size cap.
void VirusTotalCheckCompleted(const THttpResult& Result) {
  // Checked before completion, so an oversized answer always reads "Incorrect response", even if
  // it was also cut off.
  if (Result.TooLarge)
    throw EVirusTotalError(L"Incorrect response");
  // The transport's own text is used only when both its code and its message are set; otherwise
  // the generic "Connection failed".
  if (!Result.Completed)
    throw EVirusTotalError(Result.ErrorCode != 0 && !Result.Error.empty() ? Result.Error
                                                                          : L"Connection failed");
}

} // namespace

namespace {

TVirusTotalEndpoint WithSession(TVirusTotalEndpoint Endpoint) {
  if (!Endpoint.Session)
    Endpoint.Session = std::make_shared<THttpSession>();
  return Endpoint;
}

} // namespace

TVirusTotalClient::TVirusTotalClient(std::wstring AApiKey, TVirusTotalEndpoint AEndpoint)
    : ApiKey(std::move(AApiKey)), Endpoint(WithSession(std::move(AEndpoint))) {}

void TVirusTotalClient::SetOnDownloadProgress(TVirusTotalProgress Value) {
  OnDownloadProgress = std::move(Value);
}

void TVirusTotalClient::SetOnUploadProgress(TVirusTotalProgress Value) {
  OnUploadProgress = std::move(Value);
}

// Apply goes first because it sizes the deadline from the body. The hook and the transfer callback
// both capture this, and the transfer callback captures locals by reference, which holds only
// while the call is synchronous.
THttpResult TVirusTotalClient::Perform(THttpRequest& Request) {
  Endpoint.Apply(Request);
  if (OnWaiting)
    Request.OnWait = [this] { OnWaiting(*this); };
  // Taken once before sending, so each upload event reports bytes sent so far against this fixed
  // total.
  const auto UploadTotal = static_cast<int64_t>(Request.Body.Size());
  int64_t Uploaded = 0, Downloaded = 0;
  // The transports report every block on the calling thread, before HttpPerform returns.
  Request.OnTransfer = [&](THttpTransferKind Kind, int64_t Bytes, int64_t ContentLength) {
    if (Kind == THttpTransferKind::Read) {
      Downloaded += Bytes;
      if (OnDownloadProgress) {
        // With an announced length the event reports the running total against it; without one it
        // reports (0, 1) on every block.
        if (ContentLength > 0)
          OnDownloadProgress(*this, Downloaded, ContentLength);
        else
          OnDownloadProgress(*this, 0, 1);
      }
    } else {
      Uploaded += Bytes;
      if (OnUploadProgress)
        OnUploadProgress(*this, Uploaded, UploadTotal);
    }
  };
  const THttpResult Result = Endpoint.Session->Perform(Request);
  // A transport failure or an oversized answer raises here, before any caller looks at Status.
  VirusTotalCheckCompleted(Result);
  return Result;
}

TVirusTotal::TVirusTotal(std::wstring AApiKey, TVirusTotalEndpoint AEndpoint)
    : TVirusTotalClient(std::move(AApiKey), std::move(AEndpoint)) {}

// The resource is checked before any request goes out. This is a GET, since no body is given, with
// the key in the query. Its body goes to the report reader rather than to VirusTotalParseBody.
std::shared_ptr<IVirusTotalReport> TVirusTotal::GetFileReport(const std::wstring& Resource) {
  VirusTotalCheckId(Resource);
  return TVirusTotalReport::Read(
      Exchange(VirusTotalReportUrl(Endpoint.BaseUrl, ApiKey, Resource), std::nullopt).Body);
}

std::shared_ptr<IVirusTotalScan> TVirusTotal::UploadFile(const std::wstring& FileName) {
  // The file object stays alive until UploadStream returns, which covers the whole exchange that
  // reads from it.
  TSharedReadFile file(FileName);
  return UploadStream(file);
}

std::shared_ptr<IVirusTotalScan> TVirusTotal::UploadStream(IByteStream& Stream) {
  // A new boundary for each upload. Its length is the same every time, which
  // VirusTotalUploadBodySize relies on.
  const std::string boundary = "--------" + VirusTotalAnsiText(NewGuidText());
  const TVirusTotalMultipart frame = VirusTotalMultipart(boundary, ApiKey);
  return std::make_shared<TVirusTotalScan>(ExecuteRequest(
      Endpoint.BaseUrl + "/vtapi/v2/file/scan", VirusTotalMultipartBody(frame, Stream),
      "multipart/form-data; boundary=" + boundary));
}

// An empty content type makes Exchange send the body as form-urlencoded. RescanRequest turns a 403
// into the rescan refusal instead of the key refusal.
std::shared_ptr<IVirusTotalScan> TVirusTotal::RescanFile(const std::wstring& Resource) {
  VirusTotalCheckId(Resource);
  return std::make_shared<TVirusTotalScan>(
      ExecuteRequest(Endpoint.BaseUrl + "/vtapi/v2/file/rescan",
                     VirusTotalRescanBody(ApiKey, Resource), {}, /*RescanRequest=*/true));
}

// Always a POST, because Text becomes a body even when it is empty.
TVirusTotalJson TVirusTotal::PostForm(const std::string& Url, const std::string& Text,
                                      const std::string& ContentType) {
  return ExecuteRequest(Url, Text, ContentType);
}

TVirusTotalJson TVirusTotal::ExecuteRequest(const std::string& Url, std::optional<THttpBody> Body,
                                            const std::string& ContentType, bool RescanRequest) {
  return VirusTotalParseBody(Exchange(Url, std::move(Body), ContentType, RescanRequest).Body);
}

// Only a given body makes the request a POST with a content type; without one, the request keeps
// its default method.
THttpResult TVirusTotal::Exchange(const std::string& Url, std::optional<THttpBody> Body,
                                  const std::string& ContentType, bool RescanRequest) {
  THttpRequest request;
  request.Url = Url;
  if (Body) {
    request.Method = "POST";
    request.Body = std::move(*Body);
    request.ContentType = ContentType.empty() ? "application/x-www-form-urlencoded" : ContentType;
  }
  const THttpResult result = Perform(request);
  // Only 200 returns. Every other status becomes the matching EVirusTotalError subclass, and a 3xx
  // is not followed: it ends in EVirusTotalStatusError with the Location it named.
  switch (result.Status) {
  case 200:
    break;
  case 204:
    throw EVirusTotalThrottlingError(L"Too many requests");
  case 400:
    throw EVirusTotalError(L"Incorrect request");
  case 403:
    // v2 says no more: for a rescan it is the private-key-only rule, otherwise the key itself.
    if (RescanRequest)
      throw EVirusTotalRescanRefusedError(L"Not enough privileges");
    throw EVirusTotalKeyRefusedError(L"Not enough privileges");
  case 413:
    throw EVirusTotalTooLargeError(L"Request too large");
  default:
    // Any 5xx is taken as a passing outage of the service; any other unlisted status keeps its
    // number in EVirusTotalStatusError. v2 sends no service message here, so it is empty.
    if (result.Status >= 500 && result.Status <= 599)
      throw EVirusTotalUnavailableError(FormatText(L"Unspecified error (%d)", result.Status));
    throw EVirusTotalStatusError(result.Status, L"", result.Location);
  }
  return result;
}
