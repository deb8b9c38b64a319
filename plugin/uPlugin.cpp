// TPlugin: identity, menus and standard texts; the open and configure requests.
#include "plugin/uPlugin.h"

#include "platform/Path.h"
#include "plugin/check/uCheckedIndex.h"
#include "plugin/check/uReportStore.h"
#include "plugin/check/uStaleFiles.h"
#include "plugin/uHelpTopics.h"
#include "plugin/uMessages.h"
#include "plugin/uPluginGuids.h"

TPlugin::TPlugin() = default;

TPlugin::~TPlugin() = default;

GUID TPlugin::GetGuid() {
  return PluginGuid;
}

std::wstring TPlugin::GetPluginInfo(std::wstring& Description, std::wstring& Author) {
  Description = L"VirusTotal";
  Author = L"VirusTotal plugin developers";
  return L"VirusTotal";
}

void TPlugin::GetMenus(PLUGIN_FLAGS&, TFarPluginMenu& PluginMenu, TFarPluginMenu& ConfigMenu,
                       TFarPluginMenu&, std::wstring& CommandPrefix) {
  PluginMenu.push_back({GetMessageText(MTitle), PluginMenuGuid});
  ConfigMenu.push_back({GetMessageText(MTitle), ConfigMenuGuid});
  CommandPrefix = Options().GetCommandLinePrefix();
}

void TPlugin::WriteLog(const std::wstring&) {}

void TPlugin::Startup() {
  try {
    // The host's temporary folder is where its unique names are made: the text reports are there.
    const std::wstring Temp = TempFileName();
    const std::wstring TempFolder = Temp.substr(0, Temp.size() - PathFileName(Temp).size());
    RemoveStaleLeftovers(TReportStore::DefaultFolder(), TempFolder, TReportStore::Now());
  } catch (const std::exception&) {
    // A leftover not removed now is removed at a later start: the plugin starts all the same.
  }
}

const wchar_t* TPlugin::DefaultHelpTopic() {
  // Every box says what it is about, and the messages topic what to do about it.
  return HelpMessages;
}

std::wstring TPlugin::GetStandardMessage(TFarStandardMessage Kind) {
  switch (Kind) {
  case fsmTitle:
    return GetMessageText(MTitle);
  case fsmException:
    return GetMessageText(MExceptionIn);
  case fsmOK:
    return GetMessageText(MOK);
  case fsmCancel:
    return GetMessageText(MCancel);
  case fsmYes:
    return GetMessageText(MYes);
  case fsmNo:
    return GetMessageText(MNo);
  }
  return TFarPlugin::GetStandardMessage(Kind);
}

TOptions& TPlugin::Options() {
  if (!FOptions) {
    auto Created = std::make_unique<TOptions>();
    Created->Load();
    FOptions = std::move(Created);
  }
  return *FOptions;
}

void TPlugin::LoadOptions() {
  Options().Load();
}
