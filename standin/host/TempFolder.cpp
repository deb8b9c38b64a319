// A private temporary folder: names for MkTemp that other users cannot see or take.
#include "standin/host/TempFolder.h"

#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "standin/host/HostError.h"

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  std::error_code error;
  fs::path base = fs::temp_directory_path(error);
  if (error)
    base = "/tmp";
  std::string pattern = (base / "farhost-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkdtemp creates the folder with mode 0700 and a name nobody else can have taken.
  if (!::mkdtemp(buffer.data()))
    throw EHostError(L"cannot create a temporary folder under " + Utf8ToWide(base.string()));
  FPath = buffer.data();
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
    const fs::path candidate = FPath / WideToUtf8(start + number + L".tmp");
    std::error_code error;
    if (!fs::exists(candidate, error))
      return Utf8ToWide(candidate.string());
  }
}
