// The panel and progress services against the stand-in host, on a real directory and its screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "framework/FarPanel.h"
#include "framework/FarProgress.h"
#include "framework/FarScreen.h"
#include "platform/Text.h"
#include "standin/host/FarHost.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TestPlugin.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a scratch directory holding the folder "sub", a 1234-byte file and a file whose
// name contains a blank. The panel shows this directory, and "sub" is used as the profile.
class ThroughStandInHost : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(Dir / "sub");
    Scratch.Write("a.bin", std::string(1234, 'a'));
    Scratch.Write("b c.txt", "bc");
  }

  // Current names the panel item the cursor starts on; empty leaves the choice to the host.
  HostOptions Options(const std::wstring& Current = {}) const {
    HostOptions Result;
    Result.Profile = Dir / "sub";
    Result.PanelDirectory = Dir;
    Result.PanelCurrent = Current;
    return Result;
  }

  vt::test::ScratchDir Scratch;
  // This is a reference into Scratch, so it must stay declared after Scratch, which is constructed
  // first.
  const fs::path& Dir = Scratch.Path();
};

TEST_F(ThroughStandInHost, PanelSnapshotOfARealDirectory) {
  FarHost Far(Options(L"b c.txt"));
  // Attaches the test plugin to this host in-process for as long as Plugin lives.
  const vt::test::TestPluginScope Plugin(Far.AttachInProcess(vt::test::TestPluginGuid));

  const TFarPanel Panel(true, true);
  ASSERT_EQ(Panel.Handle(), PANEL_ACTIVE);
  EXPECT_EQ(Panel.Directory(), Utf8ToWide(Dir.string()));
  EXPECT_NE(Panel.Flags() & PFLAGS_REALNAMES, 0u);
  // Four items: ".." first, then "sub", "a.bin" and "b c.txt" in whatever order the host lists
  // them.
  ASSERT_EQ(Panel.ItemCount(), 4);
  EXPECT_EQ(Panel.Items(0).FileName(), L"..");
  std::map<std::wstring, std::uint64_t> Sizes;
  for (int I = 0; I < Panel.ItemCount(); ++I)
    Sizes[Panel.Items(I).FileName()] = Panel.Items(I).FileSize();
  EXPECT_EQ(Sizes.count(L"sub"), 1u);
  EXPECT_EQ(Sizes[L"a.bin"], 1234u);
  EXPECT_EQ(Sizes[L"b c.txt"], 2u);
  // The cursor is on "b c.txt" because Options placed it there.
  EXPECT_EQ(Panel.Items(static_cast<int>(Panel.CurrentItem())).FileName(), L"b c.txt");
  EXPECT_NE(Panel.Items(static_cast<int>(Panel.CurrentItem())).LastWriteTime().dwHighDateTime, 0u);
}

TEST_F(ThroughStandInHost, ProgressBoxIsDrawnAndTheScreenAndTitleComeBack) {
  FarHost Far(Options());
  const vt::test::TestPluginScope Plugin(Far.AttachInProcess(vt::test::TestPluginGuid));
  Far.RedrawAll();
  TFarScreen::SetConsoleTitle(L"Far before");
  // These rows are the screen after a full redraw and before any progress box is shown.
  const std::vector<std::wstring> Before = Far.Screen().Rows();

  {
    // Destroying the box at the end of this block hides it before the checks that follow.
    TFarProgress Progress;
    Progress.Show({L"FarServices", L"Reading the file", L"half way"});
    EXPECT_TRUE(Far.Screen().Contains(L"Reading the file"));
    EXPECT_EQ(Progress.LineWidth(), 66);
    Progress.Show({L"FarServices", L"Hashing the file", Progress.ProgressBar(1, 2)}, true);
    // At 1 of 2 the bar is 33 full cells followed by 33 shaded cells, and that exact text appears
    // on the screen.
    EXPECT_TRUE(Far.Screen().Contains(Progress.ProgressBar(1, 2)));
    TFarScreen::SetConsoleTitle(L"50% hashing");
  }
  // Destroying the box restored the saved screen row for row. It also brought back "Far before",
  // undoing the "50% hashing" title.
  EXPECT_EQ(Far.Screen().Rows(), Before);
  EXPECT_EQ(TFarScreen::GetConsoleTitle(), L"Far before");
}

} // namespace
