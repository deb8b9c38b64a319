// The framework's root classes, its exceptions and the class-level services that reach the host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/far3/Far3.h"
#include "platform/Exception.h"
#include "platform/Format.h"

// The texts the framework itself needs; the plugin answers them from its language files.
enum TFarStandardMessage { fsmTitle, fsmException, fsmOK, fsmCancel, fsmYes, fsmNo };

VT_DECLARE_EXCEPTION(EFarError, Exception);
VT_DECLARE_EXCEPTION(EFarPluginError, EFarError);

// Ends an operation without a word: the guard and the report dialog drop it silently.
class ESilentAbort : public Exception {
public:
  ESilentAbort() : Exception(L"Operation aborted") {}
  std::wstring ClassName() const override { return L"ESilentAbort"; }
};

// What the module's services answer from: the host's function table, the plugin's GUID and the
// plugin's own answers. The plugin object registers itself as this (TFarPlugin::Initialize), so
// the services know it by what they need of it, not by its class.
class TFarModuleOwner {
public:
  virtual ~TFarModuleOwner() = default;
  virtual const PluginStartupInfo& OwnerStartupInfo() const noexcept = 0;
  virtual const GUID* OwnerGuid() const noexcept = 0;
  virtual const wchar_t* DefaultHelpTopic() = 0;
  virtual void WriteLog(const std::wstring& Line) = 0;
  virtual std::wstring GetStandardMessage(TFarStandardMessage Kind) = 0;
};

// Groups the services every framework class and the plugin use to reach the host. They need no
// instance: they work through the registered owner, and raise EFarPluginError when none is.
class TFarModule {
public:
  virtual ~TFarModule() = default;

  static bool HasPlugin() noexcept;
  // The plugin's copy of the host's function table; every host call goes through it.
  static const PluginStartupInfo& StartupInfo();
  // The plugin's GUID for host calls that take a pointer to it; the pointer stays valid.
  static const GUID* PluginGuidPtr();
  // The help topic of the plugin's boxes that name none of their own (DefaultHelpTopic).
  static const wchar_t* PluginHelpTopic();

  static void Log(const std::wstring& Line);
  template <typename... Args> static void LogFmt(const std::wstring& Format, const Args&... args) {
    std::wstring Line;
    try {
      Line = FormatText(Format, args...);
    } catch (const EFormatError&) {
      Line = L"Invalid log message: " + Format;
    }
    Log(Line);
  }

  // A heap copy of Text for the host to keep (menus, plugin information, dialog and list
  // items); it stays valid until FreeHostString.
  static wchar_t* HostString(const std::wstring& Text);
  static void FreeHostString(wchar_t*& P) noexcept;
  // A copy of a host text; null gives the empty string.
  static std::wstring FromHostString(const wchar_t* P);
  static std::wstring FromHostString(const wchar_t* P, size_t Length);
  // S's characters for a host call; valid while S is unchanged.
  static const wchar_t* ToHostString(const std::wstring& S) noexcept { return S.c_str(); }

  // A fresh temporary file name from the host (the file itself is not created).
  static std::wstring TempFileName();

  static std::wstring GetMessageText(intptr_t MsgId);
  static std::wstring StandardMessage(TFarStandardMessage Kind);
  // Shows a host box: Lines[0] is the title, the last Buttons lines the buttons. Returns the
  // chosen button counted from 0, or -1 when dismissed; with no buttons it returns at once.
  // F1 in the box opens HelpTopic of the plugin's help file (the plugin's DefaultHelpTopic when
  // none is named).
  static intptr_t Message(const std::vector<std::wstring>& Lines, FARMESSAGEFLAGS Flags,
                          intptr_t Buttons, const wchar_t* HelpTopic = nullptr);
  static intptr_t ShowMessage(const std::wstring& Text);
  static intptr_t ShowError(const std::wstring& Text);

  // Called after every box with buttons has closed: such a box has painted over any progress
  // box, so the progress boxes set it to mark themselves for a full redraw.
  inline static void (*OnBoxClosed)() = nullptr;

protected:
  // Registers the owner the services answer from; none ends the registration.
  static void SetOwner(TFarModuleOwner* Owner) noexcept;
};

// The base of the framework's service classes (settings, screen, panel, progress, dialogs...).
class TFarCommonModule : public TFarModule {};

// Cuts a text into lines at CR, LF or CR LF; a break at the very end gives no empty last line.
std::vector<std::wstring> SplitLines(const std::wstring& Text);
