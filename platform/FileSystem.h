// Finding a directory entry and reading a file while others may only read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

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

// A file opened for reading; other programs may read it but (where the system allows it) not
// write it. Failures raise EOSError naming the file and giving the system's reason.
class TSharedReadFile {
public:
  explicit TSharedReadFile(const std::wstring& path);
  ~TSharedReadFile();
  TSharedReadFile(const TSharedReadFile&) = delete;
  TSharedReadFile& operator=(const TSharedReadFile&) = delete;

  std::uint64_t Size() const;
  // Reads up to size bytes; returns the number read, 0 at the end of the file.
  std::size_t Read(void* buffer, std::size_t size);

private:
  struct THandle;
  std::wstring FPath;
  std::unique_ptr<THandle> FHandle;
};
