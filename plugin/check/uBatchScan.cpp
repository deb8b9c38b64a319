// TBatchScan: the phases of a run over several files, each a step of the check over every file
// that reached it.
#include "plugin/check/uBatchScan.h"

#include "platform/Format.h"
#include "plugin/check/uWaitDeadline.h"
#include "plugin/uMessages.h"
#include "plugin/uOptions.h"

namespace {

// A message text by its number from the module's message table.
std::wstring Msg(int Number) {
  return TFarModule::GetMessageText(Number);
}

} // namespace

TBatchScan::TBatchScan(TCheckContext& Context, std::vector<TFileCheck> Items)
    : FContext(Context), FSteps(Context), FItems(std::move(Items)) {}

// The phases run in order, and each takes only the items whose state the earlier phases left
// eligible. Exceptions other than ESilentAbort pass through to the caller.
void TBatchScan::Run() {
  try {
    HashAll();
    LookUpAll();
    UploadAll();
    PollAll();
  } catch (const ESilentAbort& E) {
    // Esc, or no more waiting for the service: what is done stays, the rest says where it was.
    const auto* Question = dynamic_cast<const ECheckStopped*>(&E);
    const std::wstring Why = Question ? Question->What() : Msg(MAbortQuestion);
    for (TFileCheck& Item : FItems)
      if (Item.State == TFileCheck::Pending) {
        Item.State = TFileCheck::NotChecked;
        Item.StoppedAt = Why;
        Item.ScanId.clear();
      }
  }
}

// The counter uses positions among all items, so with five items where the second is not pending,
// the third still shows as 3 of 5. The last argument is true only for the first item of the list.
void TBatchScan::HashAll() {
  const size_t Total = FItems.size();
  for (size_t i = 0; i < Total; ++i)
    if (FItems[i].State == TFileCheck::Pending)
      FSteps.Hash(FItems[i],
                  FormatText(Msg(MBatchHashing), static_cast<int>(i + 1), static_cast<int>(Total)),
                  i == 0);
}

void TBatchScan::LookUpAll() {
  std::vector<TFileCheck*> Wanted;
  for (TFileCheck& Item : FItems)
    if (Item.State == TFileCheck::Pending)
      Wanted.push_back(&Item);
  // One client serves every look-up of the phase. Its counter runs over the pending items only.
  std::shared_ptr<IVirusTotal> Client = FContext.NewClient();
  for (size_t i = 0; i < Wanted.size(); ++i)
    FSteps.LookUp(
        *Wanted[i], *Client,
        FormatText(Msg(MBatchLookingUp), static_cast<int>(i + 1), static_cast<int>(Wanted.size())));
}

void TBatchScan::UploadAll() {
  // Files over a limit are not offered for upload: the answer about them is already known.
  std::vector<TFileCheck*> Unknown;
  for (TFileCheck& Item : FItems) {
    if (Item.State != TFileCheck::NotKnown)
      continue;
    // The limit is asked for once, only when an item needs it, and kept for the rest of the run.
    // Items over it stay NotKnown.
    if (!FMaxFileSize)
      FMaxFileSize = FContext.Decisions.UploadLimit();
    if (WithinLimits(FContext.Settings, *FMaxFileSize, Item))
      Unknown.push_back(&Item);
  }
  if (Unknown.empty())
    return;
  const int32_t Policy = FContext.Settings.UploadPolicy;
  // Only upAutomatic, or a yes to upAsk, allows uploads. Any other policy marks every candidate
  // NotUploaded.
  bool Allowed = Policy == TOptions::upAutomatic;
  if (Policy == TOptions::upAsk) {
    std::uint64_t Total = 0;
    for (const TFileCheck* Item : Unknown)
      Total += Item->Size;
    // One question covers all candidates, with their count and total size in bytes.
    Allowed = FContext.Decisions.UploadUnknown(static_cast<int>(Unknown.size()), Total) !=
              ICheckDecisions::TUpload::DontUpload;
    FContext.Progress.Invalidate();
  }
  for (size_t i = 0; i < Unknown.size(); ++i) {
    if (!Allowed) {
      Unknown[i]->State = TFileCheck::NotUploaded;
      continue;
    }
    FSteps.Upload(*Unknown[i], FormatText(Msg(MBatchUploading), static_cast<int>(i + 1),
                                          static_cast<int>(Unknown.size())));
  }
}

void TBatchScan::PollAll() {
  std::vector<TFileCheck*> Waiting;
  for (TFileCheck& Item : FItems)
    if (Item.State == TFileCheck::Pending && !Item.ScanId.empty())
      Waiting.push_back(&Item);
  if (Waiting.empty())
    return;
  // The initial wait happens only if something was submitted in this run.
  if (FSteps.Submitted())
    FContext.Wait(FContext.Settings.InitialScanTime, Msg(MProgressWaitingScan));
  std::shared_ptr<IVirusTotal> Client = FContext.NewClient();
  TWaitDeadline Deadline(FContext);
  while (!Waiting.empty()) {
    const std::wstring Phase = FormatText(Msg(MBatchPolling), static_cast<int>(Waiting.size()));
    std::vector<TFileCheck*> Still;
    // Items stay in their submission order from round to round. Those no longer Pending drop out.
    for (TFileCheck* Item : Waiting) {
      FSteps.Poll(*Item, *Client, Phase);
      if (Item->State == TFileCheck::Pending)
        Still.push_back(Item);
    }
    Waiting.swap(Still);
    // The deadline is checked and the poll interval waited only while items remain, so the last
    // round ends at once.
    if (!Waiting.empty())
      Deadline.Check();
    if (!Waiting.empty())
      FContext.Wait(FContext.Settings.PollSeconds(), Msg(MProgressWaitingScan));
  }
}
