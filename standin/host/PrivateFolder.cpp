// A private temporary folder made with mkdtemp, which other users cannot see into or take.
#include "standin/host/PrivateFolder.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Path.h"
#include "standin/host/HostError.h"

namespace fs = std::filesystem;

fs::path MakePrivateFolder() {
  std::error_code error;
  fs::path base = fs::temp_directory_path(error);
  if (error)
    base = "/tmp";
  std::string pattern = (base / "farhost-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkdtemp creates the folder with mode 0700 and a name nobody else can have taken.
  if (!::mkdtemp(buffer.data()))
    throw EHostError(L"cannot create a temporary folder under " + PathText(base));
  return buffer.data();
}
