// The entry points: each runs its body inside the guard and forwards to the plugin object.
#include "framework/FarExports.h"

#include <cstddef>
#include <string_view>
#include <vector>

#include "framework/FarGuard.h"
#include "framework/FarPlugin.h"
#include "framework/FarSynchro.h"
#include "platform/Http.h"

namespace {

// How long the host's exit waits for given-up transfers to end (the system cancels them when
// their handle closes; the wait for an answer ends on its own at the latest).
constexpr std::chrono::milliseconds ExitWaitForTransfers{5000};

} // namespace

VT_FAR_EXPORT void WINAPI GetGlobalInfoW(GlobalInfo* Info) {
  FarGuard(L"GetGlobalInfoW", [&] {
    if (Info != nullptr)
      TFarPlugin::Plugin().FillGlobalInfo(*Info);
  });
}

VT_FAR_EXPORT void WINAPI SetStartupInfoW(const PluginStartupInfo* Info) {
  FarGuard(L"SetStartupInfo", [&] {
    if (Info != nullptr)
      TFarPlugin::Plugin().CopyStartupInfo(*Info);
  });
}

VT_FAR_EXPORT void WINAPI GetPluginInfoW(PluginInfo* Info) {
  FarGuard(L"GetPluginInfoW", [&] {
    if (Info != nullptr)
      TFarPlugin::Plugin().FillPluginInfo(*Info);
  });
}

VT_FAR_EXPORT HANDLE WINAPI OpenW(const OpenInfo* Info) {
  return FarGuard(L"OpenW", [&]() -> HANDLE {
    if (Info == nullptr)
      return nullptr;
    return TFarPlugin::Plugin().Open(Info->OpenFrom, Info->Guid, Info->Data);
  });
}

VT_FAR_EXPORT intptr_t WINAPI ConfigureW(const ConfigureInfo* Info) {
  return FarGuard(L"ConfigureW", [&]() -> intptr_t {
    // A record too short to hold the Guid member cannot be read safely.
    if (Info == nullptr || Info->StructSize < offsetof(ConfigureInfo, Guid) + sizeof(Info->Guid))
      return 0;
    return TFarPlugin::Plugin().Configure(Info->Guid) ? 1 : 0;
  });
}

VT_FAR_EXPORT void WINAPI ExitFARW(const ExitInfo*) {
  FarGuard(L"ExitFARW", [] {
    TFarPlugin::Plugin().Exit();
    // The host unloads the library next: a transfer given up earlier (Esc) must not be left
    // running the library's code. Bounded, so that a stuck one cannot hold the host's exit.
    HttpWaitForAbandoned(ExitWaitForTransfers);
  });
}

VT_FAR_EXPORT intptr_t WINAPI ProcessSynchroEventW(const ProcessSynchroEventInfo* Info) {
  return FarGuard(L"ProcessSynchroEventW", [&]() -> intptr_t {
    if (Info != nullptr && Info->Event == SE_COMMONSYNCHRO)
      TFarSynchro::Deliver(Info->Param);
    return 0;
  });
}

VT_FAR_EXPORT intptr_t WINAPI GetContentFieldsW(const GetContentFieldsInfo* Info) {
  return FarGuard(L"GetContentFieldsW", [&]() -> intptr_t {
    if (Info == nullptr || Info->Names == nullptr)
      return 0;
    std::vector<std::wstring_view> Names;
    for (size_t i = 0; i < Info->Count; ++i)
      Names.emplace_back(Info->Names[i] ? Info->Names[i] : L"");
    return TFarPlugin::Plugin().ContentFields(Names) ? 1 : 0;
  });
}

VT_FAR_EXPORT intptr_t WINAPI GetContentDataW(GetContentDataInfo* Info) {
  return FarGuard(L"GetContentDataW", [&]() -> intptr_t {
    if (Info == nullptr || Info->FilePath == nullptr || Info->Names == nullptr ||
        Info->Values == nullptr)
      return 0;
    std::vector<std::wstring_view> Names;
    for (size_t i = 0; i < Info->Count; ++i)
      Names.emplace_back(Info->Names[i] ? Info->Names[i] : L"");
    // The host frees only after a nonzero answer: values set on a zero one would leak.
    if (TFarPlugin::Plugin().ContentData(Info->FilePath, Names, Info->Values))
      return 1;
    for (size_t i = 0; i < Info->Count; ++i)
      Info->Values[i] = nullptr;
    return 0;
  });
}

VT_FAR_EXPORT void WINAPI FreeContentDataW(const GetContentDataInfo* Info) {
  FarGuard(L"FreeContentDataW", [&] {
    if (Info != nullptr && Info->Values != nullptr)
      TFarPlugin::FreeContentData(Info->Values, Info->Count);
  });
}
