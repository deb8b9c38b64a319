// Test harness: one check of the plugin, end to end, in the stand-in host (in process) against
// the stand-in service, with a profile and a panel folder of the test's own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "standin/host/FarHost.h"
#include "standin/host/Transcript.h"
#include "tests/support/ServiceProcess.h"

namespace e2e {

// The text of message Number in the plugin's English language file, without the "&" that marks
// a hot key (the host shows none).
std::wstring Msg(int Number);
// Message Number with printf arguments filled in, as the plugin shows it.
std::wstring MsgFormat(int Number, long long A);

// A request run in the host: what it drew and what it returned.
struct TRun {
  std::wstring Transcript;
  std::vector<TranscriptStep> Steps;

  bool Shows(const std::wstring& Text) const;
  // How many steps show Text somewhere on the screen.
  size_t StepsShowing(const std::wstring& Text) const;
  // The first step whose screen shows Text, or none.
  const TranscriptStep* FirstShowing(const std::wstring& Text) const;
  // Whether the step's screen shows Text.
  static bool StepShows(const TranscriptStep& Step, const std::wstring& Text);
  // The boxes that waited for an answer (warnings, questions, messages), as first drawn.
  std::vector<const TranscriptStep*> Boxes() const;
  // The screens drawn by progress boxes.
  std::vector<const TranscriptStep*> ProgressBoxes() const;
  // The index of the first step at or after From showing Text; -1 when none does.
  int IndexOf(const std::wstring& Text, int From = 0) const;

  // Every dialog drawn during the run is checked (DialogLayout.h): the faults found, each once,
  // those seen on a screen of at least 80x25 apart, and the texts of each dialog checked.
  std::vector<std::wstring> LayoutFaults;
  std::vector<std::wstring> LayoutFaultsAt80x25;
  std::vector<std::wstring> DialogsChecked;
};

class TCheck {
public:
  // ServiceArgs: extra arguments for the stand-in service; no service when StartService is false.
  explicit TCheck(std::vector<std::string> ServiceArgs = {}, bool StartService = true);
  ~TCheck();

  // The active panel's folder and a file in it.
  const std::filesystem::path& PanelDir() const { return FPanel.Path(); }
  std::filesystem::path AddFile(const std::string& Name, const std::string& Content) const;
  // Settings stored in the profile before the run (ApiKey and short waits are set already).
  void Set(const std::string& Name, const std::string& Value);
  void Set(const std::string& Name, std::uint64_t Value);
  // A value as the profile holds it after a run (null when not stored).
  nlohmann::json Stored(const std::string& Name) const;

  vt::test::ServiceProcess& Service() { return *FService; }
  // The requests the service received, by path ("/vtapi/v2/file/scan", ...).
  size_t Requests(const std::string& Path) const;

  // Called for every screen the host draws while the request runs (after the run's own
  // bookkeeping); a test may type into the console queue here.
  std::function<void(const TranscriptStep&)> OnStep;
  PanelMode PanelKind = PanelMode::File;
  // The host's interface language ("English", "Russian") and screen size.
  std::wstring Language = L"English";
  int ScreenWidth = 80;
  int ScreenHeight = 25;
  // A run fails when a dialog it shows on a screen of 80x25 or more breaks a layout rule.
  bool EnforceLayout = true;
  // The panel's column types ("N,<VT>,S"; none by default): FarHost::ShowPanelColumns.
  std::wstring ColumnTypes;
  // Items selected in the panel before the request.
  std::vector<std::wstring> Selected;
  // The host's profile folder (settings, remembered reports).
  const std::filesystem::path& Profile() const { return FProfile.Path(); }

  TRun Menu(const std::wstring& Current, const std::wstring& Keys);
  TRun CommandLine(const std::wstring& Text, const std::wstring& Keys,
                   const std::wstring& Current = L"");
  TRun Macro(const std::vector<std::wstring>& Args, const std::wstring& Keys,
             const std::wstring& Current = L"");
  TRun Configure(const std::wstring& Keys);
  // Several requests in one host session (the plugin stays loaded between them).
  TRun Run(const std::wstring& Current, const std::wstring& Keys,
           const std::function<void(FarHost&)>& Action);

private:
  void WriteSettings() const;
  std::filesystem::path SettingsFile() const;

  vt::test::ScratchDir FPanel;
  vt::test::ScratchDir FProfile;
  std::unique_ptr<vt::test::ServiceProcess> FService;
  nlohmann::json FValues = nlohmann::json::object();
};

// Presses Esc in the console input, as a user does while a progress box is up.
void TypeEsc();

} // namespace e2e
