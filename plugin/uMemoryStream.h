// The checked file's bytes held in memory, readable as a seekable stream for uploads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>

// The buffer is allocated once at its final size and filled by the reader; nothing is
// zero-filled first, so that holding a large file costs only the file's own pages.
class TMemoryStream {
public:
  TMemoryStream();
  ~TMemoryStream();
  TMemoryStream(const TMemoryStream&) = delete;
  TMemoryStream& operator=(const TMemoryStream&) = delete;

  // Makes room for Capacity bytes; the bytes appended so far are kept.
  void Reserve(std::uint64_t Capacity);
  // Appends the bytes filled by Fill (at most Count of them), which returns how many it wrote.
  template <class F> std::size_t AppendFrom(std::size_t Count, F&& Fill) {
    EnsureRoom(Count);
    const std::size_t Written = Fill(FData.get() + FSize, Count);
    FSize += Written;
    Sync();
    return Written;
  }
  void Append(const void* Bytes, std::size_t Count);

  const char* Data() const { return FData.get(); }
  std::uint64_t Size() const { return FSize; }

  // The bytes as a stream (its position survives appends); Rewind puts it back to the start.
  std::istream& Stream() { return FStream; }
  void Rewind();

private:
  class TBuffer : public std::streambuf {
  public:
    // Points the view at a (possibly moved or grown) buffer, keeping the read offset.
    void Reset(char* Begin, char* End) {
      const auto Offset = eback() ? gptr() - eback() : 0;
      setg(Begin, Begin + Offset, End);
    }
    void Restart() { setg(eback(), eback(), egptr()); }

  protected:
    pos_type seekoff(off_type Offset, std::ios_base::seekdir Dir,
                     std::ios_base::openmode Which) override;
    pos_type seekpos(pos_type Position, std::ios_base::openmode Which) override;
  };

  void EnsureRoom(std::size_t Count);
  void Sync() { FBuffer.Reset(FData.get(), FData.get() + FSize); }

  std::unique_ptr<char[]> FData;
  std::size_t FSize = 0;
  std::size_t FCapacity = 0;
  TBuffer FBuffer;
  std::istream FStream;
};

// What a check knows of its file: the bytes when they may have to be uploaded, and the size,
// digest and upload limit found while reading it. A file above the limit is never uploaded, so
// its bytes are hashed as they are read and not kept: checking a file must not need memory for
// all of it.
class TFileData : public TMemoryStream {
public:
  // The file's size; Size() is the number of bytes kept.
  std::uint64_t FileSize = 0;
  // Lowercase hexadecimal SHA-256 of the whole file; empty when it was not computed on reading.
  std::wstring Sha256;
  // The upload limit in force when the file was read; -1 when none was taken.
  std::int64_t UploadLimit = -1;
  // The file's name as the user gave it, for messages about it.
  std::wstring FileName;
};
