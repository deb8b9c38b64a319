// Directory entries and shared-read files on Windows.
#include "platform/FileSystem.h"

#include <windows.h>

#include <algorithm>
#include <limits>

#include "platform/Exception.h"
#include "platform/win32/SystemError.h"

namespace {

// Returns the system's text for the error code and falls back to a numbered message when that text
// is empty; error 5 without text becomes "System error 5.".
std::wstring Reason(DWORD error) {
  const std::wstring text = SystemErrorText(error);
  return text.empty() ? L"System error " + std::to_wstring(error) + L"." : text;
}

struct TFindCloser {
  void operator()(HANDLE h) const { FindClose(h); }
};

// Joins two 32-bit halves into one 64-bit value; high 1 and low 0x10 give 4294967312.
std::uint64_t MakeSize(DWORD high, DWORD low) {
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

} // namespace

// Returns false, leaving entry untouched, for an empty path, a wildcard path or no match.
// Otherwise it fills entry from the first match's attributes.
bool FindFileEntry(const std::wstring& path, TFileEntry& entry) {
  // FindFirstFileW would expand wildcards; a path names one entry or none.
  if (path.empty() || path.find_first_of(L"*?") != std::wstring::npos)
    return false;
  WIN32_FIND_DATAW data{};
  HANDLE found = FindFirstFileW(path.c_str(), &data);
  if (found == INVALID_HANDLE_VALUE)
    return false;
  // The find handle is closed on every return after this point.
  const std::unique_ptr<void, TFindCloser> owner(found);
  // Resets entry first so that no field from an earlier call survives.
  entry = TFileEntry{};
  entry.Name = data.cFileName;
  entry.Directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  entry.Hidden = (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
  entry.System = (data.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) != 0;
  entry.Size = entry.Directory ? 0 : MakeSize(data.nFileSizeHigh, data.nFileSizeLow);
  return true;
}

bool FileStamp(const std::wstring& path, std::uint64_t& size, std::uint64_t& writeTime) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // Directories and devices count as no file, so size and writeTime stay unchanged whenever false
  // is returned.
  if (path.empty() || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
    return false;
  size = MakeSize(data.nFileSizeHigh, data.nFileSizeLow);
  // The last-write FILETIME as one 64-bit count, so a change in either half changes the stamp.
  writeTime = MakeSize(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
  return true;
}

namespace {

// Owns one raw file handle and closes it once on destruction; copying is deleted so no two owners
// close the same handle.
struct TFileHandle {
  HANDLE File = INVALID_HANDLE_VALUE;
  TFileHandle() = default;
  ~TFileHandle() {
    if (File != INVALID_HANDLE_VALUE)
      CloseHandle(File);
  }
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
};

} // namespace

struct TSharedReadFile::THandle : TFileHandle {};

// The handle holder exists before the open, so a failed open throws with a holder still marked
// invalid and nothing to close.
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

// Defined here, where THandle is complete, so the unique_ptr member can delete it.
TSharedReadFile::~TSharedReadFile() = default;

std::uint64_t TSharedReadFile::Size() const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(FHandle->File, &size)) {
    const DWORD error = GetLastError();
    throw EOSError(L"Cannot read file \"" + FPath + L"\". " + Reason(error));
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

// FPosition changes only after the seek succeeds; a throwing seek leaves it as it was.
void TSharedReadFile::Seek(std::uint64_t position) {
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(position);
  if (!SetFilePointerEx(FHandle->File, to, nullptr, FILE_BEGIN)) {
    const DWORD error = GetLastError();
    throw EOSError(L"Cannot read file \"" + FPath + L"\". " + Reason(error));
  }
  FPosition = position;
}

// One call asks for at most the DWORD maximum, so it can return fewer bytes than requested;
// callers loop until it returns 0.
std::size_t TSharedReadFile::Read(void* buffer, std::size_t size) {
  const auto wanted =
      static_cast<DWORD>(std::min<std::size_t>(size, std::numeric_limits<DWORD>::max()));
  DWORD read = 0;
  if (!ReadFile(FHandle->File, buffer, wanted, &read, nullptr)) {
    const DWORD error = GetLastError();
    throw EOSError(L"Cannot read file \"" + FPath + L"\". " + Reason(error));
  }
  FPosition += read;
  return read;
}

void WriteWholeFile(const std::wstring& path, std::string_view bytes) {
  // Takes GetLastError before building the message, since building strings could overwrite it.
  const auto fail = [&path]() {
    const DWORD error = GetLastError();
    throw EOSError(L"Cannot write file \"" + path + L"\". " + Reason(error));
  };
  TFileHandle file;
  file.File = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file.File == INVALID_HANDLE_VALUE)
    fail();
  while (!bytes.empty()) {
    const auto chunk =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max()));
    DWORD written = 0;
    // A write that reports zero bytes is treated as a failure, which keeps the loop from spinning
    // forever.
    if (!WriteFile(file.File, bytes.data(), chunk, &written, nullptr) || written == 0)
      fail();
    bytes.remove_prefix(written);
  }
  // The handle is taken out of the guard before closing, so the destructor skips it and a failed
  // close still throws.
  const HANDLE handle = file.File;
  file.File = INVALID_HANDLE_VALUE;
  if (!CloseHandle(handle))
    fail();
}
