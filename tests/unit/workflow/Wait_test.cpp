// The workflow's waits: their length and their progress box, on a clock the test moves.
#include <gtest/gtest.h>

#include "framework/FarPlugin.h"
#include "plugin/uPlugin.h"
#include "plugin/uPluginGuids.h"
#include "standin/host/FarHost.h"
#include "tests/support/ServiceProcess.h"

namespace {

// Each test gets a scratch folder and a host of its own, with the plugin initialized and attached
// to it. TearDown finalizes the plugin before it drops the host.
class Workflow : public ::testing::Test {
protected:
  void SetUp() override {
    HostOptions Options;
    Options.PluginFolder = VT_PLUGIN_DIR;
    Options.Profile = Dir.Path() / "profile";
    Options.PanelDirectory = Dir.Path();
    Host = std::make_unique<FarHost>(Options);
    TFarPlugin::Initialize(std::make_unique<TPlugin>());
    // The startup info comes from the host attaching the plugin's GUID, so this has to follow
    // Initialize.
    Plugin().CopyStartupInfo(Host->AttachInProcess(PluginGuid));
  }
  void TearDown() override {
    TFarPlugin::Finalize();
    Host.reset();
  }
  static TPlugin& Plugin() { return static_cast<TPlugin&>(TFarPlugin::Plugin()); }

  vt::test::ScratchDir Dir;
  std::unique_ptr<FarHost> Host;
};

// The injected clock and sleep replace real time. The sleep callback checks that each step is 200
// ms and moves Now forward by that step, so the wait's elapsed time is just the sum of its steps.
TEST_F(Workflow, WaitLastsJustOverItsSecondsOnItsOwnClock) {
  std::uint64_t Now = 7000;
  int Sleeps = 0;
  Plugin().WaitClock = [&Now] { return Now; };
  Plugin().WaitSleep = [&](std::uint32_t Milliseconds) {
    EXPECT_EQ(Milliseconds, 200u);
    Now += Milliseconds;
    ++Sleeps;
  };

  Plugin().Wait(60, L"Waiting");

  // Steps of 200 ms until more than 60 s have passed: 301 of them, 60.2 s.
  EXPECT_EQ(Sleeps, 301);
  EXPECT_FALSE(Plugin().ProgressActive()) << "the wait owned its progress box and freed it";

  // The counter is reset so that the zero-length and negative-length waits are counted on their
  // own.
  Sleeps = 0;
  Plugin().Wait(0, L"Waiting");
  Plugin().Wait(-5, L"Waiting");
  EXPECT_EQ(Sleeps, 0) << "a length of 0 or less does not wait, not even one step";
}

} // namespace
