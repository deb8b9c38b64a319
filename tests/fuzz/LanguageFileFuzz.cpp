// libFuzzer target: language files read as the host reads them, and every message formatted with
// the arguments the plugin gives its texts; a bad file or format is refused, never obeyed blindly.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Format.h"
#include "standin/host/HostError.h"
#include "standin/host/LngFile.h"

namespace {

// Formats Text with Args, a format error being the one refusal allowed.
template <typename... Args> void TryFormat(const std::wstring& Text, const Args&... Values) {
  try {
    (void)FormatText(Text, Values...);
  } catch (const EFormatError&) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  LngFile File;
  try {
    File = ParseLngFile(std::string_view(reinterpret_cast<const char*>(Data), Size), "fuzz.lng");
  } catch (const EHostError&) {
    return 0;
  }
  // The argument lists of the plugin's formatted texts: a count, a 64-bit limit, a name, the
  // report summary, the detection ratio.
  for (const std::wstring& Message : File.Messages) {
    TryFormat(Message);
    TryFormat(Message, 7);
    TryFormat(Message, static_cast<long long>(33554432));
    TryFormat(Message, std::wstring(L"OpenW"));
    TryFormat(Message, 2, 1, 3, std::wstring(L"12/01/26 10:20:30"));
    TryFormat(Message, 2, 3);
  }
  return 0;
}
