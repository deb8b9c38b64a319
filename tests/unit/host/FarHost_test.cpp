// The stand-in host driving a plugin: boxes answered from keys, progress, panel, editor, macros,
// and the one-line refusals of bad input.
#include <gtest/gtest.h>

#include <algorithm>

#include "HostFixture.h"

using namespace hosttest;

namespace {

// Common options: the built MiniPlugin, a profile inside the scratch folder, and the scratch
// folder as the panel. The test's own arguments are appended after them.
std::vector<std::string> MiniArgs(const TempDir& dir, std::vector<std::string> more) {
  std::vector<std::string> args = {"--plugin",  MiniPluginDir.string(),
                                   "--profile", (dir / "profile").string(),
                                   "--panel",   dir.Path().string()};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

} // namespace

// The box has Yes (0) and No (1) with focus on Yes. Tab Tab brings focus back to Yes, "n" and "Y"
// are hotkeys in either case, an empty script ends like Esc with -1, and Space after the ignored
// "x" presses the focused Yes.
TEST(FarHost, MessageBoxButtonsAnswerFromTheKeyScript) {
  const struct {
    const char* Keys;
    const char* Answer;
  } cases[] = {
      {"Enter", "answer 0"},      {"Right Enter", "answer 1"}, {"Tab Tab Enter", "answer 0"},
      {"Left Enter", "answer 1"}, {"n", "answer 1"},           {"Y", "answer 0"},
      {"Esc", "answer -1"},       {"", "answer -1"},           {"x Space", "answer 0"},
  };
  for (const auto& c : cases) {
    // A fresh folder for each case keeps one run's profile from affecting the next.
    TempDir dir;
    const auto run = RunHost(MiniArgs(dir, {"--keys", c.Keys, "cmd", "mini:box"}));
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_TRUE(Contains(run.Out, c.Answer)) << c.Keys << "\n" << run.Out;
  }
}

// The transcript numbers its steps. Step 2 draws the box and step 3 shows the key that moves the
// focus.
TEST(FarHost, MessageBoxIsDrawnCentredWithTitleBodyAndButtons) {
  TempDir dir;
  const auto run = RunHost(MiniArgs(dir, {"--keys", "Right Enter", "cmd", "mini:box"}));
  EXPECT_TRUE(Contains(run.Out, "--- step 2: warning box, focus on \"Yes\"")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "--- step 3: key Right, focus on \"No\"")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "╔══════ MiniPlugin ══════╗")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "║ Proceed with the test? ║")) << run.Out;
  // The default button, Yes, is the one drawn in braces.
  EXPECT_TRUE(Contains(run.Out, "║     { Yes } [ No ]     ║")) << run.Out; // the default first
  EXPECT_TRUE(Contains(run.Out, "key Enter: button \"No\" (1)")) << run.Out;
}

TEST(FarHost, ProgressBoxesAreRedrawnAndScreenAndTitleComeBack) {
  TempDir dir;
  auto run = RunHost(MiniArgs(dir, {"cmd", "mini:progress"}));
  ASSERT_EQ(run.Code, 0) << run.Err;
  // Each box puts its own title over the plugin's "Working", as every dialog of the host does.
  EXPECT_TRUE(Contains(run.Out, "message box without buttons | title: MiniPlugin - Far "))
      << run.Out;
  EXPECT_TRUE(Contains(run.Out, "without buttons, redrawn in place | title: MiniPlugin - Far "))
      << run.Out;
  EXPECT_TRUE(Contains(run.Out, "step two")) << run.Out;
  // After the restore the progress box is gone and the panel's title is back.
  const auto restore = run.Out.find("restore screen | title: {");
  ASSERT_NE(restore, std::string::npos) << run.Out;
  const auto next = run.Out.find("--- step", restore + 1);
  EXPECT_EQ(run.Out.substr(restore, next - restore).find("step two"), std::string::npos);
  EXPECT_TRUE(Contains(run.Out, "completed"));

  // Esc typed while the first box is up reaches the plugin through the console queue.
  run = RunHost(MiniArgs(dir, {"--keys", "~Esc", "cmd", "mini:progress"}));
  EXPECT_FALSE(Contains(run.Out, "step two")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "aborted")) << run.Out;
}

// The panel holds "..", zdir, A.txt and b.bin, hence items=4. In every mode the plugin gets the
// same directory, item and size, and only the realnames and plugin flags change.
TEST(FarHost, PanelIsTheRealDirectoryInEveryMode) {
  TempDir dir;
  WriteFile(dir / "data" / "b.bin", std::string(1234, 'x'));
  WriteFile(dir / "data" / "A.txt", "a");
  std::filesystem::create_directories(dir / "data" / "zdir");
  const std::string data = (dir / "data").string();
  const struct {
    const char* Mode;
    const char* Flags;
  } cases[] = {{"file", "realnames=1 plugin=0"},
               {"plugin-realnames", "realnames=1 plugin=1"},
               {"plugin", "realnames=0 plugin=1"}};
  for (const auto& c : cases) {
    const auto run = RunHost({"--plugin", MiniPluginDir.string(), "--profile",
                              (dir / "profile").string(), "--panel", data, "--current", "b.bin",
                              "--size", "200x25", "--panel-mode", c.Mode, "cmd", "mini:panel"});
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_TRUE(Contains(run.Out, "dir=" + data + " item=b.bin size=1234 items=4 " + c.Flags))
        << run.Out;
  }
}

TEST(FarHost, EditorShowsTheTextAndDeletesTheFileWhenItCloses) {
  TempDir dir;
  const auto run = RunHost(MiniArgs(dir, {"cmd", "mini:editor"}));
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_TRUE(Contains(run.Out, "editor window \"Report\" opened")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "\nfirst line\nsecond line\n")) << run.Out;
  // EEC_MODIFIED for the non-modal editor, and ECTL_GETINFO on it succeeds.
  EXPECT_TRUE(Contains(run.Out, "editor 1 info 1 lines 2 file ")) << run.Out;
  const auto at = run.Out.find("editor 1 info 1 lines 2 file ");
  const auto name = run.Out.substr(at + 29, run.Out.find_first_of(" \n║", at + 29) - at - 29);
  EXPECT_TRUE(Contains(name, "farhost-")) << name;
  EXPECT_TRUE(Contains(run.Out, "editor closed, file " + name + " deleted")) << run.Out;
  // The temporary file must be gone from disk once the editor has closed.
  EXPECT_FALSE(std::filesystem::exists(name));
}

// Each argument is type:value. bin:010203 arrives as 3 bytes, "n:" as nil and "d:1.5" as a double
// inside the array.
TEST(FarHost, MacroArgumentsReachThePluginAndItsValuesComeBack) {
  TempDir dir;
  const auto run =
      RunHost(MiniArgs(dir, {"macro", "i:5", "s:abc", "b:0", "bin:010203", "arr:[n:,d:1.5]"}));
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_TRUE(Contains(run.Out, "macro call: i:5 s:abc b:0 bin:010203 arr:[n:,d:1.5]")) << run.Out;
  EXPECT_TRUE(Contains(
      run.Out,
      "OpenW returned values (macro result: s:int 5; str abc; bool 0; bin 3; [nil,dbl 1.500000])"))
      << run.Out;
}

TEST(FarHost, SmallHostServicesAnswerAsTheHostDoes) {
  TempDir dir;
  auto run = RunHost(MiniArgs(dir, {"--size", "100x30", "cmd", "mini:rect"}));
  // A 100x30 screen is reported as 99x29.
  EXPECT_TRUE(Contains(run.Out, "rect 1 99x29")) << run.Out;
  // The uppercase "MINI:" is still taken as the plugin's prefix.
  run = RunHost(MiniArgs(dir, {"cmd", "MINI:msg 1"}));
  EXPECT_TRUE(Contains(run.Out, "[Proceed with the test?]")) << run.Out;
  // --lang Russian makes the host give the plugin its Russian messages.
  run = RunHost(MiniArgs(dir, {"--lang", "Russian", "cmd", "mini:msg 1"}));
  EXPECT_TRUE(Contains(run.Out, "[Продолжить проверку?]")) << run.Out;
  // A number the file lacks: the host's complaint and an empty text, no crash.
  run = RunHost(MiniArgs(dir, {"cmd", "mini:msg 99"}));
  EXPECT_TRUE(Contains(run.Out, "bad language file: message 99")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "[]")) << run.Out;
  // Enter confirms the configuration dialog so ConfigureW returns 1, while Esc makes it return 0.
  run = RunHost(MiniArgs(dir, {"--keys", "Enter", "config"}));
  EXPECT_TRUE(Contains(run.Out, "ConfigureW returned 1")) << run.Out;
  run = RunHost(MiniArgs(dir, {"--keys", "Esc", "config"}));
  EXPECT_TRUE(Contains(run.Out, "ConfigureW returned 0")) << run.Out;
}

// Each case runs farhost as its own program so its exit code can be read. Every refusal must be
// exit code 2 and exactly one stderr line starting with "farhost: ".
TEST(FarHost, BadInputIsOneClearLineAndANonZeroExit) {
  TempDir dir;
  const auto broken = dir / "broken";
  std::filesystem::create_directories(broken);
  for (const auto& entry : std::filesystem::directory_iterator(MiniPluginDir))
    std::filesystem::copy(entry.path(), broken / entry.path().filename());
  const std::string plugin = MiniPluginDir.string(), profile = (dir / "profile").string();
  const std::string empty = (dir / "empty").string();
  std::filesystem::create_directories(empty);
  WriteFile(dir / "nolng" / "x.txt", "");
  std::filesystem::copy(MiniPluginDir / "MiniPlugin.so", dir / "nolng" / "MiniPlugin.so");
  // A .so that is not a library is reported the same way as a folder with no library at all.
  WriteFile(dir / "notlib" / "Fake.so", "not a library");

  const struct {
    std::vector<std::string> Args;
    const char* Says;
  } cases[] = {
      {{"--plugin", (dir / "missing").string(), "--profile", profile, "info"}, "does not exist"},
      {{"--plugin", empty, "--profile", profile, "info"}, "holds no plugin library"},
      {{"--plugin", (dir / "notlib").string(), "--profile", profile, "info"},
       "holds no plugin library"},
      {{"--plugin", (dir / "nolng").string(), "--profile", profile, "info"},
       "holds no language file"},
      {{"--plugin", plugin, "info"}, "--profile DIR is required"},
      {{"--plugin", plugin, "--profile", profile}, "no command given"},
      {{"--plugin", plugin, "--profile", profile, "fly"}, "unknown command \"fly\""},
      {{"--plugin", plugin, "--profile", profile, "--size", "80by25", "info"}, "COLSxROWS"},
      {{"--plugin", plugin, "--profile", profile, "--keys", "Entr", "info"}, "unknown key"},
      {{"--plugin", plugin, "--profile", profile, "--panel", empty, "--current", "nope", "info"},
       "has no item \"nope\""},
      {{"--plugin", plugin, "--profile", profile, "macro", "i:x"}, "macro argument \"i:x\""},
      {{"--plugin", plugin, "--profile", profile, "cmd", "vt:file"},
       "does not start with the plugin's prefix (mini:)"},
  };
  for (const auto& c : cases) {
    const auto run = RunProgram(c.Args, dir.Path());
    EXPECT_EQ(run.Code, 2) << c.Says;
    EXPECT_TRUE(Contains(run.Err, c.Says)) << run.Err;
    EXPECT_TRUE(run.Err.starts_with("farhost: ")) << run.Err;
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
  }

  // A malformed language file beside the library.
  WriteFile(broken / "MiniRus.lng", "\xEF\xBB\xBF\"no header\"\n");
  // A language file that fails to parse stops even the "info" command, and the error names that
  // file.
  auto run = RunProgram({"--plugin", broken.string(), "--profile", profile, "info"}, dir.Path());
  EXPECT_EQ(run.Code, 2);
  EXPECT_TRUE(Contains(run.Err, "MiniRus.lng: a message comes before")) << run.Err;
}
