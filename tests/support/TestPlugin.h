// Test helper: a minimal plugin object registered against a host for the scope of a test.
//
//   vt::test::FakeHost host;
//   vt::test::TestPluginScope scope(host);   // registers a TTestPlugin and copies host.Info()
//   scope.Plugin().OpenBody = [] () -> HANDLE { throw EFarError(L"boom"); };
//   OpenW(&info);
//   EXPECT_EQ(scope.Plugin().LogLines[0], L"OpenW START");
//
//   vt::test::FakeHostWithPlugin host;       // the two in one, for tests of framework services
//   TestPluginScope scope(far.AttachInProcess(vt::test::TestPluginGuid)); // the stand-in host
//
// Header-only: it needs the framework, which every test program links.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/FarPlugin.h"
#include "tests/support/FakeHost.h"

namespace vt::test {

inline constexpr GUID TestPluginGuid = {
    0x0f1e2d3c, 0x4b5a, 0x6978, {0x87, 0x96, 0xa5, 0xb4, 0xc3, 0xd2, 0xe1, 0xf0}};

class TTestPlugin : public TFarPlugin {
public:
  GUID GetGuid() override { return TestPluginGuid; }
  std::wstring GetPluginInfo(std::wstring& Description, std::wstring& Author) override {
    Description = L"Test plugin";
    Author = L"Tests";
    return Title;
  }
  void GetMenus(PLUGIN_FLAGS& Flags, TFarPluginMenu& PluginMenu, TFarPluginMenu& ConfigMenu,
                TFarPluginMenu& DiskMenu, std::wstring& CommandPrefix) override {
    ++GetMenusCalls;
    Flags = MenuFlags;
    PluginMenu = PluginMenuItems;
    ConfigMenu = ConfigMenuItems;
    DiskMenu = DiskMenuItems;
    CommandPrefix = Prefix;
  }
  HANDLE Open(OPENFROM, const GUID*, intptr_t) override { return OpenBody ? OpenBody() : nullptr; }
  bool Configure(const GUID*) override { return ConfigureBody ? ConfigureBody() : false; }
  void WriteLog(const std::wstring& Line) override { LogLines.push_back(Line); }
  std::wstring GetStandardMessage(TFarStandardMessage Kind) override {
    return StandardText ? StandardText(Kind) : TFarPlugin::GetStandardMessage(Kind);
  }

  std::wstring Title = L"Test";
  PLUGIN_FLAGS MenuFlags = 0;
  TFarPluginMenu PluginMenuItems, ConfigMenuItems, DiskMenuItems;
  std::wstring Prefix;
  int GetMenusCalls = 0;
  std::function<HANDLE()> OpenBody;
  std::function<bool()> ConfigureBody;
  std::function<std::wstring(TFarStandardMessage)> StandardText; // unset: the framework's
  std::vector<std::wstring> LogLines;
};

// Registers a fresh plugin object (TTestPlugin unless another is given) for the life of the
// scope and hands it the host's table; unregisters and destroys it at the end.
class TestPluginScope {
public:
  explicit TestPluginScope(const PluginStartupInfo& Info,
                           std::unique_ptr<TFarPlugin> Instance = std::make_unique<TTestPlugin>())
      : FPlugin(Instance.get()) {
    TFarPlugin::Initialize(std::move(Instance));
    FPlugin->CopyStartupInfo(Info);
  }
  explicit TestPluginScope(FakeHost& Host,
                           std::unique_ptr<TFarPlugin> Instance = std::make_unique<TTestPlugin>())
      : TestPluginScope(Host.Info(), std::move(Instance)) {}
  ~TestPluginScope() { TFarPlugin::Finalize(); }
  TestPluginScope(const TestPluginScope&) = delete;
  TestPluginScope& operator=(const TestPluginScope&) = delete;

  // The registered object as a TTestPlugin (only when no other was given).
  TTestPlugin& Plugin() { return dynamic_cast<TTestPlugin&>(*FPlugin); }
  template <typename T> T& PluginAs() { return dynamic_cast<T&>(*FPlugin); }

private:
  TFarPlugin* FPlugin;
};

// A FakeHost with a TTestPlugin registered against it for the life of the object.
class FakeHostWithPlugin : public FakeHost {
public:
  TTestPlugin& Plugin() { return FScope.Plugin(); }

private:
  TestPluginScope FScope{*this};
};

} // namespace vt::test
