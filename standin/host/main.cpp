// farhost: the stand-in host's command-line program.
#include <clocale>
#include <iostream>
#include <unistd.h>

#include "platform/Text.h"
#include "standin/host/HostCommandLine.h"
#include "standin/host/Terminal.h"

int main(int argc, char** argv) {
  // The user's locale drives the plugin's locale-aware text functions, as on Windows.
  std::setlocale(LC_ALL, "");
  std::vector<std::wstring> args;
  for (int i = 1; i < argc; ++i)
    args.push_back(Utf8ToWide(argv[i]));
  return RunFarhost(args, std::cout, std::cerr, Terminal::Available(STDIN_FILENO, STDOUT_FILENO));
}
