// TPlugin: the plugin's identity, menus, command prefix and texts, and its open and configure
// requests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/FarPlugin.h"
#include "framework/FarProgress.h"
#include "framework/FarVariant.h"
#include "platform/Clock.h"
#include "platform/Http.h"
#include "plugin/check/uCheckOutcome.h"
#include "plugin/service/uVirusTotal.h"
#include "plugin/uOptions.h"

class TCheckContext;
class TCheckedIndex;
class TCheckHost;
class TFileData;
struct TFileCheck;
using TBatchItem = TFileCheck;
class TReportDialog;

class TPlugin : public TFarPlugin {
public:
  TPlugin();
  ~TPlugin() override;

  GUID GetGuid() override;
  std::wstring GetPluginInfo(std::wstring& Description, std::wstring& Author) override;
  void GetMenus(PLUGIN_FLAGS& Flags, TFarPluginMenu& PluginMenu, TFarPluginMenu& ConfigMenu,
                TFarPluginMenu& DiskMenu, std::wstring& CommandPrefix) override;
  HANDLE Open(OPENFROM OpenFrom, const GUID* Guid, intptr_t Data) override;
  bool Configure(const GUID* Guid) override;
  // Removes what a host stopped short left of the plugin's own files (uStaleFiles).
  void Startup() override;
  void WriteLog(const std::wstring& Line) override;
  std::wstring GetStandardMessage(TFarStandardMessage Kind) override;
  const wchar_t* DefaultHelpTopic() override;

  // The settings, created and loaded from the store on first use.
  TOptions& Options();
  // Re-reads the settings, so that changes made in the host since the last request are seen.
  void LoadOptions();

  // The scan workflow (uPluginScan.cpp): one file from its path to its report on the screen.
  bool ScanFile(const std::wstring& FileName);
  // No API key is set: a box offers the settings; true when a key was entered there.
  bool AskForApiKey();
  // Whether the file may be uploaded, by the upload policy and, when it says so, the user's
  // answer (Rescan: the upload is the rescan of a file the service knows). A refusal has been
  // told to the user when this gives false.
  bool ConfirmUpload(const TFileData& Data, bool Rescan);
  bool CheckFileData(const std::wstring& FileName, TFileData& Data, bool SkipLookup);
  std::shared_ptr<IVirusTotalReport> ObtainReport(TFileData& Data, bool SkipLookup);
  // Sha256: the file's, when Resource is not it (a scan or analysis id); an answer about another
  // file ends the request after a box naming both. NotFound, when given, receives the service's
  // "not found" answer.
  std::shared_ptr<IVirusTotalReport>
  RetrieveReport(const std::wstring& Resource, const std::wstring& Sha256 = L"",
                 std::shared_ptr<IVirusTotalReport>* NotFound = nullptr);
  // Both give the service's "not found" answer as it is (for ReportOfScan to tell the user), and
  // none only when the user gave up a refused request.
  std::shared_ptr<IVirusTotalScan> RequestRescan(const std::wstring& Resource);
  std::shared_ptr<IVirusTotalScan> GetVirusTotalScan(TFileData& Data);
  // The report of a scan the service accepted, fetched after the initial scan time. A scan the
  // service turned down, one without an identifier and a report still not found end the request
  // after a box saying which; no scan at all (the user gave up) ends it without a word.
  std::shared_ptr<IVirusTotalReport> ReportOfScan(const std::shared_ptr<IVirusTotalScan>& Scan,
                                                  const std::wstring& Sha256);
  // Tells the user about a failed request; true when the user chose to wait and try again.
  bool HandleServiceError(const std::exception& E);
  // The file is no longer the one that was read (or looked up): the box that ends its check.
  void ShowFileChanged(const std::wstring& FileName);
  void Wait(int32_t Seconds, const std::wstring& Msg);
  // Runs the report dialog and gives back the report it showed last (a rescan replaces it).
  // RememberedAt: when a reused report was saved (0 for a fresh one); Remember: keep a fresh
  // report for later runs; NoRescanNote: what F5 says when the report cannot be asked for again.
  std::shared_ptr<IVirusTotalReport> ShowReport(const std::wstring& FileName,
                                                std::shared_ptr<IVirusTotalReport> Report,
                                                TFileData* Data, int64_t RememberedAt = 0,
                                                bool Remember = true,
                                                const std::wstring& NoRescanNote = {});
  void Rescan(TReportDialog& Dialog, std::shared_ptr<IVirusTotalReport>& NewReport);

  bool ProgressActive() const;
  // The main thread's side of a check: its progress in this plugin's progress box, its
  // questions in boxes.
  std::unique_ptr<TCheckHost> NewCheckHost();
  void ProgressShow(const std::wstring& Msg, const std::wstring& Detail, bool Force);
  void ProgressMessage(const std::wstring& Msg, bool Force);
  void ProgressUpdate(const std::wstring& Msg, int64_t Position, int64_t Total, bool Force);
  void ProgressStop();
  void ConfirmAbort(TFarProgress& Sender, bool& Abort);

  // Several files in one run (uPluginBatch.cpp): folders give their files; the results list
  // follows.
  bool ScanFiles(const std::vector<std::wstring>& Paths);
  void ShowResults(std::vector<TBatchItem>& Items);
  static void RememberReport(const IVirusTotalReport& Report);
  static std::wstring RememberedNote(int64_t SavedAt);

  // The open requests (uPluginOpen.cpp).
  bool ScanPanelFile(bool ActivePanel, const std::wstring& FileName);
  // The selected items of the active panel (several, or a folder) in one run; without a
  // selection the file under the cursor, as ScanPanelFile does.
  bool ScanPanelSelection();
  // A command line naming several files or a mask: checked together (true). False when the
  // text is one file name, left to the single check.
  bool ScanNamedFiles(const std::wstring& Typed, const std::wstring& Text);
  // Names made paths (relative ones against the active panel's folder), masks expanded.
  std::vector<std::wstring> ResolveNames(const std::vector<std::wstring>& Names);
  // A macro call's check: true when it reached a report (one file) or the results (several).
  bool OpenFromMacro(const std::vector<TFarVariant>& Values);

  // The report a single check showed last (after any rescan in its dialog), for a macro's result.
  std::shared_ptr<IVirusTotalReport> LastShownReport;

  // A macro call (uPluginMacro.cpp): the check, then its outcomes as the macro's values.
  HANDLE OpenMacroCall(const OpenMacroInfo* Info);
  // What became of the files of the request in progress, for the macro that asked.
  TCheckOutcomes Outcomes;
  void AddRunOutcomes(const std::vector<TBatchItem>& Items);
  // The check of one file (or hash) in progress: the steps say where it stands and, where they
  // end it, how it ended; the first ending told is the file's outcome (a report shown replaces
  // it). Outside a check both are ignored.
  void EnterStage(TCheckStage Stage);
  void EndCheck(TCheckOutcome::TKind Kind, const std::wstring& Message);

  // A hash where a file is expected (uPluginLookUp.cpp): the service's report on it, shown as a
  // file's is (no upload is possible). False when the service does not know it, which a box says.
  bool LookUpHash(const std::wstring& Hash);
  // Whether the active panel has a file of this name (which wins over a hash of that spelling;
  // uPluginOpen.cpp).
  bool NamesPanelFile(const std::wstring& Name);

  // The context of the check in progress (its settings, connections, pacing), owned by the
  // operation that began the check (TCheckContextScope); made for a step called alone.
  TCheckContext& CheckContext();

  // The panels' verdict columns (uPluginColumns.cpp), served from the index of checked files.
  bool ContentFields(const std::vector<std::wstring_view>& Names) override;
  bool ContentData(const wchar_t* Path, const std::vector<std::wstring_view>& Names,
                   const wchar_t** Values) override;
  // The index, read from the local profile on first use.
  TCheckedIndex& CheckedIndex();
  // Where a check or a run ends: its outcomes from First on go into the index (one write), and
  // the panels read their folders again so that their columns show them. Never raises.
  void RecordChecked(std::size_t First) noexcept;

  // The clock and the sleep of Wait; tests put their own in place.
  std::function<std::uint64_t()> WaitClock = MonotonicMilliseconds;
  std::function<void(std::uint32_t)> WaitSleep = SleepMilliseconds;

private:
  friend class TFileCheckScope;
  friend class TCheckContextScope;
  TCheckContext* FContext = nullptr;
  // The progress box of the request in progress: the operation that found none owns the one it
  // (or anything it calls) makes, and ends it on every way out (ProgressActive, ProgressStop).
  std::unique_ptr<TFarProgress> FProgress;
  void EnsureProgress();
  std::unique_ptr<TOptions> FOptions;
  std::unique_ptr<TCheckedIndex> FCheckedIndex;
  // The outcome being made by the check of one file in progress; none between checks.
  TCheckOutcome* FCheck = nullptr;
  bool FCheckEnded = false;
};

// The context of one check on the main thread, from its first request to its last: every
// request of the check goes over its connections and counts against its rate. A scope inside
// another uses the outer one's.
class TCheckContextScope {
public:
  explicit TCheckContextScope(TPlugin& Plugin);
  ~TCheckContextScope();
  TCheckContextScope(const TCheckContextScope&) = delete;
  TCheckContextScope& operator=(const TCheckContextScope&) = delete;

private:
  TPlugin& FPlugin;
  std::unique_ptr<TCheckHost> FHost;
  std::unique_ptr<TCheckContext> FContext;
};

// The check of one file (or one hash) from its start to its outcome, which it adds to the
// plugin's outcomes when it ends, whichever way it ends. A check started inside another (the
// panel's file, then its path) is the same check.
class TFileCheckScope {
public:
  TFileCheckScope(TPlugin& Plugin, const std::wstring& Path, const std::wstring& Hash = {});
  ~TFileCheckScope();
  TFileCheckScope(const TFileCheckScope&) = delete;
  TFileCheckScope& operator=(const TFileCheckScope&) = delete;

  // The report the check showed last: the file's outcome whatever happened before it.
  void Reported(std::shared_ptr<IVirusTotalReport> Report);

private:
  TPlugin& FPlugin;
  TCheckOutcome FOutcome;
  bool FOwner;
};
