// Key scripts: the text form of key presses that drives the host in headless mode.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

// One scripted key press. Console keys (written "~KEY") are not answered by the host's own boxes:
// they are typed into the console input queue the next time a buttonless box (a progress box)
// is drawn, which is how a script presses Esc during a long operation.
struct ScriptKey {
  INPUT_RECORD Record{};
  bool Console = false;
  // "~Pause": no key, but a second before the console keys after it are typed (at a later
  // drawing of the progress box), as a user waits a moment before pressing Esc.
  bool Pause = false;
};

// Parses a script such as `Tab "api key" Down Ctrl+Enter ~Esc`:
//   names    Enter Esc Tab Space BS Del Ins Home End PgUp PgDn Up Down Left Right F1..F12
//   chars    any single character (a letter, a digit, "%"); letters typed as written
//   text     "quoted text" types each character ("\"" and "\\" inside)
//   mods     Ctrl+ Alt+ Shift+ RCtrl+ RAlt+ before a name or a character
//   console  ~ before any of the above; ~Pause waits a second before the next console key
// Raises EHostError naming the first token it does not understand.
std::vector<ScriptKey> ParseKeyScript(const std::wstring& script);

// A key press as the console delivers it: key down, repeat count 1.
INPUT_RECORD MakeKey(WORD virtualKey, wchar_t ch = 0, DWORD controlState = 0);
// The script name of a key event ("Enter", "Ctrl+A", "x"), for transcript headers.
std::wstring KeyName(const INPUT_RECORD& record);
