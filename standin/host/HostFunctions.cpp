// The host's function tables: C entry points that find the running host and never throw.
#include <type_traits>

#include "standin/host/DialogManager.h"
#include "standin/host/FarHost.h"

namespace {

// A host function the stand-in does not offer answers as a refusing host: 0, FALSE or null.
template <typename F> struct Refusing;
// Matches a plain function-pointer type and gives a stub with the same signature. The stub ignores
// its arguments and returns a value-initialised R, so 0, FALSE or a null pointer, or nothing when
// R is void.
template <typename R, typename... A> struct Refusing<R (*)(A...)> {
  static R WINAPI Call(A...) {
    if constexpr (!std::is_void_v<R>)
      return R{};
  }
};
// The same for C variadic slots such as sprintf and sscanf, which need the WINAPIV calling
// convention instead of WINAPI.
template <typename R, typename... A> struct Refusing<R (*)(A..., ...)> {
  static R WINAPIV Call(A..., ...) {
    if constexpr (!std::is_void_v<R>)
      return R{};
  }
};

// F is deduced from the slot's own type, so the installed stub always has exactly the pointer type
// the table expects.
template <typename F> void Refuse(F& member) {
  member = &Refusing<F>::Call;
}

// Runs body on the running host; no exception may cross back into the plugin.
template <typename R, typename Body> R Guarded(R failure, Body body) {
  // Returns failure when no host is current, and also when body throws anything. catch (...) stops
  // any exception from unwinding into the plugin's C frames.
  FarHost* host = FarHost::Current();
  if (!host)
    return failure;
  try {
    return body(*host);
  } catch (...) {
    return failure;
  }
}

// A failed Message gives -1, where the other entries give 0, FALSE, null or EEC_OPEN_ERROR. The
// second GUID is accepted but not passed on.
intptr_t WINAPI HostMessage(const GUID* pluginId, const GUID*, FARMESSAGEFLAGS flags,
                            const wchar_t* helpTopic, const wchar_t* const* items,
                            size_t itemsNumber, intptr_t buttonsNumber) {
  return Guarded<intptr_t>(-1, [&](FarHost& h) {
    return h.Message(pluginId, flags, helpTopic, items, itemsNumber, buttonsNumber);
  });
}

BOOL WINAPI HostShowHelp(const wchar_t* moduleName, const wchar_t* topic, FARHELPFLAGS flags) {
  return Guarded<BOOL>(FALSE, [&](FarHost& h) { return h.ShowHelp(moduleName, topic, flags); });
}

const wchar_t* WINAPI HostGetMsg(const GUID* pluginId, intptr_t msgId) {
  return Guarded<const wchar_t*>(nullptr, [&](FarHost& h) { return h.GetMsg(pluginId, msgId); });
}

intptr_t WINAPI HostPanelControl(HANDLE panel, FILE_CONTROL_COMMANDS command, intptr_t param1,
                                 void* param2) {
  return Guarded<intptr_t>(
      0, [&](FarHost& h) { return h.PanelControl(panel, command, param1, param2); });
}

HANDLE WINAPI HostSaveScreen(intptr_t x1, intptr_t y1, intptr_t x2, intptr_t y2) {
  return Guarded<HANDLE>(nullptr, [&](FarHost& h) { return h.SaveScreen(x1, y1, x2, y2); });
}

void WINAPI HostRestoreScreen(HANDLE screen) {
  // Guarded needs a return type, so the void entries wrap their call in a lambda returning a dummy
  // 0 and drop the result.
  Guarded<int>(0, [&](FarHost& h) {
    h.RestoreScreen(screen);
    return 0;
  });
}

void WINAPI HostFreeScreen(HANDLE screen) {
  Guarded<int>(0, [&](FarHost& h) {
    h.FreeScreen(screen);
    return 0;
  });
}

intptr_t WINAPI HostEditor(const wchar_t* fileName, const wchar_t* title, intptr_t x1, intptr_t y1,
                           intptr_t x2, intptr_t y2, EDITOR_FLAGS flags, intptr_t startLine,
                           intptr_t startChar, uintptr_t codePage) {
  // Failure is EEC_OPEN_ERROR, so a plugin reads a missing host or a thrown exception as an editor
  // that could not open its file.
  return Guarded<intptr_t>(EEC_OPEN_ERROR, [&](FarHost& h) {
    return h.Editor(fileName, title, x1, y1, x2, y2, flags, startLine, startChar, codePage);
  });
}

intptr_t WINAPI HostEditorControl(intptr_t editorId, EDITOR_CONTROL_COMMANDS command,
                                  intptr_t param1, void* param2) {
  return Guarded<intptr_t>(
      0, [&](FarHost& h) { return h.EditorControl(editorId, command, param1, param2); });
}

intptr_t WINAPI HostAdvControl(const GUID* pluginId, ADVANCED_CONTROL_COMMANDS command,
                               intptr_t param1, void* param2) {
  return Guarded<intptr_t>(
      0, [&](FarHost& h) { return h.AdvControl(pluginId, command, param1, param2); });
}

intptr_t WINAPI HostSettingsControl(HANDLE handle, FAR_SETTINGS_CONTROL_COMMANDS command,
                                    intptr_t param1, void* param2) {
  return Guarded<intptr_t>(
      0, [&](FarHost& h) { return h.SettingsControl(handle, command, param1, param2); });
}

size_t WINAPI HostMkTemp(wchar_t* dest, size_t destSize, const wchar_t* prefix) {
  return Guarded<size_t>(0, [&](FarHost& h) { return h.MkTemp(dest, destSize, prefix); });
}

BOOL WINAPI HostCopyToClipboard(FARCLIPBOARD_TYPE type, const wchar_t* data) {
  return Guarded<BOOL>(FALSE, [&](FarHost& h) { return h.CopyToClipboard(type, data); });
}

} // namespace

// Rebuilds both tables from zero and sets StructSize on each. Every slot named here either gets a
// host entry or a refusing stub, so a plugin calling one of those slots gets 0 instead of jumping
// through a null pointer. Among the standard functions only CopyToClipboard and MkTemp do real
// work.
void FarHost::BuildTables() {
  auto& f = FStandardFunctions;
  f = FarStandardFunctions{};
  f.StructSize = sizeof(FarStandardFunctions);
  Refuse(f.atoi);
  Refuse(f.atoi64);
  Refuse(f.itoa);
  Refuse(f.itoa64);
  Refuse(f.sprintf);
  Refuse(f.sscanf);
  Refuse(f.qsort);
  Refuse(f.bsearch);
  Refuse(f.snprintf);
  Refuse(f.LIsLower);
  Refuse(f.LIsUpper);
  Refuse(f.LIsAlpha);
  Refuse(f.LIsAlphanum);
  Refuse(f.LUpper);
  Refuse(f.LLower);
  Refuse(f.LUpperBuf);
  Refuse(f.LLowerBuf);
  Refuse(f.LStrupr);
  Refuse(f.LStrlwr);
  Refuse(f.LStricmp);
  Refuse(f.LStrnicmp);
  Refuse(f.Unquote);
  Refuse(f.LTrim);
  Refuse(f.RTrim);
  Refuse(f.Trim);
  Refuse(f.TruncStr);
  Refuse(f.TruncPathStr);
  Refuse(f.QuoteSpaceOnly);
  Refuse(f.PointToName);
  Refuse(f.GetPathRoot);
  Refuse(f.AddEndSlash);
  f.CopyToClipboard = HostCopyToClipboard;
  Refuse(f.PasteFromClipboard);
  Refuse(f.FarInputRecordToName);
  Refuse(f.FarNameToInputRecord);
  Refuse(f.XLat);
  Refuse(f.GetFileOwner);
  Refuse(f.GetNumberOfLinks);
  Refuse(f.FarRecursiveSearch);
  f.MkTemp = HostMkTemp;
  Refuse(f.ProcessName);
  Refuse(f.MkLink);
  Refuse(f.ConvertPath);
  Refuse(f.GetReparsePointInfo);
  Refuse(f.GetCurrentDirectory);
  Refuse(f.FormatFileSize);
  Refuse(f.FarClock);
  Refuse(f.CompareStrings);
  Refuse(f.DetectCodePage);

  auto& i = FStartupInfo;
  i = PluginStartupInfo{};
  i.StructSize = sizeof(PluginStartupInfo);
  // Points into FModuleName's buffer, so it stays valid only while FModuleName is left unchanged.
  i.ModuleName = FModuleName.c_str();
  Refuse(i.Menu);
  i.Message = HostMessage;
  i.GetMsg = HostGetMsg;
  i.PanelControl = HostPanelControl;
  i.SaveScreen = HostSaveScreen;
  i.RestoreScreen = HostRestoreScreen;
  Refuse(i.GetDirList);
  Refuse(i.GetPluginDirList);
  Refuse(i.FreeDirList);
  Refuse(i.FreePluginDirList);
  Refuse(i.Viewer);
  i.Editor = HostEditor;
  Refuse(i.Text);
  i.EditorControl = HostEditorControl;
  // Points at the host's own FStandardFunctions member, so the plugin sees the table filled above
  // for as long as this host object exists.
  i.FSF = &FStandardFunctions;
  i.ShowHelp = HostShowHelp;
  i.AdvControl = HostAdvControl;
  Refuse(i.InputBox);
  Refuse(i.ColorDialog);
  // The dialog entries are DialogManager's functions set directly, without the Guarded wrappers
  // used for the host's other entries.
  i.DialogInit = DialogManager::DialogInit;
  i.DialogRun = DialogManager::DialogRun;
  i.DialogFree = DialogManager::DialogFree;
  i.SendDlgMessage = DialogManager::SendDlgMessage;
  i.DefDlgProc = DialogManager::DefDlgProc;
  Refuse(i.ViewerControl);
  Refuse(i.PluginsControl);
  Refuse(i.FileFilterControl);
  Refuse(i.RegExpControl);
  Refuse(i.MacroControl);
  i.SettingsControl = HostSettingsControl;
  i.FreeScreen = HostFreeScreen;
}
