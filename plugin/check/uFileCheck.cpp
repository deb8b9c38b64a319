// TFileCheck: one file's check as a value.
#include "plugin/check/uFileCheck.h"

int32_t TFileCheck::Detected() const {
  return Report ? Report->GetTally().Detections() : 0;
}

void TFileCheck::Fail(TCheckOutcome::TKind As, std::wstring Message) {
  State = Failed;
  FailedAs = As;
  Error = std::move(Message);
  ScanId.clear();
}
