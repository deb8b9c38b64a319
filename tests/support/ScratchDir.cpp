// A temporary folder named after the process and a random number, removed with its contents.
#include "tests/support/ScratchDir.h"

#include <unistd.h>

#include <fstream>
#include <random>
#include <stdexcept>

namespace vt::test {

// Tries up to 100 names of the form vt-test-<pid>-<random below 10^9> in the system temp folder.
// create_directory returns false when the name already exists, so a clash just tries the next
// number, and after 100 clashes the constructor throws.
ScratchDir::ScratchDir() {
  std::random_device random;
  auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("vt-test-" + std::to_string(::getpid()) + "-" +
                             std::to_string(random() % 1000000000u));
    if (std::filesystem::create_directory(candidate)) {
      FPath = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing; a folder that cannot be removed is
  // left behind.
  std::filesystem::remove_all(FPath, ignored);
}

std::filesystem::path ScratchDir::Write(const std::string& name, std::string_view content) const {
  auto path = FPath / name;
  // A name such as "a/b.txt" gets its subfolders created first.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // This is checked after the write, so a file that could not be opened is reported here as well.
  if (!out)
    throw std::runtime_error("cannot write " + path.string());
  return path;
}

} // namespace vt::test
