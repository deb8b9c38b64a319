// TFarPlugin: registration of the one plugin object, its defaults and the entry-point bodies.
#include "framework/FarPlugin.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace {

// Created on first use, so that it outlives the plugin module's load-time object that fills it.
std::unique_ptr<TFarPlugin>& Registered() {
  static std::unique_ptr<TFarPlugin> Instance;
  return Instance;
}

// The last texts GetGlobalInfoW obtained from the plugin.
struct TGlobalInfo_Static {
  std::wstring Title;
  std::wstring Description;
  std::wstring Author;
};
TGlobalInfo_Static GlobalInfoStatic;

// The texts handed to the host by GetGlobalInfoW. The host may keep the pointers for as long as
// the library is loaded, so none is freed before unload; a text equal to the last one handed out
// reuses it, so repeated calls do not pile up copies.
class THostTexts {
public:
  THostTexts() = default;
  THostTexts(const THostTexts&) = delete;
  THostTexts& operator=(const THostTexts&) = delete;
  ~THostTexts() {
    for (wchar_t*& Text : FTexts)
      TFarModule::FreeHostString(Text);
  }

  const wchar_t* Copy(const std::wstring& Text, const wchar_t*& Last) {
    if (Last != nullptr && Text == Last)
      return Last;
    FTexts.reserve(FTexts.size() + 1);
    FTexts.push_back(TFarModule::HostString(Text));
    return Last = FTexts.back();
  }

private:
  std::vector<wchar_t*> FTexts;
};
THostTexts GlobalInfoTexts;
const wchar_t* LastTitle = nullptr;
const wchar_t* LastDescription = nullptr;
const wchar_t* LastAuthor = nullptr;

} // namespace

TFarPlugin& TFarPlugin::Plugin() {
  if (!Registered())
    throw EFarPluginError(L"The plugin has not been initialized yet");
  return *Registered();
}

void TFarPlugin::Initialize(std::unique_ptr<TFarPlugin> Instance) {
  if (Registered())
    throw EFarPluginError(L"The plugin has already been initialized");
  Instance->HostGuid = Instance->GetGuid();
  Registered() = std::move(Instance);
  SetOwner(Registered().get());
}

void TFarPlugin::Finalize() noexcept {
  // Cleared before destruction, so that nothing the destructor calls finds a half-dead plugin.
  SetOwner(nullptr);
  std::unique_ptr<TFarPlugin> Instance = std::move(Registered());
  Registered().reset();
}

TFarPlugin::TFarPlugin() = default;

TFarPlugin::~TFarPlugin() {
  FreePluginInfo();
}

VersionInfo TFarPlugin::GetMinFarVersion() {
  return MakeFarVersion(3, 0, 0, 0, VS_RELEASE);
}

void TFarPlugin::Startup() {}

void TFarPlugin::Exit() {}

const wchar_t* TFarPlugin::DefaultHelpTopic() {
  return nullptr;
}

bool TFarPlugin::Configure(const GUID*) {
  return false;
}

void TFarPlugin::WriteLog(const std::wstring&) {}

bool TFarPlugin::ContentFields(const std::vector<std::wstring_view>&) {
  return false;
}

bool TFarPlugin::ContentData(const wchar_t*, const std::vector<std::wstring_view>&,
                             const wchar_t**) {
  return false;
}

void TFarPlugin::FreeContentData(const wchar_t** Values, size_t Count) noexcept {
  for (size_t i = 0; i < Count; ++i) {
    wchar_t* Value = const_cast<wchar_t*>(Values[i]);
    FreeHostString(Value);
    Values[i] = nullptr;
  }
}

std::wstring TFarPlugin::GetStandardMessage(TFarStandardMessage Kind) {
  switch (Kind) {
  case fsmTitle: {
    std::wstring Description, Author;
    return GetPluginInfo(Description, Author);
  }
  case fsmException:
    return L"Exception occurred in function %s";
  case fsmOK:
    return L"&OK";
  case fsmCancel:
    return L"&Cancel";
  case fsmYes:
    return L"&Yes";
  case fsmNo:
    return L"&No";
  }
  return L"";
}

VersionInfo TFarPlugin::GetPluginVersion() {
#ifdef _WIN32
  return FarVersionFromFileVersion(ReadOwnFileVersion());
#else
  // No version resource on this platform: the same numbers the Windows resource is built from.
  return MakeFarVersion(VT_VERSION_MAJOR, VT_VERSION_MINOR, VT_VERSION_REVISION, VT_VERSION_BUILD,
                        VS_RELEASE);
#endif
}

VersionInfo FarVersionFromFileVersion(const std::optional<TFileVersion>& Version) noexcept {
  if (!Version)
    return MakeFarVersion(0, 0, 0, 0, VS_RELEASE);
  return MakeFarVersion(Version->High >> 16, Version->High & 0xFFFF, Version->Low >> 16,
                        Version->Low & 0xFFFF, VS_RELEASE);
}

void TFarPlugin::FillGlobalInfo(GlobalInfo& Info) {
  GlobalInfoStatic.Title = GetPluginInfo(GlobalInfoStatic.Description, GlobalInfoStatic.Author);
  std::memset(&Info, 0, sizeof(Info));
  Info.StructSize = sizeof(Info);
  Info.MinFarVersion = GetMinFarVersion();
  Info.Version = GetPluginVersion();
  Info.Guid = GetGuid();
  Info.Title = GlobalInfoTexts.Copy(GlobalInfoStatic.Title, LastTitle);
  Info.Description = GlobalInfoTexts.Copy(GlobalInfoStatic.Description, LastDescription);
  Info.Author = GlobalInfoTexts.Copy(GlobalInfoStatic.Author, LastAuthor);
}

void TFarPlugin::CopyStartupInfo(const PluginStartupInfo& Info) {
  // An older host hands over shorter tables: copy what it has, the missing tail stays null.
  StartupInfo = PluginStartupInfo{};
  std::memcpy(&StartupInfo, &Info, std::min(Info.StructSize, sizeof(PluginStartupInfo)));
  StandardFunctions = FarStandardFunctions{};
  if (Info.FSF != nullptr)
    std::memcpy(&StandardFunctions, Info.FSF,
                std::min(Info.FSF->StructSize, sizeof(FarStandardFunctions)));
  StartupInfo.FSF = &StandardFunctions;
  Startup();
}

void TFarPlugin::FillPluginInfo(PluginInfo& Info) {
  // Built at every request: the prefix and the menu texts follow the settings and the host's
  // language, and the host stores what it gets after a configuration.
  std::unique_ptr<TPluginInfoCopy> Built = BuildPluginInfo();
  if (!FPluginInfo || !Built->SameAs(*FPluginInfo)) {
    FPreviousPluginInfo = std::move(FPluginInfo);
    FPluginInfo = std::move(Built);
  }
  CachedPluginInfo = FPluginInfo->Record;
  PluginInfoBuilt = true;
  Info = CachedPluginInfo;
}

TFarPlugin::TPluginInfoCopy::~TPluginInfoCopy() {
  for (TMenuArrays* Arrays : {&DiskMenu, &PluginMenu, &ConfigMenu})
    for (wchar_t*& Text : Arrays->Strings)
      FreeHostString(Text);
  FreeHostString(Prefix);
}

bool TFarPlugin::TPluginInfoCopy::SameAs(const TPluginInfoCopy& Other) const {
  const auto SameText = [](const wchar_t* Left, const wchar_t* Right) {
    return (Left == nullptr || Right == nullptr) ? Left == Right : std::wcscmp(Left, Right) == 0;
  };
  const auto SameMenu = [&](const TMenuArrays& Left, const TMenuArrays& Right) {
    if (Left.Guids.size() != Right.Guids.size() || Left.Strings.size() != Right.Strings.size())
      return false;
    for (size_t I = 0; I < Left.Guids.size(); ++I)
      if (!(Left.Guids[I] == Right.Guids[I]))
        return false;
    for (size_t I = 0; I < Left.Strings.size(); ++I)
      if (!SameText(Left.Strings[I], Right.Strings[I]))
        return false;
    return true;
  };
  return Record.Flags == Other.Record.Flags && SameText(Prefix, Other.Prefix) &&
         SameMenu(DiskMenu, Other.DiskMenu) && SameMenu(PluginMenu, Other.PluginMenu) &&
         SameMenu(ConfigMenu, Other.ConfigMenu);
}

std::unique_ptr<TFarPlugin::TPluginInfoCopy> TFarPlugin::BuildPluginInfo() {
  PLUGIN_FLAGS Flags = 0;
  TFarPluginMenu PluginMenu, ConfigMenu, DiskMenu;
  std::wstring CommandPrefix;
  GetMenus(Flags, PluginMenu, ConfigMenu, DiskMenu, CommandPrefix);

  auto Copy = std::make_unique<TPluginInfoCopy>();
  Copy->Record.StructSize = sizeof(PluginInfo);
  Copy->Record.Flags = Flags;
  auto Fill = [](const TFarPluginMenu& Menu, TMenuArrays& Arrays, PluginMenuItem& Item) {
    Arrays.Guids.reserve(Menu.size());
    Arrays.Strings.reserve(Menu.size());
    for (const auto& Entry : Menu) {
      Arrays.Guids.push_back(Entry.Guid);
      Arrays.Strings.push_back(HostString(Entry.Text));
    }
    Item = PluginMenuItem{};
    if (!Menu.empty()) {
      Item.Guids = Arrays.Guids.data();
      Item.Strings = Arrays.Strings.data();
      Item.Count = Menu.size();
    }
  };
  Fill(DiskMenu, Copy->DiskMenu, Copy->Record.DiskMenu);
  Fill(PluginMenu, Copy->PluginMenu, Copy->Record.PluginMenu);
  Fill(ConfigMenu, Copy->ConfigMenu, Copy->Record.PluginConfig);
  Copy->Prefix = CommandPrefix.empty() ? nullptr : HostString(CommandPrefix);
  Copy->Record.CommandPrefix = Copy->Prefix;
  return Copy;
}

void TFarPlugin::FreePluginInfo() noexcept {
  FPluginInfo.reset();
  FPreviousPluginInfo.reset();
  CachedPluginInfo = PluginInfo{};
  PluginInfoBuilt = false;
}
