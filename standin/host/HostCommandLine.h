// farhost's command line: options, the command, and running it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "standin/host/FarHost.h"

struct HostCommand {
  HostOptions Options;
  std::wstring Name;              // info, menu, config, cmd, macro
  std::vector<std::wstring> Args; // the command's own arguments
  bool Help = false;
};

// Raises EHostError for an unknown option, a missing value or a malformed one.
HostCommand ParseHostCommandLine(const std::vector<std::wstring>& args);
std::wstring HostUsage();

// Runs farhost: the transcript goes to out, a bad-input line ("farhost: ...") to err.
// Returns the exit code: 0 done, 2 bad input or usage, 1 a fault of the host itself.
int RunFarhost(const std::vector<std::wstring>& args, std::ostream& out, std::ostream& err);
