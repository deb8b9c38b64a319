// Bytes held in memory, readable as a seekable byte stream (an upload of data that is no file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ByteStream.h"

// The buffer is allocated once at its final size and filled by the reader; nothing is
// zero-filled first, so that holding a large file costs only the file's own pages.
class TMemoryStream : public IByteStream {
public:
  TMemoryStream();
  ~TMemoryStream() override;
  TMemoryStream(const TMemoryStream&) = delete;
  TMemoryStream& operator=(const TMemoryStream&) = delete;

  // Makes room for Capacity bytes; the bytes appended so far are kept.
  void Reserve(std::uint64_t Capacity);
  // Appends the bytes filled by Fill (at most Count of them), which returns how many it wrote.
  template <class F> std::size_t AppendFrom(std::size_t Count, F&& Fill) {
    EnsureRoom(Count);
    const std::size_t Written = Fill(FData.get() + FSize, Count);
    FSize += Written;
    return Written;
  }
  void Append(const void* Bytes, std::size_t Count);
  void Append(std::string_view Bytes) { Append(Bytes.data(), Bytes.size()); }
  // Where the next Count bytes go, for a reader that fills them before they are committed (the
  // room is made first, so the place stays put while the reader fills it).
  char* Room(std::size_t Count) {
    EnsureRoom(Count);
    return FData.get() + FSize;
  }
  // Counts Count bytes filled at Room() as appended.
  void Commit(std::size_t Count) { FSize += Count; }

  const char* Data() const { return FData.get(); }

  // The stream view: the position survives appends; Rewind puts it back to the start.
  std::uint64_t Size() const override { return FSize; }
  std::uint64_t Position() const override { return FPosition; }
  void Seek(std::uint64_t Position) override;
  std::size_t Read(void* Target, std::size_t Count) override;
  bool HeldBytes(std::string_view& Bytes) const override;
  void Rewind() { FPosition = 0; }

private:
  void EnsureRoom(std::size_t Count);

  std::unique_ptr<char[]> FData;
  std::size_t FSize = 0;
  std::size_t FCapacity = 0;
  std::size_t FPosition = 0;
};
