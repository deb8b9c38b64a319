// The scripted key source of headless mode.
#include "standin/host/KeySource.h"

#include "platform/posix/console/VtConsole.h"

bool ScriptKeySource::Next(INPUT_RECORD& key) {
  // A pause reached by the host's own input loop has nothing left to wait for.
  while (!FKeys.empty() && FKeys.front().Pause)
    FKeys.pop_front();
  if (FKeys.empty())
    return false;
  // A console key reached by the host's own input loop was typed all the same: deliver it here.
  key = FKeys.front().Record;
  FKeys.pop_front();
  return true;
}

void ScriptKeySource::TypeAhead() {
  while (!FKeys.empty() && FKeys.front().Console) {
    if (FKeys.front().Pause) {
      const auto now = std::chrono::steady_clock::now();
      if (!FPauseEnds)
        FPauseEnds = now + std::chrono::seconds(1);
      if (now < *FPauseEnds)
        return;
      FPauseEnds.reset();
      FKeys.pop_front();
      continue;
    }
    VtConsoleWriteInput(&FKeys.front().Record, 1);
    FKeys.pop_front();
  }
}
