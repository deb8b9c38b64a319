// The check of a file from the plugin menu: look-up, upload and polls, refusals and failures of
// the service, files that cannot be checked, and Esc during the long steps.
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "CheckHarness.h"
#include "Samples.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "plugin/uMessages.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

const std::wstring ReportDialogMark = Msg(MRescan);

// The summary line of the report dialog up to its first figure ("Detected: ").
std::wstring SummaryStart() {
  const std::wstring Format = Msg(MSummary);
  return Format.substr(0, Format.find(L'%'));
}

TEST(Check, KnownFileIsShownSortedWithoutUploadEvenAboveTheLimit) {
  const std::string Content = "a file the service has seen before, larger than the limit";
  vt::test::ScratchDir Known;
  TCheck Check({"--known", KnownReportFile(Known, Content, ThreeEngineReport())});
  Check.AddFile("sample.exe", Content);
  Check.Set("MaxFileSizeStr", "8");

  const TRun Run = Check.Menu(L"sample.exe", L"Esc");

  // The progress boxes of the typical request, in order.
  int At = 0;
  for (int Message : {MProgressStart, MProgressReading, MProgressHashing, MProgressRetrieving}) {
    At = Run.IndexOf(Msg(Message), At);
    ASSERT_GE(At, 0) << "progress message " << Message << "\n" << WideToUtf8(Run.Transcript);
  }
  // One row per engine: detections first, then by name ignoring case; then the summary.
  const int Dialog = Run.IndexOf(ThreeEngineSummary(), At);
  ASSERT_GE(Dialog, 0) << WideToUtf8(Run.Transcript);
  const auto& Rows = Run.Steps[static_cast<size_t>(Dialog)].Rows;
  const auto RowOf = [&Rows](const std::wstring& Row) {
    for (size_t i = 0; i < Rows.size(); ++i)
      if (Rows[i].find(Row) != std::wstring::npos)
        return static_cast<int>(i);
    return -1;
  };
  const int Alpha = RowOf(ReportRow(L"alpha", 8, L"Worm.Alpha"));
  const int Beta = RowOf(ReportRow(L"Beta 2.0", 8, L"Trojan.Beta"));
  const int Gamma = RowOf(ReportRow(L"Gamma 3", 8, Msg(MVerdictClean)));
  EXPECT_GE(Alpha, 0);
  EXPECT_EQ(Beta, Alpha + 1);
  EXPECT_EQ(Gamma, Beta + 1);

  EXPECT_EQ(Check.Requests("/vtapi/v2/file/report"), 1u);
  EXPECT_EQ(Check.Requests("/vtapi/v2/file/scan"), 0u);
  EXPECT_TRUE(Run.Boxes().empty());
  // Freeing the progress box put the console title back.
  EXPECT_EQ(Run.Steps.back().Title, Run.Steps.front().Title);
}

TEST(Check, UnknownFileIsUploadedWaitedForAndPolledUntilReady) {
  TCheck Check;
  Check.AddFile("fresh.bin", "content the service has never seen");
  Check.Set("InitialScanTime", 1);

  const TRun Run = Check.Menu(L"fresh.bin", L"Esc");

  int At = Run.IndexOf(Msg(MProgressRetrieving));
  for (int Message : {MProgressUploading, MProgressWaitingScan, MProgressRetrieving}) {
    At = Run.IndexOf(Msg(Message), At + 1);
    ASSERT_GE(At, 0) << "progress message " << Message << "\n" << WideToUtf8(Run.Transcript);
  }
  EXPECT_GE(Run.IndexOf(SummaryStart(), At), 0) << WideToUtf8(Run.Transcript);
  EXPECT_EQ(Check.Requests("/vtapi/v2/file/scan"), 1u);
  // The look-up by hash, one poll answered "queued", the ready report.
  EXPECT_EQ(Check.Requests("/vtapi/v2/file/report"), 3u);
  EXPECT_TRUE(Run.Boxes().empty());
}

TEST(Check, UnknownFileAboveTheLimitIsRefusedWithoutUpload) {
  TCheck Check;
  Check.AddFile("big.bin", std::string(100, 'x'));
  Check.Set("MaxFileSizeStr", "16");

  const TRun Run = Check.Menu(L"big.bin", L"Enter");

  ASSERT_EQ(Run.Boxes().size(), 1u) << WideToUtf8(Run.Transcript);
  EXPECT_TRUE(TRun::StepShows(*Run.Boxes()[0], MsgFormat(MFileTooLarge, 16)));
  EXPECT_EQ(Check.Requests("/vtapi/v2/file/scan"), 0u);
  EXPECT_FALSE(Run.Shows(ReportDialogMark));
}

// A malformed size limit (or an empty one, a damaged store) matters only once the service does
// not know the file: then one box says so and the 32 MiB it stands for decides.
TEST(Check, MalformedSizeLimitIsToldOnlyWhenTheLimitIsNeeded) {
  const std::string KnownContent = "a file the service knows, checked with a broken limit";
  vt::test::ScratchDir Known;
  struct TCase {
    const char* Limit;
    bool Known;
    std::wstring Shown;
  };
  const TCase Cases[] = {
      {"5MB", true, L""},
      {"5MB", false, FormatText(Msg(MSizeInvalidChar), 3)},
      {"", false, Msg(MSizeEmpty)},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::string("\"") + Case.Limit + (Case.Known ? "\" known" : "\" unknown"));
    TCheck Check({"--known", KnownReportFile(Known, KnownContent, ThreeEngineReport())});
    Check.AddFile("sample.bin", Case.Known ? KnownContent : "a file nobody has seen");
    Check.Set("MaxFileSizeStr", Case.Limit);

    const TRun Run = Check.Menu(L"sample.bin", L"Enter Esc");

    EXPECT_GE(Run.IndexOf(SummaryStart()), 0) << WideToUtf8(Run.Transcript);
    if (Case.Known) {
      EXPECT_TRUE(Run.Boxes().empty()) << WideToUtf8(Run.Transcript);
      continue;
    }
    ASSERT_EQ(Run.Boxes().size(), 1u) << WideToUtf8(Run.Transcript);
    EXPECT_TRUE(TRun::StepShows(*Run.Boxes()[0], Case.Shown)) << WideToUtf8(Run.Transcript);
    EXPECT_GT(Run.IndexOf(Case.Shown), Run.IndexOf(Msg(MProgressRetrieving)));
    EXPECT_EQ(Check.Requests("/vtapi/v2/file/scan"), 1u);
    EXPECT_EQ(Check.Stored("MaxFileSizeStr"), Case.Limit) << "kept as stored";
  }
}

// Each failure shows one warning and ends the request: no report, no further box.
struct TFailure {
  const char* Name;
  std::string ApiKey;
  std::vector<std::string> ServiceArgs;
  std::wstring Shown;
  bool Uploads;
};

TEST(Check, ServiceFailuresEndTheRequestWithOneWarning) {
  vt::test::ScratchDir Known;
  const std::string ErrorContent = "a file whose report carries an error code";
  nlohmann::json ErrorReport = ThreeEngineReport();
  ErrorReport["response_code"] = -1;
  const std::vector<TFailure> Failures = {
      {"refused key", "denied-key", {"--deny-key", "denied-key"}, Msg(MKeyRefused), false},
      {"error status", "fault-500", {}, L"Unspecified error (500)", false},
      {"answer with an error code",
       "e2e-test-key",
       {"--known", KnownReportFile(Known, ErrorContent, ErrorReport)},
       Msg(MUnexpectedStatus),
       false},
      {"no scan identifier", "fault-noscanid", {}, Msg(MNoScanId), true},
      {"transport failure", "fault-reset", {}, L"Connection reset", false},
  };
  for (const auto& Failure : Failures) {
    SCOPED_TRACE(Failure.Name);
    TCheck Check(Failure.ServiceArgs);
    Check.AddFile("sample.bin", ErrorContent);
    Check.Set("ApiKey", Failure.ApiKey);

    const TRun Run = Check.Menu(L"sample.bin", L"Enter");

    ASSERT_EQ(Run.Boxes().size(), 1u) << WideToUtf8(Run.Transcript);
    const TranscriptStep& Box = *Run.Boxes()[0];
    EXPECT_EQ(Box.What.rfind(L"warning box", 0), 0u);
    EXPECT_TRUE(TRun::StepShows(Box, Failure.Shown)) << WideToUtf8(Run.Transcript);
    EXPECT_FALSE(Run.Shows(ReportDialogMark));
    EXPECT_EQ(Check.Requests("/vtapi/v2/file/scan"), Failure.Uploads ? 1u : 0u);
  }
}

TEST(Check, ThrottlingIsWaitedOutOrGivenUp) {
  struct TCase {
    std::wstring Keys;
    size_t Questions;
  };
  // Enter waits and asks again; the second button and Esc give up without a further word.
  for (const TCase& Case : {TCase{L"Enter Right Enter", 2}, TCase{L"Esc", 1}}) {
    SCOPED_TRACE(WideToUtf8(Case.Keys));
    TCheck Check;
    Check.AddFile("sample.bin", "throttled");
    Check.Set("ApiKey", "fault-204");

    const TRun Run = Check.Menu(L"sample.bin", Case.Keys);

    ASSERT_EQ(Run.Boxes().size(), Case.Questions) << WideToUtf8(Run.Transcript);
    for (const auto* Box : Run.Boxes())
      EXPECT_TRUE(TRun::StepShows(*Box, Msg(MThrottled)));
    EXPECT_EQ(Check.Requests("/vtapi/v2/file/report"), Case.Questions);
    EXPECT_FALSE(Run.Shows(ReportDialogMark));
  }
}

// Nothing to check is no error, but the user asked: a plain box says why, and nothing is sent.
TEST(Check, EmptyFilesAndDirectoriesGetABoxSayingThereIsNothingToCheck) {
  TCheck Check;
  Check.AddFile("empty.txt", "");
  fs::create_directory(Check.PanelDir() / "folder");
  for (const auto& [Name, Shown] :
       {std::pair{L"empty.txt", MFileIsEmpty}, {L"folder", MNotAFile}}) {
    SCOPED_TRACE(WideToUtf8(Name));
    const TRun Run = Check.Menu(Name, L"Enter");
    ASSERT_EQ(Run.Boxes().size(), 1u) << WideToUtf8(Run.Transcript);
    EXPECT_EQ(Run.Boxes()[0]->What.rfind(L"message box", 0), 0u)
        << WideToUtf8(Run.Boxes()[0]->What);
    EXPECT_TRUE(TRun::StepShows(*Run.Boxes()[0], Msg(Shown)));
    EXPECT_TRUE(TRun::StepShows(*Run.Boxes()[0], Name));
    EXPECT_FALSE(Run.Shows(Msg(MProgressReading)));
  }
  EXPECT_EQ(Check.Requests("/vtapi/v2/file/report"), 0u);
}

// Malware hides: a hidden file is read, looked up and shown like any other.
TEST(Check, HiddenFileIsChecked) {
  TCheck Check;
  Check.AddFile(".hidden.exe", "a file that hides from listings");

  const TRun Run = Check.Menu(L".hidden.exe", L"Esc");

  EXPECT_TRUE(Run.Boxes().empty()) << WideToUtf8(Run.Transcript);
  EXPECT_TRUE(Run.Shows(SummaryStart())) << WideToUtf8(Run.Transcript);
  EXPECT_EQ(Check.Requests("/vtapi/v2/file/scan"), 1u);
}

TEST(Check, MissingFileShowsItsName) {
  TCheck Check;
  const std::wstring Missing = Utf8ToWide((Check.PanelDir() / "gone.exe").string());

  const TRun Run = Check.CommandLine(L"vt:" + Missing, L"Enter");

  ASSERT_EQ(Run.Boxes().size(), 1u) << WideToUtf8(Run.Transcript);
  EXPECT_TRUE(TRun::StepShows(*Run.Boxes()[0], Msg(MFileNotFound)));
  EXPECT_TRUE(TRun::StepShows(*Run.Boxes()[0], L"gone.exe"));
}

// A name that is not UTF-8 cannot be named in the host's wide text: the panel shows it with a
// replacement character, and that name is found nowhere, rather than crashing the check.
TEST(Check, FileNameThatIsNotUtf8IsNotFound) {
  TCheck Check;
  Check.AddFile("bad\xFF.bin", "a name in another encoding");

  const TRun Run = Check.Menu(L"bad\uFFFD.bin", L"Enter");

  ASSERT_EQ(Run.Boxes().size(), 1u) << WideToUtf8(Run.Transcript);
  EXPECT_TRUE(TRun::StepShows(*Run.Boxes()[0], Msg(MFileNotFound)));
  EXPECT_EQ(Check.Requests("/vtapi/v2/file/report"), 0u);
}

// A file the user names but the system will not let the plugin read gets a box naming it and the
// system's reason, never the internal exception report: gone between the look-up and the read,
// turned into a folder there, or without permission to read it.
TEST(Check, UnreadableFileGetsABoxNamingItAndTheSystemsReason) {
  struct TCase {
    const char* Name;
    std::function<void(const fs::path&)> Spoil; // when the reading begins
    const wchar_t* Reason;
  };
  const std::vector<TCase> Cases = {
      {"vanished", [](const fs::path& File) { fs::remove(File); }, L"No such file or directory"},
      {"now a folder",
       [](const fs::path& File) {
         fs::remove(File);
         fs::create_directory(File);
       },
       L"Is a directory"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TCheck Check;
    const fs::path File = Check.AddFile("spoilt.bin", "soon unreadable");
    bool Spoilt = false;
    Check.OnStep = [&](const TranscriptStep& Step) {
      if (!Spoilt && TRun::StepShows(Step, Msg(MProgressReading))) {
        Spoilt = true;
        Case.Spoil(File);
      }
    };

    const TRun Run = Check.Menu(L"spoilt.bin", L"Enter");

    ASSERT_EQ(Run.Boxes().size(), 1u) << WideToUtf8(Run.Transcript);
    const TranscriptStep& Box = *Run.Boxes()[0];
    EXPECT_TRUE(TRun::StepShows(Box, Msg(MFileUnreadable))) << WideToUtf8(Run.Transcript);
    EXPECT_TRUE(TRun::StepShows(Box, L"spoilt.bin"));
    EXPECT_TRUE(TRun::StepShows(Box, Case.Reason));
    EXPECT_FALSE(Run.Shows(FormatText(Msg(MExceptionIn), std::wstring(L"OpenW"))));
    EXPECT_FALSE(Run.Shows(L"EOSError"));
    EXPECT_EQ(Check.Requests("/vtapi/v2/file/report"), 0u);
  }
}

TEST(Check, UnreadableFileWithoutPermissionGetsABoxNamingIt) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "root reads a file whatever its permissions";
  TCheck Check;
  const fs::path File = Check.AddFile("locked.bin", "no access");
  fs::permissions(File, fs::perms::none);

  const TRun Run = Check.Menu(L"locked.bin", L"Enter");

  ASSERT_EQ(Run.Boxes().size(), 1u) << WideToUtf8(Run.Transcript);
  EXPECT_TRUE(TRun::StepShows(*Run.Boxes()[0], Msg(MFileUnreadable)));
  EXPECT_TRUE(TRun::StepShows(*Run.Boxes()[0], L"Permission denied"));
  EXPECT_FALSE(Run.Shows(L"EOSError"));
}

// Esc while a progress box is up asks whether to abort; Yes ends the request without a further
// word (the user's answer was the last one), No lets it go on to the report.
TEST(Check, EscDuringHashingAndUploadAsksBeforeAborting) {
  struct TCase {
    const char* Name;
    int Stage;
    bool Confirm;
  };
  const std::vector<TCase> Cases = {{"hashing, confirmed", MProgressHashing, true},
                                    {"hashing, refused", MProgressHashing, false},
                                    {"upload, confirmed", MProgressUploading, true},
                                    {"upload, refused", MProgressUploading, false}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TCheck Check;
    Check.AddFile("sample.bin", std::string(5 << 20, 'h'));
    Check.Set("MaxFileSizeStr", "64M");
    int Seen = 0;
    Check.OnStep = [&](const TranscriptStep& Step) {
      if (Step.What.find(L"without buttons") == std::wstring::npos ||
          !TRun::StepShows(Step, Msg(Case.Stage)))
        return;
      ++Seen;
      if (Case.Stage == MProgressHashing && Seen == 1)
        TypeEsc();
      // The upload's first box is drawn before any byte is sent; a user who takes a moment
      // presses Esc while the bytes go out, and the next drawing notices it.
      if (Case.Stage == MProgressUploading && Seen == 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
      if (Case.Stage == MProgressUploading && Seen == 2)
        TypeEsc();
    };

    const TRun Run = Check.Menu(L"sample.bin", Case.Confirm ? L"Enter" : L"Right Enter Esc");

    ASSERT_GE(Run.Boxes().size(), 1u) << WideToUtf8(Run.Transcript);
    EXPECT_TRUE(TRun::StepShows(*Run.Boxes()[0], Msg(MAbortQuestion)));
    if (Case.Confirm) {
      EXPECT_EQ(Run.Boxes().size(), 1u) << WideToUtf8(Run.Transcript);
      EXPECT_FALSE(Run.Shows(L"Operation aborted"));
      EXPECT_FALSE(Run.Shows(ReportDialogMark));
    } else {
      EXPECT_EQ(Run.Boxes().size(), 1u) << WideToUtf8(Run.Transcript);
      EXPECT_TRUE(Run.Shows(SummaryStart())) << WideToUtf8(Run.Transcript);
    }
    if (Case.Stage == MProgressHashing && Case.Confirm) {
      EXPECT_EQ(Check.Requests("/vtapi/v2/file/report"), 0u);
    }
  }
}

} // namespace
