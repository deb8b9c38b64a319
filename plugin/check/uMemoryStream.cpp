// The checked file's bytes in memory and their stream view.
#include "plugin/check/uMemoryStream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/Exception.h"

TMemoryStream::TMemoryStream() = default;

TMemoryStream::~TMemoryStream() = default;

// Only grows: a Capacity at or below the current one keeps the buffer, and the new buffer is
// uninitialised past the FSize bytes copied into it.
void TMemoryStream::Reserve(std::uint64_t Capacity) {
  if (Capacity <= FCapacity)
    return;
  // A capacity that size_t cannot hold fails as an allocation would, before the narrowing cast.
  if (Capacity > static_cast<std::uint64_t>(SIZE_MAX))
    throw std::bad_alloc();
  auto Data = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(Capacity));
  if (FSize > 0)
    std::memcpy(Data.get(), FData.get(), FSize);
  FData = std::move(Data);
  FCapacity = static_cast<std::size_t>(Capacity);
}

void TMemoryStream::EnsureRoom(std::size_t Count) {
  if (FCapacity - FSize >= Count)
    return;
  // Takes the larger of the room needed and double the capacity: capacity 100, size 90, Count 20
  // gives max(110, 200) = 200.
  Reserve(std::max<std::uint64_t>(FSize + Count, static_cast<std::uint64_t>(FCapacity) * 2));
}

void TMemoryStream::Append(const void* Bytes, std::size_t Count) {
  AppendFrom(Count, [&](char* Target, std::size_t Room) {
    if (Room > 0)
      std::memcpy(Target, Bytes, Room);
    return Room;
  });
}

void TMemoryStream::Seek(std::uint64_t Position) {
  if (Position > FSize)
    throw EOSError(L"Stream position out of bounds");
  FPosition = static_cast<std::size_t>(Position);
}

std::size_t TMemoryStream::Read(void* Target, std::size_t Count) {
  // Size 10, position 7, Count 5 gives 3 bytes; at the end it gives 0.
  const std::size_t Got = std::min(Count, FSize - std::min(FPosition, FSize));
  if (Got > 0)
    std::memcpy(Target, FData.get() + FPosition, Got);
  FPosition += Got;
  return Got;
}

bool TMemoryStream::HeldBytes(std::string_view& Bytes) const {
  const std::size_t From = std::min(FPosition, FSize);
  // The unread bytes from the position on, without a copy; an empty view at the end.
  Bytes = FSize > From ? std::string_view(FData.get() + From, FSize - From) : std::string_view();
  return true;
}
