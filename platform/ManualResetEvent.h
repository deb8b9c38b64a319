// A manual-reset event with timed waits, built on a mutex and a condition variable.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// Stays signalled until Reset, like a Win32 manual-reset event, so that a Set that comes
// before the waiter starts waiting is not lost.
class TManualResetEvent {
public:
  enum class TWaitResult { Signaled, Timeout };

  explicit TManualResetEvent(bool initiallySet = false) : FSet(initiallySet) {}
  TManualResetEvent(const TManualResetEvent&) = delete;
  TManualResetEvent& operator=(const TManualResetEvent&) = delete;

  void Set() {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FSet = true;
    }
    FCondition.notify_all();
  }

  void Reset() {
    std::lock_guard<std::mutex> lock(FMutex);
    FSet = false;
  }

  bool IsSet() const {
    std::lock_guard<std::mutex> lock(FMutex);
    return FSet;
  }

  // Waits without a time limit.
  TWaitResult Wait() {
    std::unique_lock<std::mutex> lock(FMutex);
    FCondition.wait(lock, [this] { return FSet; });
    return TWaitResult::Signaled;
  }

  TWaitResult WaitFor(uint32_t milliseconds) {
    std::unique_lock<std::mutex> lock(FMutex);
    const bool set =
        FCondition.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return FSet; });
    return set ? TWaitResult::Signaled : TWaitResult::Timeout;
  }

private:
  mutable std::mutex FMutex;
  std::condition_variable FCondition;
  bool FSet;
};
