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

std::wstring SystemReason(int error) {
  return Utf8ToWide(std::strerror(error));
}

std::wstring BaseName(const std::wstring& path) {
  auto end = path.find_last_not_of(L'/');
  if (end == std::wstring::npos)
    return path.empty() ? path : L"/";
  const auto start = path.find_last_of(L'/', end);
  return path.substr(start == std::wstring::npos ? 0 : start + 1,
                     end - (start == std::wstring::npos ? 0 : start + 1) + 1);
}

} // namespace

bool FindFileEntry(const std::wstring& path, TFileEntry& entry) {
  struct stat st {};
  if (path.empty() || ::stat(WideToUtf8(path).c_str(), &st) != 0)
    return false;
  entry = TFileEntry{};
  entry.Name = BaseName(path);
  entry.Directory = S_ISDIR(st.st_mode);
  entry.Special = !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode);
  entry.Hidden =
      !entry.Name.empty() && entry.Name[0] == L'.' && entry.Name != L"." && entry.Name != L"..";
  entry.Size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  return true;
}

struct TSharedReadFile::THandle {
  int Fd = -1;
  ~THandle() {
    if (Fd >= 0)
      ::close(Fd);
  }
};

TSharedReadFile::TSharedReadFile(const std::wstring& path)
    : FPath(path), FHandle(std::make_unique<THandle>()) {
  FHandle->Fd = ::open(WideToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (FHandle->Fd < 0)
    throw EOSError(L"Cannot open file \"" + path + L"\". " + SystemReason(errno));
}

TSharedReadFile::~TSharedReadFile() = default;

std::uint64_t TSharedReadFile::Size() const {
  struct stat st {};
  if (::fstat(FHandle->Fd, &st) != 0)
    throw EOSError(L"Cannot read file \"" + FPath + L"\". " + SystemReason(errno));
  return static_cast<std::uint64_t>(st.st_size);
}

std::size_t TSharedReadFile::Read(void* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(FHandle->Fd, buffer, size);
    if (n >= 0)
      return static_cast<std::size_t>(n);
    if (errno != EINTR)
      throw EOSError(L"Cannot read file \"" + FPath + L"\". " + SystemReason(errno));
  }
}
