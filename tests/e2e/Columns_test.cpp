// The panels' verdict column: after a run the host's content columns show each file's ratio,
// "?" for a file the service does not know and nothing for one never checked; a later session
// reads them back, and a file changed since shows nothing.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "CheckHarness.h"
#include "Samples.h"
#include "platform/Text.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

const std::string Detected = "a file two engines of three detect\n";
const std::string Clean = "a file two engines find clean\n";

nlohmann::json CleanReport() {
  nlohmann::json Report = ThreeEngineReport();
  Report["scans"] = {{"One", {{"detected", false}, {"version", "1"}, {"result", nullptr}}},
                     {"Two", {{"detected", false}, {"version", "2"}, {"result", nullptr}}}};
  return Report;
}

// The host's "panel: NAME | VT | SIZE" lines: each file's <VT> cell.
std::map<std::wstring, std::wstring> Cells(const TRun& Run) {
  std::map<std::wstring, std::wstring> Out;
  std::wistringstream Lines(Run.Transcript);
  for (std::wstring Line; std::getline(Lines, Line);) {
    const std::size_t At = Line.find(L"panel: ");
    if (At == std::wstring::npos)
      continue;
    const std::wstring Row = Line.substr(At + 7);
    const std::size_t First = Row.find(L" | "), Second = Row.find(L" | ", First + 3);
    if (First == std::wstring::npos || Second == std::wstring::npos)
      continue;
    Out[Row.substr(0, First)] = Row.substr(First + 3, Second - First - 3);
  }
  return Out;
}

TEST(Columns, ARunsVerdictsShowInThePanelUntilAFileChanges) {
  vt::test::ScratchDir Known;
  TCheck Check({"--known", KnownReportFile(Known, Detected, ThreeEngineReport()), "--known",
                KnownReportFile(Known, Clean, CleanReport())});
  Check.Set("RequestsPerMinute", 0);
  Check.Set("UploadPolicy", 2); // never: the third file stays unknown
  Check.AddFile("bad.txt", Detected);
  Check.AddFile("clean.txt", Clean);
  Check.AddFile("unknown.txt", "a file nobody has seen\n");
  Check.AddFile("never.txt", "a file nobody checked\n");
  Check.Selected = {L"bad.txt", L"clean.txt", L"unknown.txt"};
  Check.ColumnTypes = L"N,<VT>,S";

  const TRun Run = Check.Run(L"", L"Esc", [](FarHost& Host) {
    Host.OpenFromMenu();
    Host.ShowPanelColumns();
  });
  EXPECT_NE(Run.Transcript.find(L"FCTL_UPDATEPANEL"), std::wstring::npos)
      << WideToUtf8(Run.Transcript);
  const std::map<std::wstring, std::wstring> Expected{{L"..", L""},
                                                      {L"bad.txt", L"2/3"},
                                                      {L"clean.txt", L"0/2"},
                                                      {L"unknown.txt", L"?"},
                                                      {L"never.txt", L""}};
  EXPECT_EQ(Cells(Run), Expected) << WideToUtf8(Run.Transcript);

  // Another session reads the index from the profile; the service is not asked again.
  const std::size_t Looked = Check.Requests("/vtapi/v2/file/report");
  Check.Selected.clear();
  const auto Panel = [](FarHost& Host) { Host.ShowPanelColumns(); };
  EXPECT_EQ(Cells(Check.Run(L"", L"", Panel)), Expected);
  EXPECT_EQ(Check.Requests("/vtapi/v2/file/report"), Looked);

  std::ofstream(Check.PanelDir() / "bad.txt", std::ios::app) << "changed\n";
  std::map<std::wstring, std::wstring> Changed = Expected;
  Changed[L"bad.txt"] = L"";
  EXPECT_EQ(Cells(Check.Run(L"", L"", Panel)), Changed);
}

} // namespace
