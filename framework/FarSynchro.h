// Calls handed from worker threads to the host's main thread (ACTL_SYNCHRO and its event).
#pragma once

#include <functional>

#include "framework/FarModule.h"

// The host is single-threaded for plugins: a worker may call no host function but ACTL_SYNCHRO,
// which makes the host call ProcessSynchroEventW on its main thread. This keeps the calls
// waiting for that event.
class TFarSynchro : public TFarCommonModule {
public:
  using TCall = std::function<void()>;

  // From any thread: Call runs on the main thread once the host delivers the event. Owner is
  // who may cancel it. False (Call dropped) when the host cannot be asked.
  static bool Post(const void* Owner, TCall Call);
  // Drops every call Owner posted that has not run yet; from any thread.
  static void Cancel(const void* Owner);
  // ProcessSynchroEventW on the main thread: runs the call Param names, if it is still waiting.
  static void Deliver(void* Param);
  // How many calls wait for their event.
  static std::size_t Pending();
};
