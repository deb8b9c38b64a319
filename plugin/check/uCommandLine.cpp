// The text typed after the plugin's command-line prefix, made into a file name.
#include "plugin/check/uCommandLine.h"

#include "platform/Path.h"
#include "plugin/check/uFileNames.h"
#include "plugin/check/uSysUtils.h"

std::wstring TrimControlChars(const std::wstring& Text) {
  size_t First = 0, Last = Text.size();
  while (First < Last && Text[First] <= L' ')
    ++First;
  while (Last > First && Text[Last - 1] <= L' ')
    --Last;
  return Text.substr(First, Last - First);
}

std::wstring UnquoteCommandLine(const std::wstring& Text) {
  if (Text.empty() || Text[0] != L'"')
    return Text;
  std::wstring Content;
  size_t At = 0;
  if (ReadQuoted(Text, At, Content))
    return Content; // whatever follows the closing quote is dropped
  // No closing quote: a text that still ends in a quote gives what was read, any other text is
  // taken as typed.
  return Text.back() == L'"' ? Content : Text;
}

std::wstring InPanelFolder(const std::wstring& Directory, const std::wstring& Name) {
  // On Windows a name starting with one backslash is rooted at the folder's drive.
  if (NativePathRules() == TPathRules::Windows && !Name.empty() && Name[0] == L'\\' &&
      Directory.size() >= 2 && Directory[1] == L':')
    return Directory.substr(0, 2) + Name;
  return IncludeTrailingPathDelimiter(Directory) + Name;
}
