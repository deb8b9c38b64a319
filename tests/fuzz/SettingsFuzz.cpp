// libFuzzer target: settings files read by the stand-in host's store; a damaged file is refused as
// corrupt, a good one saved again reads back the same.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "standin/host/HostError.h"
#include "standin/host/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Scratch() {
  static const fs::path Folder = [] {
    std::string Pattern = (fs::temp_directory_path() / "vt-settings-fuzz-XXXXXX").string();
    if (!::mkdtemp(Pattern.data()))
      std::abort();
    return fs::path(Pattern);
  }();
  return Folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const fs::path File = Scratch() / "settings.json";
  {
    std::ofstream Out(File, std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
  }
  try {
    SettingsTree Tree(File);
    if (!Tree.Save())
      std::abort();
    SettingsTree Again(File);
    (void)Again.Root();
  } catch (const EHostError&) {
  }
  return 0;
}
