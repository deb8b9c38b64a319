#include "plugin/check/uCheckedIndex.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>

#include "platform/Path.h"
#include "platform/PrivateFolder.h"
#include "platform/Text.h"
#include "plugin/check/uReportStore.h"

namespace {

// "VTCI", a version, a count, then the records; all numbers little-endian.
constexpr char Magic[4] = {'V', 'T', 'C', 'I'};
constexpr std::uint32_t Version = 1;
// The index is outside input: anything bigger than its limit's worth of long paths is refused
// unread, and each field is bounded before it is used.
constexpr std::size_t MaxFileBytes = 64 * 1024 * 1024;
constexpr std::uint32_t MaxCount = 100000;
constexpr std::uint32_t MaxPathBytes = 32767 * 3;
constexpr std::uint16_t MaxEngines = 1000;
constexpr std::int64_t EarliestCheck = 946684800; // 2000-01-01
constexpr std::int64_t FutureSlack = 24 * 60 * 60;

template <typename T> void Put(std::string& Out, T Value) {
  for (std::size_t i = 0; i < sizeof(T); ++i)
    Out.push_back(static_cast<char>((static_cast<std::uint64_t>(Value) >> (8 * i)) & 0xFF));
}

class TReader {
public:
  explicit TReader(std::string_view Bytes) : FBytes(Bytes) {}
  template <typename T> bool Get(T& Value) {
    if (FBytes.size() - FAt < sizeof(T))
      return false;
    std::uint64_t Result = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
      Result |= static_cast<std::uint64_t>(static_cast<unsigned char>(FBytes[FAt + i])) << (8 * i);
    Value = static_cast<T>(Result);
    FAt += sizeof(T);
    return true;
  }
  bool Take(std::size_t Count, std::string_view& Out) {
    if (FBytes.size() - FAt < Count)
      return false;
    Out = FBytes.substr(FAt, Count);
    FAt += Count;
    return true;
  }
  bool AtEnd() const { return FAt == FBytes.size(); }

private:
  std::string_view FBytes;
  std::size_t FAt = 0;
};

bool IsAbsolute(const std::wstring& Path) {
#ifdef _WIN32
  return (Path.size() >= 3 && Path[1] == L':' && Path[2] == L'\\') ||
         (Path.size() >= 3 && Path[0] == L'\\' && Path[1] == L'\\');
#else
  return !Path.empty() && Path[0] == L'/';
#endif
}

// Text decoded from UTF-8, strictly; plain ASCII (nearly every path) without the decoder.
bool DecodeText(std::string_view Bytes, std::wstring& Out) {
  if (std::all_of(Bytes.begin(), Bytes.end(),
                  [](char C) { return static_cast<unsigned char>(C) < 0x80; })) {
    Out.assign(Bytes.begin(), Bytes.end());
    return true;
  }
  return TryUtf8ToWide(Bytes, Out);
}

// Control characters (and the C1 ones) would move the cursor or end a cell's text.
bool IsControl(wchar_t C) {
  return C < 0x20 || (C >= 0x7F && C < 0xA0);
}

bool NewerFirst(const TCheckedEntry& A, const TCheckedEntry& B) {
  return A.CheckedAt > B.CheckedAt;
}

} // namespace

TCheckedIndex::TCheckedIndex(std::wstring Folder, std::size_t Limit)
    : FFolder(std::move(Folder)), FLimit(Limit) {}

std::wstring TCheckedIndex::DefaultFolder() {
  return TReportStore::DefaultFolder();
}

std::string TCheckedIndex::Encode(const std::vector<TCheckedEntry>& Entries) {
  std::string Out(Magic, sizeof Magic);
  Put(Out, Version);
  Put(Out, static_cast<std::uint32_t>(Entries.size()));
  for (const TCheckedEntry& Entry : Entries) {
    const std::string Path = WideToUtf8(Entry.Path);
    const std::string Label = WideToUtf8(SafeLabel(Entry.Label));
    Put(Out, static_cast<std::uint32_t>(Path.size()));
    Out += Path;
    Put(Out, Entry.Size);
    Put(Out, Entry.WriteTime);
    Out.append(reinterpret_cast<const char*>(Entry.Digest.data()), Entry.Digest.size());
    Put(Out, static_cast<std::uint8_t>(Entry.Kind));
    Put(Out, Entry.Detected);
    Put(Out, Entry.Engines);
    Put(Out, static_cast<std::uint8_t>(Label.size()));
    Out += Label;
    Put(Out, Entry.CheckedAt);
  }
  return Out;
}

bool TCheckedIndex::Decode(std::string_view Bytes, std::int64_t Now,
                           std::vector<TCheckedEntry>& Entries) {
  Entries.clear();
  TReader In(Bytes);
  std::string_view Head;
  std::uint32_t FileVersion = 0, Count = 0;
  if (!In.Take(sizeof Magic, Head) || std::memcmp(Head.data(), Magic, sizeof Magic) != 0 ||
      !In.Get(FileVersion) || FileVersion != Version || !In.Get(Count) || Count > MaxCount)
    return false;
  Entries.reserve(Count);
  for (std::uint32_t i = 0; i < Count; ++i) {
    TCheckedEntry Entry;
    std::uint32_t PathBytes = 0;
    std::uint8_t Kind = 0, LabelBytes = 0;
    std::string_view Path, Digest, Label;
    if (!In.Get(PathBytes) || PathBytes == 0 || PathBytes > MaxPathBytes ||
        !In.Take(PathBytes, Path) || !DecodeText(Path, Entry.Path) || !IsAbsolute(Entry.Path) ||
        !In.Get(Entry.Size) || !In.Get(Entry.WriteTime) || !In.Take(Entry.Digest.size(), Digest) ||
        !In.Get(Kind) || Kind > static_cast<std::uint8_t>(TCheckedEntry::TKind::NotKnown) ||
        !In.Get(Entry.Detected) || !In.Get(Entry.Engines) || Entry.Engines > MaxEngines ||
        Entry.Detected > Entry.Engines || !In.Get(LabelBytes) || !In.Take(LabelBytes, Label) ||
        !DecodeText(Label, Entry.Label) || !In.Get(Entry.CheckedAt) ||
        Entry.CheckedAt < EarliestCheck || Entry.CheckedAt > Now + FutureSlack) {
      Entries.clear();
      return false;
    }
    std::memcpy(Entry.Digest.data(), Digest.data(), Digest.size());
    Entry.Kind = static_cast<TCheckedEntry::TKind>(Kind);
    // What another program wrote there is shown only as this one would have written it.
    if (Entry.Label.size() > LabelMax ||
        std::any_of(Entry.Label.begin(), Entry.Label.end(), IsControl)) {
      Entries.clear();
      return false;
    }
    Entries.push_back(std::move(Entry));
  }
  if (!In.AtEnd()) {
    Entries.clear();
    return false;
  }
  return true;
}

std::wstring TCheckedIndex::SafeLabel(std::wstring_view Text) {
  std::wstring Out;
  for (wchar_t C : Text) {
    if (Out.size() == LabelMax)
      break;
    if (IsControl(C))
      continue;
    Out.push_back(C);
  }
#ifdef _WIN32
  // A cut in the middle of a surrogate pair leaves half a character.
  if (!Out.empty() && Out.back() >= 0xD800 && Out.back() < 0xDC00)
    Out.pop_back();
#endif
  return Out;
}

std::vector<TCheckedEntry> TCheckedIndex::ReadFile(std::int64_t Now) const {
  std::vector<TCheckedEntry> Entries;
  if (FFolder.empty())
    return Entries;
  const std::unique_ptr<TPrivateFolder> Folder = TPrivateFolder::Open(FFolder, false);
  std::string Bytes;
  // A damaged or hostile index is as good as none; the next write replaces it.
  if (!Folder || !Folder->Read(FileName, Bytes, MaxFileBytes) || !Decode(Bytes, Now, Entries))
    Entries.clear();
  return Entries;
}

void TCheckedIndex::Adopt(std::vector<TCheckedEntry> Entries) {
  FByKey.clear();
  FKeys.clear();
  FEntries = std::move(Entries);
  FKeys.reserve(FEntries.size()); // no reallocation: the map holds views of the keys
  FByKey.reserve(FEntries.size());
  for (std::size_t i = 0; i < FEntries.size(); ++i) {
#ifdef _WIN32
    FKeys.push_back(PathKey(FEntries[i].Path));
    const std::wstring_view View = FKeys.back();
#else
    // Linux names are their own keys: no copy of 100,000 paths.
    const std::wstring_view View = FEntries[i].Path;
#endif
    FByKey.insert_or_assign(View, i);
  }
}

void TCheckedIndex::EnsureLoaded() {
  if (FLoaded)
    return;
  FLoaded = true;
  Adopt(ReadFile(TReportStore::Now()));
}

const TCheckedEntry* TCheckedIndex::Find(std::wstring_view Path) {
  const std::lock_guard<std::mutex> Guard(FLock);
  EnsureLoaded();
  if (FEntries.empty())
    return nullptr;
#ifdef _WIN32
  const std::wstring Key = PathKey(Path);
  const auto Found = FByKey.find(Key);
#else
  const auto Found = FByKey.find(Path);
#endif
  return Found == FByKey.end() ? nullptr : &FEntries[Found->second];
}

std::size_t TCheckedIndex::Count() {
  const std::lock_guard<std::mutex> Guard(FLock);
  EnsureLoaded();
  return FEntries.size();
}

void TCheckedIndex::Merge(std::vector<TCheckedEntry>& Into, std::vector<TCheckedEntry> From) const {
  std::unordered_map<std::wstring, std::size_t> At;
  At.reserve(Into.size() + From.size());
  for (std::size_t i = 0; i < Into.size(); ++i)
    At.insert_or_assign(PathKey(Into[i].Path), i);
  for (TCheckedEntry& Entry : From) {
    auto [Found, Added] = At.try_emplace(PathKey(Entry.Path), Into.size());
    if (Added)
      Into.push_back(std::move(Entry));
    else if (Entry.CheckedAt >= Into[Found->second].CheckedAt)
      Into[Found->second] = std::move(Entry);
  }
  if (Into.size() > FLimit) {
    std::nth_element(Into.begin(), Into.begin() + static_cast<std::ptrdiff_t>(FLimit), Into.end(),
                     NewerFirst);
    Into.resize(FLimit);
  }
}

bool TCheckedIndex::Record(std::vector<TCheckedEntry> Entries) {
  const std::lock_guard<std::mutex> Guard(FLock);
  EnsureLoaded();
  for (TCheckedEntry& Entry : Entries)
    Entry.Label = SafeLabel(Entry.Label);
  // Another session (another host window) may have written since this one read: what both
  // know of a file, the newer check of it wins.
  std::vector<TCheckedEntry> All = ReadFile(TReportStore::Now());
  Merge(All, FEntries);
  Merge(All, std::move(Entries));
  Adopt(std::move(All));
  if (FFolder.empty())
    return false;
  try {
    const std::unique_ptr<TPrivateFolder> Folder = TPrivateFolder::Open(FFolder, true);
    if (!Folder)
      return false;
    // A lost index costs only the column's hints until the next check: no wait for the disk.
    Folder->Write(FileName, Encode(FEntries), TWriteDurability::System);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
