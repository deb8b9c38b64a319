// Case-blind comparison, as the host compares names, prefixes and key names.
#pragma once

#include <string>
#include <string_view>

// Character by character, ignoring case.
bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix);
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);
