// The check against both interfaces of the service (v2 and v3): the same cases, one table over
// the version; what the service says in its refusals; large files; rescans with a public key.
#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>

#include "CheckHarness.h"
#include "Samples.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "plugin/uMessages.h"

using namespace e2e;

namespace {

const std::wstring ReportDialogMark = Msg(MRescan);

std::wstring SummaryStart() {
  const std::wstring Format = Msg(MSummary);
  return Format.substr(0, Format.find(L'%'));
}

// What the service was asked, by kind, from its capture of the run's requests.
struct TTraffic {
  size_t Reports = 0;    // look-ups by hash and polls of an analysis
  size_t Uploads = 0;    // direct or through an upload URL
  size_t UploadUrls = 0; // v3: upload URLs asked for
  size_t ViaUrl = 0;     // v3: uploads to such a URL
  size_t Rescans = 0;
};

TTraffic Traffic(TCheck& Check) {
  TTraffic Traffic;
  for (const std::string& Request : Check.Service().Captured()) {
    std::istringstream Line(Request.substr(0, Request.find("\r\n")));
    std::string Method, Target;
    Line >> Method >> Target;
    const std::string Path = Target.substr(0, Target.find('?'));
    const auto Starts = [&Path](const char* Prefix) { return Path.rfind(Prefix, 0) == 0; };
    if (Path == "/vtapi/v2/file/report" || Starts("/api/v3/analyses/") ||
        (Method == "GET" && Starts("/api/v3/files/") && Path != "/api/v3/files/upload_url"))
      ++Traffic.Reports;
    else if (Path == "/vtapi/v2/file/scan" || Path == "/api/v3/files" || Starts("/_ah/upload/"))
      ++Traffic.Uploads;
    else if (Path == "/vtapi/v2/file/rescan" || Path.ends_with("/analyse"))
      ++Traffic.Rescans;
    if (Path == "/api/v3/files/upload_url")
      ++Traffic.UploadUrls;
    if (Starts("/_ah/upload/"))
      ++Traffic.ViaUrl;
  }
  return Traffic;
}

constexpr int Versions[] = {2, 3};

TCheck& UseVersion(TCheck& Check, int Version) {
  Check.Set("ApiVersion", static_cast<std::uint64_t>(Version));
  return Check;
}

TEST(Interfaces, KnownFileIsShownWithoutUpload) {
  for (int Version : Versions) {
    SCOPED_TRACE(Version);
    const std::string Content = "a file the service has seen before";
    vt::test::ScratchDir Known;
    TCheck Check({"--known", KnownReportFile(Known, Content, ThreeEngineReport())});
    UseVersion(Check, Version).AddFile("sample.exe", Content);

    const TRun Run = Check.Menu(L"sample.exe", L"Esc");

    // The same rows and summary, scan date included, whichever interface gave them.
    EXPECT_TRUE(Run.Shows(ThreeEngineSummary())) << WideToUtf8(Run.Transcript);
    EXPECT_TRUE(Run.Shows(ReportRow(L"Beta 2.0", 8, L"Trojan.Beta")));
    const TTraffic Traffic = ::Traffic(Check);
    EXPECT_EQ(Traffic.Reports, 1u);
    EXPECT_EQ(Traffic.Uploads, 0u);
    EXPECT_TRUE(Run.Boxes().empty());
  }
}

TEST(Interfaces, UnknownFileIsUploadedAndPolledUntilReady) {
  for (int Version : Versions) {
    SCOPED_TRACE(Version);
    TCheck Check;
    UseVersion(Check, Version).AddFile("fresh.bin", "content the service has never seen");

    const TRun Run = Check.Menu(L"fresh.bin", L"Esc");

    EXPECT_TRUE(Run.Shows(SummaryStart())) << WideToUtf8(Run.Transcript);
    EXPECT_TRUE(Run.Boxes().empty());
    const TTraffic Traffic = ::Traffic(Check);
    EXPECT_EQ(Traffic.Uploads, 1u);
    EXPECT_EQ(Traffic.UploadUrls, 0u);
    // The look-up by hash, one poll answered "queued", the ready report.
    EXPECT_EQ(Traffic.Reports, 3u);
  }
}

// The service's limit counts the body: a file of exactly 32 MB is more than v2 takes in one
// upload, so it is refused before sending; v3 sends it (and a 40 MB file) through an upload URL.
TEST(Interfaces, FilesAboveTheDirectLimitGoThroughTheUploadUrlOrAreRefusedFirst) {
  struct TCase {
    int Version;
    size_t Size;
    bool Sent;
  };
  constexpr size_t Mb = 1 << 20;
  for (const TCase& Case :
       {TCase{2, 32 * Mb, false}, TCase{3, 32 * Mb, true}, TCase{3, 40 * Mb, true}}) {
    SCOPED_TRACE(testing::Message() << "v" << Case.Version << ", " << Case.Size / Mb << " MB");
    TCheck Check;
    UseVersion(Check, Case.Version).AddFile("large.bin", std::string(Case.Size, 'L'));
    Check.Set("MaxFileSizeStr", "64M");

    const TRun Run = Check.Menu(L"large.bin", L"Enter Esc");

    const TTraffic Traffic = ::Traffic(Check);
    EXPECT_EQ(Traffic.Uploads, Case.Sent ? 1u : 0u);
    EXPECT_EQ(Traffic.ViaUrl, Case.Sent ? 1u : 0u);
    EXPECT_EQ(Traffic.UploadUrls, Case.Sent ? 1u : 0u);
    if (Case.Sent) {
      EXPECT_TRUE(Run.Shows(SummaryStart())) << WideToUtf8(Run.Transcript);
      EXPECT_TRUE(Run.Boxes().empty());
    } else {
      // Explained by the body's size in bytes, never "32 MB is too large for 32 MB".
      ASSERT_EQ(Run.Boxes().size(), 1u) << WideToUtf8(Run.Transcript);
      const std::wstring Framed = Msg(MServiceTooLargeFramed);
      EXPECT_TRUE(TRun::StepShows(*Run.Boxes()[0], Framed.substr(0, Framed.find(L','))))
          << WideToUtf8(Run.Transcript);
      EXPECT_TRUE(TRun::StepShows(*Run.Boxes()[0], L"33554432"));
      EXPECT_FALSE(TRun::StepShows(*Run.Boxes()[0], FormatText(Msg(MSizeMB), std::wstring(L"32"))));
    }
  }
}

// What the service says, in the form of each interface, and the one box the user then reads.
TEST(Interfaces, RefusalsOfTheServiceShowTheirOwnMessage) {
  struct TCase {
    const char* Name;
    std::string Key;
    std::vector<std::string> ServiceArgs;
    std::wstring Shown;
    std::wstring Detail = L"";
  };
  const std::wstring Upload = FormatText(Msg(MServiceTooLarge), std::wstring(L"sample.bin"),
                                         FormatText(Msg(MSizeBytes), std::wstring(L"20")),
                                         FormatText(Msg(MSizeMB), std::wstring(L"32")));
  const std::vector<TCase> Cases = {
      {"refused key (v2 403, v3 401)", "denied", {"--deny-key", "denied"}, Msg(MKeyRefused)},
      {"body too large (413)", "fault-413", {}, Upload},
      {"service down (500)", "fault-500", {}, Msg(MServiceUnavailable), L"(500)"},
      {"service down (503)", "fault-503", {}, Msg(MServiceUnavailable), L"(503)"},
  };
  for (int Version : Versions) {
    for (const TCase& Case : Cases) {
      SCOPED_TRACE(testing::Message() << "v" << Version << ", " << Case.Name);
      TCheck Check(Case.ServiceArgs);
      UseVersion(Check, Version).AddFile("sample.bin", "twenty bytes of data");
      Check.Set("ApiKey", Case.Key);

      const TRun Run = Check.Menu(L"sample.bin", L"Enter");

      ASSERT_EQ(Run.Boxes().size(), 1u) << WideToUtf8(Run.Transcript);
      EXPECT_TRUE(TRun::StepShows(*Run.Boxes()[0], Case.Shown)) << WideToUtf8(Run.Transcript);
      EXPECT_TRUE(TRun::StepShows(*Run.Boxes()[0], Case.Detail));
      EXPECT_FALSE(Run.Shows(ReportDialogMark));
    }
  }
}

// v2 refuses with 204 and an empty body, v3 with 429 and an error object: the same question.
TEST(Interfaces, QuotaRefusalIsWaitedOutOrGivenUp) {
  for (int Version : Versions) {
    SCOPED_TRACE(Version);
    TCheck Check({"--rate-limit", "1"});
    UseVersion(Check, Version)
        .AddFile("fresh.bin", "a file that needs an upload after its look-up");

    // The look-up takes the minute's one request; the upload is refused, waited for once (and
    // refused again, the minute not being over), then given up.
    const TRun Run = Check.Menu(L"fresh.bin", L"Enter Esc");

    ASSERT_EQ(Run.Boxes().size(), 2u) << WideToUtf8(Run.Transcript);
    for (const auto* Box : Run.Boxes())
      EXPECT_TRUE(TRun::StepShows(*Box, Msg(MThrottled)));
    EXPECT_FALSE(Run.Shows(ReportDialogMark));
    EXPECT_EQ(::Traffic(Check).Uploads, 2u);
  }
}

// A public key: v3 rescans through the service; v2 refuses and offers to upload again instead.
TEST(Interfaces, RescanWithAPublicKey) {
  const std::string Content = "a file the service has seen before";
  for (int Version : Versions) {
    SCOPED_TRACE(Version);
    vt::test::ScratchDir Known;
    TCheck Check({"--known", KnownReportFile(Known, Content, ThreeEngineReport())});
    UseVersion(Check, Version).AddFile("sample.exe", Content);
    Check.Set("UseRescanAPI", 1);

    // F5 asks for the rescan; on v2 Enter takes the offer to upload; Esc closes the dialog.
    const TRun Run = Check.Menu(L"sample.exe", Version == 2 ? L"F5 Enter Esc" : L"F5 Esc");

    const TTraffic Traffic = ::Traffic(Check);
    EXPECT_EQ(Traffic.Rescans, 1u);
    if (Version == 2) {
      ASSERT_EQ(Run.Boxes().size(), 1u) << WideToUtf8(Run.Transcript);
      EXPECT_TRUE(TRun::StepShows(*Run.Boxes()[0], Msg(MRescanNeedsPrivateKey)));
      EXPECT_TRUE(TRun::StepShows(*Run.Boxes()[0], Msg(MUploadAgain)));
      EXPECT_EQ(Traffic.Uploads, 1u);
    } else {
      EXPECT_TRUE(Run.Boxes().empty()) << WideToUtf8(Run.Transcript);
      EXPECT_EQ(Traffic.Uploads, 0u);
    }
    // Either way a fresh report replaced the one from 2014.
    const std::wstring Old = ThreeEngineSummary();
    const TranscriptStep* Last = nullptr;
    for (const auto& Step : Run.Steps)
      if (Step.What.starts_with(L"key ") && TRun::StepShows(Step, ReportDialogMark))
        Last = &Step;
    ASSERT_NE(Last, nullptr) << WideToUtf8(Run.Transcript);
    EXPECT_TRUE(TRun::StepShows(*Last, SummaryStart()));
    EXPECT_FALSE(TRun::StepShows(*Last, Old)) << WideToUtf8(Run.Transcript);
  }
}

TEST(Interfaces, V3SendsTheKeyInItsHeaderOnly) {
  const std::string Key = "v3-key+with/odd=chars";
  TCheck Check;
  UseVersion(Check, 3).AddFile("fresh.bin", "content the service has never seen");
  Check.Set("ApiKey", Key);

  const TRun Run = Check.Menu(L"fresh.bin", L"Esc");

  ASSERT_TRUE(Run.Shows(SummaryStart())) << WideToUtf8(Run.Transcript);
  const std::vector<std::string> Requests = Check.Service().Captured();
  ASSERT_EQ(Requests.size(), 4u); // look-up, upload, two polls
  for (const std::string& Request : Requests) {
    const size_t At = Request.find(Key);
    ASSERT_NE(At, std::string::npos) << Request.substr(0, 200);
    EXPECT_EQ(Request.find(Key, At + 1), std::string::npos) << "the key twice";
    const size_t LineStart = Request.rfind("\r\n", At) + 2;
    EXPECT_EQ(Request.substr(LineStart, At - LineStart), "x-apikey: ");
    EXPECT_EQ(Request.substr(At + Key.size(), 2), "\r\n");
    EXPECT_LT(At, Request.find("\r\n\r\n")) << "the key in the body";
  }
}

} // namespace
