// libFuzzer target: command-line texts through trimming, unquoting, the path test and the join
// with the panel folder; the result never grows and a relative name stays inside the join.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/Text.h"
#include "plugin/check/uCommandLine.h"
#include "plugin/check/uSysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::wstring Typed =
      Utf8ToWide(std::string_view(reinterpret_cast<const char*>(Data), Size));
  const std::wstring Trimmed = TrimControlChars(Typed);
  if (Trimmed.size() > Typed.size())
    std::abort();
  if (!Trimmed.empty() && (Trimmed.front() <= L' ' || Trimmed.back() <= L' '))
    std::abort();
  const std::wstring Name = UnquoteCommandLine(Trimmed);
  if (Name.size() > Trimmed.size())
    std::abort();
  for (const TPathRules Rules : {TPathRules::Windows, TPathRules::Posix}) {
    const bool Relative = IsRelativePath(Name, Rules);
    // Whatever the Windows rules call a full path, the POSIX rules do too.
    if (Rules == TPathRules::Posix && !IsRelativePath(Name, TPathRules::Windows) && Relative)
      std::abort();
  }
  if (IsRelativePath(Name)) {
    const std::wstring Joined = InPanelFolder(L"/panel/folder", Name);
    if (Joined.size() < Name.size() ||
        Joined.compare(Joined.size() - Name.size(), Name.size(), Name) != 0)
      std::abort();
  }
  return 0;
}
