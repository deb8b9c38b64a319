// New UUIDs from the RPC runtime (rpcrt4.dll), whose functions are looked up, not imported.
#include "platform/Uuid.h"

#include <windows.h>

#include <cwctype>
#include <mutex>
#include <string>

namespace {

// The three rpcrt4 functions, by their documented signatures (RPC_STATUS is a long; UUID a GUID).
using TUuidCreate = long(WINAPI*)(GUID* Uuid);
using TUuidToStringW = long(WINAPI*)(const GUID* Uuid, wchar_t** Text);
using TRpcStringFreeW = long(WINAPI*)(wchar_t** Text);

constexpr long RpcOk = 0;
constexpr long RpcUuidLocalOnly = 1824; // RPC_S_UUID_LOCAL_ONLY: unique on this machine, usable

struct TRpcFunctions {
  TUuidCreate Create = nullptr;
  TUuidToStringW ToString = nullptr;
  TRpcStringFreeW Free = nullptr;

  bool Complete() const { return Create && ToString && Free; }

  void LookUp(HMODULE module) {
    if (!module)
      return;
    // GetProcAddress returns a generic function pointer; these are the functions' real types.
    Create = reinterpret_cast<TUuidCreate>(
        reinterpret_cast<void*>(GetProcAddress(module, "UuidCreate")));
    ToString = reinterpret_cast<TUuidToStringW>(
        reinterpret_cast<void*>(GetProcAddress(module, "UuidToStringW")));
    Free = reinterpret_cast<TRpcStringFreeW>(
        reinterpret_cast<void*>(GetProcAddress(module, "RpcStringFreeW")));
  }
};

// By its full path in the system folder, so that no DLL of the same name beside the plugin or in
// the current folder can stand in for it.
HMODULE LoadSystemLibrary(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH)
    return nullptr;
  return LoadLibraryW((std::wstring(folder, length) + L"\\" + name).c_str());
}

// Looked up when the library is loaded. Loading a DLL is not allowed while the loader runs our
// initialisers, so at that point only an rpcrt4 already in the process is used (the host has
// one through ole32); otherwise it is loaded from the system folder at the first use.
struct TRpcRuntime {
  TRpcFunctions Functions;
  std::once_flag Loaded;

  TRpcRuntime() { Functions.LookUp(GetModuleHandleW(L"rpcrt4.dll")); }

  const TRpcFunctions& Get() {
    std::call_once(Loaded, [this] {
      if (!Functions.Complete())
        Functions.LookUp(LoadSystemLibrary(L"rpcrt4.dll"));
    });
    return Functions;
  }
} RpcRuntime;

} // namespace

std::wstring NewUuidText() {
  const TRpcFunctions& rpc = RpcRuntime.Get();
  if (!rpc.Complete())
    return {};
  GUID uuid{};
  const long created = rpc.Create(&uuid);
  if (created != RpcOk && created != RpcUuidLocalOnly)
    return {};
  wchar_t* text = nullptr;
  if (rpc.ToString(&uuid, &text) != RpcOk || !text)
    return {};
  std::wstring result(text);
  rpc.Free(&text);
  for (auto& c : result)
    c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return result;
}
