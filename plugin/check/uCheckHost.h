// TCheckHost: a check's progress and questions on the main thread, in the host's boxes.
#pragma once

#include <memory>

#include "plugin/check/uCheckContext.h"

class TPlugin;

// Draws in the plugin's progress box (made on first use, with its Esc question) and asks in
// message boxes. Only the main thread may use it: it calls the host.
class TCheckHost : public ICheckProgress, public ICheckDecisions {
public:
  explicit TCheckHost(TPlugin& Plugin) : FPlugin(Plugin) {}

  void Show(const std::vector<std::wstring>& Lines, bool Force) override;
  std::wstring Bar(int64_t Position, int64_t Total) override;
  void Poll() override;
  void Invalidate() override;

  bool WaitOutRefusal() override;
  bool KeepWaiting(int Minutes) override;
  TUpload UploadUnknown(int Count, std::uint64_t Size) override;
  int64_t UploadLimit() override;

  // A context for a check on this thread: the settings as they are now, the plugin's clock.
  std::unique_ptr<TCheckContext> NewContext();

private:
  TPlugin& FPlugin;
};
