// Decoding terminal input: control bytes, UTF-8 characters and escape sequences into key events.
#include "standin/host/TerminalKeys.h"

#include <optional>

#include "standin/host/KeyScript.h"

namespace {

constexpr char Esc = '\x1b';
// A sequence longer than this without its final byte is noise, not a key.
constexpr size_t LongestSequence = 32;

// What one step of decoding found at the start of the buffer.
struct Step {
  enum Kind { Key, Skip, NeedMore } What = Skip;
  size_t Length = 0; // bytes consumed (Key, Skip)
  INPUT_RECORD Record{};
};

Step KeyStep(size_t length, const INPUT_RECORD& record) {
  return {Step::Key, length, record};
}

Step SkipStep(size_t length) {
  return {Step::Skip, length, {}};
}

constexpr Step NeedMore{Step::NeedMore, 0, {}};

INPUT_RECORD Special(WORD vk, DWORD state, wchar_t ch = 0) {
  return MakeKey(vk, ch, state | ENHANCED_KEY);
}

// A typed character, with the virtual key a keyboard gives for letters, digits and space.
INPUT_RECORD CharRecord(char32_t ch, DWORD state) {
  WORD vk = 0;
  if (ch >= U'a' && ch <= U'z')
    vk = static_cast<WORD>(ch - U'a' + 'A');
  else if (ch >= U'A' && ch <= U'Z') {
    vk = static_cast<WORD>(ch);
    state |= SHIFT_PRESSED;
  } else if (ch >= U'0' && ch <= U'9')
    vk = static_cast<WORD>(ch);
  else if (ch == U' ')
    vk = VK_SPACE;
  return MakeKey(vk, static_cast<wchar_t>(ch), state);
}

// Control bytes: the keys that send them, as the Windows console reports those keys.
std::optional<INPUT_RECORD> ControlRecord(unsigned char b, DWORD state) {
  switch (b) {
  case 0x0D:
    return MakeKey(VK_RETURN, L'\r', state);
  case 0x0A: // Ctrl+J, which some terminals also send for Ctrl+Enter
    return MakeKey(VK_RETURN, L'\n', state | LEFT_CTRL_PRESSED);
  case 0x09:
    return MakeKey(VK_TAB, L'\t', state);
  case 0x7F:
  case 0x08: // terminals set to send ^H for Backspace
    return MakeKey(VK_BACK, 8, state);
  case 0x00:
    return MakeKey(VK_SPACE, 0, state | LEFT_CTRL_PRESSED);
  default:
    break;
  }
  if (b >= 0x01 && b <= 0x1A)
    return MakeKey(static_cast<WORD>('A' + b - 1), static_cast<wchar_t>(b),
                   state | LEFT_CTRL_PRESSED);
  if (b >= 0x1C && b <= 0x1F) // Ctrl+\ ] ^ _: no virtual key of their own here
    return MakeKey(0, static_cast<wchar_t>(b), state | LEFT_CTRL_PRESSED);
  return std::nullopt;
}

// One UTF-8 character or control byte at the start of bytes.
Step CharStep(std::string_view bytes, DWORD state, bool final) {
  const auto b = static_cast<unsigned char>(bytes[0]);
  if (b < 0x20 || b == 0x7F) {
    const auto record = ControlRecord(b, state);
    return record ? KeyStep(1, *record) : SkipStep(1);
  }
  if (b < 0x80)
    return KeyStep(1, CharRecord(b, state));
  size_t length = 0;
  char32_t ch = 0;
  if ((b & 0xE0) == 0xC0) {
    length = 2;
    ch = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    length = 3;
    ch = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    length = 4;
    ch = b & 0x07;
  } else {
    return KeyStep(1, CharRecord(U'\uFFFD', state));
  }
  for (size_t i = 1; i < length; ++i) {
    if (i >= bytes.size())
      return final ? KeyStep(i, CharRecord(U'\uFFFD', state)) : NeedMore;
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80)
      return KeyStep(i, CharRecord(U'\uFFFD', state));
    ch = ch << 6 | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  const char32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (ch < minimum || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
    ch = U'\uFFFD';
  // Far keys are UTF-16 units: a character beyond the BMP cannot be one key.
  if (sizeof(WCHAR) == 2 && ch > 0xFFFF)
    ch = U'\uFFFD';
  return KeyStep(length, CharRecord(ch, state));
}

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta as Alt).
DWORD Modifiers(int parameter) {
  if (parameter < 2)
    return 0;
  const int bits = parameter - 1;
  DWORD state = 0;
  if (bits & 1)
    state |= SHIFT_PRESSED;
  if (bits & (2 | 8))
    state |= LEFT_ALT_PRESSED;
  if (bits & 4)
    state |= LEFT_CTRL_PRESSED;
  return state;
}

// The key a CSI or SS3 sequence ends with (A..D, H, F, P..S, Z).
std::optional<INPUT_RECORD> FinalKey(char final, DWORD state) {
  switch (final) {
  case 'A':
    return Special(VK_UP, state);
  case 'B':
    return Special(VK_DOWN, state);
  case 'C':
    return Special(VK_RIGHT, state);
  case 'D':
    return Special(VK_LEFT, state);
  case 'H':
    return Special(VK_HOME, state);
  case 'F':
    return Special(VK_END, state);
  case 'P':
  case 'Q':
  case 'R':
  case 'S':
    return MakeKey(static_cast<WORD>(VK_F1 + (final - 'P')), 0, state);
  case 'Z':
    return MakeKey(VK_TAB, L'\t', state | SHIFT_PRESSED);
  case 'M': // keypad Enter in application mode
    return MakeKey(VK_RETURN, L'\r', state);
  default:
    return std::nullopt;
  }
}

// The "CSI n ~" keys: editing keys and function keys by number.
std::optional<INPUT_RECORD> TildeKey(int number, DWORD state) {
  switch (number) {
  case 1:
  case 7:
    return Special(VK_HOME, state);
  case 2:
    return Special(VK_INSERT, state);
  case 3:
    return Special(VK_DELETE, state);
  case 4:
  case 8:
    return Special(VK_END, state);
  case 5:
    return Special(VK_PRIOR, state);
  case 6:
    return Special(VK_NEXT, state);
  default:
    break;
  }
  // F1..F12 skip 16 and 22, as the VT220 numbered them.
  constexpr int numbers[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  for (int f = 0; f < 12; ++f)
    if (numbers[f] == number)
      return MakeKey(static_cast<WORD>(VK_F1 + f), 0, state);
  return std::nullopt;
}

// ESC [ ... : parameters, then the final byte.
Step CsiStep(std::string_view bytes, bool final) {
  // The Linux console's F1..F5: ESC [ [ A..E.
  if (bytes.size() >= 3 && bytes[2] == '[') {
    if (bytes.size() < 4)
      return final ? SkipStep(3) : NeedMore;
    const char f = bytes[3];
    if (f >= 'A' && f <= 'E')
      return KeyStep(4, MakeKey(static_cast<WORD>(VK_F1 + (f - 'A')), 0, 0));
    return SkipStep(4);
  }
  size_t end = 2;
  while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x20 &&
         static_cast<unsigned char>(bytes[end]) <= 0x3F)
    ++end;
  if (end >= bytes.size()) {
    if (!final && end < LongestSequence)
      return NeedMore;
    // Cut off: Esc followed by '[' was Alt+[ when nothing else came.
    if (bytes.size() == 2)
      return KeyStep(2, CharRecord(U'[', LEFT_ALT_PRESSED));
    return SkipStep(end);
  }
  const char finalByte = bytes[end];
  const size_t length = end + 1;
  if (static_cast<unsigned char>(finalByte) < 0x40 || static_cast<unsigned char>(finalByte) > 0x7E)
    return SkipStep(end); // not a sequence after all; what follows is decoded afresh
  int params[2] = {0, 0};
  int count = 0;
  for (size_t i = 2; i < end; ++i) {
    const char c = bytes[i];
    if (c >= '0' && c <= '9') {
      if (count < 2 && params[count] < 10000)
        params[count] = params[count] * 10 + (c - '0');
    } else if (c == ';') {
      ++count;
    } else {
      return SkipStep(length); // private or intermediate bytes: nothing a key sends
    }
  }
  const DWORD state = Modifiers(params[1]);
  const auto record = finalByte == '~' ? TildeKey(params[0], state) : FinalKey(finalByte, state);
  return record ? KeyStep(length, *record) : SkipStep(length);
}

Step EscapeStep(std::string_view bytes, bool final) {
  if (bytes.size() == 1)
    return final ? KeyStep(1, MakeKey(VK_ESCAPE, 27, 0)) : NeedMore;
  const char second = bytes[1];
  if (second == '[')
    return CsiStep(bytes, final);
  if (second == 'O') {
    if (bytes.size() < 3)
      return final ? KeyStep(2, CharRecord(U'O', LEFT_ALT_PRESSED)) : NeedMore;
    const auto record = FinalKey(bytes[2], 0);
    return record ? KeyStep(3, *record) : SkipStep(3);
  }
  if (second == Esc)
    return KeyStep(1, MakeKey(VK_ESCAPE, 27, 0));
  // Esc before a key is how terminals send Alt with it.
  Step step = CharStep(bytes.substr(1), LEFT_ALT_PRESSED, final);
  if (step.What == Step::Key || step.What == Step::Skip)
    ++step.Length;
  return step;
}

} // namespace

std::vector<INPUT_RECORD> TerminalKeyDecoder::Decode(bool final) {
  std::vector<INPUT_RECORD> keys;
  size_t pos = 0;
  while (pos < FPending.size()) {
    const std::string_view rest = std::string_view(FPending).substr(pos);
    const Step step = rest[0] == Esc ? EscapeStep(rest, final) : CharStep(rest, 0, final);
    if (step.What == Step::NeedMore)
      break;
    if (step.What == Step::Key)
      keys.push_back(step.Record);
    pos += step.Length;
  }
  FPending.erase(0, pos);
  return keys;
}

std::vector<INPUT_RECORD> TerminalKeyDecoder::Feed(std::string_view bytes) {
  FPending.append(bytes);
  return Decode(false);
}

std::vector<INPUT_RECORD> TerminalKeyDecoder::Expire() {
  return Decode(true);
}
