// Directory entries and shared-read files on Windows.
#include "platform/FileSystem.h"

#include <windows.h>

#include <algorithm>
#include <limits>

#include "platform/Exception.h"
#include "platform/win32/SystemError.h"

namespace {

std::wstring Reason(DWORD error) {
  const std::wstring text = SystemErrorText(error);
  return text.empty() ? L"System error " + std::to_wstring(error) + L"." : text;
}

struct TFindCloser {
  void operator()(HANDLE h) const { FindClose(h); }
};

std::uint64_t MakeSize(DWORD high, DWORD low) {
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

} // namespace

bool FindFileEntry(const std::wstring& path, TFileEntry& entry) {
  // FindFirstFileW would expand wildcards; a path names one entry or none.
  if (path.empty() || path.find_first_of(L"*?") != std::wstring::npos)
    return false;
  WIN32_FIND_DATAW data{};
  HANDLE found = FindFirstFileW(path.c_str(), &data);
  if (found == INVALID_HANDLE_VALUE)
    return false;
  const std::unique_ptr<void, TFindCloser> owner(found);
  entry = TFileEntry{};
  entry.Name = data.cFileName;
  entry.Directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  entry.Hidden = (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
  entry.System = (data.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) != 0;
  entry.Size = entry.Directory ? 0 : MakeSize(data.nFileSizeHigh, data.nFileSizeLow);
  return true;
}

struct TSharedReadFile::THandle {
  HANDLE File = INVALID_HANDLE_VALUE;
  ~THandle() {
    if (File != INVALID_HANDLE_VALUE)
      CloseHandle(File);
  }
};

TSharedReadFile::TSharedReadFile(const std::wstring& path)
    : FPath(path), FHandle(std::make_unique<THandle>()) {
  // Readers may share the file; a writer would change the bytes under the hash or the upload.
  FHandle->File = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (FHandle->File == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    throw EOSError(L"Cannot open file \"" + path + L"\". " + Reason(error));
  }
}

TSharedReadFile::~TSharedReadFile() = default;

std::uint64_t TSharedReadFile::Size() const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(FHandle->File, &size)) {
    const DWORD error = GetLastError();
    throw EOSError(L"Cannot read file \"" + FPath + L"\". " + Reason(error));
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::size_t TSharedReadFile::Read(void* buffer, std::size_t size) {
  const auto wanted =
      static_cast<DWORD>(std::min<std::size_t>(size, std::numeric_limits<DWORD>::max()));
  DWORD read = 0;
  if (!ReadFile(FHandle->File, buffer, wanted, &read, nullptr)) {
    const DWORD error = GetLastError();
    throw EOSError(L"Cannot read file \"" + FPath + L"\". " + Reason(error));
  }
  return read;
}
