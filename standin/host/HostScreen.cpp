// The host's screen services: AdvControl, SaveScreen/RestoreScreen/FreeScreen, and MkTemp.
#include <algorithm>
#include <cstring>

#include "standin/host/FarHost.h"
#include "standin/host/PluginLibrary.h"
#include "standin/host/TempFolder.h"

// Serves a plugin's screen and control requests against the host's in-memory screen FScreen.
// AdvControl answers a few commands and queues synchro requests under FSynchroLock. DeliverSynchro
// later drains that queue on the main thread and hands each parameter to the plugin's handler.
// SaveScreen stores snapshots under increasing ids that are returned as handles. RestoreScreen
// uses a snapshot once, and FreeScreen discards it.
intptr_t FarHost::AdvControl(const GUID*, ADVANCED_CONTROL_COMMANDS command, intptr_t,
                             void* param2) {
  switch (command) {
  case ACTL_GETFARRECT: {
    // The rectangle's corners are inclusive, so a screen 100 wide and 30 high yields Right 99 and
    // Bottom 29. A null param2 fails.
    auto* rect = static_cast<SMALL_RECT*>(param2);
    if (!rect)
      return FALSE;
    *rect = {0, 0, static_cast<SHORT>(FScreen.Width() - 1),
             static_cast<SHORT>(FScreen.Height() - 1)};
    return TRUE;
  }
  case ACTL_SYNCHRO: {
    // Any thread may ask; the event is delivered on the main thread.
    const std::lock_guard guard(FSynchroLock);
    // Only the pointer is queued. DeliverSynchro passes it unchanged as the event's Param.
    FSynchroQueue.push_back(param2);
    return 0;
  }
  case ACTL_REDRAWALL:
    RedrawAll();
    Step(L"redraw all");
    return TRUE;
  case ACTL_GETFARMANAGERVERSION: {
    auto* version = static_cast<VersionInfo*>(param2);
    if (!version)
      return FALSE;
    *version = HostVersion;
    return TRUE;
  }
  default:
    return 0;
  }
}

HANDLE FarHost::SaveScreen(intptr_t x1, intptr_t y1, intptr_t x2, intptr_t y2) {
  // Each coordinate is clamped to -1..100000 before the int cast, and the left and top are then
  // raised to at least 0. For example, x1 = -5 becomes 0 and x2 = 200000 becomes 100000.
  const auto clip = [](intptr_t v) {
    return static_cast<int>(v < -1 ? -1 : v > 100000 ? 100000 : v);
  };
  const std::uintptr_t id = FNextScreen++;
  FSavedScreens[id] =
      FScreen.Save(std::max(clip(x1), 0), std::max(clip(y1), 0), clip(x2), clip(y2));
  return reinterpret_cast<HANDLE>(id);
}

void FarHost::RestoreScreen(HANDLE screen) {
  if (!screen) {
    // A null handle tells the host that someone drew behind its back: it redraws everything.
    RedrawAll();
    Step(L"redraw after outside drawing");
    return;
  }
  // An unknown or already restored handle is ignored, because a snapshot is erased once it has
  // been restored.
  auto found = FSavedScreens.find(reinterpret_cast<std::uintptr_t>(screen));
  if (found == FSavedScreens.end())
    return;
  FScreen.Restore(found->second);
  FSavedScreens.erase(found);
  Step(L"restore screen");
}

void FarHost::FreeScreen(HANDLE screen) {
  // Erasing an absent key does nothing, and that includes a null handle.
  FSavedScreens.erase(reinterpret_cast<std::uintptr_t>(screen));
}

size_t FarHost::MkTemp(wchar_t* dest, size_t destSize, const wchar_t* prefix) {
  // A null prefix is treated as empty.
  const std::wstring name = FTemp->NewName(prefix ? prefix : L"");
  if (dest && destSize) {
    // The name is cut to fit beside its terminator. For a 5-character name and destSize 4, three
    // characters and a null are written.
    const size_t count = std::min(name.size(), destSize - 1);
    std::memcpy(dest, name.c_str(), count * sizeof(wchar_t));
    dest[count] = L'\0';
  }
  // The full size needed, terminator included, is returned whatever was copied, so a call with
  // destSize 0 reports the size.
  return name.size() + 1;
}

size_t FarHost::DeliverSynchro() {
  std::vector<void*> events;
  {
    const std::lock_guard guard(FSynchroLock);
    // The queue is swapped out under the lock and handlers run after the lock is released. A
    // handler can therefore post ACTL_SYNCHRO again, and that request waits for the next delivery.
    events.swap(FSynchroQueue);
  }
  // The loaded library's handler is used first. FSynchroHandler serves only when there is no
  // library or the library has no such export.
  const FARPROCESSSYNCHROEVENTW handler =
      FLibrary && FLibrary->ProcessSynchroEventW ? FLibrary->ProcessSynchroEventW : FSynchroHandler;
  // With no handler, the swapped-out events are dropped and 0 is returned.
  if (!handler)
    return 0;
  for (void* param : events) {
    ProcessSynchroEventInfo info{};
    info.StructSize = sizeof(ProcessSynchroEventInfo);
    info.Event = SE_COMMONSYNCHRO;
    info.Param = param;
    handler(&info);
  }
  return events.size();
}
