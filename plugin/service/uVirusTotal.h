// The scanning service's client and its read-only response objects.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ByteStream.h"
#include "platform/Exception.h"

// ---- Responses ---------------------------------------------------------------------------------

// Derived from the answer's "response_code": 1 ready, 0 or missing not found, -2 queued.
enum TVirusTotalStatus { vtsReady, vtsNotFound, vtsQueued, vtsError };

class IVirusTotalResponse {
public:
  virtual ~IVirusTotalResponse() = default;
  virtual TVirusTotalStatus GetStatus() const = 0;
  virtual int32_t GetResponseCode() const = 0;
  virtual std::wstring GetVerboseMsg() const = 0;
};

// One engine's verdict. Borrowed from its report: never outlives it and is never freed by a holder.
class IVirusTotalReportItem {
public:
  virtual std::wstring GetEngine() const = 0;
  virtual std::wstring GetVersion() const = 0;
  virtual bool GetDetected() const = 0;
  virtual std::wstring GetResult() const = 0;
  // Days since 1899-12-30 (the fraction is the time of day); 0 means no date.
  virtual double GetUpdate() const = 0;
  // The service's category of the verdict ("malicious", "undetected", "timeout", ...); empty
  // where the service names none (the v2 interface).
  virtual std::wstring GetCategory() const { return {}; }
  // The engine gave no verdict (it timed out, failed, or does not handle the file's type): the
  // row is neither a detection nor clean.
  virtual bool GetNoVerdict() const { return false; }

protected:
  virtual ~IVirusTotalReportItem() = default;
};

// Negative when Left goes first, 0 when equal, positive when Right goes first.
using TVirusTotalReportItemComparer =
    std::function<int32_t(IVirusTotalReportItem* Left, IVirusTotalReportItem* Right)>;

class IVirusTotalReport : public virtual IVirusTotalResponse {
public:
  virtual std::wstring GetScanId() const = 0;
  // Days since 1899-12-30 in the service's own time; 0 when absent or unreadable.
  virtual double GetScanDate() const = 0;
  virtual std::wstring GetResource() const = 0;
  virtual std::wstring GetMD5() const = 0;
  virtual std::wstring GetSHA1() const = 0;
  virtual std::wstring GetSHA256() const = 0;
  virtual std::wstring GetPermalink() const = 0;
  virtual int32_t GetCount() const = 0;
  // Raises EListError "List index out of bounds (%d)" outside 0 .. GetCount() - 1.
  virtual IVirusTotalReportItem* GetItem(int32_t Index) const = 0;
  // Reorders the items for every later reader; an empty comparer changes nothing.
  virtual void Sort(const TVirusTotalReportItemComparer& Comparer) = 0;
};

class IVirusTotalScan : public virtual IVirusTotalResponse {
public:
  virtual std::wstring GetScanId() const = 0;
  virtual std::wstring GetResource() const = 0;
  virtual std::wstring GetSHA256() const = 0;
  virtual std::wstring GetPermalink() const = 0;
};

using TVirusTotalJson = std::shared_ptr<const nlohmann::json>;

class TVirusTotalResponse : public virtual IVirusTotalResponse {
public:
  explicit TVirusTotalResponse(TVirusTotalJson AJson);

  TVirusTotalStatus GetStatus() const override;
  int32_t GetResponseCode() const override;
  std::wstring GetVerboseMsg() const override;
  // The answer's document as parsed.
  const nlohmann::json& Document() const { return *Json; }

protected:
  // Member readers: absent or null members read as "", 0 or false and never raise.
  std::wstring ReadText(const char* Name) const;
  int64_t ReadInteger(const char* Name) const;

  TVirusTotalJson Json;
};

class TVirusTotalReportItem final : public IVirusTotalReportItem {
public:
  TVirusTotalReportItem(std::wstring AEngine, const nlohmann::json& Data);

  std::wstring GetEngine() const override { return Engine; }
  std::wstring GetVersion() const override { return Version; }
  bool GetDetected() const override { return Detected; }
  std::wstring GetResult() const override { return Result; }
  double GetUpdate() const override { return Update; }

private:
  std::wstring Engine;
  std::wstring Version;
  bool Detected;
  std::wstring Result;
  double Update;
};

class TVirusTotalReport final : public TVirusTotalResponse, public IVirusTotalReport {
public:
  using TItems = std::vector<std::unique_ptr<TVirusTotalReportItem>>;

  explicit TVirusTotalReport(TVirusTotalJson AJson);
  // A report whose engines were read apart from the document (which holds its "scans" empty).
  TVirusTotalReport(TVirusTotalJson AJson, TItems AItems);
  // The report of an answer body, read as VirusTotalParseBody reads it, with each engine made
  // into its item as it is read rather than kept in the document too: a report may name
  // thousands of engines.
  static std::shared_ptr<TVirusTotalReport> Read(std::string_view Body);

  std::wstring GetScanId() const override { return ReadText("scan_id"); }
  double GetScanDate() const override;
  std::wstring GetResource() const override { return ReadText("resource"); }
  std::wstring GetMD5() const override { return ReadText("md5"); }
  std::wstring GetSHA1() const override { return ReadText("sha1"); }
  std::wstring GetSHA256() const override { return ReadText("sha256"); }
  std::wstring GetPermalink() const override { return ReadText("permalink"); }
  int32_t GetCount() const override { return static_cast<int32_t>(ItemList.size()); }
  IVirusTotalReportItem* GetItem(int32_t Index) const override;
  void Sort(const TVirusTotalReportItemComparer& Comparer) override;

private:
  TItems ItemList;
};

class TVirusTotalScan final : public TVirusTotalResponse, public IVirusTotalScan {
public:
  using TVirusTotalResponse::TVirusTotalResponse;

  std::wstring GetScanId() const override { return ReadText("scan_id"); }
  std::wstring GetResource() const override { return ReadText("resource"); }
  std::wstring GetSHA256() const override { return ReadText("sha256"); }
  std::wstring GetPermalink() const override { return ReadText("permalink"); }
};

// ---- Client ------------------------------------------------------------------------------------

// Every failed request; the two classes below name the refusals callers handle on their own.
VT_DECLARE_EXCEPTION(EVirusTotalError, Exception);
// The service refused the request because of the request rate (HTTP 204).
VT_DECLARE_EXCEPTION(EVirusTotalThrottlingError, EVirusTotalError);
// The key lacks the right for the request (HTTP 403).
VT_DECLARE_EXCEPTION(EVirusTotalPrivilegesError, EVirusTotalError);
// The service does not accept the key at all (v2: 403 on a look-up or upload; v3: 401).
VT_DECLARE_EXCEPTION(EVirusTotalKeyRefusedError, EVirusTotalPrivilegesError);
// A rescan refused to the key (v2: 403, rescans are for private keys only).
VT_DECLARE_EXCEPTION(EVirusTotalRescanRefusedError, EVirusTotalPrivilegesError);
// The request's body is above what the service takes (HTTP 413).
VT_DECLARE_EXCEPTION(EVirusTotalTooLargeError, EVirusTotalError);
// The service failed or is down for the moment (HTTP 5xx).
VT_DECLARE_EXCEPTION(EVirusTotalUnavailableError, EVirusTotalError);

class IVirusTotal;

// Byte counts of the request in progress; (0, 1) for received data of an unannounced length.
// May raise (a cancelled progress box does): the exchange is aborted and the exception goes on.
using TVirusTotalProgress =
    std::function<void(IVirusTotal& Sender, int64_t Position, int64_t Total)>;

// Called at least every 100 ms while a request is under way, whether or not data moves. May raise
// (a cancelled progress box does): the exchange is abandoned and the exception goes on.
using TVirusTotalWaiting = std::function<void(IVirusTotal& Sender)>;

class IVirusTotal {
public:
  virtual ~IVirusTotal() = default;

  virtual TVirusTotalProgress GetOnDownloadProgress() const = 0;
  virtual TVirusTotalProgress GetOnUploadProgress() const = 0;
  virtual void SetOnDownloadProgress(TVirusTotalProgress Value) = 0;
  virtual void SetOnUploadProgress(TVirusTotalProgress Value) = 0;
  virtual void SetOnWaiting(TVirusTotalWaiting Value) = 0;

  // Resource: a lowercase hexadecimal SHA-256, or a scan_id from an upload or rescan.
  virtual std::shared_ptr<IVirusTotalReport> GetFileReport(const std::wstring& Resource) = 0;
  virtual std::shared_ptr<IVirusTotalScan> UploadFile(const std::wstring& FileName) = 0;
  // Sends the bytes from the stream's current position to its end; the caller positions it.
  virtual std::shared_ptr<IVirusTotalScan> UploadStream(IByteStream& Stream) = 0;
  virtual std::shared_ptr<IVirusTotalScan> RescanFile(const std::wstring& Resource) = 0;
};

// A client of the service for one API key. The environment variables VT_API_URL (base address)
// and, on Linux, VT_CA_BUNDLE (a PEM file of roots to trust instead of the system's) are read here,
// and so are VT_RECEIVE_TIMEOUT_MS and VT_REQUEST_DEADLINE_MS (shorter waits for the stand-ins).
std::shared_ptr<IVirusTotal> CreateVirusTotal(const std::wstring& ApiKey);
// The same for the interface ApiVersion (2, or 3 for the current one; anything else is 2),
// through Proxy ("" = the system's settings, "direct", or "http://host:port").
std::shared_ptr<IVirusTotal> CreateVirusTotal(const std::wstring& ApiKey, int32_t ApiVersion,
                                              const std::wstring& Proxy);

// What the service takes in one request body (multipart upload included): 32 MB directly, and
// with v3 up to 650 MB through a one-use upload URL.
inline constexpr int64_t VirusTotalDirectUploadLimit = 33554432;
inline constexpr int64_t VirusTotalLargeUploadLimit = 681574400;
// The size of the body that uploads FileSize bytes on the interface ApiVersion with this key.
int64_t VirusTotalUploadBodySize(int32_t ApiVersion, const std::wstring& ApiKey, int64_t FileSize);
// The largest body the interface takes: the direct limit for v2, the upload URL's for v3.
int64_t VirusTotalUploadLimit(int32_t ApiVersion);
