// TReportDialog: one row per engine of a service report, a filter, the text view and a rescan.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/FarStandardDialogs.h"
#include "plugin/service/uVirusTotal.h"

class TFileData;

class TReportDialog : public TSearchDialog {
public:
  // The workflow's rescan handler: delivers a new report in NewReport, leaves it empty when
  // nothing changed, or raises ESilentAbort after it has told the user why.
  using TRescanEvent =
      std::function<void(TReportDialog& Sender, std::shared_ptr<IVirusTotalReport>& NewReport)>;

  TReportDialog();

  std::wstring FileName;
  std::shared_ptr<IVirusTotalReport> Report;
  // The file's bytes as the workflow read them; borrowed, for the rescan handler only.
  TFileData* FileData = nullptr;
  TRescanEvent OnRescan;
  // Without a rescan handler, what F5 says instead of nothing (why no rescan is possible).
  std::wstring NoRescanNote;
  // Said beside the title: how old a report reused from an earlier run is ("" for a fresh one).
  std::wstring Note;

  TButton* RescanButton() const { return FRescanButton; }
  TButton* TextButton() const { return FTextButton; }
  TLabel* SummaryLabel() const { return FSummaryLabel; }
  TLabel* KeysLabel() const { return FKeysLabel; }

  bool Execute() override;
  void RefreshDialogFromReport();
  void RescanReport();
  void OpenAsText();
  // The report as the text document shows it: UTF-8 with a byte-order mark, CR LF lines.
  std::string ReportText() const;
  // "VirusTotal: setup.exe - 3/70": the file's name and how many engines found it malicious
  // (suspicious verdicts are no detections; "- no verdict" when no engine gave one).
  std::wstring TitleText() const;
  std::wstring TitleWithName(const std::wstring& Name) const;
  // The actions on the report's file and the row under the cursor. Those that need the file's
  // SHA-256 tell the user when the report has none.
  void OpenWebPage();
  void CopySha256();
  void CopyWebAddress();
  void CopySelectedRow();

  void BuildDialog() override;
  void Clear() override;
  void SetSize(int32_t Width, int32_t Height) override;
  void SearchKeyDown(TControl& Sender, WORD Key, DWORD ControlState, bool& Handled) override;
  bool ItemMatches(int64_t Index, const std::wstring& Filter) override;

protected:
  void AfterConstruction() override;
  // The report's keys (F3 to F7, Ctrl+Ins) work whichever item has the focus: the host hands
  // every key of a focused list box to the list, announcing it with the list's index.
  bool DoControlInput(intptr_t Param1, void* Param2, intptr_t& Result) override;

private:
  // Runs the report's action for Key; false when Key has none (or its action is off).
  bool ReportKeyDown(WORD Key, DWORD ControlState);
  void RescanClick(TButton& Sender, bool& Handled);
  void TextClick(TButton& Sender, bool& Handled);
  // The SHA-256 of the report's file, or empty after telling the user there is none.
  std::wstring RequireSha256() const;
  // Shows the title on the console while the dialog runs (others may have set theirs since).
  void ShowConsoleTitle() const;
  // Runs Action, then shows the dialog's console title again, however Action ends.
  void KeepingConsoleTitle(const std::function<void()>& Action);

  TButton* FRescanButton = nullptr;
  TButton* FTextButton = nullptr;
  TLabel* FSummaryLabel = nullptr;
  TLabel* FKeysLabel = nullptr;
  // Makes the rows of Report unless they are made already: sorts the report once, and keeps each
  // row's texts and the upper-case forms the filter compares.
  void PrepareRows();

  // What each row shows of its engine: the name, by which the cursor finds its engine again in
  // rebuilt rows, the caption and the verdict text; and the texts as the filter compares them
  // (upper-cased once per report, not per keystroke). Each is a span of FRowText.
  struct TSpan {
    uint32_t At = 0;
    uint32_t Size = 0;
  };
  struct TRow {
    TSpan Engine;
    TSpan Verdict;
    TSpan Caption;
    TSpan EngineKey;
    TSpan VerdictKey;
    TVerdict Kind = TVerdict::Absent; // the engine's verdict, which picks the row's mark
  };
  std::vector<TRow> FRows;
  // The texts of every row one after another: one block for a report, not five strings a row.
  std::wstring FRowText;
  std::wstring_view RowText(TSpan Span) const {
    return std::wstring_view(FRowText).substr(Span.At, Span.Size);
  }
  // The report the rows were made from (held, so that no other report can take its address).
  std::shared_ptr<IVirusTotalReport> FRowsReport;
  // The list shows FRows (a rebuilt dialog starts with an empty list).
  bool FRowsShown = false;
  long long FCaptionWidth = 0;
  // The console's title from before the dialog, held while the dialog shows its own.
  std::optional<std::wstring> FSavedConsoleTitle;
  // The filter last asked for, with its upper-case form.
  std::wstring FFilter;
  std::wstring FFilterKey;
};

// The two texts of a row: "engine version" (the name alone without a version, nothing without a
// name) and the verdict as shown: the engine's own, or a word for a clean engine, one that gave
// no verdict, or a detection it did not name. Both are safe to show (DisplayText).
std::wstring ReportItemCaption(const IVirusTotalReportItem& Item);
std::wstring ReportItemVerdict(const IVirusTotalReportItem& Item);
// The file's page on the service's site, built from the report's SHA-256 (never from an address
// the answer gives: that one would go to the system's shell as it came); empty without one.
std::wstring ReportWebAddress(const IVirusTotalReport& Report);
// The report's SHA-256 in lower case; empty when neither the report nor its resource holds one.
std::wstring ReportSha256(const IVirusTotalReport& Report);
// Detections first, then suspicious verdicts, then the rest; by engine name ignoring case in the
// user locale's order within each.
int32_t CompareReportItems(IVirusTotalReportItem* Left, IVirusTotalReportItem* Right);
// The name of the text document F4 opens, in the host's temporary folder: the checked file's
// name (made safe for a file name: no folder parts, reserved or control characters, at most 64
// characters) and, for a name no other document takes, the name the host gave (TempName).
// "C:\Temp\FAR2e1.tmp" and "D:\in\setup.exe" give "C:\Temp\setup.exe (FAR2e1).txt".
std::wstring ReportDocumentName(const std::wstring& TempName, const std::wstring& CheckedFile);
// The summary under the report's rows: "Detected 4, suspicious 3, clean 65, no verdict 4,
// engines 76, scanned DATE" (suspicious and no verdict only when there are any, the date only
// when Date holds one). What does not fit Width gives way whole, in a fixed order: the date, the
// engines without a verdict, all the engines (the title keeps the ratio), the clean ones; the
// detected and suspicious counts stay.
std::wstring ReportSummaryText(const TVerdictTally& Tally, const std::wstring& Date, size_t Width);
// A scan date as the user's locale writes it (the time left out at exactly midnight); the
// message NoDateMsg for a report without one.
std::wstring ReportDateText(double Date, int NoDateMsg);
