// The open requests: plugin menu, file panel, command line and macro, each ending in a check.
#include <algorithm>

#include "framework/FarMacro.h"
#include "framework/FarPanel.h"
#include "platform/Locale.h"
#include "platform/Path.h"
#include "plugin/check/uCommandLine.h"
#include "plugin/check/uFileNames.h"
#include "plugin/check/uHashLookup.h"
#include "platform/FileStore.h"
#include "plugin/uMessages.h"
#include "plugin/uPlugin.h"
#include "plugin/ui/uReportUI.h"
#include "plugin/check/uSysUtils.h"

bool TPlugin::NamesPanelFile(const std::wstring& Name) {
  const TFarPanel Panel(true, true);
  if ((Panel.Flags() & PFLAGS_PLUGIN) == 0 && !Panel.Directory().empty()) {
    TFileEntry Entry;
    return FindFileEntry(InPanelFolder(Panel.Directory(), Name), Entry);
  }
  for (int i = 0; i < Panel.ItemCount(); ++i)
    if (LocaleSameText(Panel.Items(i).FileName(), Name))
      return true;
  return false;
}

HANDLE TPlugin::Open(OPENFROM OpenFrom, const GUID*, intptr_t Data) {
  LoadOptions();
  switch (OpenFrom) {
  case OPEN_FROMMACRO:
    // The macro's result: whether the check reached its report, and what became of each file.
    return OpenMacroCall(reinterpret_cast<const OpenMacroInfo*>(Data));
  case OPEN_COMMANDLINE: {
    const auto* Info = reinterpret_cast<const OpenCommandLineInfo*>(Data);
    const std::wstring Typed = TrimControlChars(FromHostString(Info ? Info->CommandLine : nullptr));
    const std::wstring Text = UnquoteCommandLine(Typed);
    if (Text.empty())
      break;
    if (IsDigestText(Text) && !NamesPanelFile(Text)) {
      LookUpHash(Text);
      break;
    }
    if (ScanNamedFiles(Typed, Text))
      break;
    if (IsRelativePath(Text))
      ScanPanelFile(true, Text);
    else
      ScanFile(Text);
    break;
  }
  case OPEN_FILEPANEL:
  case OPEN_PLUGINSMENU:
    ScanPanelSelection();
    break;
  default:
    break;
  }
  return nullptr;
}

bool TPlugin::OpenFromMacro(const std::vector<TFarVariant>& Values) {
  if (Values.empty())
    return false;
  // The first argument is the file; further ones make a run over several files only when each
  // of them names one, as on the command line (a macro may pass other values after the file).
  if (Values.size() > 1) {
    std::vector<std::wstring> Names;
    for (const TFarVariant& Value : Values)
      if (const std::wstring Name = Value.ToText(); !Name.empty() && !HasWildcards(Name))
        Names.push_back(Name);
    if (Names.size() == Values.size()) {
      const std::vector<std::wstring> Paths = ResolveNames(Names);
      TFileEntry Entry;
      if (std::all_of(Paths.begin(), Paths.end(),
                      [&Entry](const std::wstring& Path) { return FindFileEntry(Path, Entry); }))
        return ScanFiles(Paths);
    }
  }
  const std::wstring Text = Values[0].ToText();
  if (IsDigestText(Text) && !NamesPanelFile(Text))
    return LookUpHash(Text);
  // A folder or a mask names several files: one run over them, as a selection gets.
  if (!Text.empty()) {
    const std::vector<std::wstring> Paths = ResolveNames({Text});
    TFileEntry Entry;
    if (HasWildcards(Text) ||
        (Paths.size() == 1 && FindFileEntry(Paths[0], Entry) && Entry.Directory))
      return ScanFiles(Paths);
  }
  if (Text.empty() || IsRelativePath(Text))
    return ScanPanelFile(true, Text);
  return ScanFile(Text);
}

bool TPlugin::ScanPanelFile(bool ActivePanel, const std::wstring& FileName) {
  // A name is looked for among all the items; the file under the cursor is the one item fetched.
  const TFarPanel Panel(ActivePanel, !FileName.empty());
  const TFarPanel::TItem* Found = nullptr;
  std::unique_ptr<TFarPanel::TItem> Current;
  if (!FileName.empty()) {
    for (int i = 0; i < Panel.ItemCount() && !Found; ++i)
      if (Panel.Items(i).FileName() == FileName)
        Found = &Panel.Items(i);
    for (int i = 0; i < Panel.ItemCount() && !Found; ++i)
      if (LocaleSameText(Panel.Items(i).FileName(), FileName))
        Found = &Panel.Items(i);
  } else {
    Current = Panel.LoadItem(Panel.CurrentItem());
    Found = Current.get();
  }

  std::wstring Path;
  bool HasPath = false;
  if (Found) {
    const std::wstring& Name = Found->FileName();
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
  if (!HasPath && !Found && !FileName.empty() && (Panel.Flags() & PFLAGS_PLUGIN) == 0 &&
      !Panel.Directory().empty()) {
    Path = InPanelFolder(Panel.Directory(), FileName);
    HasPath = true;
  }
  if (HasPath)
    return ScanFile(Path);
  TFileCheckScope Check(*this, FileName);
  EndCheck(TCheckOutcome::Failed, GetMessageText(MFileNotFound) + L" " + FileName);
  Message({GetMessageText(MTitle), GetMessageText(MFileNotFound), FileName, GetMessageText(MOK)},
          FMSG_WARNING, 1);
  return false;
}

std::vector<std::wstring> TPlugin::ResolveNames(const std::vector<std::wstring>& Names) {
  const TFarPanel Panel(true, false);
  const bool RealFolder = (Panel.Flags() & PFLAGS_PLUGIN) == 0 && !Panel.Directory().empty();
  std::vector<std::wstring> Paths;
  for (const std::wstring& Name : Names) {
    const std::wstring Path = IsRelativePath(Name) && RealFolder
                                  ? IncludeTrailingPathDelimiter(Panel.Directory()) + Name
                                  : Name;
    if (!HasWildcards(Path)) {
      Paths.push_back(Path);
      continue;
    }
    // A mask names the matching files of its folder (never its subfolders).
    const size_t Slash = Path.find_last_of(PathDelimiter == L'\\' ? L"\\/" : L"/");
    const std::wstring Folder = Slash == std::wstring::npos ? std::wstring() : Path.substr(0, Slash);
    const std::wstring Mask = Slash == std::wstring::npos ? Path : Path.substr(Slash + 1);
    if (HasWildcards(Folder))
      continue;
    std::vector<std::wstring> Matches;
    ListFolder(Folder, [&](const TFileEntry& Entry) {
      if (!Entry.Directory && MatchesMask(Entry.Name, Mask))
        Matches.push_back(IncludeTrailingPathDelimiter(Folder) + Entry.Name);
    });
    std::sort(Matches.begin(), Matches.end(),
              [](const std::wstring& L, const std::wstring& R) { return LocaleCompareText(L, R) < 0; });
    Paths.insert(Paths.end(), Matches.begin(), Matches.end());
  }
  return Paths;
}

bool TPlugin::ScanNamedFiles(const std::wstring& Typed, const std::wstring& Text) {
  // Several names are meant when each of them names a file, or some do and the whole text does
  // not: a name with blanks typed without quotes ("my file.txt", or a panel item in another
  // case) stays one name. A name that names nothing is a row of the results saying so.
  std::vector<std::wstring> Paths;
  if (HasWildcards(Text)) {
    Paths = ResolveNames(SplitFileNames(Typed));
  } else {
    const std::vector<std::wstring> Names = SplitFileNames(Typed);
    if (Names.size() < 2)
      return false;
    Paths = ResolveNames(Names);
    TFileEntry Entry;
    const auto Found =
        std::count_if(Paths.begin(), Paths.end(),
                      [&Entry](const std::wstring& Path) { return FindFileEntry(Path, Entry); });
    if (Found == 0 || (static_cast<size_t>(Found) < Paths.size() &&
                       FindFileEntry(ResolveNames({Text})[0], Entry)))
      return false;
  }
  if (Paths.size() == 1)
    ScanFile(Paths[0]);
  else if (Paths.empty()) {
    TFileCheckScope Check(*this, Text);
    EndCheck(TCheckOutcome::Failed, GetMessageText(MFileNotFound) + L" " + Text);
    Message({GetMessageText(MTitle), GetMessageText(MFileNotFound), Text, GetMessageText(MOK)},
            FMSG_WARNING, 1);
  } else
    ScanFiles(Paths);
  return true;
}

bool TPlugin::ScanPanelSelection() {
  // The host counts and hands out the selected items itself: a folder of 50,000 files with two
  // selected costs two item requests, not 50,000.
  const TFarPanel Panel(true, false);
  const bool Plugin = (Panel.Flags() & PFLAGS_PLUGIN) != 0;
  if (!Plugin || (Panel.Flags() & PFLAGS_REALNAMES) != 0) {
    std::vector<std::wstring> Selected;
    bool Folder = false;
    for (const auto& Loaded : Panel.LoadSelectedItems()) {
      const TFarPanel::TItem& Item = *Loaded;
      // Without a selection the host gives the item under the cursor, not marked selected.
      if ((Item.Flags() & PPIF_SELECTED) == 0 || Item.FileName() == L"..")
        continue;
      Folder = Folder || (Item.FileAttributes() & FILE_ATTRIBUTE_DIRECTORY) != 0;
      Selected.push_back(Plugin || Panel.Directory().empty()
                             ? Item.FileName()
                             : IncludeTrailingPathDelimiter(Panel.Directory()) + Item.FileName());
    }
    if (Selected.size() > 1 || (Selected.size() == 1 && Folder))
      return ScanFiles(Selected);
    if (Selected.size() == 1)
      return ScanFile(Selected[0]);
  }
  return ScanPanelFile(true, L"");
}
