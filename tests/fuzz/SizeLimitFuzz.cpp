// libFuzzer target: any size-limit text gives a byte count that is never negative, or one of the
// three size messages with a position inside the text, or the message for an empty text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/Text.h"
#include "plugin/uMessages.h"
#include "plugin/uOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::wstring Text =
      Utf8ToWide(std::string_view(reinterpret_cast<const char*>(Data), Size));
  TOptions::TSizeError Error;
  const int64_t Bytes = TOptions::ParseFileSize(Text, Error);
  if (Bytes < 0)
    std::abort();
  // Nothing typed (blanks only) is its own refusal, with no position to point at.
  if (Error.Message == MSizeEmpty) {
    if (Error.Position != 0)
      std::abort();
  } else if (Error.Message >= 0) {
    if (Error.Message != MSizeDigitMisplaced && Error.Message != MSizeUnitMisplaced &&
        Error.Message != MSizeInvalidChar)
      std::abort();
    if (Error.Position < 1 || static_cast<std::size_t>(Error.Position) > Text.size())
      std::abort();
  }
  return 0;
}
