// The scan workflow: read and hash a file, look it up, upload it, wait, poll, show the report.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/FarProgress.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "plugin/check/uFileReader.h"
#include "plugin/check/uServiceErrorText.h"
#include "plugin/check/uWaitDeadline.h"
#include "plugin/service/uReportIdentity.h"
#include "plugin/service/uVirusTotalFactory.h"
#include "plugin/service/uVirusTotalV3.h"
#include "plugin/uHelpTopics.h"
#include "plugin/uMessages.h"
#include "plugin/uPlugin.h"
#include "plugin/ui/uDisplayText.h"
#include "plugin/ui/uReportUI.h"

namespace {

constexpr std::uint32_t WaitStep = 200;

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

// The same for the connections to the service: every request of one check goes over them.
class TConnectionOwnership {
public:
  explicit TConnectionOwnership(TPlugin& Plugin) : FPlugin(Plugin), FOwner(!Plugin.HttpSession) {
    if (FOwner)
      Plugin.HttpSession = std::make_shared<THttpSession>();
  }
  ~TConnectionOwnership() {
    if (FOwner)
      FPlugin.HttpSession.reset();
  }
  TConnectionOwnership(const TConnectionOwnership&) = delete;
  TConnectionOwnership& operator=(const TConnectionOwnership&) = delete;

private:
  TPlugin& FPlugin;
  bool FOwner;
};

void EnsureProgress(TPlugin& Plugin) {
  if (Plugin.Progress)
    return;
  Plugin.Progress = std::make_unique<TFarProgress>();
  Plugin.Progress->CheckEscape = true;
  Plugin.Progress->OnAbort = [&Plugin](TFarProgress& Sender, bool& Abort) {
    Plugin.ConfirmAbort(Sender, Abort);
  };
}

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

std::wstring SizeText(int64_t Size) {
  static constexpr int Units[] = {MSizeBytes, MSizeKB, MSizeMB, MSizeGB};
  double Value = static_cast<double>(std::max<int64_t>(Size, 0));
  size_t Unit = 0;
  while (Value >= 1024 && Unit + 1 < std::size(Units)) {
    Value /= 1024;
    ++Unit;
  }
  const double Tenths = std::round(Value * 10);
  const std::wstring Number = Unit == 0 || std::fmod(Tenths, 10) == 0
                                  ? std::to_wstring(static_cast<int64_t>(std::round(Value)))
                                  : FormatText(L"%.1f", Tenths / 10);
  return FormatText(TFarModule::GetMessageText(Units[Unit]), Number);
}

namespace {

// What the service takes on the interface in use: its own limit for the body that carries Size
// bytes (a v3 body above the direct limit goes through the upload URL and its larger limit).
int64_t ServiceLimitFor(TOptions& Options, int64_t Size) {
  const int32_t Version = Options.GetApiVersion();
  const int64_t Body = VirusTotalUploadBodySize(Version, Options.GetApiKey(), Size);
  return Body > VirusTotalDirectUploadLimit ? VirusTotalUploadLimit(Version)
                                            : VirusTotalDirectUploadLimit;
}

bool WithinServiceLimit(TOptions& Options, int64_t Size) {
  return VirusTotalUploadBodySize(Options.GetApiVersion(), Options.GetApiKey(), Size) <=
         ServiceLimitFor(Options, Size);
}

// The name without its folder: the box names the file the user picked, not the whole path.
std::wstring NameOf(const std::wstring& FileName) {
  const size_t Slash = FileName.find_last_of(L"\\/");
  return Slash == std::wstring::npos ? FileName : FileName.substr(Slash + 1);
}

void ShowServiceTooLarge(TOptions& Options, const TFileData& Data, int64_t Size) {
  const int64_t Limit = ServiceLimitFor(Options, Size);
  const int64_t Body = VirusTotalUploadBodySize(Options.GetApiVersion(), Options.GetApiKey(), Size);
  // A file that fits the limit by itself, or whose size reads as the limit's, is refused for the
  // body that carries it: said in bytes, not "32 MB is too large for 32 MB".
  if (Body > Limit && (Size <= Limit || SizeText(Size) == SizeText(Limit))) {
    TFarModule::ShowError(FormatText(TFarModule::GetMessageText(MServiceTooLargeFramed),
                                     NameOf(Data.FileName), static_cast<long long>(Body),
                                     static_cast<long long>(Limit)));
    return;
  }
  TFarModule::ShowError(FormatText(TFarModule::GetMessageText(MServiceTooLarge),
                                   NameOf(Data.FileName), SizeText(Size), SizeText(Limit)));
}

// A client of the interface and proxy the settings name, whose requests keep the progress box
// alive: redrawn when due and Esc looked for while the service is slow to answer, not only while
// data moves.
std::shared_ptr<IVirusTotal> CreateClient(TPlugin& Plugin) {
  TOptions& Options = Plugin.Options();
  std::shared_ptr<IVirusTotal> Client =
      CreateVirusTotal(Options.GetApiKey(), Options.GetApiVersion(), Options.GetProxy(),
                       Plugin.HttpSession);
  Client->SetOnWaiting([&Plugin](IVirusTotal&) {
    if (Plugin.Progress)
      Plugin.Progress->Poll();
  });
  return Client;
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
  TWaitDeadline Deadline(Plugin);
  for (;;) {
    Answer.reset();
    try {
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
    if (Answer)
      Deadline.Check();
    Plugin.Wait(Plugin.Options().GetDelayBetweenReportChecks(), Msg);
  }
  switch (Answer->GetStatus()) {
  case vtsReady:
    return Answer;
  case vtsNotFound:
    if (NotFound)
      *NotFound = Answer;
    return nullptr;
  default:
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

bool TPlugin::ProgressActive() const {
  return Progress != nullptr;
}

void TPlugin::ProgressShow(const std::wstring& Msg, const std::wstring& Detail, bool Force) {
  EnsureProgress(*this);
  Progress->Show({GetMessageText(MTitle), Msg, Detail}, Force);
}

void TPlugin::ProgressMessage(const std::wstring& Msg, bool Force) {
  ProgressShow(Msg, L"", Force);
}

void TPlugin::ProgressUpdate(const std::wstring& Msg, int64_t Position, int64_t Total, bool Force) {
  EnsureProgress(*this);
  ProgressShow(Msg, Progress->ProgressBar(Position, Total), Force);
}

void TPlugin::ProgressStop() {
  Progress.reset();
}

void TPlugin::ConfirmAbort(TFarProgress&, bool& Abort) {
  // A second Esc pressed in the same breath must not answer the question for the user.
  TFarProgress::DiscardPendingKeys();
  Abort = Message({GetMessageText(MTitle), GetMessageText(MAbortQuestion), GetMessageText(MYes),
                   GetMessageText(MNo)},
                  FMSG_WARNING, 2, HelpMessages) == 0;
}

bool TPlugin::ScanFile(const std::wstring& FileName) {
  if (FileName.empty())
    return false;
  TProgressOwnership Ownership(*this);
  ProgressMessage(GetMessageText(MProgressStart), true);

  if (Options().GetApiKey().empty() && !AskForApiKey())
    return false;

  // Hidden and system files are checked like any other: malware likes to hide.
  TFileEntry Entry;
  if (!FindFileEntry(FileName, Entry)) {
    Message({GetMessageText(MTitle), GetMessageText(MFileNotFound), FileName, GetMessageText(MOK)},
            FMSG_WARNING, 1);
    return false;
  }
  // Nothing to check is no error, but the user asked and gets an answer.
  if (Entry.Directory || Entry.Special) {
    Message({GetMessageText(MTitle), GetMessageText(MNotAFile), FileName, GetMessageText(MOK)}, 0,
            1);
    return false;
  }
  if (Entry.Size == 0) {
    Message({GetMessageText(MTitle), GetMessageText(MFileIsEmpty), FileName, GetMessageText(MOK)},
            0, 1);
    return false;
  }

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
  LastShownReport = ShowReport(FileName, Report, &Data);
  AddReportOutcome(FileName, L"", LastShownReport);
  return true;
}

std::shared_ptr<IVirusTotalReport> TPlugin::ObtainReport(TFileData& Data, bool SkipLookup) {
  TProgressOwnership Ownership(*this);
  TConnectionOwnership Connections(*this);
  const std::wstring Hashing = GetMessageText(MProgressHashing);
  ProgressUpdate(Hashing, 0, 1, true);
  // The file was hashed as it was read.
  const std::wstring Digest = Data.Sha256;

  std::shared_ptr<IVirusTotalReport> Report, Unknown;
  if (!SkipLookup)
    Report = RetrieveReport(Digest, L"", &Unknown);
  if (Report)
    return Report;
  // A file the service holds but has not analysed: its own copy is analysed, nothing is sent.
  // Only when the service will not do that does the file go up (as the upload policy allows).
  if (const auto* Held = dynamic_cast<const TVirusTotalV3Report*>(Unknown.get());
      Held && Held->IsHeldNotAnalysed())
    if (std::shared_ptr<IVirusTotalScan> Scan = RequestRescan(Digest);
        Scan && Scan->GetStatus() == vtsReady && !Scan->GetScanId().empty())
      return ReportOfScan(Scan, Digest);

  // The limit taken when the file was read decided whether its bytes were kept; it is the one
  // in force for the whole request (and a malformed limit text is reported once).
  const int64_t Limit = Data.UploadLimit >= 0 ? Data.UploadLimit : Options().MaxFileSize();
  const auto Size = static_cast<int64_t>(Data.FileSize);
  if (Size > Limit) {
    ShowError(FormatText(GetMessageText(MFileTooLarge), Limit));
    return nullptr;
  }
  // The service's own limit counts the whole body it receives: refused here, before the upload,
  // rather than by the service after it.
  if (!WithinServiceLimit(Options(), Size)) {
    ShowServiceTooLarge(Options(), Data, Size);
    return nullptr;
  }
  if (!ConfirmUpload(Data, SkipLookup))
    return nullptr;

  return ReportOfScan(GetVirusTotalScan(Data), Digest);
}

std::shared_ptr<IVirusTotalReport>
TPlugin::ReportOfScan(const std::shared_ptr<IVirusTotalScan>& Scan, const std::wstring& Sha256) {
  if (!Scan)
    throw ESilentAbort();
  if (Scan->GetStatus() != vtsReady) {
    // The service turned the upload or rescan down ("not found"): say so, with its words.
    std::vector<std::wstring> Lines = {GetMessageText(MTitle), GetMessageText(MScanRefused)};
    if (const std::wstring Said = Scan->GetVerboseMsg(); !Said.empty())
      Lines.push_back(Said);
    Lines.push_back(GetMessageText(MOK));
    TFarProgress::DiscardPendingKeys();
    Message(Lines, FMSG_WARNING, 1);
    throw ESilentAbort();
  }
  if (Scan->GetScanId().empty()) {
    TFarProgress::DiscardPendingKeys();
    ShowError(GetMessageText(MNoScanId));
    throw ESilentAbort();
  }
  Wait(Options().GetInitialScanTime(), GetMessageText(MProgressWaitingScan));
  std::shared_ptr<IVirusTotalReport> Report = RetrieveReport(Scan->GetScanId(), Sha256);
  if (!Report) {
    // The scan was accepted but its report is not there (yet): the user may try again later.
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
  std::shared_ptr<IVirusTotal> Client = CreateClient(*this);
  std::shared_ptr<IVirusTotalReport> Report = RepeatRequest<IVirusTotalReport>(
      *this, Retrieving, [&] { return Client->GetFileReport(Resource); },
      [this](const std::exception& E) { return HandleServiceError(E); }, NotFound);
  // A report is this file's only when everything it names is this file.
  const std::wstring& Asked = Sha256.empty() ? Resource : Sha256;
  if (Report)
    if (const std::wstring Named = ForeignHash(*Report, Asked); !Named.empty())
      RefuseForeignReport(Asked, Named);
  return Report;
}

std::shared_ptr<IVirusTotalScan> TPlugin::RequestRescan(const std::wstring& Resource) {
  TProgressOwnership Ownership(*this);
  const std::wstring Rescanning = GetMessageText(MProgressRescanning);
  ProgressMessage(Rescanning, true);
  std::shared_ptr<IVirusTotal> Client = CreateClient(*this);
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
  std::shared_ptr<IVirusTotal> Client = CreateClient(*this);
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
          ShowServiceTooLarge(Options(), Data, static_cast<int64_t>(Data.FileSize));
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

void TPlugin::ShowFileChanged(const std::wstring& FileName) {
  Message({GetMessageText(MTitle), GetMessageText(MFileChanged), FileName, GetMessageText(MOK)},
          FMSG_WARNING, 1);
}

bool TPlugin::HandleServiceError(const std::exception& E) {
  // An Esc pressed while the request failed is no answer to the box that says so.
  TFarProgress::DiscardPendingKeys();
  if (dynamic_cast<const EVirusTotalThrottlingError*>(&E))
    return Message({GetMessageText(MTitle), GetMessageText(MThrottled),
                    GetMessageText(MThrottleWait), GetMessageText(MThrottleGiveUp)},
                   FMSG_WARNING, 2, HelpMessages) == 0;
  if (dynamic_cast<const EVirusTotalKeyRefusedError*>(&E)) {
    ShowError(GetMessageText(MKeyRefused));
    return false;
  }
  if (dynamic_cast<const EVirusTotalPrivilegesError*>(&E)) {
    ShowError(GetMessageText(MNoPrivileges));
    return false;
  }
  if (dynamic_cast<const EVirusTotalUnavailableError*>(&E)) {
    Message({GetMessageText(MTitle), GetMessageText(MServiceUnavailable), ExceptionText(E),
             GetMessageText(MOK)},
            FMSG_WARNING, 1);
    return false;
  }
  ShowError(ServiceErrorText(E));
  return false;
}

void TPlugin::Wait(int32_t Seconds, const std::wstring& Msg) {
  // No wait asked for: none taken, not even one step.
  if (Seconds <= 0)
    return;
  TProgressOwnership Ownership(*this);
  const int64_t Length = static_cast<int64_t>(Seconds) * 1000;
  // The phase and the whole seconds still to wait (a wait of a minute is long without them).
  const auto Phase = [&Msg, Length](int64_t Elapsed) {
    const int64_t Left = std::max<int64_t>(0, (Length - Elapsed + 999) / 1000);
    return FormatText(GetMessageText(MWaitSecondsLeft), Msg, static_cast<int>(Left));
  };
  ProgressUpdate(Phase(0), 0, 1, true);
  // Elapsed time comes from a monotonic clock: a change of the wall clock (daylight saving, a
  // correction) must neither end the wait at once nor stretch it.
  const std::uint64_t Start = WaitClock();
  for (;;) {
    const auto Elapsed = static_cast<int64_t>(WaitClock() - Start);
    if (Elapsed > Length)
      break;
    WaitSleep(WaitStep);
    ProgressUpdate(Phase(Elapsed), Elapsed / 100, static_cast<int64_t>(Seconds) * 10, false);
  }
}

std::shared_ptr<IVirusTotalReport> TPlugin::ShowReport(const std::wstring& FileName,
                                                       std::shared_ptr<IVirusTotalReport> Report,
                                                       TFileData* Data, int64_t RememberedAt,
                                                       bool Remember,
                                                       const std::wstring& NoRescanNote) {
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
  TConnectionOwnership Connections(*this);
  std::shared_ptr<IVirusTotalReport> Report;
  if (Options().GetUseRescanAPI() || !Dialog.FileData) {
    try {
      Report = ReportOfScan(RequestRescan(Dialog.Report->GetSHA256()), Dialog.Report->GetSHA256());
    } catch (const ERescanRefused&) {
      // The v2 interface keeps rescans for private keys: the file can go up again instead.
      TFileData* Data = Dialog.FileData;
      const bool CanUpload = Data && Data->FileSize > 0 && !Data->Sha256.empty() &&
                             static_cast<int64_t>(Data->FileSize) <= Options().MaxFileSize() &&
                             WithinServiceLimit(Options(), static_cast<int64_t>(Data->FileSize));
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
