// The host's language files: parsing one, and choosing the plugin's file for a language.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct LngFile {
  std::filesystem::path Path;
  std::wstring Language;    // the English name of the language, from ".Language=Name,Description"
  std::wstring Description; // the name shown in the languages menu
  std::vector<std::wstring> Messages; // by message number
};

// Parses the bytes of a language file as the host does (byte-order mark or UTF-8, trimmed lines,
// ".Language=" before the first quoted line, one message per quoted line, \-escapes).
// Raises EHostError, naming the file and what is wrong, for a file the host could not use.
LngFile ParseLngFile(std::string_view bytes, const std::filesystem::path& path);
LngFile LoadLngFile(const std::filesystem::path& path);

// Loads every *.lng of the folder and picks the one for language (case-insensitive name), else
// English, else the last one in name order. Raises EHostError when the folder has no usable file.
LngFile SelectLngFile(const std::filesystem::path& folder, const std::wstring& language);
