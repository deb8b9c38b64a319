// No terminal key source in the Windows build of the stand-in host (headless only).
#include "standin/host/TerminalKeySource.h"

TerminalKeySource::TerminalKeySource(const Terminal& terminal) : FTerminal(terminal) {}

TerminalKeySource::~TerminalKeySource() = default;

bool TerminalKeySource::Next(INPUT_RECORD&) {
  return false;
}

void TerminalKeySource::Read() {}

void TerminalKeySource::ReportSize() {}
