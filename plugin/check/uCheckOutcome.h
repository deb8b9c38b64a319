// What each file of a check ended as (its report, or why there is none), kept for the caller that
// asked: a macro receives it as its result.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plugin/service/uVirusTotal.h"

// Where in the workflow a file stands, or stood when its check ended.
enum class TCheckStage {
  Starting,
  Reading,
  LookingUp,
  Reanalysing,
  Uploading,
  Waiting,
  Polling,
  Shown
};

struct TCheckOutcome {
  // NoVerdict: a report in which no engine gave a verdict (it says nothing of the file, and is not
  // remembered); TooLarge: over the user's limit; TooLargeForService: over the service's body
  // limit; NotUploaded: unknown to the service, and the upload policy or the user kept it here.
  enum TKind {
    Reported,
    NoVerdict,
    NotKnown,
    NothingToCheck,
    TooLarge,
    TooLargeForService,
    NotUploaded,
    NotFound,
    Stopped,
    Failed,
    NotChecked
  };

  std::wstring Path; // the file checked; empty for a report looked up by its hash
  std::wstring Hash; // the digest a look-up asked for; empty for a file
  std::wstring Sha256;
  TKind Kind = NotChecked;
  std::shared_ptr<IVirusTotalReport> Report; // Kind Reported: the report shown last
  std::wstring Link;                         // the report's web page
  std::wstring Message;                      // why there is no report, in the plugin's words
  TCheckStage Stage = TCheckStage::Starting; // Kind Stopped: where the user stopped the check
};

// What a check ended as, decided where it ended: the steps record it as they end a file's
// check, so that nothing needs to be learnt afterwards from what the screen showed.
TCheckOutcome OutcomeOf(TCheckOutcome::TKind Kind, const std::wstring& Message,
                        TCheckStage Stage = TCheckStage::Starting);

class TCheckOutcomes {
public:
  void Clear() { FOutcomes.clear(); }
  bool Empty() const { return FOutcomes.empty(); }
  void Add(TCheckOutcome Outcome) { FOutcomes.push_back(std::move(Outcome)); }
  const std::vector<TCheckOutcome>& Items() const { return FOutcomes; }

  // One JSON document, UTF-8: {"files": [...]}, a file's members being "path" or "hash",
  // "sha256", "verdict" ("detected", "suspicious", "clean", "no verdict", "not known", "nothing
  // to check", "not found", "stopped", "error", "not checked"; a file over a size limit is an
  // "error" and one not uploaded "not known", with "reason" naming which) and, with a report,
  // "detected" (malicious verdicts), "suspicious", "engines", "scan_date", "link" and "results"
  // (each engine's "engine", "version", "category", "result"); without one, "error": {"message"}.
  std::string ToJson() const;

private:
  std::vector<TCheckOutcome> FOutcomes;
};
