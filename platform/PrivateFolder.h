// TPrivateFolder: a folder of the user's own for the plugin's files, held open while it is used.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/FileStore.h"

// Files are named relative to the open folder, so the folder is checked once, on what was
// opened, and cannot be swapped for another while it is held. A folder that is a link (symbolic
// link, junction) or, where files have owners, belongs to another user is refused: nothing is
// read from it or written through it.
class TPrivateFolder {
public:
  // Opens Folder; Create makes it (and the folders above it) first when it is missing. None when
  // it cannot be opened or is refused.
  static std::unique_ptr<TPrivateFolder> Open(const std::wstring& Folder, bool Create);
  ~TPrivateFolder();
  TPrivateFolder(const TPrivateFolder&) = delete;
  TPrivateFolder& operator=(const TPrivateFolder&) = delete;

  // Reads the whole file Name (no folders in it) into Bytes, without waiting on it: false for
  // anything but a regular file (a pipe, a device, a link, a folder), for more than MaxBytes and
  // for a failed read.
  bool Read(const std::wstring& Name, std::string& Bytes, std::size_t MaxBytes) const;
  // Writes Bytes to a new file of the folder and moves it over Name in one step, as
  // WriteFileAtomically does. Raises EOSError with the system's reason.
  void Write(const std::wstring& Name, std::string_view Bytes, TWriteDurability Durability) const;

private:
  struct THandle;
  TPrivateFolder(std::wstring Path, std::unique_ptr<THandle> Handle);

  std::wstring FPath;
  std::unique_ptr<THandle> FHandle;
};
