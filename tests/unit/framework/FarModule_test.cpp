// TFarModule's services: host boxes and their answers, standard texts, log formatting, temporary
// file names.
#include <atomic>
#include <cstring>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/FarModule.h"
#include "tests/support/FakeHost.h"
#include "tests/support/TestPlugin.h"

using testing::ElementsAre;
using vt::test::FakeHost;
using vt::test::TestPluginScope;

// No TestPluginScope is created here, so no plugin is registered: HasPlugin reports false, and
// both the plugin lookup and a service that needs the plugin throw EFarPluginError.
TEST(FarModule, ServicesWithoutPluginRaise) {
  EXPECT_FALSE(TFarModule::HasPlugin());
  EXPECT_THROW(TFarPlugin::Plugin(), EFarPluginError);
  EXPECT_THROW(TFarModule::ShowMessage(L"x"), EFarPluginError);
}

TEST(FarModule, MessageReturnsTheChosenButtonAndMarksProgressAfterBoxesWithButtons) {
  FakeHost Host;
  TestPluginScope Scope(Host);
  // Static so that the captureless lambda given to OnBoxClosed can reach it. It is reset to 0
  // because a static keeps its value across repeated runs of the test.
  static int Invalidated;
  Invalidated = 0;
  // OnBoxClosed is global state shared by every test, so the previous handler is saved here and
  // put back after the boxes are shown.
  const auto Previous = TFarModule::OnBoxClosed;
  TFarModule::OnBoxClosed = [] { ++Invalidated; };
  // The fake host answers the first box with 0 and the second with 1. The third box finds no
  // answer left, and the test expects -1, the Esc result.
  Host.Answers = {0, 1};

  // Title, one text line, then the buttons. The last argument of Message, 2, counts the buttons at
  // the end of the list.
  const std::vector<std::wstring> Lines{L"T", L"Question?", L"&Yes", L"&No"};
  EXPECT_EQ(TFarModule::Message(Lines, FMSG_WARNING, 2), 0);
  EXPECT_EQ(TFarModule::Message(Lines, FMSG_WARNING, 2), 1);
  EXPECT_EQ(TFarModule::Message(Lines, FMSG_WARNING, 2), -1); // Esc
  // The handler ran once for each of the three boxes with buttons, including the one cancelled
  // with -1.
  EXPECT_EQ(Invalidated, 3);
  // With 0 buttons the box is a progress box, which leaves the counter at 3.
  TFarModule::Message({L"T", L"Working..."}, FMSG_LEFTALIGN, 0);
  EXPECT_EQ(Invalidated, 3);
  TFarModule::OnBoxClosed = Previous;

  // The host recorded all four boxes, including the progress box.
  ASSERT_EQ(Host.Boxes.size(), 4u);
  EXPECT_EQ(Host.Boxes[0].Lines, Lines);
  // Each box carries the GUID the scope registered for the test plugin.
  EXPECT_TRUE(Host.Boxes[0].PluginId == vt::test::TestPluginGuid);
}

TEST(FarModule, ShowErrorAndShowMessageBuildThreeLineBoxes) {
  FakeHost Host;
  TestPluginScope Scope(Host);

  // Even an empty error text gives a full three-line box: the "Test" title, an empty line and the
  // "&OK" button.
  TFarModule::ShowError(L"");
  TFarModule::ShowMessage(L"Done");

  ASSERT_EQ(Host.Boxes.size(), 2u);
  EXPECT_THAT(Host.Boxes[0].Lines, ElementsAre(L"Test", L"", L"&OK"));
  // An error box carries FMSG_WARNING, while ShowMessage's box carries FMSG_NONE.
  EXPECT_EQ(Host.Boxes[0].Flags, FMSG_WARNING);
  EXPECT_EQ(Host.Boxes[0].Buttons, 1);
  EXPECT_THAT(Host.Boxes[1].Lines, ElementsAre(L"Test", L"Done", L"&OK"));
  EXPECT_EQ(Host.Boxes[1].Flags, FMSG_NONE);
}

TEST(FarModule, DefaultStandardMessages) {
  FakeHost Host;
  TestPluginScope Scope(Host);
  // FormatText puts "OpenW" into the exception text's placeholder.
  EXPECT_EQ(FormatText(TFarModule::StandardMessage(fsmException), std::wstring(L"OpenW")),
            L"Exception occurred in function OpenW");
  EXPECT_EQ(TFarModule::StandardMessage(fsmTitle), L"Test");
  EXPECT_EQ(TFarModule::StandardMessage(fsmCancel), L"&Cancel");
  EXPECT_EQ(TFarModule::StandardMessage(fsmNo), L"&No");
}

TEST(FarModule, MessageTextsComeFromTheHost) {
  FakeHost Host;
  TestPluginScope Scope(Host);
  // Message numbers count from 0. Number 1 gives "One"; number 5 lies past both entries and gives
  // an empty text.
  Host.Messages = {L"Zero", L"One"};
  EXPECT_EQ(TFarModule::GetMessageText(1), L"One");
  EXPECT_EQ(TFarModule::GetMessageText(5), L"");
  // The host's GetMsg now returns null. CopyStartupInfo is called again so the plugin picks up the
  // changed table, and the null is turned into an empty string.
  Host.Table().GetMsg = [](const GUID*, intptr_t) -> const wchar_t* { return nullptr; };
  Scope.Plugin().CopyStartupInfo(Host.Info());
  EXPECT_EQ(TFarModule::GetMessageText(0), L"");
}

TEST(FarModule, LogFmtFormatsOrLogsTheFormatItself) {
  FakeHost Host;
  TestPluginScope Scope(Host);
  // "%s has %d" with "list" and 3 gives "list has 3".
  TFarModule::LogFmt(L"%s has %d", std::wstring(L"list"), 3);
  // A wstring cannot fill %d. The format is logged with a prefix instead of an exception escaping.
  TFarModule::LogFmt(L"count %d", std::wstring(L"not a number"));
  EXPECT_THAT(Scope.Plugin().LogLines,
              ElementsAre(L"list has 3", L"Invalid log message: count %d"));
}

TEST(FarModule, TempFileNameAsksMkTempWithoutPrefix) {
  FakeHost Host;
  TestPluginScope Scope(Host);
  EXPECT_EQ(TFarModule::TempFileName(), Host.TempName);
  // A name that fits the first buffer needs a single MkTemp call.
  EXPECT_EQ(Host.MkTempCalls, 1);
}

TEST(FarModule, ATempFileNameLongerThanTheBufferIsAskedForAgainNotCut) {
  FakeHost Host;
  TestPluginScope Scope(Host);
  // The name is 5 + 400 + 9 = 414 characters, more than the first buffer holds. The module asks
  // MkTemp again with room for the whole name instead of returning a cut one, hence the 2 calls.
  Host.TempName = L"/tmp/" + std::wstring(400, L'd') + L"/name.tmp";
  EXPECT_EQ(TFarModule::TempFileName(), Host.TempName);
  EXPECT_EQ(Host.MkTempCalls, 2);
}

TEST(FarModule, HostStringsAreIndependentCopies) {
  std::wstring Text = L"menu";
  // HostString hands out its own buffer, so changing Text afterwards leaves the copy untouched.
  wchar_t* Copy = TFarModule::HostString(Text);
  Text[0] = L'X';
  EXPECT_STREQ(Copy, L"menu");
  // FreeHostString takes the pointer by reference and sets it to null. Calling it a second time on
  // the same variable therefore passes null.
  TFarModule::FreeHostString(Copy);
  EXPECT_EQ(Copy, nullptr);
  TFarModule::FreeHostString(Copy); // freeing none is harmless
  EXPECT_EQ(TFarModule::FromHostString(nullptr), L"");
  // The length caps the copy: 3 characters of "abcdef" give "abc".
  EXPECT_EQ(TFarModule::FromHostString(L"abcdef", 3), L"abc");
  EXPECT_STREQ(TFarModule::ToHostString(std::wstring()), L"");
}

// A worker asks the host for ACTL_SYNCHRO with the plugin's GUID while the main thread makes its
// own host calls: the GUID is taken once, at registration, and only read afterwards.
TEST(FarModule, PluginGuidIsTakenAtRegistrationAndOnlyReadAfterwards) {
  // Counts GetGuid calls. The count is atomic because the worker thread and the main thread could
  // both reach the plugin.
  struct TCountingPlugin : vt::test::TTestPlugin {
    GUID GetGuid() override {
      ++Calls;
      return vt::test::TestPluginGuid;
    }
    std::atomic<int> Calls{0};
  };
  FakeHost Host;
  auto Owned = std::make_unique<TCountingPlugin>();
  TCountingPlugin& Plugin = *Owned;
  TestPluginScope Scope(Host, std::move(Owned));
  // Registration may ask for the GUID any number of times. Only later calls are measured against
  // this count.
  const int AtRegistration = Plugin.Calls;

  const GUID* FromWorker = nullptr;
  // The worker is joined before FromWorker is read, so the pointer is already set.
  std::thread([&FromWorker] { FromWorker = TFarModule::PluginGuidPtr(); }).join();
  // Both threads get the same address, which is one stored GUID rather than a copy per call.
  EXPECT_EQ(TFarModule::PluginGuidPtr(), FromWorker);
  EXPECT_EQ(std::memcmp(FromWorker, &vt::test::TestPluginGuid, sizeof(GUID)), 0);
  EXPECT_EQ(Plugin.Calls, AtRegistration) << "the plugin object was asked again";
}
