// The stand-in host: loads a plugin folder as the real host does and serves its function tables.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/far3/Far3.h"
#include "standin/host/CellScreen.h"
#include "standin/host/DirectoryPanel.h"
#include "standin/host/KeySource.h"
#include "standin/host/LngFile.h"
#include "standin/host/MacroArgs.h"
#include "standin/host/Transcript.h"

class PluginLibrary;
struct HelpFile;
class SettingsStore;
class ProgressLine;
class TempFolder;
struct HostSettingsSession;
struct EditorWindow;

// The real host's version (build 6730, built without a release type, hence "Private"): what
// ACTL_GETFARMANAGERVERSION gives, what a plugin's MinFarVersion is held against, and what the
// console title shows.
inline constexpr VersionInfo HostVersion{3, 0, 0, 6730, VS_PRIVATE};

// Where interactive mode shows the host's screen (a terminal), and the size it offers.
class HostDisplay {
public:
  virtual ~HostDisplay() = default;
  virtual void Show(const CellScreen& screen) = 0;
  // The display's size in cells; false when it cannot say.
  virtual bool Size(int& width, int& height) const = 0;
};

struct HostOptions {
  std::filesystem::path PluginFolder; // the library and its .lng files
  std::filesystem::path Profile;      // settings live in <Profile>/PluginsData
  std::wstring Language = L"English";
  int Width = 80;
  int Height = 25;
  std::wstring Keys; // a key script (KeyScript.h)
  // The active panel; the current directory when not given.
  std::optional<std::filesystem::path> PanelDirectory;
  std::wstring PanelCurrent;
  // Items of the panel selected before the plugin is called (Insert in the real host).
  std::vector<std::wstring> PanelSelected;
  PanelMode PanelKind = PanelMode::File;
  // The panel's column types ("N,<VT>,S"): content columns ("<Name>") are asked of the plugin
  // when the panel is drawn with them (ShowPanelColumns).
  std::wstring ColumnTypes;
  // Progress boxes also as a line on stderr (ProgressLine.h).
  bool ProgressOnStderr = false;
};

// What `info` prints and tests read: the plugin's global and menu information, copied.
struct PluginDescription {
  std::wstring Title, Description, Author;
  VersionInfo Version{}, MinFarVersion{};
  GUID Guid{};
  struct MenuEntry {
    std::wstring Text;
    GUID Guid{};
  };
  std::vector<MenuEntry> PluginMenu, ConfigMenu, DiskMenu;
  std::wstring CommandPrefix;
  PLUGIN_FLAGS Flags = 0;
};

// One host per process at a time (the host functions are plain C entry points that find it
// through Current()). Every failure of what the user handed over raises EHostError with one line;
// host functions called by the plugin never raise and answer as the real host does.
class FarHost {
public:
  explicit FarHost(HostOptions options);
  ~FarHost();
  FarHost(const FarHost&) = delete;
  FarHost& operator=(const FarHost&) = delete;

  // The host that is running, or none.
  static FarHost* Current();

  // Loads the plugin folder: language file, library, exports, GetGlobalInfoW (validated as the
  // host does), the plugin's settings, SetStartupInfoW and GetPluginInfoW.
  void Load();
  // Tests with a plugin object linked into the test program: the host keeps guid as the plugin's
  // identity, reads the .lng files of PluginFolder when it is set, and hands out its tables.
  const PluginStartupInfo& AttachInProcess(const GUID& guid);

  const PluginDescription& Description() const { return FDescription; }

  // The commands of farhost. Each draws the desktop first and closes what the plugin left open
  // (editor windows) at the end, all in the transcript.
  void Info();
  HANDLE OpenFromMenu(size_t entry = 0);
  intptr_t Configure(size_t entry = 0);
  // text as typed on the command line, prefix included ("vt:file.txt").
  HANDLE OpenCommandLine(const std::wstring& text);
  HANDLE OpenFromMacro(const std::vector<MacroArg>& args);
  // The panel drawn in the column types of the options, its folder read anew: the content
  // columns asked of the plugin as the host asks them (HostColumns.cpp), one transcript line
  // per item. Nothing without column types.
  void ShowPanelColumns();
  // Closes the editor windows the plugin left open (deleting files as asked) and calls ExitFARW.
  void Finish();

  // Interactive mode: keys come from keys and every step is shown on display (which must
  // outlive the host). A non-modal editor window then takes the keys while it is open, as the
  // host's window manager gives them to the topmost window: the person scrolls and closes it.
  // A change of the display's size resizes the screen and reaches the running dialog.
  void SetInteractive(std::unique_ptr<KeySource> keys, HostDisplay& display);

  // The console gets a new size while the plugin holds the main thread (tests; a terminal's
  // resize does the same in interactive mode): the host's next screen flush stops drawing and
  // queues a window-size record for its own loop, which resumes drawing when it reads it.
  void ResizeDuringOperation(int width, int height);
  bool DrawingStopped() const { return FDrawingStopped; }
  // Runs, on this (the main) thread, what the plugin's threads asked for with ACTL_SYNCHRO: the
  // host does so in its loops, between keys. The number of events delivered.
  size_t DeliverSynchro();
  // Tests with a plugin linked in: where ACTL_SYNCHRO events go without a library.
  void SetSynchroHandler(FARPROCESSSYNCHROEVENTW handler) { FSynchroHandler = handler; }

  // --- for the host's own parts (message boxes, dialog manager, editor) ---
  CellScreen& Screen() { return FScreen; }
  Transcript& GetTranscript() { return FTranscript; }
  // The next key for a box, dialog or editor window. Esc once the key source has run out.
  INPUT_RECORD NextKey();
  // Replaces the key script given in the options: a test may answer each request itself, or a
  // terminal mode read real keys.
  void SetKeySource(std::unique_ptr<KeySource> keys);
  // Keys typed "during" an operation go to the console queue now (see ScriptKeySource).
  void TypeAhead();
  // Records the screen as it is now, with the console title.
  void Step(const std::wstring& what);
  // Windows that stay drawn across a full redraw (ACTL_REDRAWALL), bottom first: a modal box or
  // dialog pushes its drawing while it runs and pops it when it closes.
  int PushWindow(std::function<void(CellScreen&)> draw);
  void PopWindow(int id);
  // Draws the desktop (panel, key bar) and every pushed window.
  void RedrawAll();
  // The console title of the window the host has just shown (the panels' "{folder}", a
  // dialog's or box's first text, "edit NAME"), as ConsoleTitle() makes it. The host writes it
  // only when its own copy of the title changes, so a title the plugin set itself stays until
  // the host shows something else (far/scrbuf.cpp, far/dialog.cpp, far/fileedit.cpp).
  void ShowTitle(const std::wstring& text);
  // "TEXT - Far 3.0.6730.0 (Private) x64", the title the host writes for text, with the host's
  // word for "Administrator" after it when the process runs elevated (as under Wine it always
  // does).
  static std::wstring ConsoleTitle(const std::wstring& text,
                                   const std::wstring& language = L"English");
  bool IsPluginGuid(const GUID* guid) const;
  const PanelSnapshot& Panel() const { return FPanel; }
  const std::filesystem::path& TempPath() const;

  // --- the host functions (the C entry points in HostFunctions.cpp forward here) ---
  const wchar_t* GetMsg(const GUID* pluginId, intptr_t msgId);
  intptr_t Message(const GUID* pluginId, FARMESSAGEFLAGS flags, const wchar_t* helpTopic,
                   const wchar_t* const* items, size_t itemsNumber, intptr_t buttonsNumber);
  BOOL ShowHelp(const wchar_t* moduleName, const wchar_t* topic, FARHELPFLAGS flags);
  // F1 in a box or dialog of the plugin: the topic in the plugin's own help file; a topic
  // starting with ':' is the host's own help, which the stand-in does not have.
  void ShowPluginHelp(const std::wstring& topic);
  intptr_t SettingsControl(HANDLE handle, FAR_SETTINGS_CONTROL_COMMANDS command, intptr_t param1,
                           void* param2);
  intptr_t PanelControl(HANDLE panel, FILE_CONTROL_COMMANDS command, intptr_t param1, void* param2);
  // How often the plugin called PanelControl with command (tests: what a request costs).
  size_t PanelControlCalls(FILE_CONTROL_COMMANDS command) const;
  intptr_t AdvControl(const GUID* pluginId, ADVANCED_CONTROL_COMMANDS command, intptr_t param1,
                      void* param2);
  HANDLE SaveScreen(intptr_t x1, intptr_t y1, intptr_t x2, intptr_t y2);
  void RestoreScreen(HANDLE screen);
  void FreeScreen(HANDLE screen);
  intptr_t Editor(const wchar_t* fileName, const wchar_t* title, intptr_t x1, intptr_t y1,
                  intptr_t x2, intptr_t y2, EDITOR_FLAGS flags, intptr_t startLine,
                  intptr_t startChar, uintptr_t codePage);
  intptr_t EditorControl(intptr_t editorId, EDITOR_CONTROL_COMMANDS command, intptr_t param1,
                         void* param2);
  size_t MkTemp(wchar_t* dest, size_t destSize, const wchar_t* prefix);
  // Notes the text in the transcript ("clipboard: TEXT"); the system's clipboard is left alone.
  BOOL CopyToClipboard(FARCLIPBOARD_TYPE type, const wchar_t* data);
  // A one-line note to the person (HostNote.cpp): on the command line's row of the screen, so it
  // is seen in a terminal, and in the transcript.
  void ShowNote(const std::wstring& note);
  static void NoteFromConsole(const wchar_t* text);

private:
  void BuildTables();
  void LoadLanguage();
  void ReadGlobalInfo();
  void ReadPluginInfo();
  void Begin(const std::wstring& what);
  // Calls the plugin's OpenW with an OpenInfo of these fields; no handle without a plugin.
  HANDLE CallOpenW(OPENFROM from, const GUID* guid, intptr_t data);
  void Report(const std::wstring& line);
  void DrawEditor(const EditorWindow& window);
  void CloseEditor(size_t index, const std::wstring& why);
  // Interactive mode (HostInteractive.cpp): the next key for the host's loops, none when the
  // key source has run dry; the screen at a new size; the topmost editor window until closed.
  std::optional<INPUT_RECORD> InteractiveKey();
  bool NextRecord(INPUT_RECORD& record);
  bool ConsoleResized(int width, int height);
  void ViewEditor(size_t index);
  // The help viewer (HostHelp.cpp): the topic of the folder's help file for the host's language
  // until the user closes it; false, with a note, when there is no such topic.
  bool OpenHelp(const std::filesystem::path& folder, const std::wstring& topic);
  void RunHelp(const HelpFile& file, std::wstring topic);
  // The screen flush during an operation (a box without buttons) and the host's own loop
  // taking the window-size record that flush queued.
  void FlushDuringOperation();
  void TakeQueuedResize();
  intptr_t SettingsGet(HostSettingsSession& session, FarSettingsItem& item);
  intptr_t SettingsSet(HostSettingsSession& session, const FarSettingsItem& item);
  intptr_t SettingsSubkey(HostSettingsSession& session, const FarSettingsValue& value, bool create);
  intptr_t SettingsDelete(HostSettingsSession& session, const FarSettingsValue& value);
  intptr_t PanelItem(size_t index, FarGetPluginPanelItem* item);
  intptr_t PanelDirectory(intptr_t size, FarPanelDirectory* directory);

  HostOptions FOptions;
  CellScreen FScreen;
  Transcript FTranscript;
  std::unique_ptr<KeySource> FKeys;
  int FKeysAfterEnd = 0;
  PanelSnapshot FPanel;
  // The selected items' indexes in panel order: the panel never changes once the host is made.
  std::vector<size_t> FSelected;
  std::map<int, size_t> FPanelCalls;
  std::optional<LngFile> FLanguage;
  std::unique_ptr<PluginLibrary> FLibrary;
  std::unique_ptr<SettingsStore> FSettings;
  std::unique_ptr<ProgressLine> FProgressLine;
  std::wstring FNote;
  void DrawNote(CellScreen& screen) const;
  std::unique_ptr<TempFolder> FTemp;
  PluginDescription FDescription;
  bool FLoaded = false;
  bool FExited = false;
  std::wstring FModuleName;
  PluginStartupInfo FStartupInfo{};
  FarStandardFunctions FStandardFunctions{};
  std::map<std::uintptr_t, ScreenPatch> FSavedScreens;
  std::uintptr_t FNextScreen = 0x1000;
  std::map<std::uintptr_t, std::unique_ptr<HostSettingsSession>> FSettingsSessions;
  std::uintptr_t FNextSettings = 0x2000;
  std::vector<std::pair<int, std::function<void(CellScreen&)>>> FWindows;
  int FNextWindow = 1;
  std::vector<std::unique_ptr<EditorWindow>> FEditors;
  intptr_t FNextEditorId = 1;
  HostDisplay* FDisplay = nullptr;
  // After a resize: windows pushed before it saved a background of the old size, and a dialog
  // lays itself out again only after it hears of the resize, so the screen is redrawn whole.
  bool FRedrawPending = false;
  std::optional<std::pair<int, int>> FPendingResize;
  bool FDrawingStopped = false;
  // ACTL_SYNCHRO may come from any thread: the only host state shared with them.
  std::mutex FSynchroLock;
  std::vector<void*> FSynchroQueue;
  FARPROCESSSYNCHROEVENTW FSynchroHandler = nullptr;
  int FFirstWindowAfterResize = 0;
  // The last title the host wrote.
  std::wstring FTitleWritten;
};

// Whether text ("prefix:rest") starts with one of the ':'-separated prefixes, giving what
// follows the colon. Only "prefix:" counts ("vt file" does not), and never text the host reads
// as a path: a drive letter, a device name, or text starting with "/" or "\".
bool MatchCommandLinePrefix(const std::wstring& prefixes, const std::wstring& text,
                            std::wstring& rest);

// The GUID in its usual text form, upper case in braces.
std::wstring GuidText(const GUID& guid);
