// TCheckHost: a check's progress and questions on the main thread, in the host's boxes.
#pragma once

#include <functional>
#include <memory>

#include "plugin/check/uCheckContext.h"

class TFarProgress;
class TOptions;

// Draws in the progress box of the request in progress (made on first use, with its Esc
// question) and asks in message boxes. Only the main thread may use it: it calls the host.
class TCheckHost : public ICheckProgress, public ICheckDecisions {
public:
  // Box: the request's progress box, or none; with Make, one made (not yet drawn) when there
  // is none. Clock, Sleep: the contexts' clock and sleep.
  TCheckHost(TOptions& Options, std::function<TFarProgress*(bool Make)> Box,
             std::function<std::uint64_t()> Clock, std::function<void(std::uint32_t)> Sleep)
      : FOptions(Options), FBox(std::move(Box)), FClock(std::move(Clock)),
        FSleep(std::move(Sleep)) {}

  void Show(const std::vector<std::wstring>& Lines, bool Force) override;
  std::wstring Bar(int64_t Position, int64_t Total) override;
  void Poll() override;
  void Invalidate() override;

  bool ProvideApiKey() override;
  bool WaitOutRefusal() override;
  bool KeepWaiting(int Minutes) override;
  TUpload UploadUnknown(int Count, std::uint64_t Size) override;
  TUpload UploadFile(const std::wstring& FileName, std::uint64_t Size, bool Rescan) override;
  int64_t UploadLimit() override;

  // A context for a check on this thread: the settings as they are now, the plugin's clock.
  std::unique_ptr<TCheckContext> NewContext();

  // Offers the settings to a check without a key: true when a key was entered there.
  std::function<bool()> AskForApiKey;

private:
  TOptions& FOptions;
  std::function<TFarProgress*(bool Make)> FBox;
  std::function<std::uint64_t()> FClock;
  std::function<void(std::uint32_t)> FSleep;
};
