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

// What one engine said of the file: one value, so that no reader can see a detection and no
// verdict at once. The last four are "no verdict", each with why.
enum class TVerdict : uint8_t {
  Detected,    // v2 "detected": true; v3 "malicious"
  Suspicious,  // v3 "suspicious": the engine's weaker verdict
  Clean,       // v2 "detected": false; v3 "undetected" or "harmless"
  Unsupported, // v3 "type-unsupported": the engine does not handle the file's type
  Timeout,     // v3 "timeout" or "confirmed-timeout"
  Failure,     // v3 "failure"
  Absent       // none given, or a category the service added later
};

inline bool IsNoVerdict(TVerdict Verdict) {
  return Verdict >= TVerdict::Unsupported;
}
// What is shown and counted as a detection: a malicious verdict only. The service's own site
// counts a suspicious one apart ("4/76 flagged this file as malicious", the suspicious ones
// listed beside), and so does every view here.
inline bool IsDetection(TVerdict Verdict) {
  return Verdict == TVerdict::Detected;
}

// The verdicts of one report counted (TallyVerdicts, uVerdict.h): made once when the report is
// read, and read by everything that shows a number.
struct TVerdictTally {
  int32_t Detected = 0;
  int32_t Suspicious = 0;
  int32_t Clean = 0;
  int32_t NoVerdict = 0;
  int32_t Engines = 0;

  // The detections the plugin shows and counts in a ratio: malicious verdicts only, the
  // suspicious ones being counted apart.
  int32_t Detections() const { return Detected; }
  // Whether any engine gave a verdict. A report without one (no engines at all, or none that
  // gave a verdict) says nothing about the file: it is not "0 of 0, clean".
  bool HasVerdict() const { return NoVerdict < Engines; }
};

// One engine's verdict. Borrowed from its report: never outlives it and is never freed by a holder.
class IVirusTotalReportItem {
public:
  // The texts live as long as the item: a report of thousands of engines is read without a copy
  // of each.
  virtual const std::wstring& GetEngine() const = 0;
  virtual const std::wstring& GetVersion() const = 0;
  virtual TVerdict GetVerdict() const = 0;
  // A detection as shown and counted (IsDetection): false for an engine without a verdict.
  bool GetDetected() const { return IsDetection(GetVerdict()); }
  virtual const std::wstring& GetResult() const = 0;
  // Days since 1899-12-30 (the fraction is the time of day); 0 means no date.
  virtual double GetUpdate() const = 0;
  // The service's category of the verdict ("malicious", "undetected", "timeout", ...) in its own
  // words; empty where the service names none (the v2 interface).
  virtual const std::wstring& GetCategory() const {
    static const std::wstring None;
    return None;
  }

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
  // The items' verdicts counted once, when the report was read (a sort changes no count).
  virtual const TVerdictTally& GetTally() const = 0;
};

class IVirusTotalScan : public virtual IVirusTotalResponse {
public:
  virtual std::wstring GetScanId() const = 0;
  virtual std::wstring GetResource() const = 0;
  virtual std::wstring GetSHA256() const = 0;
  virtual std::wstring GetPermalink() const = 0;
};

using TVirusTotalJson = std::shared_ptr<const nlohmann::json>;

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
// An answer (or a remembered report) naming more engines than any real report has
// (MaxJsonItems): damaged, and refused before the rest of it is read.
VT_DECLARE_EXCEPTION(EVirusTotalDamagedAnswerError, EVirusTotalError);
// An answer that is not the document asked for (HTTP 200 with an empty or non-JSON body: often a
// proxy's or a network login page's). The message stays "Incorrect response"; Start keeps the
// answer's first bytes, for the user to see what came instead.
class EVirusTotalNotAReportError : public EVirusTotalError {
public:
  explicit EVirusTotalNotAReportError(std::string AStart)
      : EVirusTotalError(L"Incorrect response"), Start(std::move(AStart)) {}
  std::string Start;
};
// An HTTP status the client gives no meaning of its own ("Unspecified error (%d)": a redirection,
// a status the interface does not list); the service's own error message when it sent one.
class EVirusTotalStatusError : public EVirusTotalError {
public:
  EVirusTotalStatusError(int AStatus, std::wstring AServiceMessage, std::string ALocation = {});
  int Status;
  std::wstring ServiceMessage;
  // Where a redirection pointed (not followed), as the answer named it.
  std::string Location;
};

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

// What the service takes in one request body (multipart upload included): 32 MB directly, and
// with v3 up to 650 MB through a one-use upload URL.
inline constexpr int64_t VirusTotalDirectUploadLimit = 33554432;
inline constexpr int64_t VirusTotalLargeUploadLimit = 681574400;
