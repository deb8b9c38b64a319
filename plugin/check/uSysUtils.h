// The plugin's system helpers: the test that tells a full path from a name to look up.
#pragma once

#include <string>

// Which system's path syntax a text is judged by. Windows paths are accepted everywhere (the
// plugin's users type them on both systems); POSIX adds paths rooted at "/".
enum class TPathRules { Windows, Posix };

// The rules of the system the plugin runs on.
constexpr TPathRules NativePathRules() {
#ifdef _WIN32
  return TPathRules::Windows;
#else
  return TPathRules::Posix;
#endif
}

// False for a text that names a file on its own (a UNC path, a drive letter with a colon, and
// under POSIX rules a text starting with "/"), true for anything that must be resolved against
// the active panel. Looks only at the text, never at the file system.
bool IsRelativePath(const std::wstring& Path, TPathRules Rules);
inline bool IsRelativePath(const std::wstring& Path) {
  return IsRelativePath(Path, NativePathRules());
}
