// The in-process host of the dialog tests and its test plugin.
#include "tests/unit/dialoghost/HostedDialog.h"

#include "framework/FarPlugin.h"
#include "standin/host/DialogManager.h"

namespace {

const GUID TestPluginGuid{
    0x7d1a0b22, 0x3c4d, 0x4e5f, {0x90, 0xa1, 0xb2, 0xc3, 0xd4, 0xe5, 0xf6, 0x07}};

class THostedTestPlugin : public TFarPlugin {
public:
  GUID GetGuid() override { return TestPluginGuid; }
  std::wstring GetPluginInfo(std::wstring& Description, std::wstring& Author) override {
    Description = L"Dialogs in the stand-in host";
    Author = L"Tests";
    return L"Test Title";
  }
  void GetMenus(PLUGIN_FLAGS&, TFarPluginMenu&, TFarPluginMenu&, TFarPluginMenu&,
                std::wstring&) override {}
  HANDLE Open(OPENFROM, const GUID*, intptr_t) override { return nullptr; }
};

} // namespace

THostedDialogs::THostedDialogs(const std::wstring& Keys, int Width, int Height) {
  static const bool registered = [] {
    TFarPlugin::Initialize(std::make_unique<THostedTestPlugin>());
    return true;
  }();
  (void)registered;
  HostOptions options;
  options.Keys = Keys;
  options.Width = Width;
  options.Height = Height;
  options.PanelDirectory = VT_SOURCE_DIR;
  FHost = std::make_unique<FarHost>(options);
  TFarModule::Plugin().CopyStartupInfo(FHost->AttachInProcess(TestPluginGuid));
}

THostedDialogs::~THostedDialogs() = default;

void THostedDialogs::OnStep(std::function<void(const std::wstring& What)> Handler) {
  FHost->GetTranscript().SetStepHandler(
      [Handler](const TranscriptStep& Step) { Handler(Step.What); });
}

HostDialog* THostedDialogs::Running() {
  return DialogManager::Running();
}

std::wstring THostedDialogs::Cells(int X, int Y, int Length) {
  std::wstring text;
  for (int x = X; x < X + Length; ++x)
    text += Screen().At(x, Y).Char;
  return text;
}

const std::vector<TranscriptStep>& THostedDialogs::Steps() const {
  return FHost->GetTranscript().Steps();
}
