// The stand-in host with the product's own plugin folder: identity, menus, prefix, languages.
#include <gtest/gtest.h>

#include "HostFixture.h"

using namespace hosttest;

namespace {
const std::string PluginDir = VT_PLUGIN_DIR;
}

TEST(RealPlugin, InfoShowsIdentityMenusAndPrefixInEachLanguage) {
  TempDir dir;
  const std::string profile = (dir / "profile").string();
  auto run = RunProgram(
      {"--plugin", PluginDir, "--profile", profile, "--panel", dir.Path().string(), "info"},
      dir.Path());
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_TRUE(Contains(run.Out, "Title: VirusTotal\n")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "Plugin menu:\n  VirusTotal  {")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "Config menu:\n  VirusTotal  {")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "Command prefix: vt\n")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "Language: English (VirusTotalEng.lng)")) << run.Out;

  run = RunProgram({"--plugin", PluginDir, "--profile", profile, "--lang", "Russian", "info"},
                   dir.Path());
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_TRUE(Contains(run.Out, "Language: Russian (VirusTotalRus.lng)")) << run.Out;
  // The menu entries carry the Russian file's title text.
  const std::string russian = ReadFile(std::filesystem::path(PluginDir) / "VirusTotalRus.lng");
  const auto first = russian.find('"');
  const std::string title = russian.substr(first + 1, russian.find('"', first + 1) - first - 1);
  EXPECT_TRUE(Contains(run.Out, "Plugin menu:\n  " + title + "  {")) << run.Out;
}

TEST(RealPlugin, StoredCommandLinePrefixComesFromTheProfile) {
  TempDir dir;
  const auto info = RunProgram({"--plugin", PluginDir, "--profile", (dir / "profile").string(),
                                "--panel", dir.Path().string(), "info"},
                               dir.Path());
  const auto at = info.Out.find("GUID: ");
  ASSERT_NE(at, std::string::npos) << info.Out;
  const std::string guid = info.Out.substr(at + 6, 38);
  // "" is no prefix at all and "vt:vtot" two prefixes, as the host reads them: handed over as
  // stored.
  const std::pair<const char*, const char*> Cases[] = {
      {"scan", "scan"}, {"vt:vtot", "vt:vtot"}, {"", "(none)"}};
  for (const auto& [Stored, Shown] : Cases) {
    // The settings file as the host keeps it, written before the plugin is loaded again.
    WriteFile(dir / "profile" / "PluginsData" / (guid + ".json"),
              std::string(R"({"values": {"CommandLinePrefix": {"string": ")") + Stored +
                  R"("}}, "keys": {}})");
    const auto run = RunProgram({"--plugin", PluginDir, "--profile", (dir / "profile").string(),
                                 "--panel", dir.Path().string(), "info"},
                                dir.Path());
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_TRUE(Contains(run.Out, std::string("Command prefix: ") + Shown + "\n")) << run.Out;
  }
}

TEST(RealPlugin, EachInProcessHostLoadsAFreshPlugin) {
  // In-process hosts (tests, e2e) load the library anew each time: nothing cached by one run
  // (menus, prefix) may leak into the next.
  TempDir dir;
  const std::string profile = (dir / "profile").string();
  auto run = RunHost(
      {"--plugin", PluginDir, "--profile", profile, "--panel", dir.Path().string(), "info"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  const auto at = run.Out.find("GUID: ");
  ASSERT_NE(at, std::string::npos);
  WriteFile(dir / "profile" / "PluginsData" / (run.Out.substr(at + 6, 38) + ".json"),
            R"({"values": {"CommandLinePrefix": {"string": "again"}}})");
  run = RunHost(
      {"--plugin", PluginDir, "--profile", profile, "--panel", dir.Path().string(), "info"});
  EXPECT_TRUE(Contains(run.Out, "Command prefix: again\n")) << run.Out;
}
