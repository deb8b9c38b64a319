// Host functions called directly through the host's table: buffers, handles and refusals.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "HostFixture.h"
#include "platform/posix/console/VtConsole.h"
#include "standin/host/FarHost.h"

using namespace hosttest;

namespace {

// Passed to AttachInProcess and again as the caller id in the AdvControl calls, so both name the
// same identity.
const GUID TestGuid{0x11111111, 0x2222, 0x3333, {4, 4, 5, 5, 6, 6, 7, 7}};

// Builds a host over a fresh panel folder holding one five-byte file, file.txt, made current, with
// the profile folder beside it; keys, when given, are the scripted input the host reads. Info is
// taken from Host, so the test keeps the whole struct alive while it uses Info.
struct AttachedHost {
  explicit AttachedHost(const TempDir& dir, std::wstring keys = L"") {
    WriteFile(dir / "panel" / "file.txt", "12345");
    HostOptions options;
    options.Profile = dir / "profile";
    options.PanelDirectory = dir / "panel";
    options.PanelCurrent = L"file.txt";
    options.Keys = std::move(keys);
    Host = std::make_unique<FarHost>(options);
    Info = &Host->AttachInProcess(TestGuid);
  }
  std::unique_ptr<FarHost> Host;
  const PluginStartupInfo* Info = nullptr;
};

} // namespace

TEST(HostServices, PanelItemsAndDirectoryFillCallerBuffersOnlyAsFarAsTheyReach) {
  TempDir dir;
  AttachedHost h(dir);
  const auto& info = *h.Info;
  PanelInfo panel{};
  panel.StructSize = sizeof(PanelInfo);
  // Only the active panel answers: the passive one is refused even with a correct StructSize.
  EXPECT_FALSE(info.PanelControl(PANEL_PASSIVE, FCTL_GETPANELINFO, 0, &panel));
  // One byte short of the structure is refused, so StructSize must be set back before the call
  // that counts.
  panel.StructSize = sizeof(PanelInfo) - 1;
  EXPECT_FALSE(info.PanelControl(PANEL_ACTIVE, FCTL_GETPANELINFO, 0, &panel));
  panel.StructSize = sizeof(PanelInfo);
  ASSERT_TRUE(info.PanelControl(PANEL_ACTIVE, FCTL_GETPANELINFO, 0, &panel));
  // Two items, with file.txt at index 1 and current, as PanelCurrent asked.
  EXPECT_EQ(panel.ItemsNumber, 2u);
  EXPECT_EQ(panel.CurrentItem, 1u);
  EXPECT_TRUE(panel.Flags & PFLAGS_REALNAMES);

  // A null buffer asks only for the size; nine of the wide characters fit L"file.txt" with its
  // terminator.
  const intptr_t needed = info.PanelControl(PANEL_ACTIVE, FCTL_GETPANELITEM, 1, nullptr);
  EXPECT_EQ(static_cast<size_t>(needed), sizeof(PluginPanelItem) + (9 + 3) * sizeof(wchar_t));
  // Index 2 is past the last of the two items, so the size comes back 0.
  EXPECT_EQ(info.PanelControl(PANEL_ACTIVE, FCTL_GETPANELITEM, 2, nullptr), 0);
  // A buffer that holds the record but not the texts: the record is filled, the texts stay null.
  std::vector<unsigned char> small(sizeof(PluginPanelItem), 0xAB);
  // The 0xAB fill makes sure the null FileName checked below was written by the host, not left
  // over from zeroed memory.
  FarGetPluginPanelItem get{sizeof(FarGetPluginPanelItem), small.size(),
                            reinterpret_cast<PluginPanelItem*>(small.data())};
  // A short buffer still returns the full size, so one call both fills what fits and tells the
  // caller how much to allocate.
  EXPECT_EQ(info.PanelControl(PANEL_ACTIVE, FCTL_GETPANELITEM, 1, &get), needed);
  // FileSize 5 is the length of "12345" written by AttachedHost.
  EXPECT_EQ(get.Item->FileSize, 5u);
  EXPECT_EQ(get.Item->FileName, nullptr);
  // The reported size is enough for the record and all its texts.
  std::vector<unsigned char> full(static_cast<size_t>(needed));
  get = {sizeof(FarGetPluginPanelItem), full.size(),
         reinterpret_cast<PluginPanelItem*>(full.data())};
  ASSERT_EQ(info.PanelControl(PANEL_ACTIVE, FCTL_GETPANELITEM, 1, &get), needed);
  EXPECT_STREQ(get.Item->FileName, L"file.txt");
  // An owner the host has none for comes back as an empty string, not null.
  EXPECT_STREQ(get.Item->Owner, L"");
  EXPECT_EQ(get.Item->FileAttributes, 0x20u);

  // The same size-first protocol as for items, but here the third argument is the caller's buffer
  // size.
  const intptr_t dirSize = info.PanelControl(PANEL_ACTIVE, FCTL_GETPANELDIRECTORY, 0, nullptr);
  std::vector<unsigned char> buffer(static_cast<size_t>(dirSize), 0);
  auto* directory = reinterpret_cast<FarPanelDirectory*>(buffer.data());
  // StructSize is the only field the caller fills; the rest stays zero until the host writes it.
  directory->StructSize = sizeof(FarPanelDirectory);
  // One byte too few: the full size is still reported, but Name stays null.
  EXPECT_EQ(info.PanelControl(PANEL_ACTIVE, FCTL_GETPANELDIRECTORY, dirSize - 1, directory),
            dirSize);
  EXPECT_EQ(directory->Name, nullptr);
  EXPECT_EQ(info.PanelControl(PANEL_ACTIVE, FCTL_GETPANELDIRECTORY, dirSize, directory), dirSize);
  // The directory comes back as the panel folder's full path, widened from UTF-8.
  EXPECT_EQ(std::wstring(directory->Name), Utf8ToWide((dir / "panel").string()));
  // Param is an empty string rather than null.
  EXPECT_STREQ(directory->Param, L"");
}

TEST(HostServices, ScreenSaveRestoreRectAndRedraw) {
  TempDir dir;
  AttachedHost h(dir);
  const auto& info = *h.Info;
  auto& screen = h.Host->Screen();
  // Row 5 serves as the probe for every save, restore and redraw below.
  const std::wstring before = screen.Row(5);
  // With -1 for right and bottom, the test expects the saved area to reach row 5.
  HANDLE saved = info.SaveScreen(0, 0, -1, -1);
  ASSERT_NE(saved, nullptr);
  screen.Text(0, 5, L"scribble", CellColor::Box);
  // Restoring puts the saved cells back over the scribble.
  info.RestoreScreen(saved);
  EXPECT_EQ(screen.Row(5), before);
  screen.Text(0, 5, L"scribble", CellColor::Box);
  // The handle was released by the first restore: a second one changes nothing.
  info.RestoreScreen(saved);
  EXPECT_TRUE(screen.Row(5).starts_with(L"scribble"));
  // The test expects a full redraw to put row 5 back as it was, clearing the scribble the second
  // restore left.
  EXPECT_TRUE(info.AdvControl(&TestGuid, ACTL_REDRAWALL, 0, nullptr));
  EXPECT_EQ(screen.Row(5), before);
  SMALL_RECT rect{};
  // Right 79 and Bottom 24 are inclusive coordinates, an 80 by 25 console.
  EXPECT_TRUE(info.AdvControl(&TestGuid, ACTL_GETFARRECT, 0, &rect));
  EXPECT_EQ(rect.Right, 79);
  EXPECT_EQ(rect.Bottom, 24);
  EXPECT_EQ(info.AdvControl(&TestGuid, ACTL_GETWINDOWTYPE, 0, nullptr), 0);
}

TEST(HostServices, MkTempNamesLiveInAPrivateFolderAndReportTheirSize) {
  TempDir dir;
  AttachedHost h(dir);
  const auto& fsf = *h.Info->FSF;
  wchar_t name[260];
  // The return counts the terminator: a 40-character name gives 41.
  const size_t size = fsf.MkTemp(name, 260, L"VirusTotal");
  EXPECT_EQ(size, std::wcslen(name) + 1);
  const std::filesystem::path path = WideToUtf8(name);
  // Only the prefix's first three characters are checked at the start of the file name.
  EXPECT_TRUE(path.filename().string().starts_with("Vir")) << path;
  // Only a name is made; no file is created under it.
  EXPECT_FALSE(std::filesystem::exists(path));
  struct stat st {};
  ASSERT_EQ(::stat(path.parent_path().c_str(), &st), 0);
  // The folder is 0700, open to its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  wchar_t other[260];
  // A null prefix gives names starting with "FAR", and this second call must yield a different
  // name from the first.
  fsf.MkTemp(other, 260, nullptr);
  EXPECT_NE(std::wstring(name), std::wstring(other));
  EXPECT_TRUE(std::filesystem::path(WideToUtf8(other)).filename().string().starts_with("FAR"));
  wchar_t tiny[5];
  // Too small a buffer gets the name cut to 4 characters plus the terminator, and the return is
  // the size that would have been needed, larger than 5.
  EXPECT_GT(fsf.MkTemp(tiny, 5, nullptr), 5u);
  EXPECT_EQ(std::wcslen(tiny), 4u);
  // Every other standard function answers as a refusing host.
  EXPECT_EQ(fsf.atoi(L"12"), 0);
  EXPECT_EQ(fsf.sprintf(nullptr, L"%d", 1), 0);
}

TEST(HostServices, EditorOpensModalOrNonModalAndClosesAsAsked) {
  TempDir dir;
  // The scripted keys "x Esc" are read by the modal editor below.
  AttachedHost h(dir, L"x Esc");
  const auto& info = *h.Info;
  const std::wstring missing = Utf8ToWide((dir / "absent.txt").string());
  // A file that does not exist is refused with EEC_OPEN_ERROR even in non-modal mode.
  EXPECT_EQ(info.Editor(missing.c_str(), nullptr, 0, 0, -1, -1, EF_NONMODAL, 0, 1, CP_UTF8),
            EEC_OPEN_ERROR);

  // Modal: keys are read until Esc, and the file stays.
  WriteFile(dir / "modal.txt", "text\r\nmore");
  const std::wstring modal = Utf8ToWide((dir / "modal.txt").string());
  // Without EF_NONMODAL the call returns only once Esc closes the editor, and reports
  // EEC_NOT_MODIFIED.
  EXPECT_EQ(info.Editor(modal.c_str(), L"Modal", 0, 0, -1, -1, 0, 0, 1, CP_UTF8), EEC_NOT_MODIFIED);
  EXPECT_TRUE(std::filesystem::exists(dir / "modal.txt"));
  EditorInfo editor{};
  editor.StructSize = sizeof(EditorInfo);
  // Once the modal editor has closed there is no current editor to describe.
  EXPECT_FALSE(info.EditorControl(CURRENT_EDITOR, ECTL_GETINFO, 0, &editor));

  WriteFile(dir / "sub" / "report.txt", "one\ntwo\nthree\n");
  const std::wstring report = Utf8ToWide((dir / "sub" / "report.txt").string());
  // With EF_IMMEDIATERETURN the call returns while the editor stays open, reported as
  // EEC_MODIFIED.
  EXPECT_EQ(info.Editor(report.c_str(), L"Report", 0, 0, -1, -1,
                        EF_NONMODAL | EF_IMMEDIATERETURN | EF_DELETEONCLOSE, 0, 1, CP_UTF8),
            EEC_MODIFIED);
  // A StructSize the host does not recognise is refused.
  editor.StructSize = 100;
  EXPECT_FALSE(info.EditorControl(CURRENT_EDITOR, ECTL_GETINFO, 0, &editor));
  // A size ending just before WindowArea is accepted, so callers built against the shorter
  // structure still work.
  editor.StructSize = offsetof(EditorInfo, WindowArea);
  ASSERT_TRUE(info.EditorControl(CURRENT_EDITOR, ECTL_GETINFO, 0, &editor));
  // "one\ntwo\nthree\n" counts 3 lines: the final newline adds none.
  EXPECT_EQ(editor.TotalLines, 3);
  EXPECT_EQ(editor.CodePage, CP_UTF8);
  // The editor is closed by the id that GETINFO returned.
  EXPECT_TRUE(info.EditorControl(editor.EditorID, ECTL_QUIT, 0, nullptr));
  // EF_DELETEONCLOSE takes the file and its folder, now empty.
  EXPECT_FALSE(std::filesystem::exists(dir / "sub"));
  const auto& text = h.Host->GetTranscript().Text();
  EXPECT_TRUE(Contains(WideToUtf8(text), "editor window \"Modal\" opened")) << WideToUtf8(text);
  // The modal file's CRLF breaks appear as plain newlines in the transcript.
  EXPECT_TRUE(Contains(WideToUtf8(text), "\ntext\nmore\n")) << WideToUtf8(text);
}

TEST(HostServices, TestsCanAnswerEachKeyRequestThemselves) {
  // A key source that looks at the screen before it answers, as an interactive user would.
  struct Watching : KeySource {
    explicit Watching(FarHost& host) : Host(host) {}
    bool Next(INPUT_RECORD& key) override {
      // Seen is overwritten on every call, so it records what the screen held at the last request.
      Seen = Host.Screen().Contains(L"[ Second ]");
      key = MakeKey(VK_RIGHT);
      // The first call sends Right, the second Enter.
      if (++Calls == 2)
        key = MakeKey(VK_RETURN, L'\r');
      return true;
    }
    FarHost& Host;
    int Calls = 0;
    bool Seen = false;
  };
  TempDir dir;
  AttachedHost h(dir);
  auto source = std::make_unique<Watching>(*h.Host);
  auto* watching = source.get();
  h.Host->SetKeySource(std::move(source));
  const wchar_t* lines[] = {L"Title", L"Body", L"First", L"Second"};
  // Of the four lines the last two are buttons; Right moves from First to Second and Enter picks
  // it, so the result is 1, the index of Second among the buttons.
  EXPECT_EQ(h.Info->Message(&TestGuid, nullptr, 0, nullptr, lines, 4, 2), 1);
  EXPECT_TRUE(watching->Seen);
  // Exactly two keys: the box returned on Enter without asking for more.
  EXPECT_EQ(watching->Calls, 2);
}

TEST(HostServices, VersionAndTitleAreTheRealHostsBuild) {
  TempDir dir;
  AttachedHost h(dir);
  VersionInfo version{};
  ASSERT_TRUE(h.Info->AdvControl(&TestGuid, ACTL_GETFARMANAGERVERSION, 0, &version));
  EXPECT_EQ(version.Major, 3u);
  EXPECT_EQ(version.Minor, 0u);
  EXPECT_EQ(version.Revision, 0u);
  EXPECT_EQ(version.Build, 6730u);
  EXPECT_EQ(version.Stage, VS_PRIVATE);

  // The panels' title as the real host writes it: its version with the stage, the platform, and
  // the word for an elevated process in the host's language.
  const std::wstring admin = ::geteuid() == 0 ? L" Administrator" : L"";
  wchar_t title[512];
  // VtConsoleGetTitle returns the number of characters written, so shown takes exactly that many.
  const size_t length = VtConsoleGetTitle(title, 512);
  const std::wstring shown(title, length);
  EXPECT_TRUE(shown.starts_with(L"{") &&
              shown.ends_with(L"panel} - Far 3.0.6730.0 (Private) x64" + admin))
      << WideToUtf8(shown);
  // ConsoleTitle builds the same form directly; with the Russian language the elevated suffix is
  // the Russian word.
  EXPECT_EQ(FarHost::ConsoleTitle(L"Box", L"Russian"),
            std::wstring(L"Box - Far 3.0.6730.0 (Private) x64") +
                (admin.empty() ? L"" : L" Администратор"));
}
