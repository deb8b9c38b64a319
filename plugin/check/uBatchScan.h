// TBatchScan: one run over several files, spending the service's request quota with care.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugin/check/uCheckContext.h"
#include "plugin/check/uCheckOutcome.h"
#include "plugin/service/uVirusTotal.h"

// One file of a run and what became of it.
struct TBatchItem {
  enum TState {
    Pending,
    Reported,
    NotKnown,
    NotUploaded,
    NothingToCheck,
    Failed,
    NotChecked,
    NotFound
  };

  std::wstring Path; // the full path
  std::wstring Name; // as the run shows it: relative to the folder the run started in
  std::uint64_t Size = 0;
  std::wstring Sha256;
  TState State = Pending;
  std::shared_ptr<IVirusTotalReport> Report;
  int64_t RememberedAt = 0; // Unix seconds when a reused report was saved; 0 for a fresh one
  std::wstring ScanId;      // what the next poll asks for while the service scans the file
  std::wstring Error;
  // State Failed: which outcome the failure is (too large, for the user's limit or the
  // service's; a report without a verdict; any other failure).
  TCheckOutcome::TKind FailedAs = TCheckOutcome::Failed;
  // Where the file is in the workflow; for a file the user stopped, where it was.
  TCheckStage Stage = TCheckStage::Starting;
  // NotChecked: the question at which the user stopped the run (none: never reached).
  std::wstring StoppedAt;

  int32_t Detected() const;
};

// Hashes come first (local and quick), then the look-ups, then the uploads of the files the
// service does not know, then the polls in the order of submission: the order the service
// advises for many files. Requests are paced to the user's rate; a refusal for the rate is
// waited out after one question for the whole run. Esc ends the run and keeps what is done.
class TBatchScan {
public:
  TBatchScan(TCheckContext& Context, std::vector<TBatchItem> Items);

  void Run();
  std::vector<TBatchItem>& Items() { return FItems; }
  // Requests sent to the service during the run.
  int RequestsSent() const { return FRequestsSent; }

  // How long a refusal for the request rate holds the run before it asks again.
  static constexpr std::uint64_t RefusalPause = 60000;

private:
  void HashAll();
  void LookUpAll();
  void UploadAll();
  void PollAll();
  void Hash(TBatchItem& Item, size_t Index);
  void Upload(TBatchItem& Item, size_t Index, size_t Total);
  // A file the service holds but has not analysed: its own copy is analysed, nothing is sent.
  bool Reanalyse(TBatchItem& Item, IVirusTotal& Client, const std::wstring& Phase);
  // Within the user's limit and the service's: true; otherwise the item says which it is over.
  bool WithinLimits(TBatchItem& Item);
  // Sends one request when the pacer allows it, waiting out refusals for the rate.
  template <class TAnswer, class TSend>
  std::shared_ptr<TAnswer> Send(const std::wstring& Phase, const TBatchItem& Item, TSend&& Request);
  void Pace(const std::wstring& Phase, const TBatchItem& Item);
  void Show(const std::wstring& Phase, const TBatchItem* Item, const std::wstring& Detail,
            bool Force);
  void Remember(TBatchItem& Item, std::shared_ptr<IVirusTotalReport> Report);
  void Fail(TBatchItem& Item, const std::exception& E);

  TCheckContext& FContext;
  std::vector<TBatchItem> FItems;
  std::optional<int64_t> FMaxFileSize; // asked for when the first file needs it
  bool FWaitOnRefusal = false;
  int FRequestsSent = 0;
  bool FUploaded = false;
};
