// The nesting depth of JSON text, counted outside strings.
#include "platform/JsonDepth.h"

// Walks the text once, raising depth at each [ or { and lowering it at each ] or } outside strings
// (a backslash skips the next string character); true as soon as depth exceeds MaxDepth, so
// "[[1]]" with MaxDepth 1 gives true.
bool JsonNestsDeeperThan(std::string_view Text, int MaxDepth) {
  int Depth = 0;
  bool InString = false, Escaped = false;
  for (const char C : Text) {
    if (InString) {
      if (Escaped)
        Escaped = false;
      else if (C == '\\')
        Escaped = true;
      else if (C == '"')
        InString = false;
    } else if (C == '"') {
      InString = true;
    } else if (C == '[' || C == '{') {
      if (++Depth > MaxDepth)
        return true;
    } else if (C == ']' || C == '}') {
      --Depth;
    }
  }
  return false;
}
