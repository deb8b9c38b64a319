// A private temporary folder: names for MkTemp that other users cannot see or take.
#include "standin/host/TempFolder.h"

#include <cwchar>
#include <string>

#include "platform/Path.h"
#include "standin/host/PrivateFolder.h"
#include "standin/host/StaleFiles.h"

namespace fs = std::filesystem;

TempFolder::TempFolder() : FPath(MakePrivateFolder()) {
  // A host that was killed could not remove its folder: the next one does, once it is old.
  RemoveStaleTempFolders(FPath.parent_path(), FPath);
}

TempFolder::~TempFolder() {
  std::error_code error;
  fs::remove_all(FPath, error);
}

std::wstring TempFolder::NewName(const std::wstring& prefix) {
  const std::wstring start = prefix.empty() ? L"FAR" : prefix.substr(0, 3);
  for (;;) {
    wchar_t number[16];
    std::swprintf(number, 16, L"%05X", ++FCounter);
    const fs::path candidate = FPath / PathFromText(start + number + L".tmp");
    std::error_code error;
    if (!fs::exists(candidate, error))
      return PathText(candidate);
  }
}
