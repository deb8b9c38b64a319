// Case-blind comparison for the stand-in host.
#include "standin/host/HostText.h"

#include <cwctype>

// Compares wide strings case-blind, one character at a time through towlower in the current C
// locale. Equality is a length check plus a prefix match.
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
