// Where the host's boxes, dialogs and editor windows take their keys from.
#pragma once

#include <chrono>
#include <deque>
#include <optional>

#include "standin/host/KeyScript.h"

// Headless mode reads a script; an interactive terminal mode adds a source that reads the
// terminal and feeds the console queue from a reader thread.
class KeySource {
public:
  virtual ~KeySource() = default;
  // The next key for the host's own input loop. False when the source has nothing left.
  virtual bool Next(INPUT_RECORD& key) = 0;
  // Called while a buttonless box is up, the moment the plugin may look at the console input:
  // keys typed "during" the operation go into the console queue here.
  virtual void TypeAhead() {}
};

class ScriptKeySource : public KeySource {
public:
  explicit ScriptKeySource(std::vector<ScriptKey> keys) : FKeys(keys.begin(), keys.end()) {}

  bool Next(INPUT_RECORD& key) override;
  void TypeAhead() override;
  size_t Remaining() const { return FKeys.size(); }

private:
  std::deque<ScriptKey> FKeys;
  // When the "~Pause" at the front of the script is over; unset until it is reached.
  std::optional<std::chrono::steady_clock::time_point> FPauseEnds;
};
