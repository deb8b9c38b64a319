// The plugin's system helpers.
#include "plugin/check/uSysUtils.h"

bool IsRelativePath(const std::wstring& Path, TPathRules Rules) {
  if (Path.size() >= 2 && Path[0] == L'\\' && Path[1] == L'\\')
    return false;
  if (Path.size() >= 2 && Path[1] == L':') {
    // Only ASCII letters are drive letters: a locale-aware test would take "é:" for a drive.
    wchar_t Drive = Path[0];
    if (Drive >= L'a' && Drive <= L'z')
      Drive = static_cast<wchar_t>(Drive - L'a' + L'A');
    if (Drive >= L'A' && Drive <= L'Z')
      return false;
  }
  if (Rules == TPathRules::Posix && !Path.empty() && Path[0] == L'/')
    return false;
  return true;
}
