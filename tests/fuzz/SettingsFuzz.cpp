// libFuzzer target: settings files' texts read as the stand-in host's store reads them; a damaged
// text is refused, a good one written out again reads back as the same tree. In memory: the store's
// file handling adds only a write and an fsync per input.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "standin/host/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  SettingsKey Tree;
  try {
    Tree = ParseSettingsText(std::string_view(reinterpret_cast<const char*>(Data), Size));
  } catch (const std::exception&) {
    return 0;
  }
  if (!(ParseSettingsText(SettingsText(Tree)) == Tree))
    std::abort();
  return 0;
}
