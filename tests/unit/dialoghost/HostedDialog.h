// Runs framework dialogs inside the stand-in host, in process: the test plugin object gets the
// host's function table, and the test watches the screen and the dialog between keys.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "standin/host/CellScreen.h"
#include "standin/host/DialogWindow.h"
#include "standin/host/FarHost.h"
#include "tests/support/TestPlugin.h"

class THostedDialogs {
public:
  // The key script drives every box and dialog; Width x Height is the host window.
  explicit THostedDialogs(const std::wstring& Keys, int Width = 80, int Height = 25);
  ~THostedDialogs();

  FarHost& Host() { return *FHost; }
  CellScreen& Screen() { return FHost->Screen(); }
  // Called with each transcript step (what happened) while the screen shows it.
  void OnStep(std::function<void(const std::wstring& What)> Handler);
  // The dialog inside DialogRun, or none.
  static HostDialog* Running();
  // The screen row y from column x, Length characters.
  std::wstring Cells(int X, int Y, int Length);
  // Every step's "what" and the rows of its screen.
  const std::vector<TranscriptStep>& Steps() const;

private:
  std::unique_ptr<FarHost> FHost;
  // Registered after the host exists, so that it is gone before the host is.
  vt::test::TestPluginScope FPlugin;
};
