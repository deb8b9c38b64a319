// Test helper: a temporary folder of the test's own, with everything in it removed at the end.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vt::test {

// A temporary folder removed with everything in it when the object goes.
class ScratchDir {
public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  std::filesystem::path operator/(const std::string& name) const { return FPath / name; }
  // Writes content to Path()/name (bytes as given) and returns the file's path.
  std::filesystem::path Write(const std::string& name, std::string_view content) const;

private:
  std::filesystem::path FPath;
};

} // namespace vt::test
