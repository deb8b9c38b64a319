// The progress box: throttling, full and kept-background drawings, widths, the bar and Esc.
#include "ConsoleQueue.h"
#include "FarServicesTest.h"
#include "framework/FarProgress.h"
#include "framework/FarScreen.h"

namespace {

// Each test starts with an empty console input queue and a known title, so the Esc tests count
// only their own events and Hide's restore can be checked against this title.
class Progress : public FarServicesTest {
protected:
  void SetUp() override {
    FarServicesTest::SetUp();
    VtConsoleClearInput();
    TFarScreen::SetConsoleTitle(L"Far: /home/user");
  }

  // A progress whose clock is Now, moved by the test instead of by sleeping.
  std::unique_ptr<TFarProgress> Make() {
    auto Made = std::make_unique<TFarProgress>();
    // Every box reads the fixture's Now at each check, so adding to Now moves time forward for all
    // boxes made here at once.
    Made->TickSource = [this] { return Now; };
    return Made;
  }

  // Each message box the host is asked to show is recorded in Host.Boxes, so its size counts
  // drawings of every box, the test's own messages included.
  size_t Drawings() const { return Host.Boxes.size(); }
  // Looks only at the most recent recorded box, so a drawing must already have happened; back() on
  // an empty vector is undefined.
  bool LastKeptBackground() const { return (Host.Boxes.back().Flags & FMSG_KEEPBACKGROUND) != 0; }

  std::uint32_t Now = 1000;
  const std::vector<std::wstring> Lines = {L"VirusTotal", L"Hashing the file"};
};

// Time runs 1000, 1100 (skipped), 1100 forced, 1599, 1600. The forced drawing restarts the
// interval: 1599 is only 499 after it and is skipped, even though it is 599 after the first
// drawing. 1600 is exactly 500 after it and draws.
TEST_F(Progress, DrawsAtMostOncePerIntervalUnlessForced) {
  auto Box = Make();
  Box->Show(Lines);
  Now += 100;
  Box->Show(Lines);
  EXPECT_EQ(Drawings(), 1u) << "within the interval";
  Box->Show(Lines, true);
  EXPECT_EQ(Drawings(), 2u) << "forced";
  Now += 499;
  Box->Show(Lines);
  EXPECT_EQ(Drawings(), 2u);
  Now += 1;
  Box->Show(Lines);
  EXPECT_EQ(Drawings(), 3u) << "interval passed";

  // With a zero interval every Show is due, at the same Now as the previous drawing.
  Box->Interval = 0;
  Box->Show(Lines);
  EXPECT_EQ(Drawings(), 4u);
}

TEST_F(Progress, KeepsTheBackgroundOnlyBetweenFullDrawings) {
  auto Box = Make();
  auto Other = Make();
  Box->Show(Lines);
  EXPECT_FALSE(LastKeptBackground()) << "the first drawing is a full one";
  // Each recorded drawing so far is a progress box with no buttons and left-aligned lines.
  for (const auto& Box_ : Host.Boxes) {
    EXPECT_EQ(Box_.Buttons, 0);
    EXPECT_NE(Box_.Flags & FMSG_LEFTALIGN, 0u);
  }
  // 500 ticks later the box is due, and nothing else was drawn in between, so it repaints over its
  // own frame and keeps the background.
  Now += 500;
  Box->Show(Lines);
  EXPECT_TRUE(LastKeptBackground());

  // Invalidate makes the next Show draw at once, with no time passed, and draw in full.
  Box->Invalidate();
  Box->Show(Lines);
  EXPECT_FALSE(LastKeptBackground()) << "invalidated: at once and in full";

  Now += 500;
  Box->Show(Lines, true);
  EXPECT_FALSE(LastKeptBackground()) << "forced";

  // A box with buttons paints over every progress box; one without buttons does not.
  Other->Show(Lines);
  // Times are 2000 for the forced drawing and 2500 from here on, so Box is due at its next Show
  // and Other, last drawn at 2000, at its own.
  Now += 500;
  TFarModule::Message({L"VirusTotal", L"Just so", L"OK"}, FMSG_NONE, 0);
  Box->Show(Lines);
  EXPECT_TRUE(LastKeptBackground());
  TFarModule::Message({L"VirusTotal", L"Sure?", L"Yes", L"No"}, FMSG_WARNING, 2);
  Box->Show(Lines);
  EXPECT_FALSE(LastKeptBackground());
  Other->Show(Lines);
  EXPECT_FALSE(LastKeptBackground());
}

// The usable width here is 66: the 70-character line is cut to 66, "0123456789" is padded with 56
// blanks, and the 66-character line is left as is. The first line, VirusTotal, is not padded.
TEST_F(Progress, LinesArePaddedOrCutToTheWindowWidthLessTheFrame) {
  auto Box = Make();
  const std::wstring Long(70, L'L');
  Box->Show({L"VirusTotal", Long, L"0123456789", std::wstring(66, L'=')});
  EXPECT_EQ(Box->LineWidth(), 66);
  const std::vector<std::wstring> Expected = {L"VirusTotal", std::wstring(66, L'L'),
                                              L"0123456789" + std::wstring(56, L' '),
                                              std::wstring(66, L'=')};
  EXPECT_EQ(Host.Boxes.back().Lines, Expected);

  // A lone first line is still cut to 66, although, as VirusTotal above shows, it is never padded.
  Box->Show({std::wstring(80, L'T')}, true);
  EXPECT_EQ(Host.Boxes.back().Lines, std::vector<std::wstring>{std::wstring(66, L'T')});
}

TEST_F(Progress, NarrowOrUnknownWindows) {
  // The host refuses to report its window, so the fallback size is used.
  Host.RefuseFarRect = true;
  auto Box = Make();
  Box->Show(Lines);
  EXPECT_EQ(Box->LineWidth(), 66) << "an unknown window counts as 80 columns";

  Host.RefuseFarRect = false;
  // Columns 0..9 make a 10-column window, narrower than the 14 the frame takes at 80 columns. The
  // width stays at 0 instead of going negative, so the lines and the bar come out empty.
  Host.FarRect = SMALL_RECT{0, 0, 9, 5};
  auto Narrow = Make();
  Narrow->Show(Lines);
  EXPECT_EQ(Narrow->LineWidth(), 0);
  EXPECT_EQ(Narrow->ProgressBar(1, 2), L"");
  EXPECT_EQ(Host.Boxes.back().Lines, (std::vector<std::wstring>{L"", L""}));
}

TEST_F(Progress, BarFillsInProportionToThePosition) {
  auto Box = Make();
  // Before the first Show the box has no line width, so the bar is empty.
  EXPECT_EQ(Box->ProgressBar(50, 100), L"") << "no width before the box is first shown";
  Box->Show(Lines);
  const std::wstring Full(66, L'\u2588');
  const std::wstring Shade(66, L'\u2591');
  // The full cells are Position*66/Total rounded down: 50/100 gives 33, 99/100 gives 65.34, so 65.
  // Positions beyond Total clamp to full and negative ones to empty. A zero or negative Total
  // gives 66 blanks. The 2^40-sized pair gives 66*3/4 = 49.5, so 49.
  const struct {
    std::int64_t Position, Total;
    std::wstring Bar;
  } Cases[] = {
      {50, 100, Full.substr(0, 33) + Shade.substr(0, 33)},
      {150, 100, Full},
      {100, 100, Full},
      {0, 100, Shade},
      {-3, 100, Shade},
      {99, 100, Full.substr(0, 65) + Shade.substr(0, 1)},
      {5, 0, std::wstring(66, L' ')},
      {5, -1, std::wstring(66, L' ')},
      {std::int64_t{3} << 40, std::int64_t{4} << 40, Full.substr(0, 49) + Shade.substr(0, 17)},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(Box->ProgressBar(Case.Position, Case.Total), Case.Bar)
        << Case.Position << " of " << Case.Total;
}

TEST_F(Progress, HidePutsTheTitleAndTheScreenBackOnce) {
  {
    auto Box = Make();
    Box->Show(Lines);
    TFarScreen::SetConsoleTitle(L"12% VirusTotal");
    // Hide brings back the title that was current at Show, not the one set afterwards, and
    // restores the screen that Show saved.
    Box->Hide();
    EXPECT_EQ(TFarScreen::GetConsoleTitle(), L"Far: /home/user");
    EXPECT_EQ(Host.RestoredScreens, Host.SavedScreens);
    // A second Hide restores nothing more.
    Box->Hide();
    EXPECT_EQ(Host.RestoredScreens.size(), 1u);

    // Shown again after Hide: a new save and a full first drawing.
    Box->Show(Lines);
    EXPECT_FALSE(LastKeptBackground());
    EXPECT_EQ(Host.SavedScreens.size(), 2u);
  }
  // The destructor restored the save made by the second Show, so both lists now hold two matching
  // handles.
  EXPECT_EQ(Host.RestoredScreens, Host.SavedScreens) << "destruction hides the box";
}

TEST_F(Progress, EscAbortsSilentlyUnlessTheHandlerCallsItOff) {
  auto Box = Make();
  Box->CheckEscape = true;

  // KeyRecord(VK_ESCAPE, false) is a released Esc; only a pressed Esc aborts.
  TypeIntoConsole({KeyRecord('A', true, L'a'), KeyRecord(VK_ESCAPE, false)});
  EXPECT_NO_THROW(Box->Show(Lines)) << "other keys and a released Esc do nothing";
  EXPECT_EQ(DrainConsole(), 0) << "and are discarded";

  TypeIntoConsole({KeyRecord(VK_ESCAPE)});
  // Forced so that this call draws at the same Now and reads the queued Esc now.
  EXPECT_THROW(Box->Show(Lines, true), ESilentAbort);
  // The throw leaves the box up; whoever catches it must Hide or destroy the box.
  EXPECT_TRUE(Box->Shown()) << "the owner takes the box down";

  int Asked = 0;
  // The handler receives the box itself and Abort already set to true. Clearing Abort lets Show
  // return normally.
  Box->OnAbort = [&](TFarProgress& Sender, bool& Abort) {
    EXPECT_EQ(&Sender, Box.get());
    EXPECT_TRUE(Abort);
    ++Asked;
    Abort = false;
  };
  TypeIntoConsole({KeyRecord(VK_ESCAPE)});
  EXPECT_NO_THROW(Box->Show(Lines, true));
  EXPECT_EQ(Asked, 1);
  Box->Show(Lines);
  EXPECT_FALSE(LastKeptBackground()) << "the handler's box painted over ours";

  // This handler leaves Abort at true, so the abort goes ahead after it is asked.
  Box->OnAbort = [&](TFarProgress&, bool&) { ++Asked; };
  TypeIntoConsole({KeyRecord(VK_ESCAPE)});
  EXPECT_THROW(Box->Show(Lines, true), ESilentAbort);
  EXPECT_EQ(Asked, 2);
}

// A long request polls the box far more often than it draws: each poll looks for Esc, and a
// confirmed abort leaves no second Esc behind to answer the next box.
TEST_F(Progress, PollLooksForEscBetweenDrawingsAndAConfirmedAbortDropsTheRest) {
  auto Box = Make();
  Box->CheckEscape = true;
  Box->Show(Lines, true);
  const size_t Drawn = Drawings();
  // Same Now as the forced drawing: Poll does not draw, yet it still reads input.
  Box->Poll();
  EXPECT_EQ(Drawings(), Drawn) << "not due: no drawing";

  // No OnAbort is set, so the first Esc aborts at once. The second Esc is taken from the queue
  // too, as DrainConsole's 0 shows.
  TypeIntoConsole({KeyRecord(VK_ESCAPE), KeyRecord(VK_ESCAPE)});
  EXPECT_THROW(Box->Poll(), ESilentAbort);
  EXPECT_EQ(Drawings(), Drawn);
  EXPECT_EQ(DrainConsole(), 0);

  // One full interval later Poll is due, and it redraws the lines last passed to Show.
  Now += Box->Interval;
  Box->Poll();
  EXPECT_EQ(Drawings(), Drawn + 1) << "due: the last lines drawn again";
  EXPECT_EQ(Host.Boxes.back().Lines.at(1).substr(0, Lines[1].size()), Lines[1]);
}

TEST_F(Progress, InputIsLeftAloneWithoutCheckEscapeAndEscIsSeenBehindOtherEvents) {
  auto Box = Make();
  // With CheckEscape off, the Esc stays queued: one event is left to drain.
  TypeIntoConsole({KeyRecord(VK_ESCAPE)});
  EXPECT_NO_THROW(Box->Show(Lines));
  EXPECT_EQ(DrainConsole(), 1);

  // One drawing reads the whole queue: the Esc behind the mouse events is seen now, the keys
  // are taken, and the mouse events go back to the host's queue.
  Box->CheckEscape = true;
  // The Esc comes last and still aborts. The two key events are consumed, and the two mouse events
  // remain in the queue.
  TypeIntoConsole({MouseRecord(), KeyRecord('A', true, L'a'), MouseRecord(), KeyRecord(VK_ESCAPE)});
  EXPECT_THROW(Box->Show(Lines, true), ESilentAbort);
  EXPECT_EQ(DrainConsole(), 2);
}

TEST_F(Progress, TickCounterWrapAroundStillLetsTheNextDrawingHappen) {
  auto Box = Make();
  // The elapsed time is counted across the 32-bit wrap: 256 ticks up to zero plus 240 after it
  // make 496, still short of the 500-tick interval.
  Now = 0xFFFFFF00u;
  Box->Show(Lines);
  Now = 0x000000F0u; // 496 ms later, past the wrap
  Box->Show(Lines);
  EXPECT_EQ(Drawings(), 1u);
  Now = 0x000000F4u; // 500 ms later
  EXPECT_TRUE(Box->UpdateDue());
  Box->Show(Lines);
  EXPECT_EQ(Drawings(), 2u);
}

} // namespace
