// Helpers for the host's tests: temporary folders, running farhost in process or as a program.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Text.h"
#include "standin/host/HostCommandLine.h"
#include "tests/support/ScratchDir.h"

namespace hosttest {

namespace fs = std::filesystem;

inline const fs::path MiniPluginDir = fs::path(VT_BUILD_DIR) / "plugins" / "MiniPlugin";

// A fresh folder under the system's temporary directory, removed at the end of the test.
using TempDir = vt::test::ScratchDir;

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct RunResult {
  int Code = 0;
  std::string Out;
  std::string Err;
};

// farhost in this process.
inline RunResult RunHost(const std::vector<std::string>& args) {
  std::vector<std::wstring> wide;
  for (const auto& arg : args)
    wide.push_back(Utf8ToWide(arg));
  std::ostringstream out, err;
  RunResult result;
  result.Code = RunFarhost(wide, out, err);
  result.Out = out.str();
  result.Err = err.str();
  return result;
}

// farhost as its own program, for what a separate process shows (exit codes, a fresh plugin).
inline RunResult RunProgram(const std::vector<std::string>& args, const fs::path& scratch) {
  std::string command = "'" + (fs::path(VT_BIN_DIR) / "farhost").string() + "'";
  for (const auto& arg : args)
    command += " '" + arg + "'";
  const fs::path errFile = scratch / "stderr.txt";
  command += " 2>'" + errFile.string() + "'";
  RunResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    result.Out.append(buffer, n);
  const int status = ::pclose(pipe);
  result.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.Err = ReadFile(errFile);
  return result;
}

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

} // namespace hosttest
