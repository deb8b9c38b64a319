// The screen and console services against the scripted host and the Linux console.
#include "ConsoleQueue.h"
#include "FarServicesTest.h"
#include "framework/FarScreen.h"

namespace {

// Empties the console input queue before each test, so ReadKey and DrainConsole see only the
// events this test types.
class Screen : public FarServicesTest {
protected:
  void SetUp() override {
    FarServicesTest::SetUp();
    VtConsoleClearInput();
  }
};

TEST_F(Screen, WindowSizeComesFromTheHostOr80By25) {
  // The rectangle's edges are inclusive: Right 131 gives 132 columns, and Bottom 42 gives 43 rows.
  Host.FarRect = SMALL_RECT{0, 0, 131, 42};
  EXPECT_EQ(TFarScreen::Width(), 132);
  EXPECT_EQ(TFarScreen::Height(), 43);

  // A refused query falls back to the rectangle 0,0,79,24, that is 80 by 25.
  Host.RefuseFarRect = true;
  const SMALL_RECT Rect = TFarScreen::FarRect();
  EXPECT_EQ(Rect.Left, 0);
  EXPECT_EQ(Rect.Top, 0);
  EXPECT_EQ(Rect.Right, 79);
  EXPECT_EQ(Rect.Bottom, 24);
  EXPECT_EQ(TFarScreen::Width(), 80);
  EXPECT_EQ(TFarScreen::Height(), 25);
}

TEST_F(Screen, RestoreSavedRestoresOnceAndRedrawAsksTheHost) {
  HANDLE Saved = TFarScreen::SaveAll();
  ASSERT_EQ(Host.SavedScreens.size(), 1u);
  // The first call restores the screen and sets Saved to INVALID_HANDLE_VALUE, so the second call
  // restores nothing and only one restore is recorded.
  TFarScreen::RestoreSaved(Saved);
  TFarScreen::RestoreSaved(Saved);
  EXPECT_EQ(Saved, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Host.RestoredScreens, Host.SavedScreens);

  TFarScreen::Redraw();
  EXPECT_EQ(Host.RedrawAllCalls, 1);
}

TEST_F(Screen, ConsoleTitleRoundTripsAndLongTitlesAreCut) {
  TFarScreen::SetConsoleTitle(L"Far \u2014 scanning");
  EXPECT_EQ(TFarScreen::GetConsoleTitle(), L"Far \u2014 scanning");
  // A 400-character title comes back as its first 260 characters.
  TFarScreen::SetConsoleTitle(std::wstring(400, L'x'));
  EXPECT_EQ(TFarScreen::GetConsoleTitle(), std::wstring(260, L'x'));
  TFarScreen::SetConsoleTitle(L"");
  EXPECT_EQ(TFarScreen::GetConsoleTitle(), L"");
}

TEST_F(Screen, ReadKeyTakesOneEventAndGivesOnlyKeys) {
  KEY_EVENT_RECORD Key{};
  EXPECT_FALSE(TFarScreen::ReadKey(Key, false)) << "empty queue";

  TypeIntoConsole({MouseRecord(), KeyRecord(VK_RETURN, true, L'\r'), KeyRecord('A', false, L'a')});
  // A non-key event is removed yet reported as false, so an empty queue and a skipped event look
  // the same to the caller.
  EXPECT_FALSE(TFarScreen::ReadKey(Key, false)) << "a mouse event is consumed, not given";
  ASSERT_TRUE(TFarScreen::ReadKey(Key, false));
  EXPECT_EQ(Key.wVirtualKeyCode, VK_RETURN);
  EXPECT_TRUE(Key.bKeyDown);
  EXPECT_EQ(Key.uChar.UnicodeChar, L'\r');
  // Key-up events are given too, with bKeyDown false.
  ASSERT_TRUE(TFarScreen::ReadKey(Key, true));
  EXPECT_EQ(Key.wVirtualKeyCode, 'A');
  EXPECT_FALSE(Key.bKeyDown);
  EXPECT_EQ(DrainConsole(), 0);
}

} // namespace
