// TBatchScan: one run over several files, spending the service's request quota with care.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "plugin/check/uCheckContext.h"
#include "plugin/check/uCheckSteps.h"
#include "plugin/check/uFileCheck.h"

// The order of the steps over many files: hashes come first (local and quick), then the
// look-ups, then the uploads of the files the service does not know, then the polls in the order
// of submission, the order the service advises for many files. Requests are paced to the user's
// rate; a refusal for the rate is waited out after one question for the whole run. Esc ends the
// run and keeps what is done.
class TBatchScan {
public:
  TBatchScan(TCheckContext& Context, std::vector<TFileCheck> Items);

  void Run();
  std::vector<TFileCheck>& Items() { return FItems; }
  // Requests sent to the service during the run.
  int RequestsSent() const { return FSteps.RequestsSent(); }

private:
  void HashAll();
  void LookUpAll();
  void UploadAll();
  void PollAll();

  TCheckContext& FContext;
  TCheckSteps FSteps;
  std::vector<TFileCheck> FItems;
  std::optional<int64_t> FMaxFileSize; // asked for when the first file needs it
};
