// The stand-in host where it follows the real host: command-line prefixes, the editor opened
// under a modal window, a console resize during an operation.
#include <thread>

#include <gtest/gtest.h>

#include "HostFixture.h"
#include "platform/posix/console/VtConsole.h"
#include "standin/host/FarHost.h"

using namespace hosttest;

namespace {

HostOptions Options(const TempDir& Dir, const std::wstring& Keys = L"") {
  HostOptions Result;
  Result.PluginFolder = MiniPluginDir;
  Result.Profile = Dir / "profile";
  Result.PanelDirectory = Dir.Path();
  Result.Keys = Keys;
  return Result;
}

bool Has(const std::wstring& Text, const std::wstring& Part) {
  return Text.find(Part) != std::wstring::npos;
}

} // namespace

TEST(RealHost, OnlyPrefixColonTextReachesAPluginNeverADriveADeviceOrARootedPath) {
  const struct {
    const wchar_t* Prefixes;
    const wchar_t* Typed;
    bool Matches;
    const wchar_t* Rest;
  } Cases[] = {
      {L"vt", L"vt:setup.exe", true, L"setup.exe"},
      {L"vt", L"VT:a b", true, L"a b"},
      {L"vt", L"vt setup.exe", false, L""},
      {L"vt", L"vtx:setup.exe", false, L""},
      {L"scan:vt", L"vt:x", true, L"x"},
      {L"scan:vt", L"scan:", true, L""},
      {L"c:vt", L"c:file", false, L""},
      {L"c", L"c:file", false, L""},
      {L"#", L"#:file", true, L"file"}, // one character, but no drive letter
      {L"con", L"CON:x", false, L""},
      {L"com1", L"com1:x", false, L""},
      {L"/vt", L"/vt:x", false, L""},
      {L"\\vt", L"\\vt:x", false, L""},
      {L"", L"vt:x", false, L""},
  };
  for (const auto& Case : Cases) {
    std::wstring Rest;
    EXPECT_EQ(MatchCommandLinePrefix(Case.Prefixes, Case.Typed, Rest), Case.Matches)
        << WideToUtf8(Case.Prefixes) << " / " << WideToUtf8(Case.Typed);
    EXPECT_EQ(Rest, Case.Rest);
  }
}

TEST(RealHost, AnEditorOpenedUnderAModalWindowIsModalAndItsFlagsAreRecorded) {
  TempDir Dir;
  WriteFile(Dir / "report.txt", "line one\nline two\n");
  const std::wstring File = Utf8ToWide((Dir / "report.txt").string());
  FarHost Host(Options(Dir, L"Esc"));
  const EDITOR_FLAGS Flags = EF_NONMODAL | EF_IMMEDIATERETURN | EF_DELETEONLYFILEONCLOSE;

  // No modal window: the editor stays open and the call returns at once.
  EXPECT_EQ(Host.Editor(File.c_str(), L"Free", 0, 0, -1, -1, Flags, 0, 1, 65001), EEC_MODIFIED);
  Host.Finish();
  EXPECT_TRUE(Has(Host.GetTranscript().Text(),
                  L"editor non-modal, added to the edit history, position saved"));

  // Under a dialog or a box the host drops EF_NONMODAL: the call returns when the editor has
  // been closed (Esc), and the file is gone with it.
  WriteFile(Dir / "report.txt", "again\n");
  const int Window = Host.PushWindow([](CellScreen&) {});
  EXPECT_EQ(Host.Editor(File.c_str(), L"Modal", 0, 0, -1, -1,
                        Flags | EF_DISABLEHISTORY | EF_DISABLESAVEPOS, 0, 1, 65001),
            EEC_NOT_MODIFIED);
  Host.PopWindow(Window);
  const std::wstring& T = Host.GetTranscript().Text();
  EXPECT_TRUE(Has(T, L"editor modal, not added to the edit history, position not saved"))
      << WideToUtf8(T);
  EXPECT_TRUE(Has(T, L"editor window \"Modal\" (closed by the user)"));
  EXPECT_FALSE(std::filesystem::exists(Dir / "report.txt"));
}

TEST(RealHost, AResizeDuringAnOperationLeavesAWindowSizeRecordForTheHost) {
  TempDir Dir;
  {
    // Nothing reads the console during "rect": the host's own loop finds its record.
    FarHost Host(Options(Dir));
    Host.GetTranscript().SetOutput(nullptr);
    Host.Load();
    Host.ResizeDuringOperation(60, 20);
    Host.OpenCommandLine(L"mini:rect");
    EXPECT_TRUE(Host.DrawingStopped());
    INPUT_RECORD Queued{};
    ASSERT_EQ(VtConsolePeekInput(&Queued), 1);
    EXPECT_EQ(Queued.EventType, WINDOW_BUFFER_SIZE_EVENT);
    EXPECT_EQ(Queued.Event.WindowBufferSizeEvent.dwSize.X, 60);
    Host.Finish();
    EXPECT_FALSE(Host.DrawingStopped());
    EXPECT_TRUE(
        Has(Host.GetTranscript().Text(), L"window-size record read, drawing resumes at 60x20"))
        << WideToUtf8(Host.GetTranscript().Text());
    EXPECT_EQ(Host.Screen().Width(), 60);
  }
  {
    // "progress" reads and drops every record: the host never sees its own, and does not draw
    // until the operation is over.
    FarHost Host(Options(Dir));
    Host.Load();
    Host.ResizeDuringOperation(60, 20);
    Host.OpenCommandLine(L"mini:progress");
    Host.Finish();
    const std::wstring& T = Host.GetTranscript().Text();
    EXPECT_TRUE(Has(T, L"drawing stops, a window-size record waits")) << WideToUtf8(T);
    EXPECT_TRUE(Has(T, L"no window-size record in the input queue")) << WideToUtf8(T);
  }
}

namespace {

std::vector<std::pair<void*, std::thread::id>> Delivered;

intptr_t WINAPI RecordSynchro(const ProcessSynchroEventInfo* Info) {
  Delivered.emplace_back(Info->Param, std::this_thread::get_id());
  return 0;
}

} // namespace

TEST(RealHost, SynchroAskedFromAnyThreadIsDeliveredOnTheMainThreadBetweenKeys) {
  TempDir Dir;
  FarHost Host(Options(Dir, L"Enter"));
  Host.SetSynchroHandler(&RecordSynchro);
  Delivered.clear();
  int Marker = 0;
  std::thread Worker([&] { EXPECT_EQ(Host.AdvControl(nullptr, ACTL_SYNCHRO, 0, &Marker), 0); });
  Worker.join();
  EXPECT_TRUE(Delivered.empty()) << "nothing runs on the asking thread";
  Host.NextKey();
  ASSERT_EQ(Delivered.size(), 1u);
  EXPECT_EQ(Delivered[0].first, &Marker);
  EXPECT_EQ(Delivered[0].second, std::this_thread::get_id());
}
