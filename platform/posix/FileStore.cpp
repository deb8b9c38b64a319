// Whole-file reads, atomic writes and folder lists on POSIX.
#include "platform/FileStore.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Exception.h"
#include "platform/Text.h"
#include "platform/posix/FileDescriptor.h"

namespace {

// The deleter that lets unique_ptr close a DIR stream on every way out.
struct TDirCloser {
  void operator()(DIR* Dir) const { ::closedir(Dir); }
};

// Throws EOSError naming the action, the path and the system's text for Error. Error is taken as
// an argument because errno may change before the message is built.
[[noreturn]] void Fail(const std::wstring& What, const std::wstring& Path, int Error) {
  throw EOSError(What + L" \"" + Path + L"\". " + Utf8ToWide(std::strerror(Error)));
}

} // namespace

// Looks up the variable by its UTF-8 name; an unset variable gives empty text, the same as one set
// to nothing.
std::wstring EnvironmentText(const wchar_t* Name) {
  const char* Value = std::getenv(WideToUtf8(Name).c_str());
  return Value ? Utf8ToWide(Value) : std::wstring();
}

void SetEnvironmentText(const wchar_t* Name, const std::wstring& Value) {
  ::setenv(WideToUtf8(Name).c_str(), WideToUtf8(Value).c_str(), 1);
}

// Makes the parents first, by recursion on the text before the last slash, then the folder itself
// with owner-only rights (0700). An existing non-folder gives false. A folder made meanwhile by
// someone else (EEXIST) counts as made. Example: "/a/b" with /a missing makes /a, then /a/b.
bool EnsureFolder(const std::wstring& Folder) {
  const std::string Path = WideToUtf8(Folder);
  struct stat St {};
  if (::stat(Path.c_str(), &St) == 0)
    return S_ISDIR(St.st_mode);
  const size_t Slash = Folder.find_last_of(L'/');
  // Slash > 0 stops at the root, so "/a" does not recurse on an empty path.
  if (Slash != std::wstring::npos && Slash > 0 && !EnsureFolder(Folder.substr(0, Slash)))
    return false;
  return ::mkdir(Path.c_str(), 0700) == 0 || errno == EEXIST;
}

bool ReadWholeFile(const std::wstring& Path, std::string& Bytes, std::size_t MaxBytes) {
  // A failed open leaves Fd at -1, which ReadRegularFile refuses, so one return covers both
  // failures.
  TFd File{::open(WideToUtf8(Path).c_str(), O_RDONLY | O_CLOEXEC)};
  return ReadRegularFile(File.Fd, Bytes, MaxBytes);
}

void WriteFileAtomically(const std::wstring& Path, std::string_view Bytes,
                         TWriteDurability Durability) {
  // mkostemp replaces the six X's with a unique suffix and creates the file beside Path, so the
  // rename below stays in the same folder.
  std::string Temporary = WideToUtf8(Path) + ".XXXXXX";
  TFd File{::mkostemp(Temporary.data(), O_CLOEXEC)};
  if (File.Fd < 0)
    Fail(L"Cannot create file", Path, errno);
  // Cleanup removes the temporary file on any failure before the rename has taken place.
  bool Moved = false;
  const auto Cleanup = [&] {
    if (!Moved)
      ::unlink(Temporary.c_str());
  };
  // A write may put fewer bytes than asked, so the loop resumes from Done. A zero return is
  // treated as a failure.
  for (std::size_t Done = 0; Done < Bytes.size();) {
    const ssize_t Put = ::write(File.Fd, Bytes.data() + Done, Bytes.size() - Done);
    if (Put < 0 && errno == EINTR)
      continue;
    if (Put <= 0) {
      const int Error = errno;
      Cleanup();
      Fail(L"Cannot write file", Path, Error);
    }
    Done += static_cast<std::size_t>(Put);
  }
  // On disk before the rename makes it the file: a crash must not leave an empty one behind.
  if ((Durability == TWriteDurability::Disk && ::fsync(File.Fd) != 0) ||
      ::rename(Temporary.c_str(), WideToUtf8(Path).c_str()) != 0) {
    // errno is saved before Cleanup's unlink can change it.
    const int Error = errno;
    Cleanup();
    Fail(L"Cannot write file", Path, Error);
  }
  Moved = true;
}

bool ListFolder(const std::wstring& Folder, const std::function<void(const TFileEntry&)>& Visit) {
  std::unique_ptr<DIR, TDirCloser> Dir(::opendir(WideToUtf8(Folder).c_str()));
  if (!Dir)
    return false;
  // Entries are looked up by full path, so a slash is added unless Folder is empty or already ends
  // with one.
  const std::wstring Prefix = Folder.empty() || Folder.back() == L'/' ? Folder : Folder + L'/';
  while (const dirent* Entry = ::readdir(Dir.get())) {
    const std::string Name = Entry->d_name;
    if (Name == "." || Name == "..")
      continue;
    TFileEntry Found;
    const std::wstring Path = Prefix + Utf8ToWide(Name);
    // FindFileEntry follows links, so a link whose target is gone is skipped. A link to a folder
    // is dropped just below, leaving only real folders listed as folders.
    if (!FindFileEntry(Path, Found))
      continue;
    struct stat Link {};
    if (Found.Directory && ::lstat(WideToUtf8(Path).c_str(), &Link) == 0 && S_ISLNK(Link.st_mode))
      continue;
    Visit(Found);
  }
  return true;
}

int RemoveStaleFiles(
    const std::wstring& Folder,
    const std::function<bool(const std::wstring& Name, std::int64_t Modified)>& Stale) {
  // Opened once without following a link, and every entry judged and removed relative to what
  // was opened: a folder swapped for a link meanwhile is not the one walked.
  TFd Handle{::open(WideToUtf8(Folder).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
  if (Handle.Fd < 0)
    return 0;
  const int FolderFd = Handle.Fd;
  // The list reads through a copy of the descriptor, which closedir closes.
  TFd Listed{::dup(FolderFd)};
  std::unique_ptr<DIR, TDirCloser> Dir(Listed.Fd < 0 ? nullptr : ::fdopendir(Listed.Fd));
  if (!Dir)
    return 0;
  // The DIR now owns the copy. Clearing Listed keeps TFd from closing it a second time.
  Listed.Fd = -1;
  int Removed = 0;
  while (const dirent* Entry = ::readdir(Dir.get())) {
    struct stat Info {};
    // Only regular files, judged without following links, reach Stale, with their name and
    // modification time in seconds since the Unix epoch.
    if (::fstatat(FolderFd, Entry->d_name, &Info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(Info.st_mode) || !Stale(Utf8ToWide(Entry->d_name), Info.st_mtime))
      continue;
    // Only successful removals are counted; an entry that cannot be removed is passed over.
    if (::unlinkat(FolderFd, Entry->d_name, 0) == 0)
      ++Removed;
  }
  return Removed;
}
