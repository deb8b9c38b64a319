// TCheckSteps: the steps of a check, each told the check's context and one file's record and
// leaving the record in its new state. The order over files (one alone, or the phases of a
// run) and what is shown of them are the caller's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "plugin/check/uCheckContext.h"
#include "plugin/check/uFileCheck.h"
#include "plugin/service/uVirusTotal.h"

// Within the user's limit (Limit bytes) and the service's own (the whole body it receives): true;
// otherwise the file ends over the one it exceeds, with the text that says so.
bool WithinLimits(const TCheckSettings& Settings, int64_t Limit, TFileCheck& File);

class TCheckSteps {
public:
  explicit TCheckSteps(TCheckContext& Context) : FContext(Context) {}
  TCheckSteps(const TCheckSteps&) = delete;
  TCheckSteps& operator=(const TCheckSteps&) = delete;

  // Each step shows Phase (and the file's name) on the check's progress while it works.

  // Finds the file and hashes it: Pending with its size and digest, or NotFound,
  // NothingToCheck (a folder, an empty file) or Failed (unreadable). Force draws at once.
  void Hash(TFileCheck& File, const std::wstring& Phase, bool Force);
  // A report remembered within the cache's age, else the service's: Reported; NotKnown (after
  // asking the service to analyse its own copy of a file it holds unanalysed: Pending with a
  // scan to poll when it agreed); Pending with a scan already under way; or Failed.
  void LookUp(TFileCheck& File, IVirusTotal& Client, const std::wstring& Phase);
  // A file the service holds but has not analysed: true when it analyses its own copy (nothing
  // is sent), the file then Pending with the analysis to poll.
  bool Reanalyse(TFileCheck& File, IVirusTotal& Client, const std::wstring& Phase);
  // Sends the file (read again, and checked against its digest as it goes): Pending with the
  // scan to poll, or Failed (refused, no scan id, file changed, too large for the service).
  void Upload(TFileCheck& File, const std::wstring& Phase);
  // Asks once for the report of the file's scan: Reported; still Pending (queued); or Failed.
  void Poll(TFileCheck& File, IVirusTotal& Client, const std::wstring& Phase);
  // A ready report: the file's when everything it names is the file (then Reported and kept in
  // the store, which keeps none without a verdict), else Failed.
  void Remember(TFileCheck& File, std::shared_ptr<IVirusTotalReport> Report);

  // Requests sent to the service so far.
  int RequestsSent() const { return FRequestsSent; }
  // Whether a file went up or a re-analysis was accepted: the service needs time before a poll.
  bool Submitted() const { return FSubmitted; }

  // How long a refusal for the request rate holds the check before it asks again.
  static constexpr std::uint64_t RefusalPause = 60000;

private:
  // The service took the file (an upload or a re-analysis) and named what to poll for: the file
  // waits for it. False when it named nothing.
  bool AwaitScan(TFileCheck& File, const IVirusTotalScan& Scan);
  // Sends one request when the pacer allows it, waiting out refusals for the rate after one
  // question for the whole check.
  template <class TAnswer, class TSend>
  std::shared_ptr<TAnswer> Send(const std::wstring& Phase, const TFileCheck& File, TSend&& Request);
  void Show(const std::wstring& Phase, const TFileCheck& File, const std::wstring& Detail,
            bool Force);
  void Fail(TFileCheck& File, const std::exception& E);

  TCheckContext& FContext;
  bool FWaitOnRefusal = false;
  int FRequestsSent = 0;
  bool FSubmitted = false;
};
