// The service client behind IVirusTotal, with the endpoint it talks to.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

#include "platform/Http.h"
#include "plugin/service/uVirusTotal.h"

// Where the client sends its requests and whom it trusts there.
struct TVirusTotalEndpoint {
  std::string BaseUrl = "https://www.virustotal.com";
  std::string CaBundle; // a PEM file replacing the system's roots; empty: the system's
  std::chrono::milliseconds ReceiveTimeout{90000};
  // The whole exchange of a request without a body; a body adds time for its upload.
  std::chrono::milliseconds Deadline{120000};
  // An answer is a report of a few kilobytes: anything far larger is no answer of the service.
  int64_t MaxResponseBytes = 4 << 20;
  std::string Proxy; // as THttpRequest::Proxy takes it
  // The connections the client's requests go over, shared with the other clients of one check or
  // run; a client given none keeps its own for its requests.
  std::shared_ptr<THttpSession> Session;

  // The defaults, with VT_API_URL and (not on Windows) VT_CA_BUNDLE applied when set.
  static TVirusTotalEndpoint FromEnvironment();
  // Gives a request (its body already in place) the trust, proxy, waits, deadline and answer cap
  // of this endpoint; a body adds time for its upload to the deadline.
  void Apply(THttpRequest& Request) const;
};

// What the clients of both interfaces share: the key, the endpoint, the caller's events, and one
// exchange performed with them.
class TVirusTotalClient : public IVirusTotal {
public:
  TVirusTotalProgress GetOnDownloadProgress() const override { return OnDownloadProgress; }
  TVirusTotalProgress GetOnUploadProgress() const override { return OnUploadProgress; }
  void SetOnDownloadProgress(TVirusTotalProgress Value) override;
  void SetOnUploadProgress(TVirusTotalProgress Value) override;
  void SetOnWaiting(TVirusTotalWaiting Value) override { OnWaiting = std::move(Value); }

protected:
  TVirusTotalClient(std::wstring AApiKey, TVirusTotalEndpoint AEndpoint);

  // Performs Request (its method, body and headers in place): the endpoint's trust, proxy, waits
  // and caps (Apply), the waiting hook and progress events (received data of an unannounced
  // length reports (0, 1)), and the check that the exchange brought a whole answer. The answer's
  // status is the caller's to read.
  THttpResult Perform(THttpRequest& Request);

  const std::wstring ApiKey;
  const TVirusTotalEndpoint Endpoint;

private:
  TVirusTotalProgress OnDownloadProgress;
  TVirusTotalProgress OnUploadProgress;
  TVirusTotalWaiting OnWaiting;
};

class TVirusTotal final : public TVirusTotalClient {
public:
  TVirusTotal(std::wstring AApiKey, TVirusTotalEndpoint AEndpoint);

  std::shared_ptr<IVirusTotalReport> GetFileReport(const std::wstring& Resource) override;
  std::shared_ptr<IVirusTotalScan> UploadFile(const std::wstring& FileName) override;
  std::shared_ptr<IVirusTotalScan> UploadStream(IByteStream& Stream) override;
  std::shared_ptr<IVirusTotalScan> RescanFile(const std::wstring& Resource) override;

private:
  // One exchange: GET without a body, POST with one; the answer's document or an exception.
  // RescanRequest: a 403 means the rescan was refused, not the key.
  TVirusTotalJson ExecuteRequest(const std::string& Url, std::optional<THttpBody> Body,
                                 const std::string& ContentType = {}, bool RescanRequest = false);
  // The same exchange with the answer's body left to the caller to read.
  THttpResult Exchange(const std::string& Url, std::optional<THttpBody> Body,
                       const std::string& ContentType = {}, bool RescanRequest = false);
  TVirusTotalJson PostForm(const std::string& Url, const std::string& Text,
                           const std::string& ContentType = {});
};
