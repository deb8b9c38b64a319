// Creates and registers the one plugin object when the library is loaded, and destroys it at
// unload.
#include "framework/FarPlugin.h"
#include "platform/ErrorBox.h"
#include "plugin/uPlugin.h"

namespace {

struct TPluginModule {
  TPluginModule() noexcept {
    try {
      TFarPlugin::Initialize(std::make_unique<TPlugin>());
    } catch (const Exception& E) {
      ShowSystemErrorBox(L"Plugin error", E.ClassName() + L"\r\n" + E.Message());
    } catch (...) {
      ShowSystemErrorBox(L"Plugin error", L"The plugin could not be created");
    }
  }
  ~TPluginModule() { TFarPlugin::Finalize(); }
  TPluginModule(const TPluginModule&) = delete;
  TPluginModule& operator=(const TPluginModule&) = delete;
};

TPluginModule PluginModule;

} // namespace
