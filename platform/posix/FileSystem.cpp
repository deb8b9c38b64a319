// Directory entries and shared-read files on POSIX.
#include "platform/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Exception.h"
#include "platform/Text.h"

namespace {

// The C library's message for an errno value, as wide text.
std::wstring SystemReason(int error) {
  return Utf8ToWide(std::strerror(error));
}

// The last part of a path, ignoring trailing slashes: "/a/b/" gives "b", "///" gives "/" and ""
// gives "".
std::wstring BaseName(const std::wstring& path) {
  auto end = path.find_last_not_of(L'/');
  if (end == std::wstring::npos)
    return path.empty() ? path : L"/";
  const auto start = path.find_last_of(L'/', end);
  return path.substr(start == std::wstring::npos ? 0 : start + 1,
                     end - (start == std::wstring::npos ? 0 : start + 1) + 1);
}

} // namespace

bool FileStamp(const std::wstring& path, std::uint64_t& size, std::uint64_t& writeTime) {
  struct stat st {};
  // Only an existing regular file has a stamp; folders and special files give false.
  if (path.empty() || stat(WideToUtf8(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return false;
  constexpr std::int64_t EpochDifference = 11644473600; // seconds from 1601 to 1970
  // Converts to Windows file-time ticks, which count 100 ns units from an origin 11644473600
  // seconds before the Unix epoch. Example: an mtime of 0 s and 0 ns gives 11644473600 ×
  // 10,000,000 ticks.
  const std::int64_t ticks =
      (static_cast<std::int64_t>(st.st_mtim.tv_sec) + EpochDifference) * 10000000 +
      st.st_mtim.tv_nsec / 100;
  size = static_cast<std::uint64_t>(st.st_size);
  // A time before the ticks' origin would be negative and is held at 0.
  writeTime = ticks < 0 ? 0 : static_cast<std::uint64_t>(ticks);
  return true;
}

// stat follows links, so a link is described as what it points to, and a broken link gives false.
bool FindFileEntry(const std::wstring& path, TFileEntry& entry) {
  struct stat st {};
  if (path.empty() || ::stat(WideToUtf8(path).c_str(), &st) != 0)
    return false;
  entry = TFileEntry{};
  entry.Name = BaseName(path);
  entry.Directory = S_ISDIR(st.st_mode);
  // Special covers anything that is neither a folder nor a regular file, such as devices, pipes
  // and sockets.
  entry.Special = !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode);
  // Hidden follows the Unix dot-name rule, with "." and ".." left out.
  entry.Hidden =
      !entry.Name.empty() && entry.Name[0] == L'.' && entry.Name != L"." && entry.Name != L"..";
  entry.Size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  return true;
}

namespace {

// Owns one descriptor and closes it when destroyed. Copying is deleted, so it is closed only once.
struct THandleFd {
  int Fd = -1;
  explicit THandleFd(int fd = -1) : Fd(fd) {}
  ~THandleFd() {
    if (Fd >= 0)
      ::close(Fd);
  }
  THandleFd(const THandleFd&) = delete;
  THandleFd& operator=(const THandleFd&) = delete;
};

} // namespace

// On POSIX the opaque handle of TSharedReadFile is this descriptor owner.
struct TSharedReadFile::THandle : THandleFd {};

TSharedReadFile::TSharedReadFile(const std::wstring& path)
    : FPath(path), FHandle(std::make_unique<THandle>()) {
  // A plain read-only open takes no lock, so other processes may still write to the file or remove
  // it.
  FHandle->Fd = ::open(WideToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (FHandle->Fd < 0)
    throw EOSError(L"Cannot open file \"" + path + L"\". " + SystemReason(errno));
}

TSharedReadFile::~TSharedReadFile() = default;

// Asks fstat on every call, so it reports the current size of a file that has changed since it was
// opened.
std::uint64_t TSharedReadFile::Size() const {
  struct stat st {};
  if (::fstat(FHandle->Fd, &st) != 0)
    throw EOSError(L"Cannot read file \"" + FPath + L"\". " + SystemReason(errno));
  return static_cast<std::uint64_t>(st.st_size);
}

// FPosition changes only when lseek succeeds.
void TSharedReadFile::Seek(std::uint64_t position) {
  if (::lseek(FHandle->Fd, static_cast<off_t>(position), SEEK_SET) < 0)
    throw EOSError(L"Cannot read file \"" + FPath + L"\". " + SystemReason(errno));
  FPosition = position;
}

// Returns what a single read gives, which may be fewer bytes than asked, and 0 at end of file. A
// read interrupted by a signal is retried.
std::size_t TSharedReadFile::Read(void* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(FHandle->Fd, buffer, size);
    if (n >= 0) {
      FPosition += static_cast<std::uint64_t>(n);
      return static_cast<std::size_t>(n);
    }
    if (errno != EINTR)
      throw EOSError(L"Cannot read file \"" + FPath + L"\". " + SystemReason(errno));
  }
}

// Writes in place: the file is truncated when opened, so a failure midway leaves it partly
// written, unlike WriteFileAtomically.
void WriteWholeFile(const std::wstring& path, std::string_view bytes) {
  const auto fail = [&path](int error) {
    throw EOSError(L"Cannot write file \"" + path + L"\". " + SystemReason(error));
  };
  // The 0666 mode of a new file is narrowed by the process umask.
  THandleFd file{::open(WideToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
  if (file.Fd < 0)
    fail(errno);
  while (!bytes.empty()) {
    const ssize_t n = ::write(file.Fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR)
      continue;
    // A zero-byte write with no error is reported as EIO, so the loop cannot spin.
    if (n <= 0)
      fail(n < 0 ? errno : EIO);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  // Closed here, not by THandleFd, so that a failing close, which can report a failed write,
  // raises an error. Fd is cleared first so the destructor does not close it again.
  const int fd = file.Fd;
  file.Fd = -1;
  if (::close(fd) != 0)
    fail(errno);
}
