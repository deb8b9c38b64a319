// The panels' verdict columns, "<VT>" and "<VT.Label>": each file's cell from the index of
// checked files and one look at the file's size and time, never its content nor the service.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plugin/check/uCheckOutcome.h"
#include "plugin/check/uCheckedIndex.h"

class TContentColumns {
public:
  static constexpr std::wstring_view RatioColumn = L"VT";
  static constexpr std::wstring_view LabelColumn = L"VT.Label";

  // Whether any of Names is one of ours (without reading the index: the host asks on every
  // folder read).
  static bool Serves(const std::vector<std::wstring_view>& Names);
  // The cells of the file the host names (its long form taken off) for Names, one per name, ""
  // where there is nothing to show: a file never checked, or changed since (its size or
  // write time differ from the index's).
  static std::vector<std::wstring> Cells(TCheckedIndex& Index, std::wstring_view HostPath,
                                         const std::vector<std::wstring_view>& Names);

  // The entries a finished check or run gives the index: one per file it hashed and reached a
  // report on, or learnt the service does not know; Now: Unix seconds.
  static std::vector<TCheckedEntry> EntriesOf(const std::vector<TCheckOutcome>& Outcomes,
                                              std::int64_t Now);
  // A report's label: the most common detection name (the alphabetically first of a tie).
  static std::wstring LabelOf(const IVirusTotalReport& Report);
};
