// TCheckedIndex: the files checks have hashed, by path, with what their check ended as: what the
// panels' verdict column shows. A hint only: nothing in a check trusts it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct TCheckedEntry {
  // Report: a report with a verdict; NoVerdict: a report in which no engine gave one; NotKnown:
  // the service did not know the file.
  enum class TKind : std::uint8_t { Report, NoVerdict, NotKnown };

  std::wstring Path; // as the check named the file
  std::uint64_t Size = 0;
  std::uint64_t WriteTime = 0; // 100-ns ticks since 1601 (FileStamp)
  std::array<std::uint8_t, 32> Digest{};
  TKind Kind = TKind::NotKnown;
  std::uint16_t Detected = 0; // the report title's ratio
  std::uint16_t Engines = 0;
  std::wstring Label;         // the threat's name, short and safe to show; may be empty
  std::int64_t CheckedAt = 0; // Unix seconds
};

class TCheckedIndex {
public:
  static constexpr std::size_t DefaultLimit = 100000;
  // Longest label kept, in characters (its UTF-8 form then fits the file's one-byte length).
  static constexpr std::size_t LabelMax = 60;

  // Folder: where the index file lives ("" keeps nothing); Limit: the newest entries kept.
  explicit TCheckedIndex(std::wstring Folder, std::size_t Limit = DefaultLimit);
  TCheckedIndex(const TCheckedIndex&) = delete;
  TCheckedIndex& operator=(const TCheckedIndex&) = delete;

  // The plugin's folder for it in the local profile, beside the remembered reports.
  static std::wstring DefaultFolder();
  static constexpr const wchar_t* FileName = L"checked-files.idx";

  // The entry for Path (as a check names files; see HostFilePath for the host's form), read
  // from the file on first use; none when the file has never been recorded. The pointer lives
  // until the next Record.
  const TCheckedEntry* Find(std::wstring_view Path);
  std::size_t Count();

  // Adds what one check or run found (an entry replaces the one of its path) and writes the
  // index, merged with what another session wrote since, trimmed to the newest Limit. A failed
  // write keeps the entries in memory only (false).
  bool Record(std::vector<TCheckedEntry> Entries);

  // The file's bytes, and back: false for anything damaged or hostile (then Entries is empty).
  static std::string Encode(const std::vector<TCheckedEntry>& Entries);
  static bool Decode(std::string_view Bytes, std::int64_t Now, std::vector<TCheckedEntry>& Entries);
  // A label cut to LabelMax characters, without control characters.
  static std::wstring SafeLabel(std::wstring_view Text);

private:
  void EnsureLoaded();
  std::vector<TCheckedEntry> ReadFile(std::int64_t Now) const;
  void Merge(std::vector<TCheckedEntry>& Into, std::vector<TCheckedEntry> From) const;
  void Adopt(std::vector<TCheckedEntry> Entries);

  const std::wstring FFolder;
  const std::size_t FLimit;
  std::mutex FLock;
  bool FLoaded = false;
  std::vector<TCheckedEntry> FEntries;
  // Keys (PathKey of each entry's path) and the entry they name.
  std::vector<std::wstring> FKeys;
  std::unordered_map<std::wstring_view, std::size_t> FByKey;
};
