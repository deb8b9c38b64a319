// TPrivateFolder on Windows: held open without leave to delete or rename it,
// so that it cannot be swapped for a link while it is used, and every file in it opened as
// itself, never through a reparse point.
#include "platform/PrivateFolder.h"

#include <windows.h>

#include <random>

#include "platform/Exception.h"
#include "platform/win32/SystemError.h"

struct TPrivateFolder::THandle {
  HANDLE Folder = INVALID_HANDLE_VALUE;
  ~THandle() {
    if (Folder != INVALID_HANDLE_VALUE)
      CloseHandle(Folder);
  }
};

namespace {

struct TFile {
  HANDLE Handle = INVALID_HANDLE_VALUE;
  ~TFile() {
    if (Handle != INVALID_HANDLE_VALUE)
      CloseHandle(Handle);
  }
};

[[noreturn]] void Fail(const std::wstring& Path, DWORD Error) {
  const std::wstring Text = SystemErrorText(Error);
  throw EOSError(L"Cannot write file \"" + Path + L"\". " +
                 (Text.empty() ? L"System error " + std::to_wstring(Error) + L"." : Text));
}

bool IsLink(DWORD Attributes) {
  return Attributes == INVALID_FILE_ATTRIBUTES || (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::wstring TemporaryName(const std::wstring& Name) {
  static const wchar_t Digits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device Random;
  std::wstring Suffix(L".");
  for (int i = 0; i < 12; ++i)
    Suffix += Digits[Random() % 36];
  return Name + Suffix + L".tmp";
}

} // namespace

TPrivateFolder::TPrivateFolder(std::wstring Path, std::unique_ptr<THandle> Handle)
    : FPath(std::move(Path)), FHandle(std::move(Handle)) {}

TPrivateFolder::~TPrivateFolder() = default;

std::unique_ptr<TPrivateFolder> TPrivateFolder::Open(const std::wstring& Folder, bool Create) {
  if (Folder.empty() || (Create && !EnsureFolder(Folder)))
    return nullptr;
  // The attributes by name tell a link in the folder's place (Wine reports its links only
  // there); the handle, opened as the link itself, tells it on Windows whatever happens to the
  // name later.
  if (IsLink(GetFileAttributesW(Folder.c_str())))
    return nullptr;
  auto Handle = std::make_unique<THandle>();
  Handle->Folder = CreateFileW(Folder.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  BY_HANDLE_FILE_INFORMATION Info{};
  if (Handle->Folder == INVALID_HANDLE_VALUE ||
      !GetFileInformationByHandle(Handle->Folder, &Info) ||
      (Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || IsLink(Info.dwFileAttributes))
    return nullptr;
  return std::unique_ptr<TPrivateFolder>(new TPrivateFolder(Folder, std::move(Handle)));
}

bool TPrivateFolder::Read(const std::wstring& Name, std::string& Bytes,
                          std::size_t MaxBytes) const {
  const std::wstring Path = FPath + L"\\" + Name;
  if (IsLink(GetFileAttributesW(Path.c_str())))
    return false;
  TFile File{CreateFileW(Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr)};
  // A disk file only: a pipe or a device would make the read wait on whoever serves it.
  BY_HANDLE_FILE_INFORMATION Info{};
  if (File.Handle == INVALID_HANDLE_VALUE || GetFileType(File.Handle) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(File.Handle, &Info) ||
      (Info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
    return false;
  const unsigned long long Size =
      (static_cast<unsigned long long>(Info.nFileSizeHigh) << 32) | Info.nFileSizeLow;
  if (Size > MaxBytes)
    return false;
  Bytes.assign(static_cast<std::size_t>(Size), '\0');
  std::size_t Done = 0;
  while (Done < Bytes.size()) {
    DWORD Got = 0;
    if (!ReadFile(File.Handle, Bytes.data() + Done, static_cast<DWORD>(Bytes.size() - Done), &Got,
                  nullptr) ||
        Got == 0)
      return false;
    Done += Got;
  }
  return true;
}

void TPrivateFolder::Write(const std::wstring& Name, std::string_view Bytes,
                           TWriteDurability Durability) const {
  const std::wstring Path = FPath + L"\\" + Name;
  std::wstring Temporary;
  TFile File;
  for (int Attempt = 0; File.Handle == INVALID_HANDLE_VALUE && Attempt < 8; ++Attempt) {
    Temporary = FPath + L"\\" + TemporaryName(Name);
    // CREATE_NEW: never a file (or a link) that is there already.
    File.Handle = CreateFileW(Temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (File.Handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
      break;
  }
  if (File.Handle == INVALID_HANDLE_VALUE)
    Fail(Path, GetLastError());
  const auto Abandon = [&](DWORD Error) {
    CloseHandle(File.Handle);
    File.Handle = INVALID_HANDLE_VALUE;
    DeleteFileW(Temporary.c_str());
    Fail(Path, Error);
  };
  for (std::size_t Done = 0; Done < Bytes.size();) {
    DWORD Put = 0;
    if (!WriteFile(File.Handle, Bytes.data() + Done, static_cast<DWORD>(Bytes.size() - Done), &Put,
                   nullptr) ||
        Put == 0)
      Abandon(GetLastError());
    Done += Put;
  }
  if (Durability == TWriteDurability::Disk)
    FlushFileBuffers(File.Handle);
  CloseHandle(File.Handle);
  File.Handle = INVALID_HANDLE_VALUE;
  const DWORD MoveFlags = MOVEFILE_REPLACE_EXISTING |
                          (Durability == TWriteDurability::Disk ? MOVEFILE_WRITE_THROUGH : 0);
  if (!MoveFileExW(Temporary.c_str(), Path.c_str(), MoveFlags)) {
    const DWORD Error = GetLastError();
    DeleteFileW(Temporary.c_str());
    Fail(Path, Error);
  }
}
