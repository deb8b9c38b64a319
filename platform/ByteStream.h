// A seekable source of bytes read from its position on: a file on disk or bytes held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class IByteStream {
public:
  virtual ~IByteStream() = default;

  virtual std::uint64_t Size() const = 0;
  virtual std::uint64_t Position() const = 0;
  // Moves the position; raises when the stream cannot go there.
  virtual void Seek(std::uint64_t Position) = 0;
  // Reads up to Count bytes from the position and moves past them; 0 at the end.
  virtual std::size_t Read(void* Target, std::size_t Count) = 0;
  // The bytes from the position to the end when they are already in memory, so that a sender can
  // pass them on without a copy; false for a stream that has to read them.
  virtual bool HeldBytes(std::string_view& Bytes) const {
    (void)Bytes;
    return false;
  }
};
