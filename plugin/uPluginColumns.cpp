// TPlugin's side of the panels' verdict columns: the host's questions answered from the index of
// checked files, and the index kept by every check.
#include "framework/FarPanel.h"
#include "plugin/check/uCheckedIndex.h"
#include "plugin/check/uContentColumns.h"
#include "plugin/check/uReportStore.h"
#include "plugin/uPlugin.h"

bool TPlugin::ContentFields(const std::vector<std::wstring_view>& Names) {
  return TContentColumns::Serves(Names);
}

bool TPlugin::ContentData(const wchar_t* Path, const std::vector<std::wstring_view>& Names,
                          const wchar_t** Values) {
  const std::vector<std::wstring> Cells = TContentColumns::Cells(CheckedIndex(), Path, Names);
  bool Any = false;
  for (std::size_t i = 0; i < Cells.size(); ++i)
    if (!Cells[i].empty()) {
      Values[i] = HostString(Cells[i]);
      Any = true;
    }
  return Any;
}

TCheckedIndex& TPlugin::CheckedIndex() {
  if (!FCheckedIndex)
    FCheckedIndex = std::make_unique<TCheckedIndex>(TCheckedIndex::DefaultFolder());
  return *FCheckedIndex;
}

void TPlugin::RecordChecked(std::size_t First) noexcept {
  try {
    const std::vector<TCheckOutcome>& Items = Outcomes.Items();
    if (First >= Items.size())
      return;
    std::vector<TCheckedEntry> Entries = TContentColumns::EntriesOf(
        std::vector<TCheckOutcome>(Items.begin() + static_cast<std::ptrdiff_t>(First), Items.end()),
        TReportStore::Now());
    if (Entries.empty())
      return;
    CheckedIndex().Record(std::move(Entries));
    // The host keeps each item's cells until it reads the folder again.
    TFarPanel::Update(true, true);
    TFarPanel::Update(false, true);
  } catch (...) {
    // The column is a hint: a check's outcome stands without it.
  }
}
