// Parsing key scripts into console key events, and naming key events back.
#include "standin/host/KeyScript.h"

#include <cwctype>
#include <utility>

#include "standin/host/HostError.h"
#include "standin/host/HostText.h"

namespace {

// Turns a key-script string into ScriptKey records, and turns key events back into names.
// ParseKeyScript walks the text token by token. Quoted text becomes one CharKey per character. A
// bare token loses its leading modifiers to Modifiers, and ParseSingle then matches it against
// NamedKeys, F1..F12 or a single character. A leading ~ marks the result as a console key. KeyName
// reverses this for transcripts: modifiers in a fixed order, then a named key, function key,
// letter, printable character or VK number.
struct NamedKey {
  const wchar_t* Name;
  WORD VirtualKey;
  wchar_t Char;
  bool Enhanced;
};

// Script names match case-blind. KeyName takes the first entry with a matching virtual key, and
// each virtual key appears once here.
constexpr NamedKey NamedKeys[] = {
    {L"Enter", VK_RETURN, L'\r', false}, {L"Esc", VK_ESCAPE, 27, false},
    {L"Tab", VK_TAB, L'\t', false},      {L"Space", VK_SPACE, L' ', false},
    {L"BS", VK_BACK, 8, false},          {L"Del", VK_DELETE, 0, true},
    {L"Ins", VK_INSERT, 0, true},        {L"Home", VK_HOME, 0, true},
    {L"End", VK_END, 0, true},           {L"PgUp", VK_PRIOR, 0, true},
    {L"PgDn", VK_NEXT, 0, true},         {L"Up", VK_UP, 0, true},
    {L"Down", VK_DOWN, 0, true},         {L"Left", VK_LEFT, 0, true},
    {L"Right", VK_RIGHT, 0, true},
};

// These match case-blind as token prefixes. "RCtrl+" does not start with "Ctrl+", so entry order
// never decides between them.
constexpr std::pair<const wchar_t*, DWORD> Modifiers[] = {
    {L"Ctrl+", LEFT_CTRL_PRESSED}, {L"RCtrl+", RIGHT_CTRL_PRESSED}, {L"Alt+", LEFT_ALT_PRESSED},
    {L"RAlt+", RIGHT_ALT_PRESSED}, {L"Shift+", SHIFT_PRESSED},
};

// A typed character: letters and digits carry their virtual key as a keyboard gives it.
INPUT_RECORD CharKey(wchar_t ch, DWORD state) {
  // Characters other than letters, digits and space keep virtual key 0 and arrive only as their
  // character, for example "%".
  WORD vk = 0;
  if (ch >= L'a' && ch <= L'z')
    vk = static_cast<WORD>(ch - L'a' + 'A');
  else if (ch >= L'A' && ch <= L'Z') {
    vk = static_cast<WORD>(ch);
    // An upper-case letter adds Shift, so "A" parses as Shift with VK 'A'.
    state |= SHIFT_PRESSED;
  } else if (ch >= L'0' && ch <= L'9')
    vk = static_cast<WORD>(ch);
  else if (ch == L' ')
    vk = VK_SPACE;
  // For example, Ctrl+c gives vk 'C' and delivers 'C' - 'A' + 1 = 3.
  wchar_t delivered = ch;
  // With Ctrl a letter arrives as its control code, as the Windows console delivers it.
  if ((state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) && vk >= 'A' && vk <= 'Z')
    delivered = static_cast<wchar_t>(vk - 'A' + 1);
  return MakeKey(vk, delivered, state);
}

bool ParseSingle(std::wstring_view token, DWORD state, INPUT_RECORD& out) {
  for (const auto& key : NamedKeys)
    if (EqualsNoCase(token, key.Name)) {
      out = MakeKey(key.VirtualKey, key.Char, state | (key.Enhanced ? ENHANCED_KEY : 0));
      return true;
    }
  // A token of two or more characters starting with F or f is a function key or nothing. "Fx"
  // fails here rather than falling through, and a lone "F" is a character.
  if (token.size() >= 2 && (token[0] == L'F' || token[0] == L'f')) {
    int n = 0;
    for (size_t i = 1; i < token.size(); ++i) {
      if (token[i] < L'0' || token[i] > L'9')
        return false;
      n = n * 10 + (token[i] - L'0');
      // Stopping at 24 keeps n from growing on a long digit run. Values above 12 are still refused
      // below, while "F012" gives F12.
      if (n > 24)
        return false;
    }
    if (n < 1 || n > 12)
      return false;
    out = MakeKey(static_cast<WORD>(VK_F1 + n - 1), 0, state);
    return true;
  }
  if (token.size() == 1) {
    out = CharKey(token[0], state);
    return true;
  }
  return false;
}

} // namespace

INPUT_RECORD MakeKey(WORD virtualKey, wchar_t ch, DWORD controlState) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = 1;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  record.Event.KeyEvent.uChar.UnicodeChar = ch;
  record.Event.KeyEvent.dwControlKeyState = controlState;
  return record;
}

std::vector<ScriptKey> ParseKeyScript(const std::wstring& script) {
  std::vector<ScriptKey> keys;
  size_t i = 0;
  while (i < script.size()) {
    // Whitespace separates tokens and is skipped, but inside quotes it is kept.
    if (std::iswspace(static_cast<wint_t>(script[i]))) {
      ++i;
      continue;
    }
    bool console = false;
    // A ~ applies only to the one token or quoted text after it. A ~ followed by whitespace or the
    // end leaves an empty token, which fails as an unknown key.
    if (script[i] == L'~') {
      console = true;
      ++i;
    }
    if (i < script.size() && script[i] == L'"') {
      std::wstring text;
      ++i;
      bool closed = false;
      while (i < script.size()) {
        wchar_t ch = script[i++];
        if (ch == L'"') {
          closed = true;
          break;
        }
        if (ch == L'\\' && i < script.size() && (script[i] == L'"' || script[i] == L'\\'))
          ch = script[i++];
        text.push_back(ch);
      }
      if (!closed)
        throw EHostError(L"key script: a quoted text is not closed: " + script);
      for (wchar_t ch : text)
        keys.push_back({CharKey(ch, 0), console});
      continue;
    }
    const size_t start = i;
    while (i < script.size() && !std::iswspace(static_cast<wint_t>(script[i])))
      ++i;
    std::wstring_view token(script.data() + start, i - start);
    // This copy keeps the whole token, modifiers included, for the Pause check and the error text.
    const std::wstring whole(token);
    // Pause matches case-sensitively and only after ~. A bare "Pause" is looked up as a key name
    // and fails.
    if (console && whole == L"Pause") {
      keys.push_back({INPUT_RECORD{}, true, true});
      continue;
    }
    DWORD state = 0;
    // "+" alone, or a modifier followed by "+", is the plus key itself.
    for (bool again = true; again && token.size() > 1;) {
      again = false;
      for (const auto& [prefix, flag] : Modifiers) {
        std::wstring_view p(prefix);
        if (token.size() > p.size() && EqualsNoCase(token.substr(0, p.size()), p)) {
          state |= flag;
          token.remove_prefix(p.size());
          again = true;
          break;
        }
      }
    }
    INPUT_RECORD record{};
    if (token.empty() || !ParseSingle(token, state, record))
      throw EHostError(L"key script: unknown key \"" + whole + L"\"");
    keys.push_back({record, console});
  }
  return keys;
}

std::wstring KeyName(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT)
    return L"(non-key event)";
  const auto& key = record.Event.KeyEvent;
  const DWORD state = key.dwControlKeyState;
  std::wstring name;
  if (state & LEFT_CTRL_PRESSED)
    name += L"Ctrl+";
  if (state & RIGHT_CTRL_PRESSED)
    name += L"RCtrl+";
  if (state & LEFT_ALT_PRESSED)
    name += L"Alt+";
  if (state & RIGHT_ALT_PRESSED)
    name += L"RAlt+";
  const bool letter = key.wVirtualKeyCode >= 'A' && key.wVirtualKeyCode <= 'Z';
  // Shift is part of an upper-case letter's name already.
  if ((state & SHIFT_PRESSED) && !(letter && !(state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED |
                                                        LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED))))
    name += L"Shift+";
  for (const auto& named : NamedKeys)
    if (named.VirtualKey == key.wVirtualKeyCode)
      return name + named.Name;
  // Only F1..F12 are named, as the parser accepts. Higher function keys fall through to the later
  // cases.
  if (key.wVirtualKeyCode >= VK_F1 && key.wVirtualKeyCode < VK_F1 + 12)
    return name + L"F" + std::to_wstring(key.wVirtualKeyCode - VK_F1 + 1);
  if (letter) {
    const bool shifted = state & SHIFT_PRESSED;
    const bool modified =
        state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED | LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED);
    wchar_t ch = static_cast<wchar_t>(key.wVirtualKeyCode);
    // A letter is written upper-case only when Shift is its sole modifier. So Shift+A names as
    // "A", and Ctrl+Shift+A as "Ctrl+Shift+a".
    if (!shifted || modified)
      ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
    return name + ch;
  }
  const wchar_t ch = key.uChar.UnicodeChar;
  // Characters above space name themselves. A character at or below space falls back to the
  // virtual key number, such as "VK0".
  if (ch > L' ')
    return name + ch;
  return name + L"VK" + std::to_wstring(key.wVirtualKeyCode);
}
