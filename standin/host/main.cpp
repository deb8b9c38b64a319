// farhost: the stand-in host's command-line program.
#include <clocale>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>
#endif

#include "platform/Text.h"
#include "standin/host/HostCommandLine.h"
#include "standin/host/Terminal.h"

namespace {

// The arguments as wide text. Windows hands the narrow argv over in the ANSI code page, which
// cannot hold every file name; its wide command line can.
std::vector<std::wstring> Arguments([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
  std::vector<std::wstring> args;
#ifdef _WIN32
  struct TLocalFree {
    void operator()(wchar_t** p) const { ::LocalFree(p); }
  };
  int count = 0;
  const std::unique_ptr<wchar_t*, TLocalFree> wide(
      ::CommandLineToArgvW(::GetCommandLineW(), &count));
  if (wide)
    args.assign(wide.get() + (count > 0 ? 1 : 0), wide.get() + count);
#else
  for (int i = 1; i < argc; ++i)
    args.push_back(Utf8ToWide(argv[i]));
#endif
  return args;
}

} // namespace

int main(int argc, char** argv) {
  // The user's locale drives the plugin's locale-aware text functions, as on Windows.
  std::setlocale(LC_ALL, "");
  const std::vector<std::wstring> args = Arguments(argc, argv);
  return RunFarhost(args, std::cout, std::cerr, Terminal::Available(STDIN_FILENO, STDOUT_FILENO));
}
