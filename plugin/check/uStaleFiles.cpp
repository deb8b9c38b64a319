// Leftovers told apart by the names the plugin gives them, so that no file of another program
// is ever removed.
#include "plugin/check/uStaleFiles.h"

#include "platform/FileStore.h"

namespace {

bool IsLowerHex(wchar_t Ch) {
  return (Ch >= L'0' && Ch <= L'9') || (Ch >= L'a' && Ch <= L'f');
}

bool IsHex(wchar_t Ch) {
  return IsLowerHex(Ch) || (Ch >= L'A' && Ch <= L'F');
}

// The host's prefix in either case, whatever the user's locale.
wchar_t AsciiUpper(wchar_t Ch) {
  return Ch >= L'a' && Ch <= L'z' ? static_cast<wchar_t>(Ch - L'a' + L'A') : Ch;
}

bool IsBase36(wchar_t Ch) {
  return (Ch >= L'0' && Ch <= L'9') || (Ch >= L'a' && Ch <= L'z');
}

template <class TTest> bool AllOf(const std::wstring& Text, size_t From, size_t Count, TTest Test) {
  for (size_t i = From; i < From + Count; ++i)
    if (!Test(Text[i]))
      return false;
  return true;
}

int RemoveFrom(const std::wstring& Folder, bool (*Ours)(const std::wstring&), std::int64_t Now) {
  if (Folder.empty())
    return 0;
  // A time in the future (a clock set back) is no age: such a file waits for its day.
  return RemoveStaleFiles(Folder, [&](const std::wstring& Name, std::int64_t Modified) {
    return Ours(Name) && Modified <= Now && Now - Modified > StaleAfterSeconds;
  });
}

} // namespace

bool IsReportTemporaryName(const std::wstring& Name) {
  static const std::wstring Json = L".json.";
  static const std::wstring Tmp = L".tmp";
  constexpr size_t Hash = 64, Random = 12;
  return Name.size() == Hash + Json.size() + Random + Tmp.size() &&
         AllOf(Name, 0, Hash, IsLowerHex) && Name.compare(Hash, Json.size(), Json) == 0 &&
         AllOf(Name, Hash + Json.size(), Random, IsBase36) && Name.ends_with(Tmp);
}

bool IsTextReportName(const std::wstring& Name) {
  static const std::wstring End = L").txt";
  if (!Name.ends_with(End))
    return false;
  const size_t Digits = Name.size() - End.size();
  size_t Start = Digits;
  while (Start > 0 && Digits - Start < 6 && IsHex(Name[Start - 1]))
    --Start;
  const size_t Count = Digits - Start;
  // " (FAR" before the digits, and a name of at least one character before that.
  static const std::wstring Open = L" (FAR";
  if (Count < 1 || Count > 5 || Start < Open.size() + 1)
    return false;
  const size_t At = Start - Open.size();
  for (size_t i = 0; i < Open.size(); ++i)
    if (AsciiUpper(Name[At + i]) != Open[i])
      return false;
  return true;
}

int RemoveStaleLeftovers(const std::wstring& ReportsFolder, const std::wstring& TempFolder,
                         std::int64_t Now) {
  return RemoveFrom(ReportsFolder, IsReportTemporaryName, Now) +
         RemoveFrom(TempFolder, IsTextReportName, Now);
}
