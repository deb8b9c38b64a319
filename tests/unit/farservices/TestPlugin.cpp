// Registers, once per test program, a plugin object whose host is the scripted fake.
#include "TestPlugin.h"

#include <memory>

#include "framework/FarPlugin.h"

namespace {

// A minimal plugin: it declares no menus, and Open returns a null handle.
class TTestPlugin : public TFarPlugin {
public:
  GUID GetGuid() override { return TestPluginGuid; }
  std::wstring GetPluginInfo(std::wstring& Description, std::wstring& Author) override {
    Description = L"Host services under test";
    Author = L"Tests";
    return L"FarServices";
  }
  void GetMenus(PLUGIN_FLAGS&, TFarPluginMenu&, TFarPluginMenu&, TFarPluginMenu&,
                std::wstring&) override {}
  HANDLE Open(OPENFROM, const GUID*, intptr_t) override { return nullptr; }
};

TFarPlugin& Registered() {
  // A function-local static is initialised only once, so Initialize runs once per program even
  // though SetUp runs before every test. The reference is taken before ownership moves into
  // Initialize.
  static TFarPlugin& Plugin = []() -> TFarPlugin& {
    auto Created = std::make_unique<TTestPlugin>();
    TFarPlugin& Object = *Created;
    TFarPlugin::Initialize(std::move(Created));
    return Object;
  }();
  return Plugin;
}

} // namespace

void FarServicesTest::SetUp() {
  // Resetting first means the tables handed over belong to a clean fake with no state left from
  // earlier tests.
  TFakeServicesHost::Reset();
  Registered().StartupInfo = TFakeServicesHost::StartupInfo();
}

void FarServicesTest::UseHost(const PluginStartupInfo& Info) {
  // Replaces the host tables until the next SetUp puts the fake's tables back.
  Registered().StartupInfo = Info;
}
