// Reading a directory into the panel the host shows: names, sizes, times, attributes.
#include "standin/host/DirectoryPanel.h"

#include <algorithm>
#include <cwctype>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "platform/Path.h"
#include "platform/Text.h"
#include "standin/host/HostError.h"

namespace fs = std::filesystem;

namespace {

// The Windows attribute bits the panel reports.
constexpr std::uint32_t AttrReadOnly = 0x1, AttrHidden = 0x2, AttrDirectory = 0x10,
                        AttrArchive = 0x20, AttrNormal = 0x80, AttrReparsePoint = 0x400;

#ifdef _WIN32
// The Windows build reads what the real host reads: the file system's own attributes and times.
std::uint64_t FileTimeValue(const FILETIME& time) {
  // Joins the two 32-bit halves of a FILETIME into one 64-bit count, high half shifted up by 32.
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Windows version: the file system's own attributes and times. When the attributes cannot be read,
// the entry keeps only its name, with zero attributes, sizes and times.
PanelEntry EntryOf(const fs::path& path, const std::wstring& name) {
  PanelEntry entry;
  entry.Name = name;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
    return entry;
  entry.Attributes = data.dwFileAttributes;
  // Directories keep size 0. Files report their byte size as the allocation size too.
  if (!(data.dwFileAttributes & AttrDirectory)) {
    entry.Size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    entry.AllocationSize = entry.Size;
  }
  entry.LastWriteTime = FileTimeValue(data.ftLastWriteTime);
  entry.LastAccessTime = FileTimeValue(data.ftLastAccessTime);
  // This call gives no separate change time, so the last write time stands in for it.
  entry.ChangeTime = entry.LastWriteTime;
  entry.CreationTime = FileTimeValue(data.ftCreationTime);
  entry.NumberOfLinks = 1;
  return entry;
}

// Used to drop entries that vanished between listing and reading.
bool Exists(const fs::path& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
#else
// POSIX version: lstat, so a symbolic link whose target is gone still counts as present and is
// listed.
bool Exists(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// POSIX version: builds Windows-style attributes and file times from stat and lstat.
PanelEntry EntryOf(const fs::path& path, const std::wstring& name) {
  PanelEntry entry;
  entry.Name = name;
  struct stat link {};
  struct stat target {};
  const bool haveLink = ::lstat(path.c_str(), &link) == 0;
  // A symbolic link shows what it points to, marked as a reparse point as on Windows.
  const bool haveTarget = ::stat(path.c_str(), &target) == 0;
  // stat follows the link, lstat does not. A dangling link has no target, so its own lstat data is
  // used. Both failing leaves the entry with only its name.
  const struct stat& st = haveTarget ? target : link;
  if (!haveLink && !haveTarget)
    return entry;
  std::uint32_t attributes = 0;
  if (S_ISDIR(st.st_mode))
    attributes |= AttrDirectory;
  else
    attributes |= AttrArchive;
  if (!(st.st_mode & S_IWUSR))
    attributes |= AttrReadOnly;
  // Dot-names are hidden, as on POSIX listings. ".." is excluded, and its attributes are
  // overwritten by ReadDirectoryPanel in any case.
  if (!name.empty() && name[0] == L'.' && name != L"..")
    attributes |= AttrHidden;
  if (haveLink && S_ISLNK(link.st_mode))
    attributes |= AttrReparsePoint;
  entry.Attributes = attributes ? attributes : AttrNormal;
  if (!S_ISDIR(st.st_mode)) {
    entry.Size = static_cast<std::uint64_t>(st.st_size);
    // st_blocks counts 512-byte units: a 1-byte file occupying 8 blocks reports Size 1 and
    // AllocationSize 4096.
    entry.AllocationSize = static_cast<std::uint64_t>(st.st_blocks) * 512;
  }
  entry.LastWriteTime = ToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  entry.LastAccessTime = ToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  entry.ChangeTime = ToFileTime(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
  // Linux keeps no creation time in stat; the modification time is the closest honest answer.
  entry.CreationTime = entry.LastWriteTime;
  entry.NumberOfLinks = static_cast<std::uint32_t>(st.st_nlink);
  return entry;
}
#endif

// Lower-cases each character on its own for the case-insensitive part of the sort.
std::wstring Folded(const std::wstring& text) {
  std::wstring folded = text;
  for (auto& ch : folded)
    ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
  return folded;
}

} // namespace

// Moves the Unix epoch to 1601 and counts in 100 ns ticks, truncating the nanoseconds. (1, 250)
// gives 11644473601 * 10^7 + 2. Times before 1601 give negative ticks and clamp to 0.
std::uint64_t ToFileTime(std::int64_t seconds, std::int64_t nanoseconds) {
  constexpr std::int64_t EpochDifference = 11644473600; // seconds from 1601 to 1970
  const std::int64_t ticks = (seconds + EpochDifference) * 10000000 + nanoseconds / 100;
  return ticks < 0 ? 0 : static_cast<std::uint64_t>(ticks);
}

PanelSnapshot ReadDirectoryPanel(const fs::path& directory, const std::wstring& current) {
  std::error_code error;
  // lexically_normal can leave a trailing separator ("dir/." becomes "dir/"). It is trimmed below,
  // except for a root of length 1.
  const fs::path absolute = fs::absolute(directory, error).lexically_normal();
  if (error || !fs::is_directory(absolute, error))
    throw EHostError(L"panel directory " + PathText(directory) + L" is not a directory");
  PanelSnapshot panel;
  std::wstring text = PathText(absolute);
  if (text.size() > 1 && text.back() == L'/')
    text.pop_back();
  panel.Directory = text;

  std::vector<PanelEntry> folders, files;
  // Errors go through error_code rather than exceptions so they can be rethrown as EHostError with
  // the path.
  fs::directory_iterator it(absolute, error);
  if (error)
    throw EHostError(L"panel directory " + text + L" cannot be read: " +
                     Utf8ToWide(error.message()));
  // increment(error) ends the loop on a read error. The check after the loop then reports it
  // instead of returning a partial panel.
  for (; it != fs::directory_iterator(); it.increment(error)) {
    const std::wstring name = PathText(it->path().filename());
    // A file removed while the folder is read is simply not on the panel.
    if (!Exists(it->path()))
      continue;
    auto entry = EntryOf(it->path(), name);
    (entry.Attributes & AttrDirectory ? folders : files).push_back(std::move(entry));
  }
  if (error)
    throw EHostError(L"panel directory " + text + L" cannot be read: " +
                     Utf8ToWide(error.message()));
  // Case-insensitive first, then exact code units on ties: "b", "A", "a" sort as "A", "a", "b".
  const auto byName = [](const PanelEntry& a, const PanelEntry& b) {
    const auto fa = Folded(a.Name), fb = Folded(b.Name);
    return fa != fb ? fa < fb : a.Name < b.Name;
  };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  // Only a directory below the root gets "..". It is marked a directory even if reading it failed,
  // so it always sorts and draws as a folder.
  if (absolute != absolute.root_path()) {
    auto up = EntryOf(absolute / "..", L"..");
    up.Attributes = AttrDirectory;
    panel.Items.push_back(std::move(up));
  }
  panel.Items.insert(panel.Items.end(), folders.begin(), folders.end());
  panel.Items.insert(panel.Items.end(), files.begin(), files.end());
  // The match is exact and case-sensitive. An empty current leaves the cursor on item 0.
  if (!current.empty()) {
    auto found = std::find_if(panel.Items.begin(), panel.Items.end(),
                              [&](const PanelEntry& e) { return e.Name == current; });
    if (found == panel.Items.end())
      throw EHostError(L"panel directory " + text + L" has no item \"" + current + L"\"");
    panel.Current = static_cast<size_t>(found - panel.Items.begin());
  }
  return panel;
}
