// The host's private folder for temporary files, made per run and removed at the end.
#pragma once

#include <filesystem>
#include <string>

#include "standin/host/RemoveOnSignal.h"

class TempFolder {
public:
  // Creates a fresh folder, private to the user, under the system's temporary directory.
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  // A name in the folder that no file has yet: the first three characters of prefix ("FAR" when
  // empty), a counter, ".tmp". The file itself is not created, as the host does.
  std::wstring NewName(const std::wstring& prefix);

private:
  std::filesystem::path FPath;
  // A run ended by a closed terminal or a kill leaves no folder behind either.
  RemoveOnSignal FRemoveOnSignal{FPath};
  unsigned FCounter = 0;
};
