// The checked file's bytes in memory and their stream view.
#include "plugin/uMemoryStream.h"

#include <algorithm>
#include <cstring>
#include <new>

// FStream reads through FBuffer, which has no bytes to show until Sync points it at FData.
TMemoryStream::TMemoryStream() : FStream(&FBuffer) {}

TMemoryStream::~TMemoryStream() = default;

void TMemoryStream::Reserve(std::uint64_t Capacity) {
  if (Capacity <= FCapacity)
    return;
  // A capacity that size_t cannot hold is refused as an allocation failure instead of being
  // truncated.
  if (Capacity > static_cast<std::uint64_t>(SIZE_MAX))
    throw std::bad_alloc();
  auto Data = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(Capacity));
  // Only the FSize bytes appended so far are copied; the rest of the new buffer stays unfilled.
  if (FSize > 0)
    std::memcpy(Data.get(), FData.get(), FSize);
  FData = std::move(Data);
  FCapacity = static_cast<std::size_t>(Capacity);
  // The old buffer is freed, so the stream view must be pointed at the new one; Sync keeps the
  // read offset.
  Sync();
}

void TMemoryStream::EnsureRoom(std::size_t Count) {
  if (FCapacity - FSize >= Count)
    return;
  // Growth at least doubles: with 10 bytes held in a capacity of 16, appending 10 reserves max(20,
  // 32) = 32.
  Reserve(std::max<std::uint64_t>(FSize + Count, static_cast<std::uint64_t>(FCapacity) * 2));
}

void TMemoryStream::Append(const void* Bytes, std::size_t Count) {
  AppendFrom(Count, [&](char* Target, std::size_t Room) {
    std::memcpy(Target, Bytes, Room);
    return Room;
  });
}

void TMemoryStream::Rewind() {
  FBuffer.Restart();
  // Clears the end-of-file or failure state left by earlier reads, so the stream can be read
  // again.
  FStream.clear();
}

TMemoryStream::TBuffer::pos_type TMemoryStream::TBuffer::seekoff(off_type Offset,
                                                                 std::ios_base::seekdir Dir,
                                                                 std::ios_base::openmode Which) {
  if (!(Which & std::ios_base::in))
    return pos_type(off_type(-1));
  off_type Base = 0;
  if (Dir == std::ios_base::cur)
    Base = gptr() - eback();
  else if (Dir == std::ios_base::end)
    Base = egptr() - eback();
  const off_type Target = Base + Offset;
  // A seek may land only within the bytes appended so far, the end included.
  if (Target < 0 || Target > egptr() - eback())
    return pos_type(off_type(-1));
  setg(eback(), eback() + Target, egptr());
  return pos_type(Target);
}

TMemoryStream::TBuffer::pos_type TMemoryStream::TBuffer::seekpos(pos_type Position,
                                                                 std::ios_base::openmode Which) {
  return seekoff(off_type(Position), std::ios_base::beg, Which);
}
