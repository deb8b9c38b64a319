// The scan workflow: read and hash a file, look it up, upload it, wait, poll, show the report.
#include <algorithm>
#include <cstdint>

#include "framework/FarProgress.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "platform/Sha256.h"
#include "platform/Text.h"
#include "plugin/uHelpTopics.h"
#include "plugin/uMemoryStream.h"
#include "plugin/uMessages.h"
#include "plugin/uPlugin.h"
#include "plugin/uReportUI.h"

namespace {

// Bytes read, hashed and reported per step: a 10 MiB file is read as 4, 4 and 2 MiB, with a
// progress update before each chunk.
constexpr std::uint64_t ChunkSize = 4194304;
// The pause handed to WaitSleep between clock checks in Wait; the progress box is updated once per
// pause.
constexpr std::uint32_t WaitStep = 200;

// An operation that finds no progress box when it starts owns the one it (or anything it calls)
// creates, and frees it on every way out.
class TProgressOwnership {
public:
  // The guard owns the box only when none exists yet. When ScanFile calls ObtainReport, which
  // calls RetrieveReport, only ScanFile's guard is the owner. The box therefore stays up across
  // the nested steps and goes away once, when ScanFile returns or throws.
  explicit TProgressOwnership(TPlugin& Plugin)
      : FPlugin(Plugin), FOwner(!Plugin.ProgressActive()) {}
  ~TProgressOwnership() {
    if (FOwner)
      FPlugin.ProgressStop();
  }
  // Not copyable, so each guard is the only one that can free the box it owns.
  TProgressOwnership(const TProgressOwnership&) = delete;
  TProgressOwnership& operator=(const TProgressOwnership&) = delete;

private:
  TPlugin& FPlugin;
  bool FOwner;
};

// Creates the box on first use. Escape presses go to ConfirmAbort, which decides whether Escape
// stops the operation. The callback holds the plugin by reference, and the plugin owns the box.
void EnsureProgress(TPlugin& Plugin) {
  if (Plugin.Progress)
    return;
  Plugin.Progress = std::make_unique<TFarProgress>();
  Plugin.Progress->CheckEscape = true;
  Plugin.Progress->OnAbort = [&Plugin](TFarProgress& Sender, bool& Abort) {
    Plugin.ConfirmAbort(Sender, Abort);
  };
}

// The plugin's own exceptions carry wide text; any other exception's what() is converted from
// UTF-8.
std::wstring ExceptionText(const std::exception& E) {
  if (const auto* Own = dynamic_cast<const Exception*>(&E))
    return Own->Message();
  return Utf8ToWide(E.what());
}

// Repeats a request while the service answers "queued" or the user chooses to wait out a
// refusal; ready answers are the result, "not found" gives none, anything else is an error.
template <class TAnswer, class TRequest>
std::shared_ptr<TAnswer> RepeatRequest(TPlugin& Plugin, const std::wstring& Msg,
                                       TRequest&& Request) {
  std::shared_ptr<TAnswer> Answer;
  for (;;) {
    // Cleared first, so a request that throws, and whose error the user chooses to wait out,
    // leaves no stale answer and goes round again after the wait.
    Answer.reset();
    try {
      Answer = Request();
    } catch (const std::exception& E) {
      // HandleServiceError shows the error. Only a throttling refusal the user decides to wait out
      // returns true; anything else ends the whole operation silently.
      if (!Plugin.HandleServiceError(E))
        throw ESilentAbort();
    }
    // Only a non-queued answer ends the loop. A queued answer and a waited-out refusal both pause
    // for the configured delay between report checks.
    if (Answer && Answer->GetStatus() != vtsQueued)
      break;
    Plugin.Wait(Plugin.Options().GetDelayBetweenReportChecks(), Msg);
  }
  // Answer is non-null here: the loop is left only through the break above.
  switch (Answer->GetStatus()) {
  case vtsReady:
    return Answer;
  case vtsNotFound:
    return nullptr;
  // Any other status is shown as unexpected, then the operation ends as a silent abort, since the
  // user has been told.
  default:
    TFarModule::ShowError(TFarModule::GetMessageText(MUnexpectedStatus));
    throw ESilentAbort();
  }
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
  Abort = Message({GetMessageText(MTitle), GetMessageText(MAbortQuestion), GetMessageText(MYes),
                   GetMessageText(MNo)},
                  FMSG_WARNING, 2, HelpMessages) == 0;
}

bool TPlugin::ScanFile(const std::wstring& FileName) {
  if (FileName.empty())
    return false;
  // Taken before the first progress message, so every return below, the early ones included,
  // removes a box this call created.
  TProgressOwnership Ownership(*this);
  ProgressMessage(GetMessageText(MProgressStart), true);

  // Without a key the user is asked for one; declining ends the scan with false.
  if (Options().GetApiKey().empty() && !AskForApiKey())
    return false;

  TFileEntry Entry;
  // Hidden and system files are reported as not found, the same as missing ones.
  if (!FindFileEntry(FileName, Entry) || Entry.Hidden || Entry.System) {
    Message({GetMessageText(MTitle), GetMessageText(MFileNotFound), FileName, GetMessageText(MOK)},
            FMSG_WARNING, 1);
    return false;
  }
  // Folders and empty files end with false and no message.
  if (Entry.Directory || Entry.Size == 0)
    return false;

  const std::wstring Reading = GetMessageText(MProgressReading);
  ProgressUpdate(Reading, 0, 1, true);
  TFileData Data;
  Data.Name = FileName;
  {
    TSharedReadFile File(FileName);
    const std::uint64_t Size = File.Size();
    // Only a file within the upload limit may have to be sent, so only such a file is kept in
    // memory; any file is hashed chunk by chunk while the chunk is fresh.
    Data.UploadLimit = Options().MaxFileSize();
    // The file is kept when its size, read at open, is within the limit; a negative limit counts
    // as 0. Example: with a limit of 33554432, a 10 MB file is kept whole, while a 100 MB file
    // streams through one reused 4 MiB buffer and is only hashed.
    const bool Keep = Size <= static_cast<std::uint64_t>(std::max<int64_t>(Data.UploadLimit, 0));
    std::unique_ptr<char[]> Buffer;
    if (Keep)
      Data.Reserve(Size);
    else
      Buffer = std::make_unique_for_overwrite<char[]>(ChunkSize);
    TSha256 Sha256;
    // FileSize counts bytes read whether or not they are kept. The loop stops at the size taken at
    // open, so bytes appended later are not read.
    while (Data.FileSize < Size) {
      ProgressUpdate(Reading, static_cast<int64_t>(Data.FileSize), static_cast<int64_t>(Size),
                     false);
      const auto Chunk = static_cast<std::size_t>(std::min(Size - Data.FileSize, ChunkSize));
      // Reads until Count bytes arrive or a read yields 0, then hashes exactly the bytes read, so
      // the digest matches what FileSize counts.
      const auto ReadChunk = [&File, &Sha256](char* Target, std::size_t Count) {
        std::size_t Done = 0;
        while (Done < Count) {
          const std::size_t Got = File.Read(Target + Done, Count - Done);
          if (Got == 0)
            break;
          Done += Got;
        }
        Sha256.Update(Target, Done);
        return Done;
      };
      // Kept bytes go straight into Data's own storage; otherwise they land in the reused buffer
      // and are dropped after hashing.
      const std::size_t Read =
          Keep ? Data.AppendFrom(Chunk, ReadChunk) : ReadChunk(Buffer.get(), Chunk);
      Data.FileSize += Read;
      // The file got shorter while it was read: what is there is all there is.
      if (Read < Chunk)
        break;
    }
    // Stored so that ObtainReport does not hash the data a second time.
    Data.Sha256 = TSha256::ToHex(Sha256.Final());
  }
  // SkipLookup is false: the service is asked for a report by digest first, and an upload follows
  // only when none is returned.
  return CheckFileData(FileName, Data, false);
}

bool TPlugin::CheckFileData(const std::wstring& FileName, TFileData& Data, bool SkipLookup) {
  std::shared_ptr<IVirusTotalReport> Report = ObtainReport(Data, SkipLookup);
  // No report means the user was already told (file too large, service error) or declined the
  // upload, so the check ends without a further message.
  if (!Report)
    throw ESilentAbort();
  ShowReport(FileName, Report, &Data);
  return true;
}

std::shared_ptr<IVirusTotalReport> TPlugin::ObtainReport(TFileData& Data, bool SkipLookup) {
  TProgressOwnership Ownership(*this);
  const std::wstring Hashing = GetMessageText(MProgressHashing);
  ProgressUpdate(Hashing, 0, 1, true);
  // Data read from a file was hashed as it came in; held data alone is hashed here.
  std::wstring Digest = Data.Sha256;
  // Empty only for data that did not come through ScanFile; such data is hashed here in the same
  // chunk size, with progress.
  if (Digest.empty()) {
    const std::uint64_t Size = Data.Size();
    TSha256 Sha256;
    for (std::uint64_t Position = 0; Position < Size;) {
      ProgressUpdate(Hashing, static_cast<int64_t>(Position), static_cast<int64_t>(Size), false);
      const std::uint64_t Chunk = std::min(Size - Position, ChunkSize);
      Sha256.Update(Data.Data() + Position, static_cast<std::size_t>(Chunk));
      Position += Chunk;
    }
    Digest = TSha256::ToHex(Sha256.Final());
  }

  std::shared_ptr<IVirusTotalReport> Report;
  // With SkipLookup the existing report is not fetched and the data goes straight to upload;
  // Rescan uses this when it sends held file data again.
  if (!SkipLookup)
    Report = RetrieveReport(Digest);
  if (Report)
    return Report;

  // The limit taken when the file was read decided whether its bytes were kept; it is the one
  // in force for the whole request (and a malformed limit text is reported once).
  const int64_t Limit = Data.UploadLimit >= 0 ? Data.UploadLimit : Options().MaxFileSize();
  // The larger of the bytes read and the bytes held, so a file that was streamed and never kept is
  // still measured by what was read.
  const auto Size = static_cast<int64_t>(std::max<std::uint64_t>(Data.FileSize, Data.Size()));
  if (Size > Limit) {
    ShowError(FormatText(GetMessageText(MFileTooLarge), Limit));
    return nullptr;
  }
  if (!ConfirmUpload(Data, SkipLookup))
    return nullptr;

  return ReportOfScan(GetVirusTotalScan(Data));
}

std::shared_ptr<IVirusTotalReport>
TPlugin::ReportOfScan(const std::shared_ptr<IVirusTotalScan>& Scan) {
  // A missing scan, or one that is not ready (for example a not-found answer turned into null by
  // RepeatRequest), ends the check as a silent abort.
  if (!Scan || Scan->GetStatus() != vtsReady)
    throw ESilentAbort();
  if (Scan->GetScanId().empty()) {
    ShowError(GetMessageText(MNoScanId));
    throw ESilentAbort();
  }
  // The service gets the configured initial scan time before the first report request;
  // RetrieveReport then keeps polling while the answer is queued.
  Wait(Options().GetInitialScanTime(), GetMessageText(MProgressWaitingScan));
  return RetrieveReport(Scan->GetScanId());
}

std::shared_ptr<IVirusTotalReport> TPlugin::RetrieveReport(const std::wstring& Resource) {
  TProgressOwnership Ownership(*this);
  const std::wstring Retrieving = GetMessageText(MProgressRetrieving);
  ProgressMessage(Retrieving, true);
  // A new client for each request, built from the API key in the current options.
  std::shared_ptr<IVirusTotal> Client = CreateVirusTotal(Options().GetApiKey());
  return RepeatRequest<IVirusTotalReport>(*this, Retrieving,
                                          [&] { return Client->GetFileReport(Resource); });
}

std::shared_ptr<IVirusTotalScan> TPlugin::RequestRescan(const std::wstring& Resource) {
  TProgressOwnership Ownership(*this);
  const std::wstring Rescanning = GetMessageText(MProgressRescanning);
  ProgressMessage(Rescanning, true);
  std::shared_ptr<IVirusTotal> Client = CreateVirusTotal(Options().GetApiKey());
  return RepeatRequest<IVirusTotalScan>(*this, Rescanning,
                                        [&] { return Client->RescanFile(Resource); });
}

std::shared_ptr<IVirusTotalScan> TPlugin::GetVirusTotalScan(TFileData& Data) {
  TProgressOwnership Ownership(*this);
  const std::wstring Uploading = GetMessageText(MProgressUploading);
  ProgressMessage(Uploading, true);
  std::shared_ptr<IVirusTotal> Client = CreateVirusTotal(Options().GetApiKey());
  // Upload progress drives the same bar; Uploading is captured by reference and lives until this
  // method returns.
  Client->SetOnUploadProgress([this, &Uploading](IVirusTotal&, int64_t Position, int64_t Total) {
    ProgressUpdate(Uploading, Position, Total, false);
  });
  return RepeatRequest<IVirusTotalScan>(*this, Uploading, [&] {
    // Rewound before each attempt, so a retry after a waited-out refusal sends the stream from its
    // start.
    Data.Rewind();
    return Client->UploadStream(Data.Stream());
  });
}

bool TPlugin::HandleServiceError(const std::exception& E) {
  // For throttling, the first button means wait: returning true makes RepeatRequest pause and
  // repeat. A privileges error gets its own message and any other error its exception text; both
  // return false.
  if (dynamic_cast<const EVirusTotalThrottlingError*>(&E))
    return Message({GetMessageText(MTitle), GetMessageText(MThrottled),
                    GetMessageText(MThrottleWait), GetMessageText(MThrottleGiveUp)},
                   FMSG_WARNING, 2, HelpMessages) == 0;
  if (dynamic_cast<const EVirusTotalPrivilegesError*>(&E)) {
    ShowError(GetMessageText(MNoPrivileges));
    return false;
  }
  ShowError(ExceptionText(E));
  return false;
}

void TPlugin::Wait(int32_t Seconds, const std::wstring& Msg) {
  TProgressOwnership Ownership(*this);
  ProgressUpdate(Msg, 0, 1, true);
  // Elapsed time comes from a monotonic clock: a change of the wall clock (daylight saving, a
  // correction) must neither end the wait at once nor stretch it.
  const std::uint64_t Start = WaitClock();
  // In milliseconds, matching the clock difference it is compared with; 64-bit so a large second
  // count cannot overflow.
  const int64_t Length = static_cast<int64_t>(Seconds) * 1000;
  for (;;) {
    const auto Elapsed = static_cast<int64_t>(WaitClock() - Start);
    if (Elapsed > Length)
      break;
    WaitSleep(WaitStep);
    // Progress in tenths of a second: with Seconds 15 the total is 150, and 7,300 ms elapsed gives
    // position 73.
    ProgressUpdate(Msg, Elapsed / 100, static_cast<int64_t>(Seconds) * 10, false);
  }
}

std::shared_ptr<IVirusTotalReport>
TPlugin::ShowReport(const std::wstring& FileName, std::shared_ptr<IVirusTotalReport> Report,
                    TFileData* Data, int64_t RememberedAt, bool Remember) {
  // Only a fresh report (RememberedAt 0) is stored, and only when Remember is set; a report read
  // back from the store keeps its saved time.
  if (RememberedAt == 0 && Remember)
    RememberReport(*Report);
  auto Dialog = TFarDialog::Create<TReportDialog>();
  Dialog->FileName = FileName;
  Dialog->Report = std::move(Report);
  Dialog->FileData = Data;
  Dialog->Note = RememberedNote(RememberedAt);
  if (RememberedAt > 0) {
    // A reused report is asked for again: the service may know more by now.
    Dialog->OnRescan = [this](TReportDialog& Sender,
                              std::shared_ptr<IVirusTotalReport>& NewReport) {
      // Fetched again by the report's SHA-256 rather than rescanned. A null answer ends as a
      // silent abort, which RescanReport catches while keeping the shown report.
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
  // The dialog's report, which is the latest one after any rescans.
  return Dialog->Report;
}

void TPlugin::Rescan(TReportDialog& Dialog, std::shared_ptr<IVirusTotalReport>& NewReport) {
  TProgressOwnership Ownership(*this);
  std::shared_ptr<IVirusTotalReport> Report;
  // The rescan API is used when the option is set or no data is held; otherwise the held data is
  // uploaded again without the lookup.
  if (Options().GetUseRescanAPI() || !Dialog.FileData) {
    Report = ReportOfScan(RequestRescan(Dialog.Report->GetSHA256()));
  } else {
    Report = ObtainReport(*Dialog.FileData, true);
  }
  // ObtainReport returns null after a refused upload or an oversize message; that ends the rescan
  // silently.
  if (!Report)
    throw ESilentAbort();
  NewReport = std::move(Report);
}
