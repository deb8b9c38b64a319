// TPlugin's identity: menus and prefix as the host receives them, and its standard texts.
#include <gtest/gtest.h>

#include "framework/FarExports.h"
#include "plugin/uMessages.h"
#include "plugin/uPlugin.h"
#include "plugin/uPluginGuids.h"
#include "tests/support/FakeHost.h"
#include "tests/support/TestPlugin.h"

using vt::test::FakeHost;
using vt::test::TestPluginScope;

namespace {

// The fixture loads the English language file, so Host.Messages holds the texts the plugin looks
// up. Each test makes its own TestPluginScope, so settings can be placed in the store first.
class PluginTest : public testing::Test {
protected:
  PluginTest() { Host.LoadLanguageFile(VT_SOURCE_DIR "/lng/VirusTotalEng.lng"); }
  FakeHost Host;
};

} // namespace

// The plugin must offer exactly one plugin-menu entry and one config entry, both titled from the
// language file, with no disk-menu entry, no flags and the prefix "vt".
TEST_F(PluginTest, OneMenuEntryEachAndTheDefaultPrefix) {
  TestPluginScope Scope(Host, std::make_unique<TPlugin>());
  PluginInfo Info{};
  GetPluginInfoW(&Info);

  EXPECT_EQ(Info.Flags, 0u);
  ASSERT_EQ(Info.PluginMenu.Count, 1u);
  EXPECT_STREQ(Info.PluginMenu.Strings[0], L"VirusTotal");
  EXPECT_TRUE(Info.PluginMenu.Guids[0] == PluginMenuGuid);
  ASSERT_EQ(Info.PluginConfig.Count, 1u);
  EXPECT_STREQ(Info.PluginConfig.Strings[0], L"VirusTotal");
  EXPECT_TRUE(Info.PluginConfig.Guids[0] == ConfigMenuGuid);
  EXPECT_EQ(Info.DiskMenu.Count, 0u);
  EXPECT_STREQ(Info.CommandPrefix, L"vt");
}

TEST_F(PluginTest, StoredPrefixReachesTheHost) {
  // The stored prefix is put in place before the TestPluginScope is made, and GetPluginInfoW must
  // then report it instead of "vt".
  Host.Settings[L""][L"CommandLinePrefix"] = {FST_STRING, 0, L"virus"};
  TestPluginScope Scope(Host, std::make_unique<TPlugin>());
  PluginInfo Info{};
  GetPluginInfoW(&Info);
  EXPECT_STREQ(Info.CommandPrefix, L"virus");
}

TEST_F(PluginTest, IdentityAndStandardMessages) {
  TestPluginScope Scope(Host, std::make_unique<TPlugin>());
  GlobalInfo Global{};
  GetGlobalInfoW(&Global);
  EXPECT_STREQ(Global.Title, L"VirusTotal");
  EXPECT_STREQ(Global.Description, L"VirusTotal");
  EXPECT_TRUE(Global.Guid == PluginGuid);

  // Each standard message kind is paired with the language-file number it must resolve to.
  // Streaming Kind names the pair that fails.
  const std::pair<TFarStandardMessage, int> Map[] = {
      {fsmTitle, MTitle}, {fsmException, MExceptionIn},
      {fsmOK, MOK},       {fsmCancel, MCancel},
      {fsmYes, MYes},     {fsmNo, MNo},
  };
  for (const auto& [Kind, Number] : Map)
    EXPECT_EQ(TFarModule::StandardMessage(Kind), Host.Messages[Number]) << Kind;
}

TEST_F(PluginTest, OpenAndConfigureReloadTheSettings) {
  TestPluginScope Scope(Host, std::make_unique<TPlugin>());
  auto& Plugin = Scope.PluginAs<TPlugin>();
  EXPECT_EQ(Plugin.Options().GetApiKey(), L"");
  // The key changes in the store after the plugin has read it, so only a reload during OpenW can
  // make the last check pass.
  Host.Settings[L""][L"ApiKey"] = {FST_STRING, 0, L"changed elsewhere"};
  // A command line of blanks checks nothing: only the reload is left to see.
  OpenCommandLineInfo Line{sizeof(OpenCommandLineInfo), L"   "};
  // The command line reaches OpenW through Data, as the address of Line cast to intptr_t.
  OpenInfo Info{sizeof(OpenInfo), OPEN_COMMANDLINE, nullptr, reinterpret_cast<intptr_t>(&Line),
                nullptr};
  EXPECT_EQ(OpenW(&Info), nullptr);
  EXPECT_EQ(Plugin.Options().GetApiKey(), L"changed elsewhere");
}
