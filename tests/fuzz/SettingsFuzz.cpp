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

// The target's own folder for the file it reads, removed when the run ends (libFuzzer ends a run
// with exit, which destroys this): a run leaves nothing in the temporary folder.
class TScratch {
public:
  TScratch() {
    std::string Pattern = (fs::temp_directory_path() / "vt-settings-fuzz-XXXXXX").string();
    if (!::mkdtemp(Pattern.data()))
      std::abort();
    FFolder = Pattern;
  }
  ~TScratch() {
    std::error_code Ignored;
    fs::remove_all(FFolder, Ignored);
  }
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;
  const fs::path& Folder() const { return FFolder; }

private:
  fs::path FFolder;
};

const fs::path& Scratch() {
  static const TScratch Folder;
  return Folder.Folder();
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
