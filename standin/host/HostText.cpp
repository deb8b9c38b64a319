// Case-blind comparison and path text for the stand-in host.
#include "standin/host/HostText.h"

#include <cwctype>

#include "platform/Text.h"

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
  if (text.size() < prefix.size())
    return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::towlower(static_cast<wint_t>(text[i])) !=
        std::towlower(static_cast<wint_t>(prefix[i])))
      return false;
  return true;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() && StartsWithNoCase(a, b);
}

std::wstring PathText(const std::filesystem::path& path) {
#ifdef _WIN32
  return path.wstring();
#else
  return Utf8ToWide(path.string());
#endif
}

std::filesystem::path PathFromText(const std::wstring& text) {
#ifdef _WIN32
  return std::filesystem::path(text);
#else
  return std::filesystem::path(WideToUtf8(text));
#endif
}
