// The in-process host of the dialog tests.
#include "tests/unit/dialoghost/HostedDialog.h"

#include "standin/host/DialogManager.h"

namespace {

// Packs the key script and the window size into the host's options; the panel directory is the
// source tree given by VT_SOURCE_DIR.
std::unique_ptr<FarHost> MakeHost(const std::wstring& Keys, int Width, int Height) {
  HostOptions options;
  options.Keys = Keys;
  options.Width = Width;
  options.Height = Height;
  options.PanelDirectory = VT_SOURCE_DIR;
  return std::make_unique<FarHost>(options);
}

} // namespace

// FHost is declared before FPlugin, so the host exists when the plugin attaches to it.
THostedDialogs::THostedDialogs(const std::wstring& Keys, int Width, int Height)
    : FHost(MakeHost(Keys, Width, Height)),
      FPlugin(FHost->AttachInProcess(vt::test::TestPluginGuid)) {}

THostedDialogs::~THostedDialogs() = default;

void THostedDialogs::OnStep(std::function<void(const std::wstring& What)> Handler) {
  // The wrapper hands the test only Step.What; the handler is captured by value, so the caller's
  // copy may go away.
  FHost->GetTranscript().SetStepHandler(
      [Handler](const TranscriptStep& Step) { Handler(Step.What); });
}

HostDialog* THostedDialogs::Running() {
  return DialogManager::Running();
}

// Reads Length single cells from row Y, starting at column X.
std::wstring THostedDialogs::Cells(int X, int Y, int Length) {
  std::wstring text;
  for (int x = X; x < X + Length; ++x)
    text += Screen().At(x, Y).Char;
  return text;
}

const std::vector<TranscriptStep>& THostedDialogs::Steps() const {
  return FHost->GetTranscript().Steps();
}
