// The scripted key source of headless mode.
#include "standin/host/KeySource.h"

#include "platform/posix/console/VtConsole.h"

bool ScriptKeySource::Next(INPUT_RECORD& key) {
  if (FKeys.empty())
    return false;
  // A console key reached by the host's own input loop was typed all the same: deliver it here.
  key = FKeys.front().Record;
  FKeys.pop_front();
  return true;
}

void ScriptKeySource::TypeAhead() {
  while (!FKeys.empty() && FKeys.front().Console) {
    VtConsoleWriteInput(&FKeys.front().Record, 1);
    FKeys.pop_front();
  }
}
