// Decoding what terminals send for keys into console key events.
#include <gtest/gtest.h>

#include "standin/host/KeyScript.h"
#include "standin/host/TerminalKeys.h"

namespace {

// Feeds byte strings, as a terminal would send them, into a TerminalKeyDecoder and compares the
// console key events it returns with lists of Expected keys. ExpectKeys first requires one event
// per expected key, then checks that each is a key-down with a repeat count of 1 and compares its
// key code, character and Shift, Ctrl and Alt bits. Feed returns the keys that finished input
// completes. Waiting reports that a partial sequence is being held. Expire settles what such a
// leftover meant. Each case uses a new decoder, so no held bytes carry over from one input to the
// next.
struct Expected {
  WORD Vk;
  wchar_t Char;
  DWORD State; // modifier bits only; ENHANCED_KEY is not compared
};

// Only these three bits take part in the comparison, so right-hand modifier or extra state bits
// set by the decoder never fail a case.
constexpr DWORD Mods = SHIFT_PRESSED | LEFT_CTRL_PRESSED | LEFT_ALT_PRESSED;

void ExpectKeys(const std::vector<INPUT_RECORD>& keys, const std::vector<Expected>& expected,
                const std::string& input) {
  // Checking the count first stops the loop below from indexing past the end of expected when the
  // decoder yields more keys.
  ASSERT_EQ(keys.size(), expected.size()) << "input: " << testing::PrintToString(input);
  for (size_t i = 0; i < keys.size(); ++i) {
    const auto& k = keys[i].Event.KeyEvent;
    EXPECT_EQ(keys[i].EventType, KEY_EVENT);
    EXPECT_TRUE(k.bKeyDown);
    EXPECT_EQ(k.wRepeatCount, 1);
    EXPECT_EQ(k.wVirtualKeyCode, expected[i].Vk) << testing::PrintToString(input) << " #" << i;
    EXPECT_EQ(k.uChar.UnicodeChar, expected[i].Char) << testing::PrintToString(input) << " #" << i;
    // Masking here lets one Expected entry stand for a key whether or not the decoder also sets
    // ENHANCED_KEY.
    EXPECT_EQ(k.dwControlKeyState & Mods, expected[i].State)
        << testing::PrintToString(input) << " #" << i;
  }
}

// A control byte n becomes Ctrl with the letter 'A'+n-1 and character n, so 0x06 gives 'F' with
// character 6. In the xterm modifier parameter, 2 is Shift, 3 is Alt and 5 is Ctrl, as in
// "\x1b[1;5C".
TEST(TerminalKeyDecoder, DecodesWhatTerminalsSend) {
  const DWORD Shift = SHIFT_PRESSED, Ctrl = LEFT_CTRL_PRESSED, Alt = LEFT_ALT_PRESSED;
  const std::vector<std::pair<std::string, std::vector<Expected>>> cases = {
      {"a", {{'A', L'a', 0}}},
      {"Q", {{'Q', L'Q', Shift}}},
      {"7", {{'7', L'7', 0}}},
      {" ", {{VK_SPACE, L' ', 0}}},
      {"%", {{0, L'%', 0}}},
      {"\r", {{VK_RETURN, L'\r', 0}}},
      {"\t", {{VK_TAB, L'\t', 0}}},
      {"\x1b[Z", {{VK_TAB, L'\t', Shift}}},
      {"\x7f", {{VK_BACK, 8, 0}}},
      {"\x08", {{VK_BACK, 8, 0}}},
      {"\x01", {{'A', 1, Ctrl}}},
      {"\x06", {{'F', 6, Ctrl}}},
      // Cursor keys in both of xterm's modes, and with modifiers.
      {"\x1b[A\x1b[B\x1b[C\x1b[D",
       {{VK_UP, 0, 0}, {VK_DOWN, 0, 0}, {VK_RIGHT, 0, 0}, {VK_LEFT, 0, 0}}},
      {"\x1bOA\x1bOD", {{VK_UP, 0, 0}, {VK_LEFT, 0, 0}}},
      {"\x1b[1;5C\x1b[1;2A\x1b[1;3B", {{VK_RIGHT, 0, Ctrl}, {VK_UP, 0, Shift}, {VK_DOWN, 0, Alt}}},
      // Home and End in their four spellings; the editing keys.
      {"\x1b[H\x1b[F\x1bOH\x1bOF",
       {{VK_HOME, 0, 0}, {VK_END, 0, 0}, {VK_HOME, 0, 0}, {VK_END, 0, 0}}},
      {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
       {{VK_HOME, 0, 0}, {VK_END, 0, 0}, {VK_HOME, 0, 0}, {VK_END, 0, 0}}},
      {"\x1b[5~\x1b[6~\x1b[3~\x1b[2~",
       {{VK_PRIOR, 0, 0}, {VK_NEXT, 0, 0}, {VK_DELETE, 0, 0}, {VK_INSERT, 0, 0}}},
      {"\x1b[3;5~", {{VK_DELETE, 0, Ctrl}}},
      // Function keys: SS3, numbered, the Linux console's, and modified.
      {"\x1bOP\x1bOS", {{VK_F1, 0, 0}, {VK_F4, 0, 0}}},
      {"\x1b[14~\x1b[15~\x1b[21~\x1b[24~",
       {{VK_F4, 0, 0}, {VK_F5, 0, 0}, {VK_F10, 0, 0}, {VK_F12, 0, 0}}},
      {"\x1b[[D\x1b[[E", {{VK_F4, 0, 0}, {VK_F5, 0, 0}}},
      {"\x1b[15;5~\x1b[1;2S", {{VK_F5, 0, Ctrl}, {VK_F4, 0, Shift}}},
      // Non-ASCII letters arrive as UTF-8; Alt comes as an Esc in front.
      {"\xd1\x8f\xc3\xa9\xe2\x82\xac", {{0, L'\x44f', 0}, {0, L'\xe9', 0}, {0, L'\x20ac', 0}}},
      {"\x1bx\x1b\xd0\xb6", {{'X', L'x', Alt}, {0, L'\x436', Alt}}},
      {"ab\x1b[Bc", {{'A', L'a', 0}, {'B', L'b', 0}, {VK_DOWN, 0, 0}, {'C', L'c', 0}}},
      // Malformed input: U+FFFD for broken UTF-8, nothing for answers that are not keys.
      {"\xff"
       "a",
       {{0, L'\xfffd', 0}, {'A', L'a', 0}}},
      {"\xc3(", {{0, L'\xfffd', 0}, {0, L'(', 0}}},
      {"\xe0\x80\xaf", {{0, L'\xfffd', 0}}},
      {"\x1b[?1;2cz", {{'Z', L'z', 0}}},
      {"\x1b[99~", {}},
  };
  for (const auto& [input, expected] : cases) {
    TerminalKeyDecoder decoder;
    ExpectKeys(decoder.Feed(input), expected, input);
    // Every case ends on a complete key or a dropped reply, so nothing may be left held after
    // Feed.
    EXPECT_FALSE(decoder.Waiting()) << testing::PrintToString(input);
  }
}

TEST(TerminalKeyDecoder, WaitsForTheRestOfASequenceAcrossReads) {
  TerminalKeyDecoder decoder;
  // A lone Esc could start a sequence or be the Esc key, so it yields nothing until more bytes or
  // a timeout decide.
  EXPECT_TRUE(decoder.Feed("\x1b").empty());
  EXPECT_TRUE(decoder.Waiting());
  EXPECT_TRUE(decoder.Feed("[1;").empty());
  ExpectKeys(decoder.Feed("5D"), {{VK_LEFT, 0, LEFT_CTRL_PRESSED}}, "split CSI");
  // The first byte of a two-byte UTF-8 letter is held until its continuation byte arrives.
  EXPECT_TRUE(decoder.Feed("\xd1").empty());
  ExpectKeys(decoder.Feed("\x8f"), {{0, L'\x44f', 0}}, "split UTF-8");
  EXPECT_FALSE(decoder.Waiting());
}

// Expire turns held bytes into keys. A lone Esc becomes the Esc key, Esc plus '[' or 'O' becomes
// Alt with that character, and a cut-off UTF-8 lead byte becomes U+FFFD.
TEST(TerminalKeyDecoder, TimeoutDecidesWhatAnUnfinishedSequenceWas) {
  const std::vector<std::pair<std::string, std::vector<Expected>>> cases = {
      {"\x1b", {{VK_ESCAPE, 27, 0}}},
      {"\x1b\x1b", {{VK_ESCAPE, 27, 0}, {VK_ESCAPE, 27, 0}}},
      {"\x1b[", {{0, L'[', LEFT_ALT_PRESSED}}},
      {"\x1bO", {{'O', L'O', LEFT_ALT_PRESSED | SHIFT_PRESSED}}},
      {"\xd1", {{0, L'\xfffd', 0}}},
  };
  for (const auto& [input, expected] : cases) {
    TerminalKeyDecoder decoder;
    std::vector<INPUT_RECORD> keys = decoder.Feed(input);
    const auto rest = decoder.Expire();
    keys.insert(keys.end(), rest.begin(), rest.end());
    ExpectKeys(keys, expected, input);
    EXPECT_FALSE(decoder.Waiting());
  }
}

} // namespace
