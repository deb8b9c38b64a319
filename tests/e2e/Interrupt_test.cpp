// A check against a service that misbehaves: Esc while a request hangs, and every fault of the
// stand-in service ending in the box that says what happened, in bounded time, without a crash.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "CheckHarness.h"
#include "platform/Text.h"
#include "plugin/uMessages.h"

using namespace e2e;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

const std::wstring ReportDialogMark = Msg(MRescan);

// Shorter waits than a user's 90 s, so that a hung or trickling service ends a test quickly.
class TShortWaits {
public:
  TShortWaits() {
    ::setenv("VT_RECEIVE_TIMEOUT_MS", "1500", 1);
    ::setenv("VT_REQUEST_DEADLINE_MS", "3000", 1);
  }
  ~TShortWaits() {
    ::unsetenv("VT_RECEIVE_TIMEOUT_MS");
    ::unsetenv("VT_REQUEST_DEADLINE_MS");
  }
  TShortWaits(const TShortWaits&) = delete;
  TShortWaits& operator=(const TShortWaits&) = delete;
};

// Esc while the service holds the request (the look-up, the upload or a poll) brings up the
// abort question at once; Yes ends the check with no further box, long before any time-out.
TEST(Interrupt, EscDuringAHungRequestEndsTheCheckWithinTwoSeconds) {
  struct TCase {
    const char* Fault;
    int Stage;        // the progress message of the hung request
    bool AfterUpload; // the stage's message must follow the upload's (a poll, not the look-up)
  };
  for (const TCase& Case : {TCase{"fault-hang@lookup", MProgressRetrieving, false},
                            TCase{"fault-hang@scan", MProgressUploading, false},
                            TCase{"fault-hang@poll", MProgressRetrieving, true}}) {
    SCOPED_TRACE(Case.Fault);
    TCheck Check;
    Check.AddFile("sample.bin", std::string("held up by ") + Case.Fault);
    Check.Set("ApiKey", Case.Fault);

    bool Uploading = false;
    std::optional<std::thread> User;
    std::atomic<Clock::rep> Pressed{0};
    Check.OnStep = [&](const TranscriptStep& Step) {
      if (TRun::StepShows(Step, Msg(MProgressUploading)))
        Uploading = true;
      if (User || !TRun::StepShows(Step, Msg(Case.Stage)) || (Case.AfterUpload && !Uploading) ||
          Step.What.find(L"without buttons") == std::wstring::npos)
        return;
      // The user waits a moment for the hung request, then presses Esc.
      User.emplace([&Pressed] {
        std::this_thread::sleep_for(400ms);
        Pressed = Clock::now().time_since_epoch().count();
        TypeEsc();
      });
    };

    const TRun Run = Check.Menu(L"sample.bin", L"Enter");
    const Clock::time_point End = Clock::now();
    ASSERT_TRUE(User.has_value()) << WideToUtf8(Run.Transcript);
    User->join();

    EXPECT_LT(End - Clock::time_point(Clock::duration(Pressed.load())), 2s);
    ASSERT_EQ(Run.Boxes().size(), 1u) << WideToUtf8(Run.Transcript);
    EXPECT_TRUE(TRun::StepShows(*Run.Boxes()[0], Msg(MAbortQuestion)));
    EXPECT_FALSE(Run.Shows(L"Operation aborted"));
    EXPECT_FALSE(Run.Shows(ReportDialogMark));
  }
}

// Every fault mode of the stand-in service, the box the user is left with and how long it took.
TEST(Interrupt, EveryFaultOfTheServiceEndsInABoxThatSaysWhatHappened) {
  const TShortWaits Waits;
  struct TFault {
    const char* Key;
    std::wstring Shown; // text of the one box; empty: the report dialog, no box
    std::chrono::seconds Within;
    const wchar_t* Keys = L"Enter";
  };
  const std::vector<TFault> Faults = {
      {"fault-hang", L"Operation too slow", 15s}, // nothing arrives within the wait for data
      {"fault-reset", L"Connection reset", 10s},
      {"fault-html", L"html>\\n<html><head>", 10s}, // what came, escaped
      {"fault-badutf8", L"Invalid character encountered", 10s},
      {"fault-500", L"Unspecified error (500)", 10s},
      {"fault-302", L"/vtapi/v2/moved", 10s}, // where it pointed, named, not followed
      {"fault-400", L"Incorrect request", 10s},
      {"fault-huge", L"Incorrect response", 10s},
      {"fault-empty", L"answered with nothing", 10s},
      {"fault-204", Msg(MThrottled), 10s, L"Esc"},
      {"fault-utf16", L"", 10s, L"Esc"},
      {"fault-chunked", L"", 10s, L"Esc"},
      {"fault-noscanid", Msg(MNoScanId), 10s},
      {"fault-slow", L"timed out", 15s}, // data trickles in until the deadline
      {"fault-endless", L"Incorrect response", 10s},
      {"fault-notfound", Msg(MScanRefused), 10s},
      {"fault-notfound@poll", Msg(MReportNotReady), 10s},
      // 413 (an upload too large for the service) and 401/403 (a key refused) go here.
  };
  for (const TFault& Fault : Faults) {
    SCOPED_TRACE(Fault.Key);
    TCheck Check;
    Check.AddFile("sample.bin", std::string("checked against ") + Fault.Key);
    Check.Set("ApiKey", Fault.Key);

    const Clock::time_point Start = Clock::now();
    const TRun Run = Check.Menu(L"sample.bin", Fault.Keys);
    const auto Took = Clock::now() - Start;

    EXPECT_LT(Took, Fault.Within);
    if (Fault.Shown.empty()) {
      EXPECT_TRUE(Run.Boxes().empty()) << WideToUtf8(Run.Transcript);
      EXPECT_TRUE(Run.Shows(ReportDialogMark)) << WideToUtf8(Run.Transcript);
      continue;
    }
    ASSERT_EQ(Run.Boxes().size(), 1u) << WideToUtf8(Run.Transcript);
    EXPECT_TRUE(TRun::StepShows(*Run.Boxes()[0], Fault.Shown)) << WideToUtf8(Run.Transcript);
    EXPECT_FALSE(Run.Shows(ReportDialogMark));
  }
}

} // namespace
