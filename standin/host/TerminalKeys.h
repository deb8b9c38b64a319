// Turning the bytes a terminal sends for key presses into console key events.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/WinTypes.h"

// Terminals send most keys as one byte or one UTF-8 character, and the rest as escape sequences
// (xterm's CSI and SS3 forms with their modifier parameter, the Linux console's F1..F5). A lone
// Esc byte cannot be told from the start of a sequence until the next byte comes or a short time
// passes: the decoder holds such bytes back until Feed brings more or Expire says time is up.
class TerminalKeyDecoder {
public:
  // Adds bytes read from the terminal and returns the keys they complete.
  std::vector<INPUT_RECORD> Feed(std::string_view bytes);
  // Whether bytes are held back, waiting for the rest of a sequence or character.
  bool Waiting() const { return !FPending.empty(); }
  // The wait is over: what is held back is taken as it stands (a lone Esc, Alt+key, or U+FFFD
  // for a cut-off UTF-8 character).
  std::vector<INPUT_RECORD> Expire();

private:
  std::vector<INPUT_RECORD> Decode(bool final);

  std::string FPending;
};
