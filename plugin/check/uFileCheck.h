// TFileCheck: one file's check as a value: where it stands and what became of it, so that the
// same steps serve a file alone and each file of a run, and a check can be taken up again later.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "plugin/check/uCheckOutcome.h"
#include "plugin/service/uVirusTotal.h"

struct TFileCheck {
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
  std::wstring Name; // as a run shows it: relative to the folder the run started in
  std::uint64_t Size = 0;
  std::wstring Sha256;
  TState State = Pending;
  std::shared_ptr<IVirusTotalReport> Report;
  int64_t RememberedAt = 0; // Unix seconds when a reused report was saved; 0 for a fresh one
  std::wstring ScanId;      // what the next poll asks for while the service scans the file
  std::wstring Error;
  // State Failed: which outcome the failure is (too large, for the user's limit or the
  // service's; any other failure).
  TCheckOutcome::TKind FailedAs = TCheckOutcome::Failed;
  // Where the file is in the workflow; for a file the user stopped, where it was.
  TCheckStage Stage = TCheckStage::Starting;
  // NotChecked: the question at which the user stopped the check (none: never reached).
  std::wstring StoppedAt;

  int32_t Detected() const;
  // Ended, with its reason in State, FailedAs and Error.
  void Fail(TCheckOutcome::TKind As, std::wstring Message);
};

// The name the results list knows a run's file by.
using TBatchItem = TFileCheck;
