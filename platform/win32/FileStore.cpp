// Whole-file reads, atomic writes and folder lists on Windows.
#include "platform/FileStore.h"

#include <windows.h>

#include <memory>
#include <vector>

#include "platform/Exception.h"
#include "platform/win32/SystemError.h"

namespace {

// Two deleters are needed because handles from FindFirstFileW are closed with FindClose, not
// CloseHandle.
struct THandleCloser {
  void operator()(HANDLE Handle) const { CloseHandle(Handle); }
};
struct TFindCloser {
  void operator()(HANDLE Handle) const { FindClose(Handle); }
};
using TFileHandle = std::unique_ptr<void, THandleCloser>;

[[noreturn]] void Fail(const std::wstring& What, const std::wstring& Path, DWORD Error) {
  const std::wstring Text = SystemErrorText(Error);
  throw EOSError(What + L" \"" + Path + L"\". " +
                 (Text.empty() ? L"System error " + std::to_wstring(Error) + L"." : Text));
}

TFileHandle Open(const std::wstring& Path, DWORD Access, DWORD Share, DWORD Disposition) {
  HANDLE File = CreateFileW(Path.c_str(), Access, Share, nullptr, Disposition,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // INVALID_HANDLE_VALUE becomes null, so !File signals failure and the deleter never runs on an
  // invalid handle.
  return TFileHandle(File == INVALID_HANDLE_VALUE ? nullptr : File);
}

} // namespace

std::wstring EnvironmentText(const wchar_t* Name) {
  // The first call reports the size including the terminator: for a value "abc" Needed is 4, and
  // Got below is 3.
  const DWORD Needed = GetEnvironmentVariableW(Name, nullptr, 0);
  if (Needed == 0)
    return {};
  std::wstring Value(Needed, L'\0');
  const DWORD Got = GetEnvironmentVariableW(Name, Value.data(), Needed);
  // Got not below Needed means the value grew between the two calls, or the call failed; the
  // result is then empty rather than cut.
  Value.resize(Got < Needed ? Got : 0);
  return Value;
}

void SetEnvironmentText(const wchar_t* Name, const std::wstring& Value) {
  SetEnvironmentVariableW(Name, Value.c_str());
}

bool EnsureFolder(const std::wstring& Folder) {
  const DWORD Attributes = GetFileAttributesW(Folder.c_str());
  if (Attributes != INVALID_FILE_ATTRIBUTES)
    return (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const size_t Slash = Folder.find_last_of(L"\\/");
  // Parents are made first; Slash > 2 stops the recursion at a drive root: for C:\a\b, C:\a is
  // made next and its slash at index 2 ends it.
  if (Slash != std::wstring::npos && Slash > 2 && !EnsureFolder(Folder.substr(0, Slash)))
    return false;
  // ERROR_ALREADY_EXISTS is accepted, so a folder made elsewhere between the check and the create
  // still counts.
  return CreateDirectoryW(Folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool ReadWholeFile(const std::wstring& Path, std::string& Bytes, std::size_t MaxBytes) {
  // Without write sharing nobody can write the file while it is open, so the size read below stays
  // valid.
  TFileHandle File = Open(Path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
  LARGE_INTEGER Size{};
  // A file larger than MaxBytes is refused before any memory is taken for it.
  if (!File || !GetFileSizeEx(File.get(), &Size) ||
      static_cast<unsigned long long>(Size.QuadPart) > MaxBytes)
    return false;
  Bytes.assign(static_cast<std::size_t>(Size.QuadPart), '\0');
  std::size_t Done = 0;
  while (Done < Bytes.size()) {
    DWORD Got = 0;
    // Got 0 before the end means the file ended early: false is returned with Bytes partly filled.
    // An empty file skips the loop and returns true.
    if (!ReadFile(File.get(), Bytes.data() + Done, static_cast<DWORD>(Bytes.size() - Done), &Got,
                  nullptr) ||
        Got == 0)
      return false;
    Done += Got;
  }
  return true;
}

void WriteFileAtomically(const std::wstring& Path, std::string_view Bytes,
                         TWriteDurability Durability) {
  // The temporary name is fixed, so CREATE_ALWAYS replaces one left by an earlier failed run;
  // share mode 0 keeps other opens out.
  const std::wstring Temporary = Path + L".new";
  {
    TFileHandle File = Open(Temporary, GENERIC_WRITE, 0, CREATE_ALWAYS);
    if (!File)
      Fail(L"Cannot create file", Path, GetLastError());
    std::size_t Done = 0;
    while (Done < Bytes.size()) {
      DWORD Put = 0;
      if (!WriteFile(File.get(), Bytes.data() + Done, static_cast<DWORD>(Bytes.size() - Done),
                     &Put, nullptr) ||
          Put == 0) {
        // The error is saved before reset and DeleteFileW change it; the handle is closed first,
        // since a file open without delete sharing cannot be deleted.
        const DWORD Error = GetLastError();
        File.reset();
        DeleteFileW(Temporary.c_str());
        Fail(L"Cannot write file", Path, Error);
      }
      Done += Put;
    }
    // On disk before the move makes it the file: a crash must not leave an empty one behind.
    if (Durability == TWriteDurability::Disk)
      FlushFileBuffers(File.get());
  }
  // The inner block has already closed the file, as the move needs; WRITE_THROUGH makes
  // MoveFileExW return only once the move is on disk.
  const DWORD MoveFlags = MOVEFILE_REPLACE_EXISTING |
                          (Durability == TWriteDurability::Disk ? MOVEFILE_WRITE_THROUGH : 0);
  if (!MoveFileExW(Temporary.c_str(), Path.c_str(), MoveFlags)) {
    const DWORD Error = GetLastError();
    DeleteFileW(Temporary.c_str());
    Fail(L"Cannot write file", Path, Error);
  }
}

bool ListFolder(const std::wstring& Folder, const std::function<void(const TFileEntry&)>& Visit) {
  // A separator is added only when missing; an empty Folder gives the pattern "*".
  const std::wstring Prefix =
      Folder.empty() || Folder.back() == L'\\' || Folder.back() == L'/' ? Folder : Folder + L'\\';
  WIN32_FIND_DATAW Data{};
  HANDLE Found = FindFirstFileW((Prefix + L"*").c_str(), &Data);
  if (Found == INVALID_HANDLE_VALUE)
    return false;
  const std::unique_ptr<void, TFindCloser> Owner(Found);
  do {
    const std::wstring Name = Data.cFileName;
    if (Name == L"." || Name == L"..")
      continue;
    // Directory reparse points are not reported, so a caller descending into Directory entries
    // never follows one out of the tree.
    if ((Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
        (Data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
      continue;
    TFileEntry Entry;
    Entry.Name = Name;
    Entry.Directory = (Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    Entry.Hidden = (Data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    Entry.System = (Data.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) != 0;
    Entry.Size = Entry.Directory ? 0
                                 : (static_cast<std::uint64_t>(Data.nFileSizeHigh) << 32) |
                                       Data.nFileSizeLow;
    Visit(Entry);
  } while (FindNextFileW(Found, &Data));
  return true;
}

int RemoveStaleFiles(
    const std::wstring& Folder,
    const std::function<bool(const std::wstring& Name, std::int64_t Modified)>& Stale) {
  const DWORD FolderAttributes = GetFileAttributesW(Folder.c_str());
  // Only a real directory is scanned: a reparse point in the folder's place returns 0, so
  // deletions never follow a link elsewhere.
  if (FolderAttributes == INVALID_FILE_ATTRIBUTES ||
      (FolderAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (FolderAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return 0;
  const std::wstring Prefix =
      Folder.back() == L'\\' || Folder.back() == L'/' ? Folder : Folder + L'\\';
  WIN32_FIND_DATAW Data{};
  HANDLE Found = FindFirstFileW((Prefix + L"*").c_str(), &Data);
  if (Found == INVALID_HANDLE_VALUE)
    return 0;
  const std::unique_ptr<void, TFindCloser> Owner(Found);
  // FILETIME counts 100 ns from 1601; Unix seconds from 1970.
  constexpr std::int64_t UnixEpoch = 116444736000000000LL;
  int Removed = 0;
  do {
    constexpr DWORD NotPlain =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    if ((Data.dwFileAttributes & NotPlain) != 0)
      continue;
    const auto Ticks = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(Data.ftLastWriteTime.dwHighDateTime) << 32) |
        Data.ftLastWriteTime.dwLowDateTime);
    // Subtracting the offset and dividing by 10^7 gives Unix seconds: UnixEpoch + 600000000 ticks
    // is 60. A file counts only if Stale agrees and the delete succeeds.
    if (Stale(Data.cFileName, (Ticks - UnixEpoch) / 10000000) &&
        DeleteFileW((Prefix + Data.cFileName).c_str()))
      ++Removed;
  } while (FindNextFileW(Found, &Data));
  return Removed;
}
