// Reading a checked file once: its bytes hashed while the next block is read.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/ByteStream.h"
#include "plugin/check/uFileData.h"

// Small enough that a block is still in the processor's cache when it is hashed after the read
// that filled it, and that few pages are touched for the first time (each costs a fault).
inline constexpr std::uint64_t FileReadBlockSize = 512 * 1024;

// Reads Size bytes of File from its position in blocks of FileReadBlockSize, one block read on a thread of its
// own while the one before is hashed, and sets Data.FileSize and Data.Sha256; no more than a few blocks
// are held at any time. Progress is called on the calling thread with the position before each block is
// hashed; it may raise, which stops the reading (the block in flight is waited for). Raises
// EFileChangedError when the file is shorter or longer than Size, and the file's own errors.
void ReadFileData(IByteStream& File, std::uint64_t Size, TFileData& Data,
                  const std::function<void(std::uint64_t Position)>& Progress);
