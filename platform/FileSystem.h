// Finding a directory entry and reading a file while others may only read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ByteStream.h"

// What a search reports of one directory entry.
struct TFileEntry {
  std::wstring Name;
  std::uint64_t Size = 0;
  bool Directory = false;
  bool Hidden = false;
  bool System = false;
  bool Special = false; // a device, pipe or socket: no content of its own to read
};

// Looks up the entry that Path names (no wildcards). False when there is none.
// On Linux a name beginning with "." counts as hidden, and anything that is neither a regular
// file nor a directory (device, socket, pipe) as a special entry.
bool FindFileEntry(const std::wstring& path, TFileEntry& entry);

// A regular file's size and last-write time (100-ns ticks since 1601-01-01 UTC, the unit the
// host's panels carry), read from its directory entry without opening it. False for anything
// but a regular file, and for a path that names nothing.
bool FileStamp(const std::wstring& path, std::uint64_t& size, std::uint64_t& writeTime);

// A file opened for reading; other programs may read it but (where the system allows it) not
// write it. Failures raise EOSError naming the file and giving the system's reason.
class TSharedReadFile final : public IByteStream {
public:
  explicit TSharedReadFile(const std::wstring& path);
  ~TSharedReadFile() override;
  TSharedReadFile(const TSharedReadFile&) = delete;
  TSharedReadFile& operator=(const TSharedReadFile&) = delete;

  // The size the system gives now (another program may change it where writers are not denied).
  std::uint64_t Size() const override;
  std::uint64_t Position() const override { return FPosition; }
  void Seek(std::uint64_t position) override;
  // Reads up to size bytes; returns the number read, 0 at the end of the file.
  std::size_t Read(void* buffer, std::size_t size) override;

private:
  struct THandle;
  std::wstring FPath;
  std::unique_ptr<THandle> FHandle;
  std::uint64_t FPosition = 0;
};

// Creates (or empties) the file at path and writes bytes to it. Raises EOSError naming the file
// and giving the system's reason.
void WriteWholeFile(const std::wstring& path, std::string_view bytes);
