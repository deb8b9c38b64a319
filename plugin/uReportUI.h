// TReportDialog: one row per engine of a service report, a filter, the text view and a rescan.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "framework/FarStandardDialogs.h"
#include "plugin/uVirusTotal.h"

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
  // Said beside the title: how old a report reused from an earlier run is ("" for a fresh one).
  std::wstring Note;

  TButton* RescanButton() const { return FRescanButton; }
  TButton* TextButton() const { return FTextButton; }
  TLabel* SummaryLabel() const { return FSummaryLabel; }

  bool Execute() override;
  void RefreshDialogFromReport();
  void RescanReport();
  void OpenAsText();
  // The report as the text document shows it: UTF-8 with a byte-order mark, CR LF lines.
  std::string ReportText() const;

  void BuildDialog() override;
  void Clear() override;
  void SetSize(int32_t Width, int32_t Height) override;
  void SearchKeyDown(TControl& Sender, WORD Key, DWORD ControlState, bool& Handled) override;
  bool ItemMatches(int64_t Index, const std::wstring& Filter) override;

protected:
  void AfterConstruction() override;

private:
  void RescanClick(TButton& Sender, bool& Handled);
  void TextClick(TButton& Sender, bool& Handled);

  TButton* FRescanButton = nullptr;
  TButton* FTextButton = nullptr;
  TLabel* FSummaryLabel = nullptr;
};

// The two texts of a row: "engine version" (the name alone without a version, nothing without a
// name) and the verdict.
std::wstring ReportItemCaption(const IVirusTotalReportItem& Item);
// Detections first, then by engine name ignoring case in the user locale's order.
int32_t CompareReportItems(IVirusTotalReportItem* Left, IVirusTotalReportItem* Right);
// A scan date as the user's locale writes it (the time left out at exactly midnight); the
// message NoDateMsg for a report without one.
std::wstring ReportDateText(double Date, int NoDateMsg);
