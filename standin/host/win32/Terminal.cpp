// The Windows build of the stand-in host runs headless only (under Wine in the tests): it has
// no interactive terminal mode, so no terminal is ever available to take over.
#include "standin/host/Terminal.h"

#include "standin/host/HostError.h"

Terminal::Terminal(int inputFd, int outputFd) : FInput(inputFd), FOutput(outputFd) {
  throw EHostError(L"the Windows build of farhost has no interactive mode");
}

Terminal::~Terminal() = default;

bool Terminal::Available(int, int) {
  return false;
}

void Terminal::Write(std::string_view) const {}

bool Terminal::Size(int&, int&) const {
  return false;
}

std::string_view Terminal::LeaveSequence() {
  return {};
}
