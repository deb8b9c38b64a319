// The entry points: the guard's log lines and exception report, the cached plugin information,
// the global information and the host tables' copy.
#include <cstddef>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/FarExports.h"
#include "framework/FarModule.h"
#include "platform/Text.h"
#include "tests/support/FakeHost.h"
#include "tests/support/TestPlugin.h"

using testing::ElementsAre;
using vt::test::FakeHost;
using vt::test::TestPluginScope;

namespace {

// A request as if from the plugins menu, with StructSize filled in.
OpenInfo PluginMenuOpen() {
  OpenInfo Info{};
  Info.StructSize = sizeof(Info);
  Info.OpenFrom = OPEN_PLUGINSMENU;
  return Info;
}

struct SplitCase {
  const wchar_t* Message;
  std::vector<std::wstring> Lines;
};

} // namespace

// Line breaks split the message: CRLF counts as one break, and a lone CR or LF counts as one each.
// Only the final break is dropped, so "c\n\n" leaves one empty line, and an empty message adds no
// lines at all.
TEST(FarGuard, ExceptionInOpenShowsWarningBoxWithMessageLinesAndReturnsNoHandle) {
  const SplitCase Cases[] = {
      {L"First\r\n\r\nThird", {L"First", L"", L"Third"}},
      {L"Ends with a break\r\n", {L"Ends with a break"}},
      {L"a\rb\nc\n\n", {L"a", L"b", L"c", L""}},
      {L"", {}},
  };
  for (const auto& Case : Cases) {
    FakeHost Host;
    TestPluginScope Scope(Host);
    Scope.Plugin().OpenBody = [&]() -> HANDLE { throw EFarError(Case.Message); };
    const OpenInfo Info = PluginMenuOpen();

    EXPECT_EQ(OpenW(&Info), nullptr);

    ASSERT_EQ(Host.Boxes.size(), 1u);
    // Box layout: the plugin's title, the function line, the exception's class name, the message
    // lines and an "&OK" button.
    std::vector<std::wstring> Expected{L"Test", L"Exception occurred in function OpenW",
                                       L"EFarError"};
    Expected.insert(Expected.end(), Case.Lines.begin(), Case.Lines.end());
    Expected.push_back(L"&OK");
    EXPECT_EQ(Host.Boxes[0].Lines, Expected) << WideToUtf8(Case.Message);
    EXPECT_EQ(Host.Boxes[0].Flags, FMSG_WARNING);
    EXPECT_EQ(Host.Boxes[0].Buttons, 1);
    // The log keeps the whole message on one line, between the START and END entries.
    EXPECT_THAT(Scope.Plugin().LogLines,
                ElementsAre(L"OpenW START",
                            L"OpenW: Exception EFarError: " + std::wstring(Case.Message),
                            L"OpenW END"));
  }
}

// ESilentAbort shows no box and writes no exception line to the log.
TEST(FarGuard, SilentAbortShowsNothingButStillLogsStartAndEnd) {
  FakeHost Host;
  TestPluginScope Scope(Host);
  Scope.Plugin().OpenBody = []() -> HANDLE { throw ESilentAbort(); };
  const OpenInfo Info = PluginMenuOpen();

  EXPECT_EQ(OpenW(&Info), nullptr);

  EXPECT_TRUE(Host.Boxes.empty());
  EXPECT_THAT(Scope.Plugin().LogLines, ElementsAre(L"OpenW START", L"OpenW END"));
}

TEST(FarGuard, ForeignExceptionsAreReportedToo) {
  FakeHost Host;
  TestPluginScope Scope(Host);
  // A std::runtime_error is named plainly "Exception", with what() as its message. ConfigureW then
  // returns 0.
  Scope.Plugin().ConfigureBody = []() -> bool { throw std::runtime_error("disk on fire"); };
  ConfigureInfo Info{sizeof(ConfigureInfo), nullptr, nullptr};

  EXPECT_EQ(ConfigureW(&Info), 0);

  ASSERT_EQ(Host.Boxes.size(), 1u);
  EXPECT_THAT(Host.Boxes[0].Lines,
              ElementsAre(L"Test", L"Exception occurred in function ConfigureW", L"Exception",
                          L"disk on fire", L"&OK"));
}

TEST(FarGuard, BrokenExceptionFormatFallsBackToFiveLineBox) {
  // An edited language file whose exception line wants a number: the first box cannot be built,
  // the fallback shows the message unsplit under the framework's own exception line.
  FakeHost Host;
  TestPluginScope Scope(Host);
  // An exception text with %d cannot be filled with the function name. The box still uses the
  // plugin's title and button texts.
  Scope.Plugin().StandardText = [](TFarStandardMessage Kind) -> std::wstring {
    switch (Kind) {
    case fsmTitle:
      return L"Title";
    case fsmException:
      return L"Failed in %d";
    default:
      return L"Okay";
    }
  };
  Scope.Plugin().OpenBody = []() -> HANDLE { throw EFarError(L"one\r\ntwo"); };
  const OpenInfo Info = PluginMenuOpen();

  EXPECT_EQ(OpenW(&Info), nullptr);

  ASSERT_EQ(Host.Boxes.size(), 1u);
  EXPECT_THAT(Host.Boxes[0].Lines, ElementsAre(L"Title", L"Exception occurred in function OpenW",
                                               L"EFarError", L"one\r\ntwo", L"Okay"));
  EXPECT_EQ(Host.Boxes[0].Flags, FMSG_WARNING);
}

TEST(FarGuard, WithoutPluginTheSystemBoxReportsOnStderr) {
  // No plugin scope exists here, so the error is written to stderr as one line joined with " | ".
  ConfigureInfo Info{sizeof(ConfigureInfo), nullptr, nullptr};
  testing::internal::CaptureStderr();

  EXPECT_EQ(ConfigureW(&Info), 0);

  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Plugin error: Exception occurred in ConfigureW | EFarPluginError | The plugin has "
            "not been initialized yet\n");
}

TEST(FarExports, ConfigureWithShortRecordReturnsFalseWithoutCallingPlugin) {
  FakeHost Host;
  TestPluginScope Scope(Host);
  bool Called = false;
  Scope.Plugin().ConfigureBody = [&] { return Called = true; };
  // A StructSize that ends before Guid is too short: the call returns 0 without reaching the
  // plugin. The full size returns 1, the body's result.
  ConfigureInfo Short{offsetof(ConfigureInfo, Guid), nullptr, nullptr};
  ConfigureInfo Full{sizeof(ConfigureInfo), nullptr, nullptr};

  EXPECT_EQ(ConfigureW(&Short), 0);
  EXPECT_FALSE(Called);
  EXPECT_EQ(ConfigureW(&Full), 1);
  EXPECT_TRUE(Called);
  EXPECT_TRUE(Host.Boxes.empty());
}

TEST(FarExports, PluginInfoFollowsChangesAndKeepsThePreviousAnswerReadable) {
  FakeHost Host;
  TestPluginScope Scope(Host);
  auto& Plugin = Scope.Plugin();
  const GUID MenuGuid{1, 2, 3, {4}};
  Plugin.PluginMenuItems = {{L"Check", MenuGuid}};
  Plugin.ConfigMenuItems = {{L"Settings", MenuGuid}, {L"More", MenuGuid}};
  Plugin.Prefix = L"vt";

  PluginInfo First{};
  First.StructSize = sizeof(First);
  GetPluginInfoW(&First);
  // A changed prefix (the options dialog) or language: the host asks again and must get it.
  Plugin.PluginMenuItems = {{L"Changed", MenuGuid}};
  Plugin.Prefix = L"other";
  PluginInfo Second{};
  // Second's StructSize is zero on input, yet the check below expects sizeof(PluginInfo), so
  // GetPluginInfoW fills it in.
  GetPluginInfoW(&Second);
  PluginInfo Third{};
  GetPluginInfoW(&Third);

  // GetMenus runs on all three calls, so changes are always seen. Third got the same pointers as
  // Second because nothing changed in between.
  EXPECT_EQ(Plugin.GetMenusCalls, 3);
  ASSERT_EQ(Second.PluginMenu.Count, 1u);
  EXPECT_STREQ(Second.PluginMenu.Strings[0], L"Changed");
  EXPECT_STREQ(Second.CommandPrefix, L"other");
  // The first answer is still readable (the host may not have copied it yet), and an unchanged
  // answer reuses the copies instead of piling up new ones.
  EXPECT_STREQ(First.PluginMenu.Strings[0], L"Check");
  EXPECT_STREQ(First.CommandPrefix, L"vt");
  EXPECT_EQ(Third.CommandPrefix, Second.CommandPrefix);
  EXPECT_EQ(Third.PluginMenu.Strings, Second.PluginMenu.Strings);
  for (const PluginInfo* Info : {&First, &Second}) {
    EXPECT_EQ(Info->StructSize, sizeof(PluginInfo));
    EXPECT_TRUE(Info->PluginMenu.Guids[0] == MenuGuid);
    ASSERT_EQ(Info->PluginConfig.Count, 2u);
    EXPECT_STREQ(Info->PluginConfig.Strings[1], L"More");
    // An empty disk menu gives a zero count and null arrays.
    EXPECT_EQ(Info->DiskMenu.Count, 0u);
    EXPECT_EQ(Info->DiskMenu.Guids, nullptr);
    EXPECT_EQ(Info->DiskMenu.Strings, nullptr);
  }
}

TEST(FarExports, EmptyPrefixGivesNoPrefix) {
  FakeHost Host;
  TestPluginScope Scope(Host);
  // The test plugin's default prefix is empty, which gives a null CommandPrefix, and it has no
  // plugin menu items.
  PluginInfo Info{};
  GetPluginInfoW(&Info);
  EXPECT_EQ(Info.CommandPrefix, nullptr);
  EXPECT_EQ(Info.PluginMenu.Count, 0u);
}

TEST(FarExports, GlobalInfoCarriesIdentityAndVersions) {
  FakeHost Host;
  TestPluginScope Scope(Host);
  GlobalInfo Info{};
  Info.StructSize = sizeof(Info);
  Info.Instance = &Info;

  GetGlobalInfoW(&Info);

  EXPECT_EQ(Info.StructSize, sizeof(GlobalInfo));
  EXPECT_STREQ(Info.Title, L"Test");
  EXPECT_STREQ(Info.Description, L"Test plugin");
  EXPECT_STREQ(Info.Author, L"Tests");
  EXPECT_TRUE(Info.Guid == vt::test::TestPluginGuid);
  EXPECT_EQ(Info.MinFarVersion.Major, 3u);
  EXPECT_EQ(Info.MinFarVersion.Build, 0u);
  EXPECT_EQ(Info.Version.Major, static_cast<DWORD>(VT_VERSION_MAJOR));
  EXPECT_EQ(Info.Version.Build, static_cast<DWORD>(VT_VERSION_BUILD));
  EXPECT_THAT(Scope.Plugin().LogLines, ElementsAre(L"GetGlobalInfoW START", L"GetGlobalInfoW END"));
}

TEST(FarExports, GlobalInfoTextsStayValidAndAreNotCopiedAgainWhenUnchanged) {
  FakeHost Host;
  TestPluginScope Scope(Host);
  GlobalInfo First{}, Second{}, Third{};
  GetGlobalInfoW(&First);
  Scope.Plugin().Title = L"Renamed";
  GetGlobalInfoW(&Second);
  GetGlobalInfoW(&Third);

  EXPECT_STREQ(First.Title, L"Test"); // the host may still hold the first answer
  EXPECT_STREQ(Second.Title, L"Renamed");
  EXPECT_EQ(Third.Title, Second.Title);
  EXPECT_EQ(Third.Author, First.Author);
}

TEST(FarExports, FileVersionSplitsIntoSixteenBitParts) {
  // With no file version, every part is zero.
  const VersionInfo None = FarVersionFromFileVersion(std::nullopt);
  EXPECT_EQ(None.Major + None.Minor + None.Revision + None.Build, 0u);
  // The high 16 bits of the first word give Major and the low 16 give Minor. The second word gives
  // Revision and Build the same way: 0x00010002 yields 1 and 2, 0x00030004 yields 3 and 4.
  const VersionInfo V = FarVersionFromFileVersion(TFileVersion{0x00010002, 0x00030004});
  EXPECT_EQ(V.Major, 1u);
  EXPECT_EQ(V.Minor, 2u);
  EXPECT_EQ(V.Revision, 3u);
  EXPECT_EQ(V.Build, 4u);
  EXPECT_EQ(V.Stage, VS_RELEASE);
}

TEST(FarExports, StartupTablesAreCopiedAndAShortTableLeavesTheTailNull) {
  FakeHost Host;
  TestPluginScope Scope(Host);
  auto Screen = [](HANDLE) {};
  Host.Table().FreeScreen = Screen;
  PluginStartupInfo Short = Host.Info();
  // Fields from FreeScreen on lie past StructSize, so the copy leaves them null even though the
  // host's table has FreeScreen set.
  Short.StructSize = offsetof(PluginStartupInfo, FreeScreen); // a host older than FreeScreen

  SetStartupInfoW(&Short);

  const PluginStartupInfo& Copy = TFarModule::StartupInfo();
  EXPECT_EQ(Copy.FreeScreen, nullptr);
  EXPECT_EQ(Copy.Message, Host.Info().Message);
  // FSF points to the plugin's own copy of the standard functions, whose entries match the host's.
  EXPECT_EQ(Copy.FSF, &Scope.Plugin().StandardFunctions);
  EXPECT_EQ(Copy.FSF->MkTemp, Host.StandardFunctions().MkTemp);
}

TEST(FarPlugin, SecondRegistrationRaisesAndKeepsTheFirst) {
  FakeHost Host;
  TestPluginScope Scope(Host);
  TFarPlugin* First = &TFarPlugin::Plugin();
  // A second Initialize throws EFarPluginError, and the first plugin object stays registered.
  try {
    TFarPlugin::Initialize(std::make_unique<vt::test::TTestPlugin>());
    FAIL() << "no exception";
  } catch (const EFarPluginError& E) {
    EXPECT_EQ(E.Message(), L"The plugin has already been initialized");
  }
  EXPECT_EQ(&TFarPlugin::Plugin(), First);
}
