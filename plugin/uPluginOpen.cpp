// The open requests: plugin menu, file panel, command line and macro, each ending in a check.
#include "framework/FarMacro.h"
#include "framework/FarPanel.h"
#include "platform/Locale.h"
#include "platform/Path.h"
#include "plugin/uCommandLine.h"
#include "plugin/uMessages.h"
#include "plugin/uPlugin.h"
#include "plugin/uSysUtils.h"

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
  for (size_t i = 1; i < Text.size(); ++i) {
    if (Text[i] != L'"') {
      Content += Text[i];
    } else if (i + 1 < Text.size() && Text[i + 1] == L'"') {
      Content += L'"';
      ++i;
    } else {
      return Content; // the closing quote; whatever follows it is dropped
    }
  }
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

HANDLE TPlugin::Open(OPENFROM OpenFrom, const GUID*, intptr_t Data) {
  LoadOptions();
  switch (OpenFrom) {
  case OPEN_FROMMACRO:
    OpenFromMacro(TFarMacro::GetArguments(reinterpret_cast<const OpenMacroInfo*>(Data)));
    break;
  case OPEN_COMMANDLINE: {
    const auto* Info = reinterpret_cast<const OpenCommandLineInfo*>(Data);
    const std::wstring Text =
        UnquoteCommandLine(TrimControlChars(FromHostString(Info ? Info->CommandLine : nullptr)));
    if (Text.empty())
      break;
    if (IsRelativePath(Text))
      ScanPanelFile(true, Text);
    else
      ScanFile(Text);
    break;
  }
  case OPEN_FILEPANEL:
  case OPEN_PLUGINSMENU:
    ScanPanelFile(true, L"");
    break;
  default:
    break;
  }
  return nullptr;
}

bool TPlugin::OpenFromMacro(const std::vector<TFarVariant>& Values) {
  if (Values.empty())
    return false;
  const std::wstring Text = Values[0].ToText();
  if (Text.empty() || IsRelativePath(Text))
    return ScanPanelFile(true, Text);
  return ScanFile(Text);
}

bool TPlugin::ScanPanelFile(bool ActivePanel, const std::wstring& FileName) {
  const TFarPanel Panel(ActivePanel, true);
  int Index = -1;
  if (!FileName.empty()) {
    for (int i = 0; i < Panel.ItemCount() && Index < 0; ++i)
      if (Panel.Items(i).FileName() == FileName)
        Index = i;
    for (int i = 0; i < Panel.ItemCount() && Index < 0; ++i)
      if (LocaleSameText(Panel.Items(i).FileName(), FileName))
        Index = i;
  } else if (Panel.CurrentItem() < static_cast<std::size_t>(Panel.ItemCount())) {
    Index = static_cast<int>(Panel.CurrentItem());
  }

  std::wstring Path;
  bool HasPath = false;
  if (Index >= 0 && Index < Panel.ItemCount()) {
    const std::wstring& Name = Panel.Items(Index).FileName();
    if ((Panel.Flags() & PFLAGS_PLUGIN) == 0) {
      Path =
          Panel.Directory().empty() ? Name : IncludeTrailingPathDelimiter(Panel.Directory()) + Name;
      HasPath = true;
    } else if ((Panel.Flags() & PFLAGS_REALNAMES) != 0) {
      Path = Name;
      HasPath = true;
    }
  }
  // A name that is no item of a folder panel (a relative path such as "sub/a.txt" or "..\\x", or
  // a file the panel does not list) names a file in the panel's folder.
  if (!HasPath && Index < 0 && !FileName.empty() && (Panel.Flags() & PFLAGS_PLUGIN) == 0 &&
      !Panel.Directory().empty()) {
    Path = InPanelFolder(Panel.Directory(), FileName);
    HasPath = true;
  }
  if (HasPath)
    return ScanFile(Path);
  Message({GetMessageText(MTitle), GetMessageText(MFileNotFound), FileName, GetMessageText(MOK)},
          FMSG_WARNING, 1);
  return false;
}
