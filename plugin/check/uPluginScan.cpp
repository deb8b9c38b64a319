// The scan workflow: read and hash a file, look it up, upload it, wait, poll, show the report.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "framework/FarProgress.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "plugin/check/uCheckContext.h"
#include "plugin/check/uCheckHost.h"
#include "plugin/check/uCheckSteps.h"
#include "plugin/check/uFileReader.h"
#include "plugin/check/uServiceErrorText.h"
#include "plugin/check/uUploadConsent.h"
#include "plugin/check/uUploadLimits.h"
#include "plugin/check/uWaitDeadline.h"
#include "plugin/service/uReportIdentity.h"
#include "plugin/service/uVerdict.h"
#include "plugin/service/uVirusTotalFactory.h"
#include "plugin/service/uVirusTotalV3.h"
#include "plugin/uHelpTopics.h"
#include "plugin/uMessages.h"
#include "plugin/uPlugin.h"
#include "plugin/ui/uDisplayText.h"
#include "plugin/ui/uReportUI.h"

namespace {

// An operation that finds no progress box when it starts owns the one it (or anything it calls)
// creates, and frees it on every way out.
class TProgressOwnership {
public:
  explicit TProgressOwnership(TPlugin& Plugin)
      : FPlugin(Plugin), FOwner(!Plugin.ProgressActive()) {}
  ~TProgressOwnership() {
    if (FOwner)
      FPlugin.ProgressStop();
  }
  TProgressOwnership(const TProgressOwnership&) = delete;
  TProgressOwnership& operator=(const TProgressOwnership&) = delete;

private:
  TPlugin& FPlugin;
  bool FOwner;
};

std::wstring ExceptionText(const std::exception& E) {
  if (const auto* Own = dynamic_cast<const Exception*>(&E))
    return Own->Message();
  return Utf8ToWide(E.what());
}

// The system's reason in a file error ("Cannot open file "NAME". REASON"), for a box that names
// the file on a line of its own.
std::wstring SystemReasonOf(const EOSError& E) {
  const std::wstring& Text = E.Message();
  const size_t End = Text.find(L"\". ");
  return End == std::wstring::npos ? Text : Text.substr(End + 3);
}

// The service answered about another file than the one asked about: nothing of it is shown or
// kept. Its text is shortened: the service may send anything there.
[[noreturn]] void RefuseForeignReport(const std::wstring& Asked, const std::wstring& Named) {
  constexpr size_t Shown = 128;
  TFarProgress::DiscardPendingKeys();
  TFarModule::Message(
      {TFarModule::GetMessageText(MTitle), TFarModule::GetMessageText(MForeignReport),
       TFarModule::GetMessageText(MAskedAbout), Asked, TFarModule::GetMessageText(MAnsweredAbout),
       DisplayText(Named.substr(0, Shown)), TFarModule::GetMessageText(MOK)},
      FMSG_WARNING, 1);
  throw ESilentAbort();
}

// A v2 rescan refused to a public key: the rescan handler offers another way. Anywhere else it
// ends the request without a word, as any abort does.
class ERescanRefused : public ESilentAbort {};

} // namespace

namespace {

bool FitsService(TOptions& Options, int64_t Size) {
  return WithinServiceLimit(Options.GetApiVersion(), Options.GetApiKey(), Size);
}

void ShowServiceTooLarge(TPlugin& Plugin, const TFileData& Data, int64_t Size) {
  TOptions& Options = Plugin.Options();
  const std::wstring Text =
      ServiceTooLargeText(Options.GetApiVersion(), Options.GetApiKey(), Data.FileName, Size);
  Plugin.EndCheck(TCheckOutcome::TooLargeForService, Text);
  TFarModule::ShowError(Text);
}

// Repeats a request while the service answers "queued" or the user chooses to wait out a
// refusal; ready answers are the result, "not found" gives none, anything else is an error.
// Handle decides about a failed request: true to try again; it may raise to end the request.
// NotFound, when given, receives the "not found" answer for the caller's box.
template <class TAnswer, class TRequest, class THandler>
std::shared_ptr<TAnswer> RepeatRequest(TPlugin& Plugin, const std::wstring& Msg, TRequest&& Request,
                                       THandler&& Handle,
                                       std::shared_ptr<TAnswer>* NotFound = nullptr) {
  std::shared_ptr<TAnswer> Answer;
  TCheckContext& Context = Plugin.CheckContext();
  TWaitDeadline Deadline(Context);
  for (;;) {
    Answer.reset();
    try {
      // Within the check's allowance a request goes at once (a look-up and its upload are not
      // held apart); past it, the wait is shown.
      Context.Pace([&](int Seconds, bool First) {
        Plugin.ProgressShow(Msg, FormatText(TFarModule::GetMessageText(MBatchNextRequest), Seconds),
                            First);
      });
      Answer = Request();
    } catch (const ESilentAbort&) {
      // The user confirmed the abort question: that was the last word.
      throw;
    } catch (const std::exception& E) {
      if (!Handle(E))
        throw ESilentAbort();
    }
    if (Answer && Answer->GetStatus() != vtsQueued)
      break;
    // Only the service's "queued" counts against the limit: a refusal was waited out by choice.
    if (Answer) {
      try {
        Deadline.Check();
      } catch (const ECheckStopped& E) {
        Plugin.EndCheck(TCheckOutcome::Stopped, E.What());
        throw;
      }
    }
    // Never sooner than a second, whatever delay is stored.
    Plugin.Wait(Context.Settings.PollSeconds(), Msg);
  }
  switch (Answer->GetStatus()) {
  case vtsReady:
    return Answer;
  case vtsNotFound:
    if (NotFound)
      *NotFound = Answer;
    return nullptr;
  default:
    Plugin.EndCheck(TCheckOutcome::Failed, TFarModule::GetMessageText(MUnexpectedStatus));
    TFarModule::ShowError(TFarModule::GetMessageText(MUnexpectedStatus));
    throw ESilentAbort();
  }
}

template <class TAnswer, class TRequest>
std::shared_ptr<TAnswer> RepeatRequest(TPlugin& Plugin, const std::wstring& Msg,
                                       TRequest&& Request) {
  return RepeatRequest<TAnswer>(
      Plugin, Msg, std::forward<TRequest>(Request),
      [&Plugin](const std::exception& E) { return Plugin.HandleServiceError(E); });
}

} // namespace

void TPlugin::EnsureProgress() {
  if (FProgress)
    return;
  FProgress = std::make_unique<TFarProgress>();
  FProgress->CheckEscape = true;
  FProgress->OnAbort = [this](TFarProgress& Sender, bool& Abort) { ConfirmAbort(Sender, Abort); };
}

bool TPlugin::ProgressActive() const {
  return FProgress != nullptr;
}

std::unique_ptr<TCheckHost> TPlugin::NewCheckHost() {
  auto Host = std::make_unique<TCheckHost>(
      Options(),
      [this](bool Make) {
        if (Make)
          EnsureProgress();
        return FProgress.get();
      },
      WaitClock, WaitSleep);
  Host->AskForApiKey = [this] { return AskForApiKey(); };
  return Host;
}
void TPlugin::ProgressShow(const std::wstring& Msg, const std::wstring& Detail, bool Force) {
  EnsureProgress();
  FProgress->Show({GetMessageText(MTitle), Msg, Detail}, Force);
}

void TPlugin::ProgressMessage(const std::wstring& Msg, bool Force) {
  ProgressShow(Msg, L"", Force);
}

void TPlugin::ProgressUpdate(const std::wstring& Msg, int64_t Position, int64_t Total, bool Force) {
  EnsureProgress();
  ProgressShow(Msg, FProgress->ProgressBar(Position, Total), Force);
}

void TPlugin::ProgressStop() {
  FProgress.reset();
}

void TPlugin::ConfirmAbort(TFarProgress&, bool& Abort) {
  // A second Esc pressed in the same breath must not answer the question for the user.
  TFarProgress::DiscardPendingKeys();
  Abort = Message({GetMessageText(MTitle), GetMessageText(MAbortQuestion), GetMessageText(MYes),
                   GetMessageText(MNo)},
                  FMSG_WARNING, 2, HelpMessages) == 0;
  if (Abort)
    EndCheck(TCheckOutcome::Stopped, GetMessageText(MAbortQuestion));
}

void TPlugin::EnterStage(TCheckStage Stage) {
  if (FCheck && FCheck->Stage != TCheckStage::Shown)
    FCheck->Stage = Stage;
}

void TPlugin::EndCheck(TCheckOutcome::TKind Kind, const std::wstring& Message) {
  // A failure after the report was shown (a rescan from its dialog) leaves the report the
  // file's outcome.
  if (!FCheck || FCheckEnded || FCheck->Stage == TCheckStage::Shown)
    return;
  FCheck->Kind = Kind;
  FCheck->Message = Message;
  FCheckEnded = true;
}

TFileCheckScope::TFileCheckScope(TPlugin& Plugin, const std::wstring& Path,
                                 const std::wstring& Hash)
    : FPlugin(Plugin), FOwner(Plugin.FCheck == nullptr) {
  if (!FOwner)
    return;
  FOutcome.Path = Path;
  FOutcome.Hash = Hash;
  FPlugin.FCheck = &FOutcome;
  FPlugin.FCheckEnded = false;
}

TFileCheckScope::~TFileCheckScope() {
  if (!FOwner)
    return;
  FPlugin.FCheck = nullptr;
  FPlugin.FCheckEnded = false;
  FPlugin.Outcomes.Add(std::move(FOutcome));
  FPlugin.RecordChecked(FPlugin.Outcomes.Items().size() - 1);
}

void TFileCheckScope::Reported(std::shared_ptr<IVirusTotalReport> Report) {
  // A check started inside this one (ScanPanelFile's ScanFile) reports for it.
  TCheckOutcome& Outcome = FOwner ? FOutcome : *FPlugin.FCheck;
  Outcome.Kind =
      Report->GetTally().HasVerdict() ? TCheckOutcome::Reported : TCheckOutcome::NoVerdict;
  Outcome.Message.clear();
  Outcome.Sha256 = Report->GetSHA256();
  Outcome.Link = ReportWebAddress(*Report);
  Outcome.Report = std::move(Report);
  Outcome.Stage = TCheckStage::Shown;
  FPlugin.FCheckEnded = true;
}

bool TPlugin::ScanFile(const std::wstring& FileName) {
  if (FileName.empty())
    return false;
  TFileCheckScope Check(*this, FileName);
  TProgressOwnership Ownership(*this);
  ProgressMessage(GetMessageText(MProgressStart), true);

  if (Options().GetApiKey().empty() && !NewCheckHost()->ProvideApiKey()) {
    EndCheck(TCheckOutcome::Stopped, GetMessageText(MNoApiKey));
    return false;
  }

  // Hidden and system files are checked like any other: malware likes to hide.
  TFileEntry Entry;
  if (!FindFileEntry(FileName, Entry)) {
    EndCheck(TCheckOutcome::Failed, GetMessageText(MFileNotFound) + L" " + FileName);
    Message({GetMessageText(MTitle), GetMessageText(MFileNotFound), FileName, GetMessageText(MOK)},
            FMSG_WARNING, 1);
    return false;
  }
  // Nothing to check is no error, but the user asked and gets an answer.
  if (Entry.Directory || Entry.Special) {
    EndCheck(TCheckOutcome::NothingToCheck, GetMessageText(MNotAFile) + L" " + FileName);
    Message({GetMessageText(MTitle), GetMessageText(MNotAFile), FileName, GetMessageText(MOK)}, 0,
            1);
    return false;
  }
  if (Entry.Size == 0) {
    EndCheck(TCheckOutcome::NothingToCheck, GetMessageText(MFileIsEmpty) + L" " + FileName);
    Message({GetMessageText(MTitle), GetMessageText(MFileIsEmpty), FileName, GetMessageText(MOK)},
            0, 1);
    return false;
  }

  EnterStage(TCheckStage::Reading);
  const std::wstring Reading = GetMessageText(MProgressReading);
  ProgressUpdate(Reading, 0, 1, true);
  TFileData Data;
  Data.FileName = FileName;
  try {
    TSharedReadFile File(FileName);
    const std::uint64_t Size = File.Size();
    // The file is hashed block by block while the block is fresh and nothing of it is kept: the
    // service knows most files, and one it does not know is read again for its upload. A
    // malformed limit is told only when the limit is needed (the service does not know the file).
    Data.UploadLimit = Options().QuietMaxFileSize().value_or(-1);
    ReadFileData(File, Size, Data, [&](std::uint64_t Position) {
      ProgressUpdate(Reading, static_cast<int64_t>(Position), static_cast<int64_t>(Size), false);
    });
  } catch (const EFileChangedError&) {
    // A digest of part of the file names no version of it: the check ends here.
    ShowFileChanged(FileName);
    return false;
  } catch (const EOSError& E) {
    // No permission, a file gone or turned into a folder since it was found: the user named
    // it, and is told about it as about any file that cannot be checked.
    TFarProgress::DiscardPendingKeys();
    EndCheck(TCheckOutcome::Failed,
             GetMessageText(MFileUnreadable) + L" " + FileName + L" " + SystemReasonOf(E));
    Message({GetMessageText(MTitle), GetMessageText(MFileUnreadable), FileName, SystemReasonOf(E),
             GetMessageText(MOK)},
            FMSG_WARNING, 1);
    return false;
  }
  return CheckFileData(FileName, Data, false);
}

bool TPlugin::CheckFileData(const std::wstring& FileName, TFileData& Data, bool SkipLookup) {
  std::shared_ptr<IVirusTotalReport> Report = ObtainReport(Data, SkipLookup);
  if (!Report)
    throw ESilentAbort();
  // The report shown last is the file's result: a rescan from the dialog replaces the first.
  TFileCheckScope Check(*this, FileName);
  EnterStage(TCheckStage::Shown);
  LastShownReport = ShowReport(FileName, Report, &Data);
  Check.Reported(LastShownReport);
  return true;
}

std::shared_ptr<IVirusTotalReport> TPlugin::ObtainReport(TFileData& Data, bool SkipLookup) {
  TProgressOwnership Ownership(*this);
  TCheckContextScope Context(*this);
  const std::wstring Hashing = GetMessageText(MProgressHashing);
  ProgressUpdate(Hashing, 0, 1, true);
  // The file was hashed as it was read.
  const std::wstring Digest = Data.Sha256;

  std::shared_ptr<IVirusTotalReport> Report, Unknown;
  EnterStage(TCheckStage::LookingUp);
  if (!SkipLookup)
    Report = RetrieveReport(Digest, L"", &Unknown);
  if (Report)
    return Report;
  // A file the service holds but has not analysed: its own copy is analysed, nothing is sent.
  // Only when the service will not do that does the file go up (as the upload policy allows).
  if (const auto* Held = dynamic_cast<const TVirusTotalV3Report*>(Unknown.get());
      Held && Held->IsHeldNotAnalysed()) {
    EnterStage(TCheckStage::Reanalysing);
    if (std::shared_ptr<IVirusTotalScan> Scan = RequestRescan(Digest);
        Scan && Scan->GetStatus() == vtsReady && !Scan->GetScanId().empty())
      return ReportOfScan(Scan, Digest);
  }

  // The limit taken when the file was read decided whether its bytes were kept; it is the one
  // in force for the whole request (and a malformed limit text is reported once).
  const int64_t Limit = Data.UploadLimit >= 0 ? Data.UploadLimit : Options().MaxFileSize();
  TFileCheck File;
  File.Path = Data.FileName;
  File.Size = Data.FileSize;
  if (!WithinLimits(CheckContext().Settings, Limit, File)) {
    EndCheck(File.FailedAs, File.Error);
    ShowError(File.Error);
    return nullptr;
  }
  if (!ConfirmUpload(Data, SkipLookup))
    return nullptr;

  EnterStage(TCheckStage::Uploading);
  return ReportOfScan(GetVirusTotalScan(Data), Digest);
}

std::shared_ptr<IVirusTotalReport>
TPlugin::ReportOfScan(const std::shared_ptr<IVirusTotalScan>& Scan, const std::wstring& Sha256) {
  if (!Scan)
    throw ESilentAbort();
  if (Scan->GetStatus() != vtsReady) {
    // The service turned the upload or rescan down ("not found"): say so, with its words.
    std::vector<std::wstring> Lines = {GetMessageText(MTitle), GetMessageText(MScanRefused)};
    const std::wstring Said = Scan->GetVerboseMsg();
    if (!Said.empty())
      Lines.push_back(Said);
    Lines.push_back(GetMessageText(MOK));
    EndCheck(TCheckOutcome::Failed,
             GetMessageText(MScanRefused) + (Said.empty() ? L"" : L" " + Said));
    TFarProgress::DiscardPendingKeys();
    Message(Lines, FMSG_WARNING, 1);
    throw ESilentAbort();
  }
  if (Scan->GetScanId().empty()) {
    EndCheck(TCheckOutcome::Failed, GetMessageText(MNoScanId));
    TFarProgress::DiscardPendingKeys();
    ShowError(GetMessageText(MNoScanId));
    throw ESilentAbort();
  }
  EnterStage(TCheckStage::Waiting);
  Wait(Options().GetInitialScanTime(), GetMessageText(MProgressWaitingScan));
  EnterStage(TCheckStage::Polling);
  std::shared_ptr<IVirusTotalReport> Report = RetrieveReport(Scan->GetScanId(), Sha256);
  if (!Report) {
    // The scan was accepted but its report is not there (yet): the user may try again later.
    EndCheck(TCheckOutcome::Failed, GetMessageText(MReportNotReady));
    TFarProgress::DiscardPendingKeys();
    ShowError(GetMessageText(MReportNotReady));
    throw ESilentAbort();
  }
  return Report;
}

std::shared_ptr<IVirusTotalReport>
TPlugin::RetrieveReport(const std::wstring& Resource, const std::wstring& Sha256,
                        std::shared_ptr<IVirusTotalReport>* NotFound) {
  TProgressOwnership Ownership(*this);
  const std::wstring Retrieving = GetMessageText(MProgressRetrieving);
  ProgressMessage(Retrieving, true);
  TCheckContextScope Context(*this);
  std::shared_ptr<IVirusTotal> Client = CheckContext().NewClient();
  std::shared_ptr<IVirusTotalReport> Report = RepeatRequest<IVirusTotalReport>(
      *this, Retrieving, [&] { return Client->GetFileReport(Resource); },
      [this](const std::exception& E) { return HandleServiceError(E); }, NotFound);
  // A report is this file's only when everything it names is this file.
  const std::wstring& Asked = Sha256.empty() ? Resource : Sha256;
  if (Report)
    if (const std::wstring Named = ForeignHash(*Report, Asked); !Named.empty()) {
      EndCheck(TCheckOutcome::Failed, GetMessageText(MForeignReport));
      RefuseForeignReport(Asked, Named);
    }
  return Report;
}

std::shared_ptr<IVirusTotalScan> TPlugin::RequestRescan(const std::wstring& Resource) {
  TProgressOwnership Ownership(*this);
  const std::wstring Rescanning = GetMessageText(MProgressRescanning);
  ProgressMessage(Rescanning, true);
  TCheckContextScope Context(*this);
  std::shared_ptr<IVirusTotal> Client = CheckContext().NewClient();
  std::shared_ptr<IVirusTotalScan> NotFound;
  std::shared_ptr<IVirusTotalScan> Scan = RepeatRequest<IVirusTotalScan>(
      *this, Rescanning, [&] { return Client->RescanFile(Resource); },
      [this](const std::exception& E) {
        if (dynamic_cast<const EVirusTotalRescanRefusedError*>(&E))
          throw ERescanRefused();
        return HandleServiceError(E);
      },
      &NotFound);
  return Scan ? Scan : NotFound;
}

std::shared_ptr<IVirusTotalScan> TPlugin::GetVirusTotalScan(TFileData& Data) {
  TProgressOwnership Ownership(*this);
  const std::wstring Uploading = GetMessageText(MProgressUploading);
  ProgressMessage(Uploading, true);
  TCheckContextScope Context(*this);
  std::shared_ptr<IVirusTotal> Client = CheckContext().NewClient();
  Client->SetOnUploadProgress([this, &Uploading](IVirusTotal&, int64_t Position, int64_t Total) {
    ProgressUpdate(Uploading, Position, Total, false);
  });
  std::shared_ptr<IVirusTotalScan> NotFound;
  // The file is read again as it is sent; the upload breaks off before its end when the file no
  // longer is the one that was looked up.
  std::unique_ptr<TUploadFile> File;
  std::shared_ptr<IVirusTotalScan> Scan = RepeatRequest<IVirusTotalScan>(
      *this, Uploading,
      [&] {
        if (File)
          File->Seek(0);
        else
          File = std::make_unique<TUploadFile>(Data);
        return Client->UploadStream(*File);
      },
      [this, &Data](const std::exception& E) {
        if (dynamic_cast<const EVirusTotalTooLargeError*>(&E)) {
          ShowServiceTooLarge(*this, Data, static_cast<int64_t>(Data.FileSize));
          return false;
        }
        if (dynamic_cast<const EFileChangedError*>(&E)) {
          TFarProgress::DiscardPendingKeys();
          ShowFileChanged(Data.FileName);
          return false;
        }
        return HandleServiceError(E);
      },
      &NotFound);
  return Scan ? Scan : NotFound;
}

bool TPlugin::ConfirmUpload(const TFileData& Data, bool Rescan) {
  const int32_t Policy = Options().GetUploadPolicy();
  if (Policy == TOptions::upAutomatic)
    return true;
  // A value the plugin does not know (a store edited by hand) asks: the file stays private
  // unless the user says otherwise.
  if (Policy != TOptions::upNever &&
      CheckContext().Decisions.UploadFile(Data.FileName, Data.FileSize, Rescan) !=
          ICheckDecisions::TUpload::DontUpload)
    return true;
  const bool Never = Policy == TOptions::upNever;
  EndCheck(TCheckOutcome::NotUploaded, NotUploadedText(Never));
  ShowNotUploaded(Data.FileName, Rescan, Never);
  return false;
}

void TPlugin::ShowFileChanged(const std::wstring& FileName) {
  EndCheck(TCheckOutcome::Failed, GetMessageText(MFileChanged) + L" " + FileName);
  Message({GetMessageText(MTitle), GetMessageText(MFileChanged), FileName, GetMessageText(MOK)},
          FMSG_WARNING, 1);
}

bool TPlugin::HandleServiceError(const std::exception& E) {
  // An Esc pressed while the request failed is no answer to the box that says so.
  TFarProgress::DiscardPendingKeys();
  if (dynamic_cast<const EVirusTotalThrottlingError*>(&E)) {
    const bool Wait = CheckContext().Decisions.WaitOutRefusal();
    if (!Wait)
      EndCheck(TCheckOutcome::Stopped, GetMessageText(MThrottled));
    return Wait;
  }
  if (dynamic_cast<const EVirusTotalKeyRefusedError*>(&E)) {
    EndCheck(TCheckOutcome::Failed, GetMessageText(MKeyRefused));
    ShowError(GetMessageText(MKeyRefused));
    return false;
  }
  if (dynamic_cast<const EVirusTotalPrivilegesError*>(&E)) {
    EndCheck(TCheckOutcome::Failed, GetMessageText(MNoPrivileges));
    ShowError(GetMessageText(MNoPrivileges));
    return false;
  }
  if (dynamic_cast<const EVirusTotalUnavailableError*>(&E)) {
    EndCheck(TCheckOutcome::Failed, GetMessageText(MServiceUnavailable) + L" " + ExceptionText(E));
    Message({GetMessageText(MTitle), GetMessageText(MServiceUnavailable), ExceptionText(E),
             GetMessageText(MOK)},
            FMSG_WARNING, 1);
    return false;
  }
  EndCheck(TCheckOutcome::Failed, ServiceErrorText(E));
  ShowError(ServiceErrorText(E));
  return false;
}

void TPlugin::Wait(int32_t Seconds, const std::wstring& Msg) {
  // No wait asked for: none taken, not even one step (nor a progress box).
  if (Seconds <= 0)
    return;
  TProgressOwnership Ownership(*this);
  WaitSeconds(WaitClock, WaitSleep, *NewCheckHost(), Seconds, Msg);
}

TCheckContext& TPlugin::CheckContext() {
  if (!FContext)
    throw std::logic_error("a step of a check ran outside its check");
  return *FContext;
}

TCheckContextScope::TCheckContextScope(TPlugin& Plugin) : FPlugin(Plugin) {
  if (Plugin.FContext)
    return;
  FHost = Plugin.NewCheckHost();
  FContext = FHost->NewContext();
  Plugin.FContext = FContext.get();
}

TCheckContextScope::~TCheckContextScope() {
  if (FContext)
    FPlugin.FContext = nullptr;
}

std::shared_ptr<IVirusTotalReport> TPlugin::ShowReport(const std::wstring& FileName,
                                                       std::shared_ptr<IVirusTotalReport> Report,
                                                       TFileData* Data, int64_t RememberedAt,
                                                       bool Remember,
                                                       const std::wstring& NoRescanNote) {
  // The store keeps no report without a verdict.
  if (RememberedAt == 0 && Remember)
    RememberReport(*Report);
  TFarProgress::DiscardPendingKeys();
  auto Dialog = TFarDialog::Create<TReportDialog>();
  Dialog->FileName = FileName;
  Dialog->Report = std::move(Report);
  Dialog->FileData = Data;
  Dialog->Note = RememberedNote(RememberedAt);
  Dialog->NoRescanNote = NoRescanNote;
  if (RememberedAt > 0) {
    // A reused report is asked for again: the service may know more by now.
    Dialog->OnRescan = [this](TReportDialog& Sender,
                              std::shared_ptr<IVirusTotalReport>& NewReport) {
      NewReport = RetrieveReport(Sender.Report->GetSHA256());
      if (!NewReport)
        throw ESilentAbort();
      RememberReport(*NewReport);
      Sender.Note.clear();
    };
  } else if (Options().GetUseRescanAPI() || Data) {
    Dialog->OnRescan = [this](TReportDialog& Sender,
                              std::shared_ptr<IVirusTotalReport>& NewReport) {
      Rescan(Sender, NewReport);
      if (NewReport)
        RememberReport(*NewReport);
    };
  }
  Dialog->Execute();
  return Dialog->Report;
}

void TPlugin::Rescan(TReportDialog& Dialog, std::shared_ptr<IVirusTotalReport>& NewReport) {
  TProgressOwnership Ownership(*this);
  TCheckContextScope Context(*this);
  std::shared_ptr<IVirusTotalReport> Report;
  if (Options().GetUseRescanAPI() || !Dialog.FileData) {
    try {
      Report = ReportOfScan(RequestRescan(Dialog.Report->GetSHA256()), Dialog.Report->GetSHA256());
    } catch (const ERescanRefused&) {
      // The v2 interface keeps rescans for private keys: the file can go up again instead.
      TFileData* Data = Dialog.FileData;
      const bool CanUpload = Data && Data->FileSize > 0 && !Data->Sha256.empty() &&
                             static_cast<int64_t>(Data->FileSize) <= Options().MaxFileSize() &&
                             FitsService(Options(), static_cast<int64_t>(Data->FileSize));
      if (!CanUpload) {
        ShowError(GetMessageText(MRescanNeedsPrivateKey));
        throw ESilentAbort();
      }
      if (Message({GetMessageText(MTitle), GetMessageText(MRescanNeedsPrivateKey),
                   GetMessageText(MRescanUploadInstead), GetMessageText(MUploadAgain),
                   GetMessageText(MCancel)},
                  FMSG_WARNING, 2) != 0)
        throw ESilentAbort();
      Report = ObtainReport(*Data, true);
    }
  } else {
    Report = ObtainReport(*Dialog.FileData, true);
  }
  if (!Report)
    throw ESilentAbort();
  NewReport = std::move(Report);
}
