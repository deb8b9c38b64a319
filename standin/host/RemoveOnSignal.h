// A folder removed when a signal ends the process: a closed terminal, SIGTERM, Ctrl+C.
#pragma once

#include <cstddef>
#include <filesystem>

// While it lives, SIGHUP, SIGINT, SIGTERM and SIGQUIT first remove the folder with everything in
// it, then take the course they had before (an earlier handler, such as the terminal's, or the
// default action that ends the process). A signal the process ignores stays ignored. A few
// folders can be watched at once; beyond that a folder is simply not watched. On Windows it does
// nothing: the console's own close does not run it.
class RemoveOnSignal {
public:
  explicit RemoveOnSignal(const std::filesystem::path& folder);
  ~RemoveOnSignal();
  RemoveOnSignal(const RemoveOnSignal&) = delete;
  RemoveOnSignal& operator=(const RemoveOnSignal&) = delete;

private:
  std::ptrdiff_t FSlot = -1;
};
