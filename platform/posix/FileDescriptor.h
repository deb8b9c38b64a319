// The Linux layer's own helpers for open files: a descriptor closed on every way out, and the
// whole of a regular file read from one.
#pragma once

#include <cstddef>
#include <string>

#include <unistd.h>

struct TFd {
  int Fd = -1;
  ~TFd() {
    if (Fd >= 0)
      ::close(Fd);
  }
};

// The file open on Fd, whole, when it is a regular file of at most MaxBytes (also while being
// read): anything else (a pipe, a device, a folder, a file that grows too large) gives false.
bool ReadRegularFile(int Fd, std::string& Bytes, std::size_t MaxBytes);
