// TPlugin: the plugin's identity, menus, command prefix and texts, and its open and configure
// requests.
#pragma once

#include <memory>
#include <string>

#include "framework/FarPlugin.h"
#include "framework/FarProgress.h"
#include "plugin/uOptions.h"

class TPlugin : public TFarPlugin {
public:
  TPlugin();
  ~TPlugin() override;

  GUID GetGuid() override;
  std::wstring GetPluginInfo(std::wstring& Description, std::wstring& Author) override;
  void GetMenus(PLUGIN_FLAGS& Flags, TFarPluginMenu& PluginMenu, TFarPluginMenu& ConfigMenu,
                TFarPluginMenu& DiskMenu, std::wstring& CommandPrefix) override;
  HANDLE Open(OPENFROM OpenFrom, const GUID* Guid, intptr_t Data) override;
  bool Configure(const GUID* Guid) override;
  void WriteLog(const std::wstring& Line) override;
  std::wstring GetStandardMessage(TFarStandardMessage Kind) override;

  // The settings, created and loaded from the store on first use.
  TOptions& Options();
  // Re-reads the settings, so that changes made in the host since the last request are seen.
  void LoadOptions();

  // The progress box of the operation in progress, if any; the scan workflow owns it.
  std::unique_ptr<TFarProgress> Progress;

private:
  std::unique_ptr<TOptions> FOptions;
};
