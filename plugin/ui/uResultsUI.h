// TResultsDialog: one row per file of a run over several files, filtered as you type.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/FarStandardDialogs.h"
#include "plugin/check/uBatchScan.h"

class TResultsDialog : public TSearchDialog {
public:
  TResultsDialog();

  // The run's files; borrowed, they outlive the dialog.
  std::vector<TBatchItem>* Items = nullptr;

  // The file of the row Enter chose in the last run of the dialog; none when there is no row.
  // The next run shows the list as it was left (filter, and the cursor on that file's row).
  TBatchItem* ChosenItem() const;
  // What became of a file the list has no report for, in a box: its path and the whole of its
  // status, which the row may show cut.
  static std::vector<std::wstring> OutcomeLines(const TBatchItem& Item);
  static void ShowOutcome(const TBatchItem& Item);
  // The results as the text document shows them: UTF-8 with a byte-order mark, CR LF lines.
  std::string ResultsText() const;
  void OpenAsText();

  void BuildDialog() override;
  void Clear() override;
  void SetSize(int32_t Width, int32_t Height) override;
  bool Execute() override;
  void SearchKeyDown(TControl& Sender, WORD Key, DWORD ControlState, bool& Handled) override;

  // The status column of a file: its ratio, or what became of it.
  static std::wstring StatusText(const TBatchItem& Item);
  // Files with detections first (most first), then suspicious ones, then the others; by name
  // within each.
  static std::vector<size_t> DisplayOrder(const std::vector<TBatchItem>& Items);

protected:
  void AfterConstruction() override;
  // F4 works whichever item has the focus: the host hands every key of a focused list box to the
  // list, and the buttons have no key handler of their own.
  bool DoControlInput(intptr_t Param1, void* Param2, intptr_t& Result) override;

private:
  void Refresh();
  // Runs the list's own action for Key (F4); false when Key has none.
  bool ResultsKeyDown(WORD Key, DWORD ControlState);

  std::vector<size_t> FOrder;
  // The run's file (index into Items) chosen last: rows are rebuilt on every run and resize, and
  // their order follows the reports, so the row alone would not find it again.
  std::optional<size_t> FChosen;
  TLabel* FSummaryLabel = nullptr;
};
