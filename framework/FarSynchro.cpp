// Calls handed from worker threads to the host's main thread through ACTL_SYNCHRO.
#include "framework/FarSynchro.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace {

struct TPendingCall {
  const void* Owner = nullptr;
  TFarSynchro::TCall Call;
};

// The host hands back the number it was given, never a pointer to something that may be gone:
// a call cancelled meanwhile is simply not found.
struct TSynchroRegistry {
  std::mutex Lock;
  std::map<std::uintptr_t, TPendingCall> Calls;
  std::uintptr_t Next = 1;
};

TSynchroRegistry& Registry() {
  static TSynchroRegistry Instance;
  return Instance;
}

} // namespace

bool TFarSynchro::Post(const void* Owner, TCall Call) {
  if (!HasPlugin() || StartupInfo().AdvControl == nullptr)
    return false;
  TSynchroRegistry& R = Registry();
  std::uintptr_t Id = 0;
  {
    const std::lock_guard Guard(R.Lock);
    Id = R.Next++;
    R.Calls.emplace(Id, TPendingCall{Owner, std::move(Call)});
  }
  StartupInfo().AdvControl(PluginGuidPtr(), ACTL_SYNCHRO, 0, reinterpret_cast<void*>(Id));
  return true;
}

void TFarSynchro::Cancel(const void* Owner) {
  TSynchroRegistry& R = Registry();
  const std::lock_guard Guard(R.Lock);
  std::erase_if(R.Calls, [Owner](const auto& Entry) { return Entry.second.Owner == Owner; });
}

void TFarSynchro::Deliver(void* Param) {
  TSynchroRegistry& R = Registry();
  TCall Call;
  {
    const std::lock_guard Guard(R.Lock);
    const auto Found = R.Calls.find(reinterpret_cast<std::uintptr_t>(Param));
    if (Found == R.Calls.end())
      return;
    Call = std::move(Found->second.Call);
    R.Calls.erase(Found);
  }
  if (Call)
    Call();
}

std::size_t TFarSynchro::Pending() {
  TSynchroRegistry& R = Registry();
  const std::lock_guard Guard(R.Lock);
  return R.Calls.size();
}
