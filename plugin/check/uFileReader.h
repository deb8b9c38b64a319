// Reading a checked file once: its bytes hashed while the next block is read.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/ByteStream.h"
#include "plugin/check/uFileData.h"

// Reads Size bytes of File from its position in blocks of 4 MiB, one block read on a thread of its
// own while the one before is hashed, and sets Data.FileSize and Data.Sha256; no more than a few blocks
// are held at any time. Progress is called on the calling thread with the position before each block is
// hashed; it may raise, which stops the reading (the block in flight is waited for). Raises
// EFileChangedError when the file is shorter or longer than Size, and the file's own errors.
void ReadFileData(IByteStream& File, std::uint64_t Size, TFileData& Data,
                  const std::function<void(std::uint64_t Position)>& Progress);
