// libFuzzer target: macro argument texts (one per line) parsed by the stand-in host, laid out as
// the host hands them over, and read back by the plugin as variants and as the text it checks.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/FarMacro.h"
#include "framework/FarVariant.h"
#include "platform/Text.h"
#include "standin/host/HostError.h"
#include "standin/host/MacroArgs.h"
#include "standin/host/MacroValues.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::wstring Text = Utf8ToWide(std::string_view(reinterpret_cast<const char*>(Data), Size));
  std::vector<std::wstring> Texts;
  for (std::size_t Start = 0; Start <= Text.size();) {
    const std::size_t End = std::min(Text.find(L'\n', Start), Text.size());
    Texts.push_back(Text.substr(Start, End - Start));
    Start = End + 1;
  }
  std::vector<MacroArg> Args;
  try {
    Args = ParseMacroArgs(Texts);
  } catch (const EHostError&) {
    return 0; // refused with a reason: the host's answer to a malformed argument
  }
  const MacroValues Values(Args);
  for (const TFarVariant& Value : TFarMacro::GetArguments(Values.Info())) {
    try {
      (void)Value.ToText();
    } catch (const EVariantError&) {
      // An array has no text form: the open request reports it through its guard.
    }
  }
  return 0;
}
