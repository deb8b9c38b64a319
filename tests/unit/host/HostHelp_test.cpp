// The host's help: help files read and laid out, ShowHelp, and F1 in boxes and dialogs.
#include <gtest/gtest.h>

#include "HostFixture.h"
#include "platform/Path.h"
#include "standin/host/DialogManager.h"
#include "standin/host/FarHost.h"
#include "standin/host/HelpFile.h"
#include "standin/host/HostError.h"

using namespace hosttest;

namespace {

// The same GUID serves as the plugin's id and as the dialog's id.
const GUID TestGuid{0x11111111, 0x2222, 0x3333, {4, 4, 5, 5, 6, 6, 7, 7}};

// English help: the header lines, then topics that each start with "@Name" and a "$" title line.
// Contents links to Box and Dialog through ~text~@Topic@.
const char EnglishHelp[] = "\xEF\xBB\xBF.Language=English,English\n"
                           ".PluginContents=Test\n"
                           ".Options CtrlStartPosChar=^<wrap>\n"
                           "\n"
                           "@Contents\n"
                           "$ #Test plugin#\n"
                           " Read about ~the box~@Box@ or ~the dialog~@Dialog@.\n"
                           "\n"
                           "@Box\n"
                           "$ #Test: the box#\n"
                           " Box help text.\n"
                           "\n"
                           "@Dialog\n"
                           "$ #Test: the dialog#\n"
                           " Dialog help text.\n";

// The Russian file has only Contents and Box, which is enough for F1 in a box to show that help
// follows the host's language.
const char RussianHelp[] = "\xEF\xBB\xBF.Language=Russian,Русский\n"
                           "@Contents\n"
                           "$ #Тестовый модуль#\n"
                           " Текст.\n"
                           "@Box\n"
                           "$ #Тест: окно#\n"
                           " Текст окна.\n";

// A plugin folder with language and help files, the host attached to it in process.
struct HelpHost {
  // Writes a plugin folder with one language file holding one message and both help files. It then
  // builds a host that replays the given keys in the given language and attaches it in process
  // under TestGuid.
  HelpHost(const TempDir& dir, std::wstring keys, std::wstring language = L"English") {
    WriteFile(dir / "plugin" / "TestEng.lng", "\xEF\xBB\xBF.Language=English,English\n\"Test\"\n");
    WriteFile(dir / "plugin" / "TestEng.hlf", EnglishHelp);
    WriteFile(dir / "plugin" / "TestRus.hlf", RussianHelp);
    HostOptions options;
    options.PluginFolder = dir / "plugin";
    options.Profile = dir / "profile";
    options.PanelDirectory = dir.Path();
    options.Keys = std::move(keys);
    options.Language = std::move(language);
    Host = std::make_unique<FarHost>(options);
    // Info is the startup table that the tests call as the plugin would.
    Info = &Host->AttachInProcess(TestGuid);
  }
  std::vector<std::wstring> What() const {
    std::vector<std::wstring> steps;
    for (const auto& step : Host->GetTranscript().Steps())
      steps.push_back(step.What);
    return steps;
  }
  // Searches the drawn rows of every step, not the step descriptions that What returns.
  bool Showed(const std::wstring& text) const {
    for (const auto& step : Host->GetTranscript().Steps())
      for (const auto& row : step.Rows)
        if (row.find(text) != std::wstring::npos)
          return true;
    return false;
  }
  std::unique_ptr<FarHost> Host;
  const PluginStartupInfo* Info = nullptr;
};

bool HasStep(const std::vector<std::wstring>& steps, const std::wstring& part) {
  for (const auto& step : steps)
    if (step.find(part) != std::wstring::npos)
      return true;
  return false;
}

// The bytes to parse, paired with a fragment the error message must contain.
struct TBadFile {
  const char* Bytes;
  const wchar_t* Error;
};

} // namespace

TEST(HelpFile, RefusesWhatTheHostCannotUse) {
  const TBadFile Cases[] = {
      {"@Contents\n$ #T#\n", L"no \".Language=\" line"},
      {".Language=English,English\n", L"no topic"},
      {".Language=English,English\n@\n", L"names no topic"},
      {".Language=English,English\n@A\n$ #A#\n@a\n", L"topic a comes twice"},
      {".Language=English,English\n@A\n\xFF\n", L"not valid UTF-8"},
  };
  // Each case must throw EHostError. If ParseHelpFile returns normally, ADD_FAILURE marks the
  // case.
  for (const auto& Case : Cases) {
    try {
      ParseHelpFile(Case.Bytes, "Bad.hlf");
      ADD_FAILURE() << Case.Bytes;
    } catch (const EHostError& e) {
      EXPECT_NE(e.Message().find(Case.Error), std::wstring::npos) << WideToUtf8(e.Message());
    }
  }
  // A link missing the closing "@" after its topic, or a "~" that is never closed, throws.
  EXPECT_THROW(FindHelpLinks(L"see ~the box~@Box"), EHostError);
  EXPECT_THROW(FindHelpLinks(L"see ~the box"), EHostError);
}

TEST(HelpFile, LayoutShowsTextWithoutMarkupInParagraphsWrappedAtTheWrapMark) {
  // "##", "~~" and "@@" stand for single characters rather than markup, so only two links are
  // found. The "#" marks inside link text are dropped, so "the #box#" becomes "the box".
  const auto links = FindHelpLinks(L" See ~the #box#~@Box@, ## ~~ @@ and ~more~@More@.");
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].Text, L"the box");
  EXPECT_EQ(links[0].Topic, L"Box");
  EXPECT_EQ(links[1].Topic, L"More");

  HelpTopic topic{L"T", 1, {L" #Title#"}, {}};
  topic.Body = {L" First words of a", L"paragraph that goes on.", L"",
                L" #Esc#  ^<wrap>Closes the ~box~@Box@ and the dialog."};
  // At width 22 the paragraph's lines are joined and wrapped with a one-space indent. On the last
  // line the wrap mark stands after the 6 shown characters of " Esc  ", so the continuation row
  // starts with 6 spaces.
  const HelpView view = LayoutHelpTopic(topic, L"^<wrap>", 22);
  EXPECT_EQ(view.Title, L"Title");
  std::vector<std::wstring> rows;
  for (const auto& row : view.Rows)
    rows.push_back(row.Text);
  EXPECT_EQ(rows,
            (std::vector<std::wstring>{L" First words of a", L" paragraph that goes", L" on.", L"",
                                       L" Esc  Closes the box", L"      and the dialog."}));
  ASSERT_EQ(view.Links, std::vector<std::wstring>{L"Box"});
  // The link's characters know where they lead.
  EXPECT_EQ(view.Rows[4].Link[17], 0);
  EXPECT_EQ(view.Rows[4].Link[12], -1);
}

TEST(HostHelp, ShowHelpOpensTheTopicFollowsLinksAndGoesBack) {
  TempDir dir;
  // Contents, the first link (selected at once), its topic, back, the second link, close.
  HelpHost h(dir, L"Enter BS Tab Enter Esc");
  const std::wstring module = PathText(dir / "plugin" / "Test.so");
  EXPECT_EQ(h.Info->ShowHelp(module.c_str(), nullptr, 0), TRUE);
  const auto steps = h.What();
  ASSERT_GE(steps.size(), 6u);
  EXPECT_EQ(steps[0], L"help topic \"Contents\" (TestEng.hlf)");
  EXPECT_EQ(steps[1], L"help topic \"Box\" (TestEng.hlf), key Enter");
  EXPECT_EQ(steps[2], L"help topic \"Contents\" (TestEng.hlf), key BS");
  EXPECT_EQ(steps[4], L"help topic \"Dialog\" (TestEng.hlf), key Enter");
  EXPECT_EQ(steps.back(), L"help closed");
  EXPECT_TRUE(h.Showed(L"Read about the box or the dialog."));
  EXPECT_TRUE(h.Showed(L"Test: the box"));

  // An unknown topic is refused with a note, nothing shown.
  EXPECT_EQ(h.Info->ShowHelp(module.c_str(), L"Nowhere", 0), FALSE);
  EXPECT_NE(h.Host->GetTranscript().Text().find(L"help topic \"Nowhere\" not found"),
            std::wstring::npos);
}

TEST(HostHelp, F1InABoxShowsItsTopicInTheHostsLanguageAndTheBoxGoesOn) {
  TempDir dir;
  const wchar_t* lines[] = {L"Title", L"Body", L"First", L"Second"};
  {
    // F1 opens the box's topic "Box" from TestRus.hlf, and Esc closes the help. Right Enter then
    // picks button 1, which shows the box carried on after the help.
    HelpHost h(dir, L"F1 Esc Right Enter", L"Russian");
    EXPECT_EQ(h.Info->Message(&TestGuid, nullptr, 0, L"Box", lines, 4, 2), 1);
    EXPECT_TRUE(HasStep(h.What(), L"help topic \"Box\" (TestRus.hlf)"));
    EXPECT_TRUE(h.Showed(L"Тест: окно"));
  }
  // Without a topic F1 does nothing.
  HelpHost quiet(dir, L"F1 Enter");
  // With a null topic F1 is ignored and Enter picks the first button, 0.
  EXPECT_EQ(quiet.Info->Message(&TestGuid, nullptr, 0, nullptr, lines, 4, 2), 0);
  EXPECT_FALSE(HasStep(quiet.What(), L"help topic"));
}

TEST(HostHelp, F1InADialogShowsTheTopicItsProcedureChooses) {
  TempDir dir;
  // F1 twice: the procedure first names another topic than DialogInit's, then none.
  HelpHost h(dir, L"F1 Esc F1 Esc");
  // Static so the captureless dialog procedure can reach them, with Asked reset for repeated runs.
  static int Asked = 0;
  static std::wstring Offered;
  Asked = 0;
  // For DN_HELP, Param2 carries the dialog's topic, "Box". The procedure returns "Dialog" the
  // first time and 0 the second time, so only the first F1 shows help. All other messages go to
  // DefDlgProc.
  const FARWINDOWPROC Proc = [](HANDLE Dlg, intptr_t Msg, intptr_t Param1,
                                void* Param2) -> intptr_t {
    if (Msg != DN_HELP)
      return DialogManager::DefDlgProc(Dlg, Msg, Param1, Param2);
    Offered = static_cast<const wchar_t*>(Param2);
    return ++Asked == 1 ? reinterpret_cast<intptr_t>(L"Dialog") : 0;
  };
  FarDialogItem items[2] = {};
  items[0].Type = DI_DOUBLEBOX;
  items[0].X1 = 3;
  items[0].Y1 = 1;
  items[0].X2 = 36;
  items[0].Y2 = 5;
  items[0].Data = L"Dialog";
  items[1].Type = DI_BUTTON;
  items[1].X1 = 5;
  items[1].Y1 = 3;
  items[1].Data = L"OK";
  HANDLE dialog = h.Info->DialogInit(&TestGuid, &TestGuid, -1, -1, 40, 7, L"Box", items, 2, 0, 0,
                                     Proc, nullptr);
  ASSERT_NE(dialog, INVALID_HANDLE_VALUE);
  // The second F1 shows nothing, so the last Esc closes the dialog itself and DialogRun returns
  // -1.
  EXPECT_EQ(h.Info->DialogRun(dialog), -1);
  h.Info->DialogFree(dialog);
  EXPECT_EQ(Asked, 2);
  EXPECT_EQ(Offered, L"Box");
  // A help step without "key" in its description is a topic being opened rather than a link
  // followed. Exactly one such step must appear.
  size_t shown = 0;
  for (const auto& step : h.What())
    shown += step.starts_with(L"help topic") && step.find(L"key") == std::wstring::npos ? 1 : 0;
  EXPECT_EQ(shown, 1u);
  EXPECT_TRUE(HasStep(h.What(), L"help topic \"Dialog\""));
}
