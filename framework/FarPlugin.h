// The plugin object the entry points forward to, its registration and its cached records.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/FarModule.h"
#include "platform/ModuleVersion.h"

class TFarPlugin : public TFarModule, public TFarModuleOwner {
public:
  struct TFarPluginMenuItem {
    std::wstring Text;
    GUID Guid;
  };
  using TFarPluginMenu = std::vector<TFarPluginMenuItem>;

  TFarPlugin();
  ~TFarPlugin() override;
  TFarPlugin(const TFarPlugin&) = delete;
  TFarPlugin& operator=(const TFarPlugin&) = delete;

  virtual GUID GetGuid() = 0;
  // Returns the title; gives the description and the author.
  virtual std::wstring GetPluginInfo(std::wstring& Description, std::wstring& Author) = 0;
  virtual void GetMenus(PLUGIN_FLAGS& Flags, TFarPluginMenu& PluginMenu, TFarPluginMenu& ConfigMenu,
                        TFarPluginMenu& DiskMenu, std::wstring& CommandPrefix) = 0;
  virtual HANDLE Open(OPENFROM OpenFrom, const GUID* Guid, intptr_t Data) = 0;
  virtual VersionInfo GetMinFarVersion();
  virtual void Startup();
  virtual void Exit();
  virtual bool Configure(const GUID* Guid);
  void WriteLog(const std::wstring& Line) override;
  std::wstring GetStandardMessage(TFarStandardMessage Kind) override;
  // The help topic F1 opens in a box that names none (Message without a topic); none by default.
  const wchar_t* DefaultHelpTopic() override;
  virtual VersionInfo GetPluginVersion();

  // Content columns: whether the plugin serves any of the column names the host asks about, and
  // one item's values (Path as the host gives it, "\\?\" first). ContentData sets a
  // HostString in Values[i] for each name it serves and gives true when it set any; it is
  // called for every item drawn, on the main thread, so it answers from memory.
  virtual bool ContentFields(const std::vector<std::wstring_view>& Names);
  virtual bool ContentData(const wchar_t* Path, const std::vector<std::wstring_view>& Names,
                           const wchar_t** Values);
  // Frees what ContentData set.
  static void FreeContentData(const wchar_t** Values, size_t Count) noexcept;

  // The registered plugin object; raises EFarPluginError when none is registered.
  static TFarPlugin& Plugin();
  // Registers the one plugin object, also as the owner of the module's services; a second
  // registration raises and keeps the first.
  static void Initialize(std::unique_ptr<TFarPlugin> Instance);
  // Library unload: clears the registration and destroys the object.
  static void Finalize() noexcept;

  // The bodies of the entry points.
  void FillGlobalInfo(GlobalInfo& Info);
  void CopyStartupInfo(const PluginStartupInfo& Info);
  void FillPluginInfo(PluginInfo& Info);

  PluginStartupInfo StartupInfo{};
  FarStandardFunctions StandardFunctions{};
  bool PluginInfoBuilt = false;
  PluginInfo CachedPluginInfo{};
  // GetGuid's answer, taken once when the object is registered (on the thread that loads the
  // library) and only read afterwards: host calls take a pointer to it from any thread.
  GUID HostGuid{};

private:
  const PluginStartupInfo& OwnerStartupInfo() const noexcept override { return StartupInfo; }
  const GUID* OwnerGuid() const noexcept override { return &HostGuid; }

  // One answer to GetPluginInfoW with the arrays and HostString copies its record points to.
  struct TMenuArrays {
    std::vector<GUID> Guids;
    std::vector<wchar_t*> Strings;
  };
  struct TPluginInfoCopy {
    TPluginInfoCopy() = default;
    TPluginInfoCopy(const TPluginInfoCopy&) = delete;
    TPluginInfoCopy& operator=(const TPluginInfoCopy&) = delete;
    ~TPluginInfoCopy();
    bool SameAs(const TPluginInfoCopy& Other) const;

    TMenuArrays DiskMenu, PluginMenu, ConfigMenu;
    wchar_t* Prefix = nullptr;
    PluginInfo Record{};
  };

  std::unique_ptr<TPluginInfoCopy> BuildPluginInfo();
  void FreePluginInfo() noexcept;

  // The answer handed out last, and the one before it: the host may still be reading that one
  // while it asks again (after a configuration, a change of language).
  std::unique_ptr<TPluginInfoCopy> FPluginInfo, FPreviousPluginInfo;
};

// A fixed file version as the host's VersionInfo (16 bits per part); none gives 0.0.0.0.
VersionInfo FarVersionFromFileVersion(const std::optional<TFileVersion>& Version) noexcept;
