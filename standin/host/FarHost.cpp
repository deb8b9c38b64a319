// The stand-in host: loading the plugin, the commands, the desktop, keys and transcript steps.
#include "standin/host/FarHost.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "platform/FileStore.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "platform/posix/console/VtConsole.h"
#include "standin/host/DialogManager.h"
#include "standin/host/EditorWindow.h"
#include "standin/host/Elevation.h"
#include "standin/host/HostError.h"
#include "standin/host/HostText.h"
#include "standin/host/MacroValues.h"
#include "standin/host/PluginLibrary.h"
#include "standin/host/ProgressLine.h"
#include "standin/host/ResultLog.h"
#include "standin/host/SettingsStore.h"
#include "standin/host/StaleFiles.h"
#include "standin/host/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The single host of the process. It is set only at the end of a successful constructor and
// cleared by the destructor of that host. Current() hands it out, and the constructor refuses a
// second host while it is set.
FarHost* CurrentHost = nullptr;

// The host's comparison: Stage is ignored and Build counts before Revision.
bool VersionAtLeast(const VersionInfo& current, const VersionInfo& required) {
  // Fields compare in order Major, Minor, Build, Revision. Current 3.0.5000.1 against required
  // 3.0.4999.9 passes on Build alone, whatever the revisions.
  if (current.Major != required.Major)
    return current.Major > required.Major;
  if (current.Minor != required.Minor)
    return current.Minor > required.Minor;
  if (current.Build != required.Build)
    return current.Build > required.Build;
  return current.Revision >= required.Revision;
}

// Prints Revision before Build, an order different from the comparison above.
std::wstring VersionText(const VersionInfo& v) {
  return std::to_wstring(v.Major) + L"." + std::to_wstring(v.Minor) + L"." +
         std::to_wstring(v.Revision) + L"." + std::to_wstring(v.Build);
}

// True only for the all-zero GUID, which ReadGlobalInfo rejects.
bool IsZero(const GUID& guid) {
  return guid == GUID{};
}

// A null plugin string reads as empty, so the checks below treat missing and empty alike.
std::wstring Text(const wchar_t* text) {
  return text ? text : L"";
}

// Copies Count entries. A missing Strings array gives empty texts, and a missing Guids array
// leaves each entry's GUID at its default.
std::vector<PluginDescription::MenuEntry> MenuOf(const PluginMenuItem& menu) {
  std::vector<PluginDescription::MenuEntry> entries;
  for (size_t i = 0; i < menu.Count; ++i) {
    PluginDescription::MenuEntry entry;
    entry.Text = menu.Strings ? Text(menu.Strings[i]) : L"";
    if (menu.Guids)
      entry.Guid = menu.Guids[i];
    entries.push_back(entry);
  }
  return entries;
}

// The entry the user picked from one of the plugin's menus (entry counts from 0).
const PluginDescription::MenuEntry&
MenuEntryAt(const std::vector<PluginDescription::MenuEntry>& menu, size_t entry,
            const wchar_t* menuName) {
  // The message numbers entries from 1: asking for entry 2 of a two-entry menu reports "entry 3".
  if (entry >= menu.size())
    throw EHostError(L"the plugin has no " + std::wstring(menuName) + L" entry " +
                     std::to_wstring(entry + 1));
  return menu[entry];
}

} // namespace

// Upper-case hex in braces: 38 characters plus the terminator fit the 40-character buffer.
std::wstring GuidText(const GUID& g) {
  wchar_t text[40];
  std::swprintf(text, 40, L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

// What the host takes for a path rather than a prefix (far/pathmix.cpp, GetPluginPrefixPath):
// text starting with a slash or backslash, a drive letter ("c:") and a DOS device name ("con:",
// "com1:"). Any other one-character prefix ("#:") is a prefix like any other.
bool ReadsAsPath(const std::wstring& typed) {
  // An empty prefix (text starting with ":") also reads as a path.
  if (typed.empty() || typed.front() == L'/' || typed.front() == L'\\')
    return true;
  const auto letter = [](wchar_t ch) {
    return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z');
  };
  // Examples: "c" is a path, "#" is not.
  if (typed.size() == 1)
    return letter(typed.front());
  for (const wchar_t* device : {L"con", L"prn", L"aux", L"nul", L"conin$", L"conout$"})
    if (EqualsNoCase(typed, device))
      return true;
  // "com1" and "LPT9" read as paths; "com0" and "com10" do not.
  return typed.size() == 4 && typed[3] >= L'1' && typed[3] <= L'9' &&
         (EqualsNoCase(typed.substr(0, 3), L"com") || EqualsNoCase(typed.substr(0, 3), L"lpt"));
}

// Splits text at its first colon and compares the part before it, case-insensitively, with each
// colon-separated entry of prefixes. For prefixes "foo:bar" and text "BAR:x y", rest becomes "x
// y". "c:\dir" is a path and never matches.
bool MatchCommandLinePrefix(const std::wstring& prefixes, const std::wstring& text,
                            std::wstring& rest) {
  const size_t colon = text.find(L':');
  if (colon == std::wstring::npos)
    return false;
  const std::wstring typed = text.substr(0, colon);
  if (ReadsAsPath(typed))
    return false;
  size_t start = 0;
  // Using <= lets the last entry, which has no colon after it, be read. Empty entries, from
  // doubled or trailing colons, are skipped.
  while (start <= prefixes.size()) {
    size_t end = prefixes.find(L':', start);
    if (end == std::wstring::npos)
      end = prefixes.size();
    const std::wstring prefix = prefixes.substr(start, end - start);
    if (!prefix.empty() && EqualsNoCase(prefix, typed)) {
      rest = text.substr(colon + 1);
      return true;
    }
    start = end + 1;
  }
  return false;
}

FarHost::FarHost(HostOptions options)
    : FOptions(std::move(options)), FScreen(FOptions.Width, FOptions.Height) {
  // Refuses a second host while one is running. CurrentHost is set only after everything below
  // that can throw, so a failed construction leaves the slot free.
  if (CurrentHost)
    throw EHostError(L"another host is already running in this process");
  if (FOptions.Width < 40 || FOptions.Height < 10 || FOptions.Width > 1000 ||
      FOptions.Height > 1000)
    throw EHostError(L"screen size " + std::to_wstring(FOptions.Width) + L"x" +
                     std::to_wstring(FOptions.Height) + L" is outside 40x10 .. 1000x1000");
  FKeys = std::make_unique<ScriptKeySource>(ParseKeyScript(FOptions.Keys));
  std::error_code error;
  const fs::path panelDirectory =
      FOptions.PanelDirectory ? *FOptions.PanelDirectory : fs::current_path(error);
  FPanel = ReadDirectoryPanel(panelDirectory, FOptions.PanelCurrent);
  FPanel.Mode = FOptions.PanelKind;
  // Each --select name must be a real item other than "..".
  for (const std::wstring& name : FOptions.PanelSelected) {
    auto item = std::find_if(FPanel.Items.begin(), FPanel.Items.end(),
                             [&name](const PanelEntry& entry) { return entry.Name == name; });
    if (item == FPanel.Items.end() || name == L"..")
      throw EHostError(L"--select \"" + name + L"\" is not an item of the panel");
    item->Selected = true;
  }
  // FSelected lists indices in panel order, not in the order the options gave them.
  for (size_t i = 0; i < FPanel.Items.size(); ++i)
    if (FPanel.Items[i].Selected)
      FSelected.push_back(i);
  if (!FOptions.Profile.empty()) {
    fs::create_directories(FOptions.Profile, error);
    if (error || !fs::is_directory(FOptions.Profile, error))
      throw EHostError(L"profile folder " + PathText(FOptions.Profile) + L" cannot be created");
  }
  FSettings = std::make_unique<SettingsStore>(FOptions.Profile);
  // A host killed while it saved settings left the file's ".new" behind; the next one removes it.
  if (!FOptions.Profile.empty())
    RemoveStaleSettingsTemporaries(FOptions.Profile / "PluginsData");
  if (FOptions.ProgressOnStderr)
    FProgressLine = std::make_unique<ProgressLine>(ProgressLine::StderrIsTerminal());
  // The real host names its profiles in its environment, where plugins keep their own files.
  if (!FOptions.Profile.empty())
    for (const wchar_t* name : {L"FARPROFILE", L"FARLOCALPROFILE"})
      SetEnvironmentText(name, PathText(FOptions.Profile));
  FTemp = std::make_unique<TempFolder>();
  VtConsoleClearInput();
  ShowTitle(L"{" + FPanel.Directory + L"}");
  BuildTables();
  // The note handler is installed only once CurrentHost points here.
  CurrentHost = this;
  VtConsoleSetNoteHandler(&FarHost::NoteFromConsole);
  // Draws the desktop once so the first step shows a full screen.
  RedrawAll();
}

FarHost::~FarHost() {
  try {
    // Finish may call into the plugin and throw. A destructor must not let that escape.
    Finish();
  } catch (...) {
    // Shutting down: nothing left to tell.
  }
  // Dialogs are freed while the plugin library is still loaded. The library goes next, and only
  // then is the console's note handler removed.
  DialogManager::FreeAll();
  FLibrary.reset();
  if (CurrentHost == this) {
    VtConsoleSetNoteHandler(nullptr);
    CurrentHost = nullptr;
  }
}

FarHost* FarHost::Current() {
  return CurrentHost;
}

const fs::path& FarHost::TempPath() const {
  return FTemp->Path();
}

void FarHost::LoadLanguage() {
  // Without a plugin folder there are no language files to choose from, and FLanguage stays as it
  // was.
  if (FOptions.PluginFolder.empty())
    return;
  FLanguage = SelectLngFile(FOptions.PluginFolder, FOptions.Language);
}

void FarHost::Load() {
  // Loading happens once. A second call leaves the library and the plugin's state untouched.
  if (FLoaded)
    return;
  FLibrary = PluginLibrary::Load(FOptions.PluginFolder);
  FModuleName = PathText(FLibrary->Path());
  // ModuleName points into FModuleName, so that string must outlive every copy of the startup info
  // the plugin keeps.
  FStartupInfo.ModuleName = FModuleName.c_str();
  LoadLanguage();
  ReadGlobalInfo();
  // The plugin's own settings are read now, so that a corrupt profile stops the host here
  // with a clear line instead of surfacing as a refusal deep inside the plugin.
  FSettings->Tree(GuidText(FDescription.Guid), false);
  FLoaded = true;
  // The host builds both tables on its stack for this call: the plugin must copy them.
  PluginStartupInfo info = FStartupInfo;
  FarStandardFunctions functions = FStandardFunctions;
  info.FSF = &functions;
  FLibrary->SetStartupInfoW(&info);
  // The plugin's menus and prefixes are read only after SetStartupInfoW, once the plugin has its
  // tables.
  ReadPluginInfo();
}

// Sets the plugin up without loading a library. FLibrary stays empty, so the CallOpenW-based calls
// return no handle and Finish does not call ExitFARW.
const PluginStartupInfo& FarHost::AttachInProcess(const GUID& guid) {
  LoadLanguage();
  FDescription.Guid = guid;
  FSettings->Tree(GuidText(guid), false);
  FModuleName = PathText(FOptions.PluginFolder / "InProcess.so");
  FStartupInfo.ModuleName = FModuleName.c_str();
  FLoaded = true;
  return FStartupInfo;
}

void FarHost::ReadGlobalInfo() {
  GlobalInfo info{};
  info.StructSize = sizeof(GlobalInfo);
  FLibrary->GetGlobalInfoW(&info);
  const std::wstring name = PathText(FLibrary->Path().filename());
  // Each check throws at its first failure, so only the first problem found is reported.
  const auto reject = [&](const std::wstring& why) {
    throw EHostError(L"plugin " + name + L" rejected: " + why);
  };
  if (info.StructSize == 0)
    reject(L"GetGlobalInfoW left StructSize 0");
  if (Text(info.Title).empty())
    reject(L"GetGlobalInfoW gave no title");
  if (Text(info.Description).empty())
    reject(L"GetGlobalInfoW gave no description");
  if (Text(info.Author).empty())
    reject(L"GetGlobalInfoW gave no author");
  if (IsZero(info.Guid))
    reject(L"GetGlobalInfoW gave the null GUID");
  if (!VersionAtLeast(HostVersion, info.MinFarVersion))
    reject(L"it needs host version " + VersionText(info.MinFarVersion) + L", this host is " +
           VersionText(HostVersion));
  FDescription.Title = info.Title;
  FDescription.Description = info.Description;
  FDescription.Author = info.Author;
  FDescription.Version = info.Version;
  FDescription.MinFarVersion = info.MinFarVersion;
  FDescription.Guid = info.Guid;
}

// Each call replaces the menus, flags and prefix, so later commands use what the plugin answered
// last.
void FarHost::ReadPluginInfo() {
  PluginInfo info{};
  info.StructSize = sizeof(PluginInfo);
  FLibrary->GetPluginInfoW(&info);
  FDescription.Flags = info.Flags;
  FDescription.PluginMenu = MenuOf(info.PluginMenu);
  FDescription.ConfigMenu = MenuOf(info.PluginConfig);
  FDescription.DiskMenu = MenuOf(info.DiskMenu);
  FDescription.CommandPrefix = Text(info.CommandPrefix);
}

// False for a null GUID and before any plugin is loaded or attached.
bool FarHost::IsPluginGuid(const GUID* guid) const {
  return guid && FLoaded && *guid == FDescription.Guid;
}

void FarHost::Report(const std::wstring& line) {
  FTranscript.Note(line);
}

void FarHost::Info() {
  const auto& d = FDescription;
  Report(L"Title: " + d.Title);
  Report(L"Description: " + d.Description);
  Report(L"Author: " + d.Author);
  Report(L"Version: " + VersionText(d.Version));
  Report(L"Minimum host version: " + VersionText(d.MinFarVersion));
  Report(L"GUID: " + GuidText(d.Guid));
  const auto menu = [&](const wchar_t* name, const std::vector<PluginDescription::MenuEntry>& e) {
    Report(std::wstring(name) + L":" + (e.empty() ? L" (none)" : L""));
    for (const auto& entry : e)
      Report(L"  " + entry.Text + L"  " + GuidText(entry.Guid));
  };
  menu(L"Plugin menu", d.PluginMenu);
  menu(L"Config menu", d.ConfigMenu);
  menu(L"Disk menu", d.DiskMenu);
  Report(L"Command prefix: " + (d.CommandPrefix.empty() ? L"(none)" : d.CommandPrefix));
  if (FLanguage)
    Report(L"Language: " + FLanguage->Language + L" (" + PathText(FLanguage->Path.filename()) +
           L")");
}

// Resets the screen to the desktop and the title to the panel directory, then records a "desktop"
// step before the plugin runs.
void FarHost::Begin(const std::wstring& what) {
  Report(L"=== " + what + L" ===");
  RedrawAll();
  ShowTitle(L"{" + FPanel.Directory + L"}");
  Step(L"desktop");
}

HANDLE FarHost::CallOpenW(OPENFROM from, const GUID* guid, intptr_t data) {
  OpenInfo info{};
  info.StructSize = sizeof(OpenInfo);
  info.OpenFrom = from;
  info.Guid = guid;
  info.Data = data;
  return FLibrary ? FLibrary->OpenW(&info) : nullptr;
}

HANDLE FarHost::OpenFromMenu(size_t entry) {
  const auto& picked = MenuEntryAt(FDescription.PluginMenu, entry, L"plugin-menu");
  Begin(L"plugin menu: " + picked.Text);
  // A local copy, so the pointer handed to OpenW stays valid for the whole call.
  const GUID guid = picked.Guid;
  HANDLE result = CallOpenW(OPEN_PLUGINSMENU, &guid, 0);
  Report(L"OpenW returned " + std::wstring(result ? L"a handle" : L"no handle"));
  return result;
}

intptr_t FarHost::Configure(size_t entry) {
  const auto& picked = MenuEntryAt(FDescription.ConfigMenu, entry, L"configuration-menu");
  Begin(L"plugin configuration: " + picked.Text);
  ConfigureInfo info{};
  info.StructSize = sizeof(ConfigureInfo);
  const GUID guid = picked.Guid;
  info.Guid = &guid;
  const intptr_t result = FLibrary ? FLibrary->ConfigureW(&info) : 0;
  Report(L"ConfigureW returned " + std::to_wstring(result));
  // Only a non-zero result counts as success and makes the host re-read the menus and prefix.
  if (result && FLibrary) {
    // The host saves its plugin cache after a successful configuration: it asks for the menus
    // and prefixes again and uses them from now on.
    ReadPluginInfo();
    Report(L"host asked GetPluginInfoW again: prefix " +
           (FDescription.CommandPrefix.empty() ? L"(none)" : FDescription.CommandPrefix));
  }
  return result;
}

HANDLE FarHost::OpenCommandLine(const std::wstring& text) {
  // The host asks a loaded plugin for its prefixes before it matches a command line, and hands
  // the plugin what follows "prefix:", unless the plugin asks for the full line.
  if (FLibrary)
    ReadPluginInfo();
  std::wstring rest;
  const std::wstring& prefixes = FDescription.CommandPrefix;
  const bool matched = MatchCommandLinePrefix(prefixes, text, rest);
  if (!matched)
    throw EHostError(L"command line \"" + text + L"\" does not start with the plugin's prefix (" +
                     (prefixes.empty() ? L"it has none" : prefixes + L":") + L")");
  Begin(L"command line: " + text);
  // passed lives until OpenW returns, which keeps line.CommandLine valid for the call.
  const std::wstring passed = (FDescription.Flags & PF_FULLCMDLINE) ? text : rest;
  OpenCommandLineInfo line{};
  line.StructSize = sizeof(OpenCommandLineInfo);
  line.CommandLine = passed.c_str();
  HANDLE result = CallOpenW(OPEN_COMMANDLINE, nullptr, reinterpret_cast<intptr_t>(&line));
  Report(L"OpenW returned " + std::wstring(result ? L"a handle" : L"no handle"));
  return result;
}

HANDLE FarHost::OpenFromMacro(const std::vector<MacroArg>& args) {
  // values owns the FarMacroCall handed to OpenW and must outlive the call.
  MacroValues values(args);
  std::wstring described;
  for (size_t i = 0; i < values.Info()->Count; ++i)
    described += (i ? L" " : L"") + MacroValues::Describe(values.Info()->Values[i]);
  Begin(L"macro call: " + described);
  HANDLE result = CallOpenW(OPEN_FROMMACRO, nullptr, reinterpret_cast<intptr_t>(values.Info()));
  // What the macro sees: null is false (the call failed), INVALID_HANDLE_VALUE or a small
  // number true, a real pointer a FarMacroCall whose values the macro receives.
  ResultLog* log = ResultLog::Current();
  if (!result) {
    Report(L"OpenW returned 0 (macro result: false)");
    if (log)
      log->MacroValue(L"b:0");
  } else if (reinterpret_cast<uintptr_t>(result) < 0x10000 || result == INVALID_HANDLE_VALUE) {
    Report(L"OpenW returned " + std::to_wstring(reinterpret_cast<intptr_t>(result)) +
           L" (macro result: true)");
    if (log)
      log->MacroValue(L"b:1");
  } else {
    auto* call = static_cast<FarMacroCall*>(result);
    std::wstring values_;
    // A result that is a real FarMacroCall has its values both reported and logged, one by one.
    for (size_t i = 0; call->Values && i < call->Count; ++i) {
      const std::wstring value = MacroValues::Describe(call->Values[i]);
      values_ += (i ? L" " : L"") + value;
      if (log)
        log->MacroValue(value);
    }
    Report(L"OpenW returned values (macro result: " + values_ + L")");
    // The callback runs after the values have been read, letting the plugin release them.
    if (call->Callback)
      call->Callback(call->CallbackData, call->Values, call->Count);
  }
  return result;
}

void FarHost::Finish() {
  // A queued resize is taken first. If drawing is still stopped after that, it resumes here and
  // the transcript says so.
  if (FDrawingStopped) {
    TakeQueuedResize();
    if (FDrawingStopped) {
      FDrawingStopped = false;
      FTranscript.Note(L"host: the operation has ended: drawing resumes");
    }
  }
  // CloseEditor(0, ...) removes the first window each time, until none remain.
  while (!FEditors.empty())
    CloseEditor(0, L"host closes the editor window");
  // FExited makes ExitFARW run at most once, even when Finish runs again from the destructor.
  if (FLoaded && FLibrary && !FExited) {
    FExited = true;
    ExitInfo info{};
    info.StructSize = sizeof(ExitInfo);
    FLibrary->ExitFARW(&info);
  }
}

INPUT_RECORD FarHost::NextKey() {
  // Order: a pending resize, then synchronization requests, then a key typed on the live display,
  // then the script.
  TakeQueuedResize();
  DeliverSynchro();
  if (FDisplay)
    if (const auto key = InteractiveKey())
      return *key;
  INPUT_RECORD key{};
  if (FKeys->Next(key))
    return key;
  // A plugin that keeps asking after the script has run out would hang a headless run: say so
  // and stop instead.
  if (++FKeysAfterEnd > 1000) {
    std::fputs("farhost: the key script ran out and the plugin keeps asking for keys\n", stderr);
    std::_Exit(3);
  }
  return MakeKey(VK_ESCAPE, 27);
}

void FarHost::TypeAhead() {
  FKeys->TypeAhead();
}

void FarHost::SetKeySource(std::unique_ptr<KeySource> keys) {
  // A null source is ignored. A new source restarts the count of requests past its end.
  if (keys) {
    FKeys = std::move(keys);
    FKeysAfterEnd = 0;
  }
}

void FarHost::Step(const std::wstring& what) {
  // A redraw asked for earlier is done first, so the step records the current picture.
  if (FRedrawPending) {
    FRedrawPending = false;
    RedrawAll();
  }
  wchar_t title[512];
  // The title is read back from the console, up to 512 characters, rather than taken from
  // FTitleWritten.
  const size_t length = VtConsoleGetTitle(title, 512);
  FTranscript.Step(what, FScreen, std::wstring(title, length));
  if (FDisplay && !FDrawingStopped)
    FDisplay->Show(FScreen);
}

std::wstring FarHost::ConsoleTitle(const std::wstring& text, const std::wstring& language) {
  // The real host's default title addons, "%Ver %Platform %Admin" trimmed on the right: the
  // version as major.minor.build.revision with its stage, the platform, and the host's own
  // message for an elevated process in its language (far/constitle.cpp).
  std::wstring title = text + L" - Far " + std::to_wstring(HostVersion.Major) + L"." +
                       std::to_wstring(HostVersion.Minor) + L"." +
                       std::to_wstring(HostVersion.Build) + L"." +
                       std::to_wstring(HostVersion.Revision) + L" (Private) x64";
  if (RunsElevated())
    title += EqualsNoCase(language, L"Russian") ? L" Администратор" : L" Administrator";
  return title;
}

void FarHost::ShowTitle(const std::wstring& text) {
  const std::wstring title = ConsoleTitle(text, FOptions.Language);
  // Writes to the console only when the full title differs from the last one written.
  if (title == FTitleWritten)
    return;
  FTitleWritten = title;
  VtConsoleSetTitle(title.c_str());
}

// Ids only grow. RedrawAll runs the draw callbacks in push order, so later windows cover earlier
// ones.
int FarHost::PushWindow(std::function<void(CellScreen&)> draw) {
  FWindows.emplace_back(FNextWindow, std::move(draw));
  return FNextWindow++;
}

void FarHost::PopWindow(int id) {
  // Removes by id, so popping an id that is already gone does nothing.
  std::erase_if(FWindows, [id](const auto& window) { return window.first == id; });
  // A window that was open during a resize put back a background of the old size.
  if (FDisplay && id < FFirstWindowAfterResize) {
    RedrawAll();
    FDisplay->Show(FScreen);
  }
}

void FarHost::RedrawAll() {
  auto& s = FScreen;
  const int w = s.Width(), h = s.Height();
  s.Fill(0, 0, w - 1, h - 1, L' ', CellColor::Desktop);
  // One panel over the whole width: the active panel with its directory and items.
  const int bottom = h - 3;
  s.Fill(0, 0, w - 1, bottom, L' ', CellColor::Panel);
  s.Frame(0, 0, w - 1, bottom, BoxStyle::Double, CellColor::Panel, FPanel.Directory);
  const int rows = bottom - 1;
  // Scrolls so the cursor sits on the last visible row. With h 25 there are 21 rows, and Current
  // 30 shows items 10 to 30.
  const size_t first = FPanel.Current >= static_cast<size_t>(rows)
                           ? FPanel.Current - static_cast<size_t>(rows) + 1
                           : 0;
  for (int row = 0; row < rows && first + static_cast<size_t>(row) < FPanel.Items.size(); ++row) {
    const size_t index = first + static_cast<size_t>(row);
    const auto& item = FPanel.Items[index];
    std::wstring line = item.Name;
    // 0x10 is the directory bit of the FILE_ATTRIBUTE_ values kept in Attributes.
    const bool folder = item.Attributes & 0x10;
    std::wstring size = folder ? L"<DIR>" : std::to_wstring(item.Size);
    const int width = w - 4;
    // The name is cut so that name, one space and size fit the inner width. With w 40 the width is
    // 36, and a 5-character size leaves 30 characters for the name.
    if (static_cast<int>(line.size() + size.size()) + 1 > width)
      line = line.substr(
          0, static_cast<size_t>(std::max(width - static_cast<int>(size.size()) - 1, 0)));
    // Pads between name and size, so sizes line up on the right edge.
    line += std::wstring(static_cast<size_t>(width) - line.size() - size.size(), L' ') + size;
    const CellColor color = index == FPanel.Current ? CellColor::PanelCursor : CellColor::Panel;
    s.Text(2, 1 + row, line, color);
  }
  s.Text(0, h - 2, FPanel.Directory + L">", CellColor::Desktop);
  DrawNote(s);
  const wchar_t* keys[] = {L"Help",   L"UserMn", L"View",   L"Edit",   L"Copy",
                           L"RenMov", L"MkFold", L"Delete", L"ConfMn", L"Quit"};
  std::wstring bar;
  // Builds the ten labels as "1Help 2UserMn ..." up to "10Quit".
  for (int i = 0; i < 10; ++i)
    bar += std::to_wstring(i + 1) + keys[i] + L" ";
  s.Text(0, h - 1, bar, CellColor::KeyBar);
  // Open windows are drawn last, over the desktop, in the order they were pushed.
  for (auto& window : FWindows)
    window.second(s);
}
