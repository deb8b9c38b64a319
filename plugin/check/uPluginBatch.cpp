// Checks of several files at once: the files a selection, a mask or a macro names, the run over
// them, and its results.
#include <algorithm>

#include "framework/FarDialog.h"
#include "platform/FileStore.h"
#include "platform/Format.h"
#include "platform/Locale.h"
#include "platform/Path.h"
#include "plugin/check/uBatchScan.h"
#include "plugin/check/uCheckHost.h"
#include "plugin/check/uReportStore.h"
#include "plugin/uMessages.h"
#include "plugin/uPlugin.h"
#include "plugin/ui/uReportUI.h"
#include "plugin/ui/uResultsUI.h"

namespace {

// The files of Folder and of the folders below it, named relative to Base.
void AddFolderFiles(const std::wstring& Folder, const std::wstring& Shown,
                    std::vector<TBatchItem>& Items) {
  std::vector<TFileEntry> Entries;
  ListFolder(Folder, [&Entries](const TFileEntry& Entry) { Entries.push_back(Entry); });
  std::sort(Entries.begin(), Entries.end(), [](const TFileEntry& L, const TFileEntry& R) {
    return LocaleCompareText(L.Name, R.Name) < 0;
  });
  for (const TFileEntry& Entry : Entries) {
    const std::wstring Path = IncludeTrailingPathDelimiter(Folder) + Entry.Name;
    const std::wstring Name = IncludeTrailingPathDelimiter(Shown) + Entry.Name;
    if (Entry.Directory) {
      AddFolderFiles(Path, Name, Items);
    } else {
      TBatchItem Item;
      Item.Path = Path;
      Item.Name = Name;
      Items.push_back(std::move(Item));
    }
  }
}

std::wstring BaseName(const std::wstring& Path) {
  const size_t Slash = Path.find_last_of(PathDelimiter == L'\\' ? L"\\/" : L"/");
  return Slash == std::wstring::npos ? Path : Path.substr(Slash + 1);
}

std::wstring AgeText(int64_t SavedAt) {
  const int64_t Minutes = std::max<int64_t>(0, (TReportStore::Now() - SavedAt) / 60);
  return Minutes < 120 ? FormatText(TFarModule::GetMessageText(MRememberedMinutes),
                                    static_cast<int>(Minutes))
                       : FormatText(TFarModule::GetMessageText(MRememberedHours),
                                    static_cast<int>(Minutes / 60));
}

} // namespace

bool TPlugin::ScanFiles(const std::vector<std::wstring>& Paths) {
  if (Options().GetApiKey().empty()) {
    ShowError(GetMessageText(MNoApiKey));
    return false;
  }
  std::vector<TBatchItem> Items;
  bool FromFolders = false;
  for (const std::wstring& Path : Paths) {
    TFileEntry Entry;
    if (FindFileEntry(Path, Entry) && Entry.Directory) {
      FromFolders = true;
      AddFolderFiles(Path, BaseName(Path), Items);
      continue;
    }
    TBatchItem Item;
    Item.Path = Path;
    Item.Name = BaseName(Path);
    Items.push_back(std::move(Item));
  }
  if (Items.empty()) {
    ShowMessage(GetMessageText(MResultNothing));
    return false;
  }
  // More files than the setting says from folders is worth a question before the quota is spent
  // on them.
  const size_t ConfirmAbove = static_cast<size_t>(Options().GetConfirmFolderFiles());
  if (FromFolders && ConfirmAbove > 0 && Items.size() > ConfirmAbove &&
      Message({GetMessageText(MTitle),
               FormatText(GetMessageText(MBatchConfirmMany), static_cast<int>(Items.size())),
               GetMessageText(MYes), GetMessageText(MNo)},
              FMSG_WARNING, 2) != 0)
    return false;

  const std::unique_ptr<TCheckHost> Host = NewCheckHost();
  const std::unique_ptr<TCheckContext> Context = Host->NewContext();
  TBatchScan Run(*Context, std::move(Items));
  {
    // The run's progress box is gone before its results are shown.
    struct TStop {
      TPlugin& Plugin;
      ~TStop() { Plugin.ProgressStop(); }
    } Stop{*this};
    Run.Run();
  }
  ShowResults(Run.Items());
  const std::size_t First = Outcomes.Items().size();
  AddRunOutcomes(Run.Items());
  RecordChecked(First);
  return true;
}

void TPlugin::ShowResults(std::vector<TBatchItem>& Items) {
  auto Dialog = TFarDialog::Create<TResultsDialog>();
  Dialog->Items = &Items;
  while (Dialog->Execute()) {
    TBatchItem* Item = Dialog->ChosenItem();
    if (!Item)
      continue;
    if (!Item->Report) {
      TResultsDialog::ShowOutcome(*Item);
      continue;
    }
    // A report asked for again from its dialog is the file's result from now on.
    auto Shown = ShowReport(Item->Path, Item->Report, nullptr, Item->RememberedAt, false);
    if (Shown != Item->Report) {
      Item->Report = std::move(Shown);
      Item->RememberedAt = 0;
    }
  }
}

void TPlugin::RememberReport(const IVirusTotalReport& Report) {
  TReportStore(TReportStore::DefaultFolder()).Save(Report, TReportStore::Now());
}

std::wstring TPlugin::RememberedNote(int64_t SavedAt) {
  return SavedAt > 0 ? AgeText(SavedAt) : std::wstring();
}
