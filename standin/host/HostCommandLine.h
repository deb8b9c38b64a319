// farhost's command line: options, the command, and running it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "standin/host/FarHost.h"

// Headless runs take a key script and print the transcript; interactive ones use the terminal.
enum class HostMode { Auto, Headless, Interactive };

struct HostCommand {
  HostOptions Options;
  HostMode Mode = HostMode::Auto;
  bool KeysGiven = false;
  std::filesystem::path TranscriptFile; // interactive mode: where the transcript goes, if anywhere
  std::filesystem::path ResultFile;     // where the result log goes (ResultLog.h), if anywhere
  std::wstring Name;                    // info, menu, config, cmd, macro
  std::vector<std::wstring> Args;       // the command's own arguments
  bool Help = false;
};

// Raises EHostError for an unknown option, a missing value or a malformed one.
HostCommand ParseHostCommandLine(const std::vector<std::wstring>& args);
std::wstring HostUsage();

// Whether the command runs interactively: asked for, or Auto without a key script with stdin and
// stdout on a terminal (info always runs headless).
bool RunsInteractive(const HostCommand& command, bool terminalAttached);

// Runs farhost: the transcript goes to out, a bad-input line ("farhost: ...") to err.
// terminalAttached says whether the process's standard input and output are the terminal an
// interactive run would use (the farhost program asks; runs inside tests never draw on one).
// Returns the exit code: 0 done, 2 bad input or usage, 1 a fault of the host itself.
int RunFarhost(const std::vector<std::wstring>& args, std::ostream& out, std::ostream& err,
               bool terminalAttached = false);
