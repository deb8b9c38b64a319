// The entry points the host calls, exported undecorated with the host's calling convention.
#pragma once

#include "framework/far3/Far3.h"

#ifdef _WIN32
#define VT_FAR_EXPORT extern "C" __declspec(dllexport)
#else
#define VT_FAR_EXPORT extern "C" __attribute__((visibility("default")))
#endif

VT_FAR_EXPORT void WINAPI GetGlobalInfoW(GlobalInfo* Info);
VT_FAR_EXPORT void WINAPI SetStartupInfoW(const PluginStartupInfo* Info);
VT_FAR_EXPORT void WINAPI GetPluginInfoW(PluginInfo* Info);
VT_FAR_EXPORT HANDLE WINAPI OpenW(const OpenInfo* Info);
VT_FAR_EXPORT intptr_t WINAPI ConfigureW(const ConfigureInfo* Info);
VT_FAR_EXPORT void WINAPI ExitFARW(const ExitInfo* Info);
// The host's main thread running what a worker posted with ACTL_SYNCHRO (FarSynchro.h).
VT_FAR_EXPORT intptr_t WINAPI ProcessSynchroEventW(const ProcessSynchroEventInfo* Info);
// Content columns ("<VT>" in a panel mode): the names served, one item's values, their release.
VT_FAR_EXPORT intptr_t WINAPI GetContentFieldsW(const GetContentFieldsInfo* Info);
VT_FAR_EXPORT intptr_t WINAPI GetContentDataW(GetContentDataInfo* Info);
VT_FAR_EXPORT void WINAPI FreeContentDataW(const GetContentDataInfo* Info);
