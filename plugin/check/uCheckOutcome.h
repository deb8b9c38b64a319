// What each file of a check ended as (its report, or why there is none), kept for the caller that
// asked: a macro receives it as its result.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plugin/service/uVirusTotal.h"

struct TCheckOutcome {
  enum TKind { Reported, NotKnown, NothingToCheck, NotFound, Stopped, Failed, NotChecked };

  std::wstring Path; // the file checked; empty for a report looked up by its hash
  std::wstring Hash; // the digest a look-up asked for; empty for a file
  std::wstring Sha256;
  TKind Kind = NotChecked;
  std::shared_ptr<IVirusTotalReport> Report; // Kind Reported: the report shown last
  std::wstring Link;                         // the report's web page
  std::wstring Message;                      // why there is no report, in the plugin's words
};

class TCheckOutcomes {
public:
  void Clear() { FOutcomes.clear(); }
  bool Empty() const { return FOutcomes.empty(); }
  void Add(TCheckOutcome Outcome) { FOutcomes.push_back(std::move(Outcome)); }
  const std::vector<TCheckOutcome>& Items() const { return FOutcomes; }

  // One JSON document, UTF-8: {"files": [...]}, a file's members being "path" or "hash",
  // "sha256", "verdict" ("detected", "clean", "no verdict", "not known", "nothing to check",
  // "not found", "stopped", "error", "not checked") and, with a report, "detected", "engines",
  // "scan_date", "link" and "results" (each engine's "engine", "version", "category", "result");
  // without one, "error": {"message"}.
  std::string ToJson() const;

private:
  std::vector<TCheckOutcome> FOutcomes;
};
