// Reading the whole of a regular file from an open descriptor.
#include "platform/posix/FileDescriptor.h"

#include <cerrno>
#include <sys/stat.h>

bool ReadRegularFile(int Fd, std::string& Bytes, std::size_t MaxBytes) {
  // The size fstat reports turns away a file already too large before any read. The check inside
  // the loop still stops a file that grows past MaxBytes while it is read.
  struct stat St {};
  if (Fd < 0 || ::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode) ||
      static_cast<std::size_t>(St.st_size) > MaxBytes)
    return false;
  // Bytes is cleared only after the checks pass; after a later failure it holds a partial read.
  Bytes.clear();
  char Buffer[65536];
  for (;;) {
    const ssize_t Got = ::read(Fd, Buffer, sizeof Buffer);
    // A read cut short by a signal is retried.
    if (Got < 0 && errno == EINTR)
      continue;
    if (Got < 0)
      return false;
    if (Got == 0)
      return true;
    if (Bytes.size() + static_cast<std::size_t>(Got) > MaxBytes)
      return false;
    Bytes.append(Buffer, static_cast<std::size_t>(Got));
  }
}
