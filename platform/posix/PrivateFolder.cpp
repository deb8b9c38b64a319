// TPrivateFolder on POSIX: held open by its descriptor, every file in it reached relative to that
// descriptor, so that a link swapped in later leads nowhere.
#include "platform/PrivateFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Exception.h"
#include "platform/Text.h"
#include "platform/posix/FileDescriptor.h"

struct TPrivateFolder::THandle {
  int Fd = -1;
  ~THandle() {
    if (Fd >= 0)
      ::close(Fd);
  }
};

namespace {

[[noreturn]] void Fail(const std::wstring& Path, int Error) {
  throw EOSError(L"Cannot write file \"" + Path + L"\". " + Utf8ToWide(std::strerror(Error)));
}

// A name no other writer picks: the folder is the user's own, but two runs may save at once.
std::string TemporaryName(const std::string& Name) {
  static const char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device Random;
  std::string Suffix(".");
  for (int i = 0; i < 12; ++i)
    Suffix += Digits[Random() % 36];
  return Name + Suffix + ".tmp";
}

} // namespace

TPrivateFolder::TPrivateFolder(std::wstring Path, std::unique_ptr<THandle> Handle)
    : FPath(std::move(Path)), FHandle(std::move(Handle)) {}

TPrivateFolder::~TPrivateFolder() = default;

std::unique_ptr<TPrivateFolder> TPrivateFolder::Open(const std::wstring& Folder, bool Create) {
  if (Folder.empty() || (Create && !EnsureFolder(Folder)))
    return nullptr;
  // O_NOFOLLOW refuses a symbolic link in the folder's own place; the owner is checked on what
  // was opened, not on the name, which another program may change in between.
  auto Handle = std::make_unique<THandle>();
  Handle->Fd = ::open(WideToUtf8(Folder).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat St {};
  if (Handle->Fd < 0 || ::fstat(Handle->Fd, &St) != 0 || !S_ISDIR(St.st_mode) ||
      St.st_uid != ::geteuid())
    return nullptr;
  return std::unique_ptr<TPrivateFolder>(new TPrivateFolder(Folder, std::move(Handle)));
}

bool TPrivateFolder::Read(const std::wstring& Name, std::string& Bytes,
                          std::size_t MaxBytes) const {
  // Without O_NONBLOCK a pipe put in the file's place would hold the open until a writer came.
  TFd File{::openat(FHandle->Fd, WideToUtf8(Name).c_str(),
                    O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)};
  return ReadRegularFile(File.Fd, Bytes, MaxBytes);
}

void TPrivateFolder::Write(const std::wstring& Name, std::string_view Bytes,
                           TWriteDurability Durability) const {
  const std::wstring Path = FPath + L"/" + Name;
  const std::string Target = WideToUtf8(Name);
  std::string Temporary;
  TFd File;
  for (int Attempt = 0; File.Fd < 0 && Attempt < 8; ++Attempt) {
    Temporary = TemporaryName(Target);
    File.Fd = ::openat(FHandle->Fd, Temporary.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (File.Fd < 0 && errno != EEXIST)
      break;
  }
  if (File.Fd < 0)
    Fail(Path, errno);
  bool Moved = false;
  struct TCleanup {
    int Folder;
    const std::string& Name;
    const bool& Moved;
    ~TCleanup() {
      if (!Moved)
        ::unlinkat(Folder, Name.c_str(), 0);
    }
  } Cleanup{FHandle->Fd, Temporary, Moved};
  for (std::size_t Done = 0; Done < Bytes.size();) {
    const ssize_t Put = ::write(File.Fd, Bytes.data() + Done, Bytes.size() - Done);
    if (Put < 0 && errno == EINTR)
      continue;
    if (Put <= 0)
      Fail(Path, Put < 0 ? errno : EIO);
    Done += static_cast<std::size_t>(Put);
  }
  // On disk before the rename makes it the file: a crash must not leave an empty one behind.
  if ((Durability == TWriteDurability::Disk && ::fsync(File.Fd) != 0) ||
      ::renameat(FHandle->Fd, Temporary.c_str(), FHandle->Fd, Target.c_str()) != 0)
    Fail(Path, errno);
  Moved = true;
}
