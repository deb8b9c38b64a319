// Path names on the system the plugin runs on: the separator, and paths as wide text.
#pragma once

#include <filesystem>
#include <string>

#include "platform/Text.h"
#ifdef _WIN32
#include "platform/Locale.h"
#endif

#ifdef _WIN32
inline constexpr wchar_t PathDelimiter = L'\\';
#else
inline constexpr wchar_t PathDelimiter = L'/';
#endif

// Directory followed by the separator, unless it already ends with one.
inline std::wstring IncludeTrailingPathDelimiter(const std::wstring& Directory) {
  if (!Directory.empty() && Directory.back() == PathDelimiter)
    return Directory;
  return Directory + PathDelimiter;
}

// The last part of a path, after its last separator (on Windows also after a drive's "C:"); empty
// when the path ends with a separator. Plain text work: std::filesystem would bring the C++
// library's streams and locales into the Windows DLL for this one call.
inline std::wstring PathFileName(const std::wstring& Path) {
#ifdef _WIN32
  std::size_t At = Path.find_last_of(L"\\/");
  if (At == std::wstring::npos && Path.size() >= 2 && Path[1] == L':')
    At = 1;
#else
  const std::size_t At = Path.find_last_of(L'/');
#endif
  return At == std::wstring::npos ? Path : Path.substr(At + 1);
}

// A path as the wide text the host and the plugin use, and back. On Linux the bytes of a path
// are taken as UTF-8 whatever the locale; on Windows paths are wide already (going through a
// narrow string there would pass through the ANSI code page and lose what it cannot hold).
inline std::wstring PathText(const std::filesystem::path& Path) {
#ifdef _WIN32
  return Path.wstring();
#else
  return Utf8ToWide(Path.string());
#endif
}

inline std::filesystem::path PathFromText(const std::wstring& Text) {
#ifdef _WIN32
  return std::filesystem::path(Text);
#else
  return std::filesystem::path(WideToUtf8(Text));
#endif
}

// A path the host gives in its long form ("\\?\C:\dir\f", "\\?\UNC\srv\share\f") as the
// plugin names files ("C:\dir\f", "\\srv\share\f"); any other text as it is.
inline std::wstring HostFilePath(std::wstring_view Path) {
  constexpr std::wstring_view Long = L"\\\\?\\", LongUnc = L"\\\\?\\UNC\\";
  if (Path.substr(0, LongUnc.size()) == LongUnc)
    return L"\\\\" + std::wstring(Path.substr(LongUnc.size()));
  if (Path.substr(0, Long.size()) == Long)
    return std::wstring(Path.substr(Long.size()));
  return std::wstring(Path);
}

// The form two paths of one file share, for looking one up by the other: Windows names ignore
// case, Linux names do not.
inline std::wstring PathKey(std::wstring_view Path) {
#ifdef _WIN32
  return LocaleUpperCase(std::wstring(Path));
#else
  return std::wstring(Path);
#endif
}
