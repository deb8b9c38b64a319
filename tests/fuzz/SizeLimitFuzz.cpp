// libFuzzer target: any size-limit text gives a byte count that is never negative, or one of the
// three size messages with a position inside the text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/Text.h"
#include "plugin/uMessages.h"
#include "plugin/uSizeLimit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::wstring Text = Utf8ToWide(std::string_view(reinterpret_cast<const char*>(Data), Size));
  const TSizeLimit Limit = ParseSizeLimit(Text);
  if (Limit.Bytes < 0)
    std::abort();
  if (Limit.Error >= 0) {
    if (Limit.Error != MSizeDigitMisplaced && Limit.Error != MSizeUnitMisplaced &&
        Limit.Error != MSizeInvalidChar)
      std::abort();
    if (Limit.Position < 1 || Limit.Position > Text.size())
      std::abort();
  }
  return 0;
}
