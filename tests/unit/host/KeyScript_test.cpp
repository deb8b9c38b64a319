// Key scripts: names, characters, modifiers, quoted text and console keys.
#include <gtest/gtest.h>

#include "standin/host/HostError.h"
#include "standin/host/KeyScript.h"
#include "standin/host/KeySource.h"

#include <chrono>
#include <thread>

// Each single-token script must yield one key-down record with the console's fields, and KeyName
// must print it back in canonical form, as "esc" becomes "Esc".
TEST(KeyScript, ParsesKeysAsTheConsoleDeliversThem) {
  const struct {
    const wchar_t* Script;
    WORD VirtualKey;
    wchar_t Char;
    DWORD State;
    const wchar_t* Name;
  } cases[] = {
      {L"Enter", VK_RETURN, L'\r', 0, L"Enter"},
      {L"esc", VK_ESCAPE, 27, 0, L"Esc"},
      {L"Shift+Tab", VK_TAB, L'\t', SHIFT_PRESSED, L"Shift+Tab"},
      {L"Down", VK_DOWN, 0, ENHANCED_KEY, L"Down"},
      {L"F10", VK_F10, 0, 0, L"F10"},
      {L"r", 'R', L'r', 0, L"r"},
      {L"R", 'R', L'R', SHIFT_PRESSED, L"R"},
      {L"Ctrl+a", 'A', 1, LEFT_CTRL_PRESSED, L"Ctrl+a"},
      {L"Alt+x", 'X', L'x', LEFT_ALT_PRESSED, L"Alt+x"},
      {L"7", '7', L'7', 0, L"7"},
      {L"%", 0, L'%', 0, L"%"},
      {L"Ctrl++", 0, L'+', LEFT_CTRL_PRESSED, L"Ctrl++"},
      {L"ж", 0, L'ж', 0, L"ж"},
  };
  for (const auto& c : cases) {
    const auto keys = ParseKeyScript(c.Script);
    ASSERT_EQ(keys.size(), 1u) << c.Script;
    const auto& key = keys[0].Record.Event.KeyEvent;
    EXPECT_EQ(keys[0].Record.EventType, KEY_EVENT);
    EXPECT_TRUE(key.bKeyDown);
    // Characters with no key of their own, like % or ж, get virtual key 0 and travel in
    // UnicodeChar only.
    EXPECT_EQ(key.wVirtualKeyCode, c.VirtualKey) << c.Script;
    // Ctrl with a letter yields its control code, so Ctrl+a carries 1, while Ctrl with + keeps the
    // plus.
    EXPECT_EQ(key.uChar.UnicodeChar, c.Char) << c.Script;
    EXPECT_EQ(key.dwControlKeyState, c.State) << c.Script;
    EXPECT_EQ(KeyName(keys[0].Record), c.Name);
    // Plain tokens are host keys; only a ~ prefix marks a console key.
    EXPECT_FALSE(keys[0].Console);
  }
}

TEST(KeyScript, TypesQuotedTextAndMarksConsoleKeys) {
  // Tab is key 0, the quoted text "a \"b" keys 1 to 4 (the escaped quote is one character), ~Esc
  // key 5, ~"xy" keys 6 and 7, and Enter key 8: nine in all.
  const auto keys = ParseKeyScript(L"Tab \"a \\\"b\" ~Esc ~\"xy\" Enter");
  ASSERT_EQ(keys.size(), 9u);
  std::wstring typed;
  for (size_t i = 1; i <= 4; ++i)
    typed.push_back(keys[i].Record.Event.KeyEvent.uChar.UnicodeChar);
  EXPECT_EQ(typed, L"a \"b");
  // A ~ before quoted text marks each of its characters as a console key.
  EXPECT_TRUE(keys[5].Console && keys[6].Console && keys[7].Console);
  EXPECT_EQ(keys[5].Record.Event.KeyEvent.wVirtualKeyCode, VK_ESCAPE);
  EXPECT_FALSE(keys[8].Console);
}

// "~Pause" holds back the console keys after it until a drawing of the progress box a second
// later; the host's own keys do not wait for it.
TEST(KeyScript, PauseHoldsTheConsoleKeysAfterItForASecond) {
  ScriptKeySource Source(ParseKeyScript(L"~Pause ~Esc Enter"));
  Source.TypeAhead();
  // Right after the start the pause holds back ~Esc and everything after it, so all three keys
  // remain.
  EXPECT_EQ(Source.Remaining(), 3u);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  Source.TypeAhead();
  // After more than a second the pause and ~Esc are gone, leaving only Enter.
  EXPECT_EQ(Source.Remaining(), 1u);
  INPUT_RECORD Key{};
  ASSERT_TRUE(Source.Next(Key));
  EXPECT_EQ(Key.Event.KeyEvent.wVirtualKeyCode, VK_RETURN);

  ScriptKeySource Unwaited(ParseKeyScript(L"~Pause Enter"));
  // Asked for directly, the host's Enter comes at once and does not wait for the pause.
  ASSERT_TRUE(Unwaited.Next(Key));
  EXPECT_EQ(Key.Event.KeyEvent.wVirtualKeyCode, VK_RETURN);
  // Pause is accepted only as a console key, written with ~.
  EXPECT_THROW(ParseKeyScript(L"Pause"), EHostError);
}

TEST(KeyScript, NamesTheTokenItCannotRead) {
  // Each string fails on one token: a misspelled name after a valid one, a key beyond F12, a
  // modifier with no key, an unclosed quote and an unknown modifier.
  for (const wchar_t* bad : {L"Enter Entr", L"F13", L"Ctrl+", L"\"open", L"Hyper+x"}) {
    try {
      ParseKeyScript(bad);
      ADD_FAILURE() << "accepted";
    } catch (const EHostError& e) {
      EXPECT_NE(std::string(e.what()).find("key script"), std::string::npos) << e.what();
    }
  }
}
