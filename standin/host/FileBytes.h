// A whole file's bytes, for the host's readers of language, help, settings and edited files.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

// The file's bytes as they are; nothing when it cannot be opened.
inline std::optional<std::string> ReadFileBytes(const std::filesystem::path& File) {
  std::ifstream In(File, std::ios::binary);
  if (!In)
    return std::nullopt;
  std::ostringstream Bytes;
  Bytes << In.rdbuf();
  return std::move(Bytes).str();
}
