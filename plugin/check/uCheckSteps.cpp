// TCheckSteps: a check's steps over one file's record, each request paced to the user's rate.
#include "plugin/check/uCheckSteps.h"

#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "plugin/check/uFileData.h"
#include "plugin/check/uFileReader.h"
#include "plugin/check/uServiceErrorText.h"
#include "plugin/check/uUploadLimits.h"
#include "plugin/service/uReportIdentity.h"
#include "plugin/service/uVirusTotalV3.h"
#include "plugin/uMessages.h"
#include "plugin/ui/uDisplayText.h"

namespace {

std::wstring Msg(int Number) {
  return TFarModule::GetMessageText(Number);
}

} // namespace

bool WithinLimits(const TCheckSettings& Settings, int64_t Limit, TFileCheck& File) {
  const auto Size = static_cast<int64_t>(File.Size);
  if (Size > Limit) {
    File.Fail(TCheckOutcome::TooLarge,
              FormatText(Msg(MFileTooLarge), static_cast<long long>(Limit)));
    return false;
  }
  // The service's own limit counts the whole body it receives: refused here, before the upload,
  // rather than by the service after it.
  if (!WithinServiceLimit(Settings.ApiVersion, Settings.ApiKey, Size)) {
    File.Fail(TCheckOutcome::TooLargeForService,
              ServiceTooLargeText(Settings.ApiVersion, Settings.ApiKey, File.Path, Size));
    return false;
  }
  return true;
}

void TCheckSteps::Show(const std::wstring& Phase, const TFileCheck& File,
                       const std::wstring& Detail, bool Force) {
  FContext.Progress.Show({Msg(MTitle), Phase, File.Name, Detail}, Force);
}

void TCheckSteps::Fail(TFileCheck& File, const std::exception& E) {
  File.Fail(TCheckOutcome::Failed, ServiceErrorText(E));
}

template <class TAnswer, class TSend>
std::shared_ptr<TAnswer> TCheckSteps::Send(const std::wstring& Phase, const TFileCheck& File,
                                           TSend&& Request) {
  for (;;) {
    Show(Phase, File, L"", false);
    // A wait is shown at once: the user sees why nothing moves and for how long.
    FContext.Pace([&](int Seconds, bool First) {
      Show(Phase, File, FormatText(Msg(MBatchNextRequest), Seconds), First);
    });
    ++FRequestsSent;
    try {
      return Request();
    } catch (const EVirusTotalThrottlingError&) {
      // One question for the whole check: after "wait", every later refusal is waited out too.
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

void TCheckSteps::Hash(TFileCheck& File, const std::wstring& Phase, bool Force) {
  File.Stage = TCheckStage::Reading;
  // Drawn when the box allows it: a thousand small files must not cost a thousand drawings.
  Show(Phase, File, L"", Force);
  TFileEntry Entry;
  if (!FindFileEntry(File.Path, Entry)) {
    File.State = TFileCheck::NotFound;
    return;
  }
  if (Entry.Directory || Entry.Size == 0) {
    File.State = TFileCheck::NothingToCheck;
    return;
  }
  try {
    TSharedReadFile Stream(File.Path);
    const std::uint64_t Size = Stream.Size();
    TFileData Data;
    ReadFileData(Stream, Size, Data, [&](std::uint64_t Position) {
      Show(Phase, File,
           FContext.Progress.Bar(static_cast<int64_t>(Position), static_cast<int64_t>(Size)),
           false);
    });
    File.Size = Data.FileSize;
    File.Sha256 = Data.Sha256;
  } catch (const EFileChangedError&) {
    // A digest of part of the file names no version of it.
    File.Fail(TCheckOutcome::Failed, Msg(MFileChanged));
  } catch (const EOSError& E) {
    Fail(File, E);
  }
}

void TCheckSteps::LookUp(TFileCheck& File, IVirusTotal& Client, const std::wstring& Phase) {
  const int64_t MaxAge = static_cast<int64_t>(FContext.Settings.CacheHours) * 3600;
  if (auto Known = FContext.Store.Find(File.Sha256, MaxAge, TReportStore::Now())) {
    File.State = TFileCheck::Reported;
    File.Report = std::move(Known->Report);
    File.RememberedAt = Known->SavedAt;
    return;
  }
  File.Stage = TCheckStage::LookingUp;
  try {
    const auto Report =
        Send<IVirusTotalReport>(Phase, File, [&] { return Client.GetFileReport(File.Sha256); });
    switch (Report->GetStatus()) {
    case vtsReady:
      Remember(File, Report);
      break;
    case vtsNotFound:
      File.State = TFileCheck::NotKnown;
      if (const auto* Held = dynamic_cast<const TVirusTotalV3Report*>(Report.get());
          Held && Held->IsHeldNotAnalysed())
        Reanalyse(File, Client, Phase);
      break;
    case vtsQueued:
      File.ScanId = File.Sha256; // scanned already: its report comes with the polls
      break;
    default:
      File.Fail(TCheckOutcome::Failed, Msg(MUnexpectedStatus));
      break;
    }
  } catch (const ESilentAbort&) {
    throw;
  } catch (const std::exception& E) {
    Fail(File, E);
  }
}

bool TCheckSteps::Reanalyse(TFileCheck& File, IVirusTotal& Client, const std::wstring& Phase) {
  // Only when the service will not analyse its copy does the file go up (as the policy allows).
  File.Stage = TCheckStage::Reanalysing;
  try {
    const auto Scan =
        Send<IVirusTotalScan>(Phase, File, [&] { return Client.RescanFile(File.Sha256); });
    return AwaitScan(File, *Scan);
  } catch (const ESilentAbort&) {
    throw;
  } catch (const std::exception&) {
    // A refused re-analysis leaves the upload, as for the one-file check.
    return false;
  }
}

bool TCheckSteps::AwaitScan(TFileCheck& File, const IVirusTotalScan& Scan) {
  if (Scan.GetStatus() != vtsReady || Scan.GetScanId().empty())
    return false;
  File.State = TFileCheck::Pending;
  File.Stage = TCheckStage::Waiting;
  File.ScanId = Scan.GetScanId();
  FSubmitted = true;
  return true;
}

void TCheckSteps::Upload(TFileCheck& File, const std::wstring& Phase) {
  File.Stage = TCheckStage::Uploading;
  // Each upload is shown as it starts: it takes long enough for the user to want to see it.
  Show(Phase, File, L"", true);
  try {
    // The file is read again as it is sent, and checked against the digest it was looked up by.
    TFileData Data;
    Data.FileName = File.Path;
    Data.FileSize = File.Size;
    Data.Sha256 = File.Sha256;
    TUploadFile Stream(Data);
    std::shared_ptr<IVirusTotal> Client = FContext.NewClient();
    Client->SetOnUploadProgress([&](IVirusTotal&, int64_t Position, int64_t All) {
      Show(Phase, File, FContext.Progress.Bar(Position, All), false);
    });
    const auto Scan = Send<IVirusTotalScan>(Phase, File, [&] {
      Stream.Seek(0);
      return Client->UploadStream(Stream);
    });
    // Sent is sent: the wait before the polls is owed even when the answer names nothing.
    FSubmitted = true;
    if (!AwaitScan(File, *Scan))
      File.Fail(TCheckOutcome::Failed, Msg(MNoScanId));
  } catch (const ESilentAbort&) {
    throw;
  } catch (const EFileChangedError&) {
    File.Fail(TCheckOutcome::Failed, Msg(MFileChanged));
  } catch (const EVirusTotalTooLargeError&) {
    // The service's limit was lower than it was known to be.
    const TCheckSettings& Settings = FContext.Settings;
    File.Fail(TCheckOutcome::TooLargeForService,
              ServiceTooLargeText(Settings.ApiVersion, Settings.ApiKey, File.Path,
                                  static_cast<int64_t>(File.Size)));
  } catch (const std::exception& E) {
    Fail(File, E);
  }
}

void TCheckSteps::Poll(TFileCheck& File, IVirusTotal& Client, const std::wstring& Phase) {
  File.Stage = TCheckStage::Polling;
  try {
    const auto Report =
        Send<IVirusTotalReport>(Phase, File, [&] { return Client.GetFileReport(File.ScanId); });
    switch (Report->GetStatus()) {
    case vtsReady:
      Remember(File, Report);
      break;
    case vtsQueued:
      break;
    case vtsNotFound:
      File.Fail(TCheckOutcome::Failed, Msg(MResultLost));
      break;
    default:
      File.Fail(TCheckOutcome::Failed, Msg(MUnexpectedStatus));
      break;
    }
  } catch (const ESilentAbort&) {
    throw;
  } catch (const std::exception& E) {
    Fail(File, E);
  }
}

void TCheckSteps::Remember(TFileCheck& File, std::shared_ptr<IVirusTotalReport> Report) {
  // Only a report on this very file is its result.
  if (const std::wstring Named = ForeignHash(*Report, File.Sha256); !Named.empty()) {
    File.Fail(TCheckOutcome::Failed, Msg(MForeignReport) + L" " + Msg(MAnsweredAbout) + L" " +
                                         DisplayText(Named.substr(0, 128)));
    return;
  }
  File.State = TFileCheck::Reported;
  File.Report = std::move(Report);
  File.RememberedAt = 0;
  File.ScanId.clear();
  // The store keeps no report without a verdict: the row and the outcome say "no verdict".
  FContext.Store.Save(*File.Report, TReportStore::Now());
}
