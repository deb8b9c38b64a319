// New UUIDs from the RPC runtime, whose functions are looked up when the library is loaded.
#include "platform/Uuid.h"

#include <windows.h>

namespace {

// rpcrt4's UuidCreate, UuidToStringW and RpcStringFreeW (RPC_STATUS is a long, RPC_WSTR an
// unsigned short*), declared here so that no RPC header is needed.
using TUuidCreate = long(WINAPI*)(GUID*);
using TUuidToString = long(WINAPI*)(const GUID*, unsigned short**);
using TRpcStringFree = long(WINAPI*)(unsigned short**);

constexpr long RpcOk = 0;
constexpr long RpcUuidLocalOnly = 1824; // unique on this computer only: still a fresh UUID

template <typename T> T Lookup(HMODULE Module, const char* Name) {
  if (!Module)
    return nullptr;
  // Through the generic function pointer type, which every function pointer converts from.
  return reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(Module, Name)));
}

struct TRpcRuntime {
  TRpcRuntime()
      : Module(LoadLibraryW(L"rpcrt4.dll")), Create(Lookup<TUuidCreate>(Module, "UuidCreate")),
        ToString(Lookup<TUuidToString>(Module, "UuidToStringW")),
        Free(Lookup<TRpcStringFree>(Module, "RpcStringFreeW")) {}
  // rpcrt4 stays loaded: freeing a library while this one unloads is not safe on Windows.
  TRpcRuntime(const TRpcRuntime&) = delete;
  TRpcRuntime& operator=(const TRpcRuntime&) = delete;

  HMODULE Module;
  TUuidCreate Create;
  TUuidToString ToString;
  TRpcStringFree Free;
};

// Made while the library loads, as the system's other entry points of the plugin are.
const TRpcRuntime Runtime;

} // namespace

std::wstring NewUuidText() {
  if (!Runtime.Create || !Runtime.ToString || !Runtime.Free)
    return {};
  GUID uuid{};
  const long created = Runtime.Create(&uuid);
  if (created != RpcOk && created != RpcUuidLocalOnly)
    return {};
  unsigned short* text = nullptr;
  if (Runtime.ToString(&uuid, &text) != RpcOk || !text)
    return {};
  std::wstring result(reinterpret_cast<const wchar_t*>(text));
  Runtime.Free(&text);
  return result;
}
