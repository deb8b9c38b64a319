// Text helpers the stand-in host shares: case-blind comparison and the wide text of paths.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Letters compared as the host compares names and prefixes: case-blind, character by character.
bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix);
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);

// A path as the wide text the plugin and the host's messages use, and back. On Linux the
// bytes of a path are taken as UTF-8 whatever the locale; on Windows paths are wide already.
std::wstring PathText(const std::filesystem::path& path);
std::filesystem::path PathFromText(const std::wstring& text);
