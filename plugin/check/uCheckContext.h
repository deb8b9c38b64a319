// TCheckContext: what the steps of a check need, handed to them rather than reached through the
// plugin, so that a check can be continued later, elsewhere, without the host.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/FarModule.h"
#include "platform/Http.h"
#include "plugin/check/uReportStore.h"
#include "plugin/check/uRequestPacer.h"
#include "plugin/service/uVirusTotal.h"

class TOptions;

// The progress a check shows. The main thread's progress box is one; a check continued on
// another thread gets one that does not reach the host.
class ICheckProgress {
public:
  virtual ~ICheckProgress() = default;
  virtual void Show(const std::vector<std::wstring>& Lines, bool Force) = 0;
  virtual std::wstring Bar(int64_t Position, int64_t Total) = 0;
  // Looks for the user's Esc while nothing moves (a slow answer).
  virtual void Poll() = 0;
  // The next Show draws, whatever was drawn before (a box has covered it).
  virtual void Invalidate() = 0;
};

// What only the user can decide during a check, asked on the main thread.
class ICheckDecisions {
public:
  virtual ~ICheckDecisions() = default;
  // No API key is set: true when the user gave one now.
  virtual bool ProvideApiKey() = 0;
  // The service refused a request for its rate: true to wait and try again.
  virtual bool WaitOutRefusal() = 0;
  // The report is still queued after Minutes of waiting: true to keep waiting.
  virtual bool KeepWaiting(int Minutes) = 0;
  enum class TUpload { Upload, DontUpload, Always };
  // Count files the service does not know, of Size bytes in all: whether they go up.
  virtual TUpload UploadUnknown(int Count, std::uint64_t Size) = 0;
  // One file the service does not know, of Size bytes, whether it goes up (Rescan: the service
  // knows it, and the upload is its rescan).
  virtual TUpload UploadFile(const std::wstring& FileName, std::uint64_t Size, bool Rescan) = 0;
  // The user's limit on an upload, asked for when a file needs it: a malformed setting is told
  // and the default taken.
  virtual int64_t UploadLimit() = 0;
};

// The settings a check reads once, at its start: a change made in the host meanwhile does not
// change a check under way.
struct TCheckSettings {
  std::wstring ApiKey;
  std::wstring Proxy;
  int32_t ApiVersion = 2;
  int32_t InitialScanTime = 0;
  int32_t DelayBetweenReportChecks = 0;
  int32_t MaxWaitMinutes = 0;
  int32_t RequestsPerMinute = 0;
  int32_t CacheHours = 0;
  int32_t UploadPolicy = 0;

  static TCheckSettings From(const TOptions& Options);
  // Seconds between two polls: never under one, whatever is stored.
  int32_t PollSeconds() const {
    return DelayBetweenReportChecks > 1 ? DelayBetweenReportChecks : 1;
  }
};

// The wait of a check: Seconds on Clock, slept in short steps so that the progress (and Esc)
// keeps moving.
void WaitSeconds(const std::function<std::uint64_t()>& Clock,
                 const std::function<void(std::uint32_t)>& Sleep, ICheckProgress& Progress,
                 int32_t Seconds, const std::wstring& Msg);

class TCheckContext {
public:
  TCheckContext(TCheckSettings Settings, std::function<std::uint64_t()> Clock,
                std::function<void(std::uint32_t)> Sleep, ICheckProgress& Progress,
                ICheckDecisions& Decisions);
  TCheckContext(const TCheckContext&) = delete;
  TCheckContext& operator=(const TCheckContext&) = delete;

  const TCheckSettings Settings;
  const std::function<std::uint64_t()> Clock;
  const std::function<void(std::uint32_t)> Sleep;
  ICheckProgress& Progress;
  ICheckDecisions& Decisions;
  // Every request of the check is counted here, one file's or many.
  TRequestPacer Pacer;
  TReportStore Store;

  // A client of the interface and proxy the settings name, over the check's connections (one
  // handshake for all its requests), looking for Esc while the service is slow to answer.
  std::shared_ptr<IVirusTotal> NewClient();
  // Holds the next request until the pacer allows it; Waiting is told the seconds left, at once
  // and then as they pass.
  void Pace(const std::function<void(int Seconds, bool First)>& Waiting);
  // Waits Seconds (none when 0 or less) on the check's clock, the phase Msg and the seconds left
  // on the progress.
  void Wait(int32_t Seconds, const std::wstring& Msg);

private:
  std::shared_ptr<THttpSession> FSession = std::make_shared<THttpSession>();
};

// The user stopped the check at a question a step asked (Message: what was asked).
class ECheckStopped : public ESilentAbort {
public:
  explicit ECheckStopped(std::wstring Message) : FMessage(std::move(Message)) {}
  const std::wstring& What() const { return FMessage; }

private:
  std::wstring FMessage;
};
