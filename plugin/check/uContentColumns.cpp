/*
 * Answers the host's panel columns from the checked-files index, and builds that index's entries
 * from finished checks. Serves is the cheap test run before any index read. Cells then finds the
 * entry by the host's path, compares the file's current size and write time with the recorded
 * stamp, and fills only the cells whose names are ours. EntriesOf turns each outcome into an
 * entry, with the digest from its hex form, the ratio from the report's tally and the label from
 * LabelOf, and stamps the file as the check ends.
 */
#include "plugin/check/uContentColumns.h"

#include <map>

#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/Sha256.h"

namespace {

// Column names compare ignoring ASCII case only: "vt.label" matches LabelColumn, while letters
// outside a-z must match exactly.
bool SameName(std::wstring_view A, std::wstring_view B) {
  if (A.size() != B.size())
    return false;
  for (std::size_t i = 0; i < A.size(); ++i) {
    const auto Fold = [](wchar_t C) { return C >= L'a' && C <= L'z' ? C - L'a' + L'A' : C; };
    if (Fold(A[i]) != Fold(B[i]))
      return false;
  }
  return true;
}

bool DigestOf(const std::wstring& Hex, std::array<std::uint8_t, 32>& Digest) {
  if (!TSha256::IsHex(Hex) || Hex.size() != Digest.size() * 2)
    return false;
  // Nibble relies on IsHex having passed. The OR with 0x20 lowers 'A'..'F', so the pair "Ab" gives
  // 0xAB.
  const auto Nibble = [](wchar_t C) {
    return static_cast<std::uint8_t>(C <= L'9' ? C - L'0' : (C | 0x20) - L'a' + 10);
  };
  for (std::size_t i = 0; i < Digest.size(); ++i)
    Digest[i] = static_cast<std::uint8_t>(Nibble(Hex[2 * i]) << 4 | Nibble(Hex[2 * i + 1]));
  return true;
}

} // namespace

bool TContentColumns::Serves(const std::vector<std::wstring_view>& Names) {
  for (std::wstring_view Name : Names)
    if (SameName(Name, RatioColumn) || SameName(Name, LabelColumn))
      return true;
  return false;
}

std::vector<std::wstring> TContentColumns::Cells(TCheckedIndex& Index, std::wstring_view HostPath,
                                                 const std::vector<std::wstring_view>& Names) {
  std::vector<std::wstring> Cells(Names.size());
  if (!Serves(Names))
    return Cells;
  const TCheckedEntry* Entry = Index.Find(HostFilePath(HostPath));
  if (!Entry)
    return Cells;
  // The only look at the file: a file rewritten since its check shows nothing rather than
  // another version's verdict.
  std::uint64_t Size = 0, WriteTime = 0;
  if (!FileStamp(Entry->Path, Size, WriteTime) || Size != Entry->Size ||
      WriteTime != Entry->WriteTime)
    return Cells;
  for (std::size_t i = 0; i < Names.size(); ++i) {
    if (SameName(Names[i], RatioColumn)) {
      switch (Entry->Kind) {
      case TCheckedEntry::TKind::Report:
        // A Report entry shows its ratio: Detected 3 of Engines 70 gives "3/70".
        Cells[i] = std::to_wstring(Entry->Detected) + L"/" + std::to_wstring(Entry->Engines);
        break;
      case TCheckedEntry::TKind::NoVerdict:
        Cells[i] = L"-";
        break;
      case TCheckedEntry::TKind::NotKnown:
        Cells[i] = L"?";
        break;
      }
    } else if (SameName(Names[i], LabelColumn)) {
      Cells[i] = Entry->Label;
    }
  }
  return Cells;
}

std::wstring TContentColumns::LabelOf(const IVirusTotalReport& Report) {
  // Only items that detected something and have a non-empty result are counted. The map is walked
  // in key order, and the strict > never replaces an equal count, which is how a tie keeps its
  // first name.
  std::map<std::wstring, int> Names;
  for (int32_t i = 0; i < Report.GetCount(); ++i) {
    const IVirusTotalReportItem* Item = Report.GetItem(i);
    if (Item && Item->GetDetected() && !Item->GetResult().empty())
      ++Names[Item->GetResult()];
  }
  const std::wstring* Best = nullptr;
  int Most = 0;
  for (const auto& [Name, Count] : Names)
    if (Count > Most) {
      Best = &Name;
      Most = Count;
    }
  return Best ? TCheckedIndex::SafeLabel(*Best) : std::wstring();
}

std::vector<TCheckedEntry> TContentColumns::EntriesOf(const std::vector<TCheckOutcome>& Outcomes,
                                                      std::int64_t Now) {
  std::vector<TCheckedEntry> Entries;
  for (const TCheckOutcome& Outcome : Outcomes) {
    TCheckedEntry Entry;
    if (Outcome.Path.empty() || !DigestOf(Outcome.Sha256, Entry.Digest))
      continue;
    switch (Outcome.Kind) {
    case TCheckOutcome::Reported:
    case TCheckOutcome::NoVerdict: {
      if (!Outcome.Report)
        continue;
      const TVerdictTally& Tally = Outcome.Report->GetTally();
      // The tally is bounded before the narrowing casts below. Engines up to 1000 fits uint16_t
      // and matches Decode's MaxEngines, and keeping Detections at or below Engines keeps Decode's
      // own check true. An outcome out of range gives no entry.
      if (Tally.Engines < 0 || Tally.Engines > 1000 || Tally.Detections() < 0 ||
          Tally.Detections() > Tally.Engines)
        continue;
      Entry.Kind =
          Tally.HasVerdict() ? TCheckedEntry::TKind::Report : TCheckedEntry::TKind::NoVerdict;
      Entry.Detected = static_cast<std::uint16_t>(Tally.Detections());
      Entry.Engines = static_cast<std::uint16_t>(Tally.Engines);
      Entry.Label = LabelOf(*Outcome.Report);
      break;
    }
    case TCheckOutcome::NotKnown:
    case TCheckOutcome::NotUploaded:
      Entry.Kind = TCheckedEntry::TKind::NotKnown;
      break;
    // Other outcome kinds give no entry, so the index keeps whatever it already held for that
    // path.
    default:
      continue;
    }
    // The stamp is taken as the check ends: a file rewritten while it was checked, at the same
    // size, in the same tick, would be taken for the one hashed (the index is a hint).
    if (!FileStamp(Outcome.Path, Entry.Size, Entry.WriteTime))
      continue;
    Entry.Path = Outcome.Path;
    Entry.CheckedAt = Now;
    Entries.push_back(std::move(Entry));
  }
  return Entries;
}
