// Telling a hash from a file name where either may be given.
#include <algorithm>

#include "plugin/check/uHashLookup.h"

bool IsDigestText(const std::wstring& Text) {
  // MD5, SHA-1 and SHA-256: the service takes each of them for a file's report.
  if (Text.size() != 32 && Text.size() != 40 && Text.size() != 64)
    return false;
  return std::all_of(Text.begin(), Text.end(), [](wchar_t Ch) {
    return (Ch >= L'0' && Ch <= L'9') || (Ch >= L'a' && Ch <= L'f') || (Ch >= L'A' && Ch <= L'F');
  });
}
