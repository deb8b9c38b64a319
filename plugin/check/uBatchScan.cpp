// TBatchScan: the phases of a run over several files, each request paced to the user's rate.
#include "plugin/check/uBatchScan.h"

#include <algorithm>

#include "framework/FarProgress.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "platform/Sha256.h"
#include "platform/Text.h"
#include "plugin/check/uFileData.h"
#include "plugin/check/uServiceErrorText.h"
#include "plugin/check/uUploadLimits.h"
#include "plugin/check/uWaitDeadline.h"
#include "plugin/service/uReportIdentity.h"
#include "plugin/service/uVirusTotalFactory.h"
#include "plugin/service/uVirusTotalV3.h"
#include "plugin/uHelpTopics.h"
#include "plugin/uMessages.h"
#include "plugin/uOptions.h"
#include "plugin/ui/uDisplayText.h"

namespace {

constexpr std::size_t ChunkSize = 4194304;

std::wstring Msg(int Number) {
  return TFarModule::GetMessageText(Number);
}

} // namespace

int32_t TBatchItem::Detected() const {
  return Report ? Report->GetTally().Detections() : 0;
}

TBatchScan::TBatchScan(TCheckContext& Context, std::vector<TBatchItem> Items)
    : FContext(Context), FItems(std::move(Items)) {}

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
    for (TBatchItem& Item : FItems)
      if (Item.State == TBatchItem::Pending) {
        Item.State = TBatchItem::NotChecked;
        Item.StoppedAt = Why;
        Item.ScanId.clear();
      }
  }
}

void TBatchScan::Show(const std::wstring& Phase, const TBatchItem* Item,
                      const std::wstring& Detail, bool Force) {
  FContext.Progress.Show({Msg(MTitle), Phase, Item ? Item->Name : std::wstring(), Detail}, Force);
}

void TBatchScan::HashAll() {
  const size_t Total = FItems.size();
  for (size_t i = 0; i < Total; ++i)
    if (FItems[i].State == TBatchItem::Pending)
      Hash(FItems[i], i);
}

void TBatchScan::Hash(TBatchItem& Item, size_t Index) {
  const std::wstring Phase = FormatText(Msg(MBatchHashing), static_cast<int>(Index + 1),
                                        static_cast<int>(FItems.size()));
  Item.Stage = TCheckStage::Reading;
  // Drawn when the box allows it: a thousand small files must not cost a thousand drawings.
  Show(Phase, &Item, L"", Index == 0);
  TFileEntry Entry;
  if (!FindFileEntry(Item.Path, Entry)) {
    Item.State = TBatchItem::NotFound;
    return;
  }
  if (Entry.Directory || Entry.Size == 0) {
    Item.State = TBatchItem::NothingToCheck;
    return;
  }
  try {
    TSharedReadFile File(Item.Path);
    const std::uint64_t Size = File.Size();
    const auto Buffer = std::make_unique_for_overwrite<char[]>(ChunkSize);
    TSha256 Sha256;
    std::uint64_t Done = 0;
    for (;;) {
      Show(Phase, &Item,
           FContext.Progress.Bar(static_cast<int64_t>(Done), static_cast<int64_t>(Size)), false);
      const std::size_t Got = File.Read(Buffer.get(), ChunkSize);
      if (Got == 0)
        break;
      Sha256.Update(Buffer.get(), Got);
      Done += Got;
    }
    Item.Size = Done;
    Item.Sha256 = TSha256::ToHex(Sha256.Final());
  } catch (const EOSError& E) {
    Fail(Item, E);
  }
}

template <class TAnswer, class TSend>
std::shared_ptr<TAnswer> TBatchScan::Send(const std::wstring& Phase, const TBatchItem& Item,
                                          TSend&& Request) {
  for (;;) {
    Pace(Phase, Item);
    ++FRequestsSent;
    try {
      return Request();
    } catch (const EVirusTotalThrottlingError&) {
      // One question for the whole run: after "wait", every later refusal is waited out too.
      if (!FWaitOnRefusal) {
        if (!FContext.Decisions.WaitOutRefusal())
          throw ECheckStopped(Msg(MThrottled));
        FWaitOnRefusal = true;
        FContext.Progress.Invalidate();
      }
      FContext.Pacer.Hold(RefusalPause);
    }
  }
}

void TBatchScan::Pace(const std::wstring& Phase, const TBatchItem& Item) {
  Show(Phase, &Item, L"", false);
  // A wait is shown at once: the user sees why nothing moves and for how long.
  FContext.Pace([&](int Seconds, bool First) {
    Show(Phase, &Item, FormatText(Msg(MBatchNextRequest), Seconds), First);
  });
}

void TBatchScan::Remember(TBatchItem& Item, std::shared_ptr<IVirusTotalReport> Report) {
  // Only a report on this very file is its result.
  if (const std::wstring Named = ForeignHash(*Report, Item.Sha256); !Named.empty()) {
    Item.State = TBatchItem::Failed;
    Item.Error =
        Msg(MForeignReport) + L" " + Msg(MAnsweredAbout) + L" " + DisplayText(Named.substr(0, 128));
    Item.ScanId.clear();
    return;
  }
  Item.State = TBatchItem::Reported;
  Item.Report = std::move(Report);
  Item.RememberedAt = 0;
  Item.ScanId.clear();
  // The store keeps no report without a verdict: the row and the outcome say "no verdict".
  FContext.Store.Save(*Item.Report, TReportStore::Now());
}

void TBatchScan::Fail(TBatchItem& Item, const std::exception& E) {
  Item.State = TBatchItem::Failed;
  Item.Error = ServiceErrorText(E);
  Item.ScanId.clear();
}

void TBatchScan::LookUpAll() {
  std::vector<TBatchItem*> Wanted;
  for (TBatchItem& Item : FItems)
    if (Item.State == TBatchItem::Pending)
      Wanted.push_back(&Item);
  const int64_t MaxAge = static_cast<int64_t>(FContext.Settings.CacheHours) * 3600;
  std::shared_ptr<IVirusTotal> Client = FContext.NewClient();
  for (size_t i = 0; i < Wanted.size(); ++i) {
    TBatchItem& Item = *Wanted[i];
    if (auto Known = FContext.Store.Find(Item.Sha256, MaxAge, TReportStore::Now())) {
      Item.State = TBatchItem::Reported;
      Item.Report = std::move(Known->Report);
      Item.RememberedAt = Known->SavedAt;
      continue;
    }
    Item.Stage = TCheckStage::LookingUp;
    const std::wstring Phase = FormatText(Msg(MBatchLookingUp), static_cast<int>(i + 1),
                                          static_cast<int>(Wanted.size()));
    try {
      const auto Report = Send<IVirusTotalReport>(
          Phase, Item, [&] { return Client->GetFileReport(Item.Sha256); });
      switch (Report->GetStatus()) {
      case vtsReady:
        Remember(Item, Report);
        break;
      case vtsNotFound:
        Item.State = TBatchItem::NotKnown;
        if (const auto* Held = dynamic_cast<const TVirusTotalV3Report*>(Report.get());
            Held && Held->IsHeldNotAnalysed())
          Reanalyse(Item, *Client, Phase);
        break;
      case vtsQueued:
        Item.ScanId = Item.Sha256; // scanned already: its report comes with the polls
        break;
      default:
        Item.State = TBatchItem::Failed;
        Item.Error = Msg(MUnexpectedStatus);
        break;
      }
    } catch (const ESilentAbort&) {
      throw;
    } catch (const std::exception& E) {
      Fail(Item, E);
    }
  }
}

bool TBatchScan::Reanalyse(TBatchItem& Item, IVirusTotal& Client, const std::wstring& Phase) {
  // Only when the service will not analyse its copy does the file go up (as the policy allows).
  Item.Stage = TCheckStage::Reanalysing;
  try {
    const auto Scan =
        Send<IVirusTotalScan>(Phase, Item, [&] { return Client.RescanFile(Item.Sha256); });
    if (Scan->GetStatus() != vtsReady || Scan->GetScanId().empty())
      return false;
    Item.State = TBatchItem::Pending;
    Item.Stage = TCheckStage::Waiting;
    Item.ScanId = Scan->GetScanId();
    FUploaded = true;
    return true;
  } catch (const ESilentAbort&) {
    throw;
  } catch (const std::exception&) {
    // A refused re-analysis leaves the upload, as for the one-file check.
    return false;
  }
}

bool TBatchScan::WithinLimits(TBatchItem& Item) {
  const TCheckSettings& Settings = FContext.Settings;
  if (!FMaxFileSize)
    FMaxFileSize = FContext.Decisions.UploadLimit();
  const int64_t Limit = *FMaxFileSize;
  const auto Size = static_cast<int64_t>(Item.Size);
  if (Size > Limit) {
    Item.State = TBatchItem::Failed;
    Item.FailedAs = TCheckOutcome::TooLarge;
    Item.Error = FormatText(Msg(MFileTooLarge), static_cast<long long>(Limit));
    return false;
  }
  // The service's own limit counts the whole body it receives: refused here, before the upload,
  // rather than by the service after it.
  if (!WithinServiceLimit(Settings.ApiVersion, Settings.ApiKey, Size)) {
    Item.State = TBatchItem::Failed;
    Item.FailedAs = TCheckOutcome::TooLargeForService;
    Item.Error = ServiceTooLargeText(Settings.ApiVersion, Settings.ApiKey, Item.Path, Size);
    return false;
  }
  return true;
}

void TBatchScan::UploadAll() {
  // Files over a limit are not offered for upload: the answer about them is already known.
  std::vector<TBatchItem*> Unknown;
  for (TBatchItem& Item : FItems)
    if (Item.State == TBatchItem::NotKnown && WithinLimits(Item))
      Unknown.push_back(&Item);
  if (Unknown.empty())
    return;
  const int32_t Policy = FContext.Settings.UploadPolicy;
  bool Allowed = Policy == TOptions::upAutomatic;
  if (Policy == TOptions::upAsk) {
    std::uint64_t Total = 0;
    for (const TBatchItem* Item : Unknown)
      Total += Item->Size;
    Allowed = FContext.Decisions.UploadUnknown(static_cast<int>(Unknown.size()), Total) !=
              ICheckDecisions::TUpload::DontUpload;
    FContext.Progress.Invalidate();
  }
  for (size_t i = 0; i < Unknown.size(); ++i) {
    if (!Allowed) {
      Unknown[i]->State = TBatchItem::NotUploaded;
      continue;
    }
    Upload(*Unknown[i], i, Unknown.size());
  }
}

void TBatchScan::Upload(TBatchItem& Item, size_t Index, size_t Total) {
  const std::wstring Phase = FormatText(Msg(MBatchUploading), static_cast<int>(Index + 1),
                                        static_cast<int>(Total));
  Item.Stage = TCheckStage::Uploading;
  // Each upload is shown as it starts: it takes long enough for the user to want to see it.
  Show(Phase, &Item, L"", true);
  try {
    // The file is read again as it is sent, and checked against the digest it was looked up by.
    TFileData Data;
    Data.FileName = Item.Path;
    Data.FileSize = Item.Size;
    Data.Sha256 = Item.Sha256;
    TUploadFile File(Data);
    std::shared_ptr<IVirusTotal> Client = FContext.NewClient();
    Client->SetOnUploadProgress([&](IVirusTotal&, int64_t Position, int64_t All) {
      Show(Phase, &Item, FContext.Progress.Bar(Position, All), false);
    });
    const auto Scan = Send<IVirusTotalScan>(Phase, Item, [&] {
      File.Seek(0);
      return Client->UploadStream(File);
    });
    FUploaded = true;
    if (Scan->GetStatus() != vtsReady || Scan->GetScanId().empty()) {
      Item.State = TBatchItem::Failed;
      Item.Error = Msg(MNoScanId);
      return;
    }
    Item.State = TBatchItem::Pending;
    Item.Stage = TCheckStage::Waiting;
    Item.ScanId = Scan->GetScanId();
  } catch (const ESilentAbort&) {
    throw;
  } catch (const EFileChangedError&) {
    Item.State = TBatchItem::Failed;
    Item.Error = Msg(MFileChanged);
    Item.ScanId.clear();
  } catch (const EVirusTotalTooLargeError&) {
    // The service's limit was lower than it was known to be.
    Item.State = TBatchItem::Failed;
    Item.FailedAs = TCheckOutcome::TooLargeForService;
    Item.Error = ServiceTooLargeText(FContext.Settings.ApiVersion, FContext.Settings.ApiKey,
                                     Item.Path, static_cast<int64_t>(Item.Size));
    Item.ScanId.clear();
  } catch (const std::exception& E) {
    Fail(Item, E);
  }
}

void TBatchScan::PollAll() {
  std::vector<TBatchItem*> Waiting;
  for (TBatchItem& Item : FItems)
    if (Item.State == TBatchItem::Pending && !Item.ScanId.empty())
      Waiting.push_back(&Item);
  if (Waiting.empty())
    return;
  if (FUploaded)
    FContext.Wait(FContext.Settings.InitialScanTime, Msg(MProgressWaitingScan));
  std::shared_ptr<IVirusTotal> Client = FContext.NewClient();
  TWaitDeadline Deadline(FContext);
  while (!Waiting.empty()) {
    const std::wstring Phase =
        FormatText(Msg(MBatchPolling), static_cast<int>(Waiting.size()));
    std::vector<TBatchItem*> Still;
    for (TBatchItem* Item : Waiting) {
      Item->Stage = TCheckStage::Polling;
      try {
        const auto Report = Send<IVirusTotalReport>(
            Phase, *Item, [&] { return Client->GetFileReport(Item->ScanId); });
        switch (Report->GetStatus()) {
        case vtsReady:
          Remember(*Item, Report);
          break;
        case vtsQueued:
          Still.push_back(Item);
          break;
        case vtsNotFound:
          Item->State = TBatchItem::Failed;
          Item->Error = Msg(MResultLost);
          Item->ScanId.clear();
          break;
        default:
          Item->State = TBatchItem::Failed;
          Item->Error = Msg(MUnexpectedStatus);
          Item->ScanId.clear();
          break;
        }
      } catch (const ESilentAbort&) {
        throw;
      } catch (const std::exception& E) {
        Fail(*Item, E);
      }
    }
    Waiting.swap(Still);
    if (!Waiting.empty())
      Deadline.Check();
    if (!Waiting.empty())
      FContext.Wait(FContext.Settings.PollSeconds(), Msg(MProgressWaitingScan));
  }
}
