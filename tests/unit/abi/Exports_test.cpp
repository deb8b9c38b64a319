// The built library exports the host's entry points it serves and nothing else.
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

// Lists the symbols the library defines for dynamic linking and compares them with the exact set
// of host entry points. Any extra or missing export fails the test, and the full nm output is
// printed.
TEST(Exports, LibraryExportsExactlyItsEntryPoints) {
  const std::string Library = std::string(VT_PLUGIN_DIR) + "/VirusTotal.so";
  ASSERT_TRUE(std::filesystem::exists(Library)) << Library << " is not built";
  const std::string Command = "nm -D --defined-only '" + Library + "'";
  // The pclose deleter also closes the pipe when an ASSERT returns early.
  std::unique_ptr<FILE, int (*)(FILE*)> Pipe(popen(Command.c_str(), "r"), pclose);
  ASSERT_NE(Pipe, nullptr);
  std::string Output;
  std::array<char, 4096> Buffer{};
  while (fgets(Buffer.data(), Buffer.size(), Pipe.get()) != nullptr)
    Output += Buffer.data();

  std::set<std::string> Symbols;
  std::istringstream Lines(Output);
  std::string Address, Type, Name;
  // Each line is read as three words (address, type letter, name); defined symbols always carry an
  // address, so the words stay aligned.
  while (Lines >> Address >> Type >> Name)
    Symbols.insert(Name);
  EXPECT_EQ(Symbols,
            (std::set<std::string>{"ConfigureW", "ExitFARW", "FreeContentDataW", "GetContentDataW",
                                   "GetContentFieldsW", "GetGlobalInfoW", "GetPluginInfoW", "OpenW",
                                   "ProcessSynchroEventW", "SetStartupInfoW"}))
      << Output;
}

TEST(Exports, LanguageFilesSitBesideTheLibrary) {
  // Both language files must be in the same folder as the library, not merely somewhere in the
  // build.
  for (const char* Name : {"VirusTotalEng.lng", "VirusTotalRus.lng"})
    EXPECT_TRUE(std::filesystem::exists(std::string(VT_PLUGIN_DIR) + "/" + Name)) << Name;
}
