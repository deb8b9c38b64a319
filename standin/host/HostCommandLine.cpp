// Parsing farhost's command line and running its commands.
#include "standin/host/HostCommandLine.h"

#include <cwchar>
#include <fstream>
#include <memory>
#include <optional>
#include <unistd.h>

#include "platform/Path.h"
#include "platform/Text.h"
#include "standin/host/HostError.h"
#include "standin/host/ResultLog.h"
#include "standin/host/TerminalDisplay.h"
#include "standin/host/TerminalKeySource.h"

namespace fs = std::filesystem;

// The text --help prints, kept as one raw string so backslashes and quotes stand as typed; nothing
// ties it to the parser below, so an option or command added there must be described here as well.
std::wstring HostUsage() {
  return LR"(Usage: farhost --plugin DIR --profile DIR [OPTIONS] COMMAND [ARGS]

The stand-in host: loads the plugin folder DIR (the library and its .lng files) as the host
does and runs one command. Headless, it answers with a key script and writes a transcript of
every screen it draws to stdout; interactive (the default when standard input and output are a
terminal and no --keys is given), it draws on the terminal and reads the person's keys.

Commands:
  info              the plugin's title, description, author, version, GUID, menus, prefix
  menu [N]          open the plugin from its N-th plugin-menu entry (default 1)
  config [N]        run the N-th configuration-menu entry (default 1)
  cmd TEXT          open from the command line; TEXT includes the prefix, e.g. "vt:file.txt"
  macro ARG...      open from a macro call with these arguments (see below)
  panel             draw the active panel in --column-types (no plugin command)

Options:
  --plugin DIR      the plugin folder
  --profile DIR     the profile folder; settings are kept in DIR/PluginsData
  --lang NAME       the interface language (a .lng file's ".Language=" name), default English
  --size COLSxROWS  the screen size, default 80x25
  --keys "KEY ..."  the key script that answers boxes, dialogs and editor windows; once it
                    runs out every request gets Esc
  --panel DIR       the active panel's directory (default: the current directory)
  --current NAME    the item under the panel's cursor (default: the first, "..")
  --select NAME     a selected item of the panel; repeatable
  --column-types T  the panel's column types, e.g. "N,<VT>,S": after the command the host
                    reads the folder and asks the plugin for the content columns ("<Name>")
  --panel-mode MODE file (default), plugin-realnames or plugin (a plugin panel without real names)
  --interactive     draw on the terminal and read real keys (the terminal's size wins over
                    --size; the report viewer scrolls with Up Down PgUp PgDn Home End and
                    closes with Esc or F10)
  --headless        answer with the key script even on a terminal
  --transcript FILE interactive mode: write the transcript to FILE
  --result FILE     write what the run showed (boxes, dialogs' list rows, editor texts) to FILE
                    as tab-separated records, for scripts (a macro call's values too)
  --progress        also write what each progress box says as one line on stderr (redrawn in
                    place when stderr is a terminal)
  --help            this text

Keys: Enter Esc Tab Space BS Del Ins Home End PgUp PgDn Up Down Left Right F1..F12, a single
character, "quoted text" (typed character by character), with Ctrl+ Alt+ Shift+ RCtrl+ RAlt+
in front. A key written ~KEY is typed into the console input while the next buttonless box (a
progress box) is up, e.g. --keys "~Esc Enter" presses Esc during the operation and answers the
box that follows with Enter; ~Pause holds the console keys after it for a second
(--keys "~Pause ~Esc Enter" presses Esc a second into the operation).

Macro arguments (one per ARG, typed by a tag):
  i:5  d:1.5  b:0 b:1 b:true  s:text  mb:text (UTF-8)  n: (nil)  bin:0a0b0c (bytes in hex)
  arr:[i:1,s:x,arr:[n:]] (nested; inside, s:"a,b" quotes text with , or ])
  p: or p:ADDRESS (pointer)  panel:  err:  u: (unknown)
  an argument without a tag is a string as it stands (a file name)

Exit status: 0 when the command ran, 2 for bad input (plugin folder, language files, profile,
options) and 1 for an unexpected failure, each after one line on stderr.
)";
}

namespace {

// Accepts only a whole decimal number from 1 to 1000: "12x" fails because end stops at 'x', "0"
// fails the lower bound, and a value too large for long comes back clamped above 1000 and fails
// too. Leading spaces pass, since wcstol skips them.
int ParseCount(const std::wstring& text, const std::wstring& what) {
  wchar_t* end = nullptr;
  const long value = std::wcstol(text.c_str(), &end, 10);
  if (text.empty() || *end || value < 1 || value > 1000)
    throw EHostError(what + L" \"" + text + L"\" is not a number from 1 to 1000");
  return static_cast<int>(value);
}

} // namespace

// Options come first. The first argument that does not start with "--" is the command, and
// everything after it belongs to that command untouched. Only after that are the required options,
// the mode conflicts and the command's argument count checked, in that order.
HostCommand ParseHostCommandLine(const std::vector<std::wstring>& args) {
  HostCommand command;
  auto& o = command.Options;
  size_t i = 0;
  // Shares i with the loop: it steps i onto the value, so the loop's own ++i then moves past it.
  // An option given as the last argument has no value and is an error.
  const auto value = [&](const std::wstring& option) -> std::wstring {
    if (i + 1 >= args.size())
      throw EHostError(L"option " + option + L" needs a value");
    return args[++i];
  };
  bool havePlugin = false, haveProfile = false;
  for (; i < args.size(); ++i) {
    const std::wstring& arg = args[i];
    // Returns before any required-option check, so "farhost --help" works without --plugin or
    // --profile.
    if (arg == L"--help" || arg == L"-h") {
      command.Help = true;
      return command;
    } else if (arg == L"--plugin") {
      o.PluginFolder = PathFromText(value(arg));
      havePlugin = true;
    } else if (arg == L"--profile") {
      o.Profile = PathFromText(value(arg));
      haveProfile = true;
    } else if (arg == L"--lang") {
      o.Language = value(arg);
    } else if (arg == L"--size") {
      const std::wstring size = value(arg);
      // Splits at the first x or X: "80x25" gives 80 columns and 25 rows, while "x25" leaves empty
      // columns, which ParseCount rejects.
      const size_t x = size.find_first_of(L"xX");
      if (x == std::wstring::npos)
        throw EHostError(L"--size \"" + size + L"\" is not COLSxROWS");
      o.Width = ParseCount(size.substr(0, x), L"--size columns");
      o.Height = ParseCount(size.substr(x + 1), L"--size rows");
    } else if (arg == L"--keys") {
      o.Keys = value(arg);
      // Records that a script was given even when it is empty. Both the interactive conflict check
      // and the Auto choice in RunsInteractive go by this flag, not by the text.
      command.KeysGiven = true;
    } else if (arg == L"--interactive") {
      // --interactive and --headless overwrite each other, so whichever comes last decides.
      command.Mode = HostMode::Interactive;
    } else if (arg == L"--headless") {
      command.Mode = HostMode::Headless;
    } else if (arg == L"--transcript") {
      command.TranscriptFile = PathFromText(value(arg));
    } else if (arg == L"--progress") {
      o.ProgressOnStderr = true;
    } else if (arg == L"--result") {
      command.ResultFile = PathFromText(value(arg));
    } else if (arg == L"--panel") {
      o.PanelDirectory = PathFromText(value(arg));
    } else if (arg == L"--current") {
      o.PanelCurrent = value(arg);
    } else if (arg == L"--select") {
      o.PanelSelected.push_back(value(arg));
    } else if (arg == L"--column-types") {
      o.ColumnTypes = value(arg);
    } else if (arg == L"--panel-mode") {
      const std::wstring mode = value(arg);
      if (mode == L"file")
        o.PanelKind = PanelMode::File;
      else if (mode == L"plugin-realnames")
        o.PanelKind = PanelMode::PluginRealNames;
      else if (mode == L"plugin")
        o.PanelKind = PanelMode::PluginVirtual;
      else
        throw EHostError(L"--panel-mode \"" + mode + L"\" is not file, plugin-realnames or plugin");
    } else if (arg.starts_with(L"--")) {
      // Only arguments starting with "--" are options; anything else, including "-x", ends option
      // parsing as the command name.
      throw EHostError(L"unknown option " + arg);
    } else {
      // Leaves i on the command, which the lines below read.
      break;
    }
  }
  if (i >= args.size())
    throw EHostError(L"no command given (info, menu, config, cmd TEXT, macro ARG..., panel)");
  command.Name = args[i];
  // The command's arguments are copied as they stand, so an argument such as "--x" after the
  // command reaches macro or cmd instead of being taken as an option.
  command.Args.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
  if (!havePlugin)
    throw EHostError(L"--plugin DIR is required");
  if (!haveProfile)
    throw EHostError(L"--profile DIR is required");
  // An explicit --interactive with --keys is refused. In Auto mode a script just makes the run
  // headless (see RunsInteractive).
  if (command.Mode == HostMode::Interactive && command.KeysGiven)
    throw EHostError(L"--interactive reads real keys: it takes no --keys script");
  if (!command.TranscriptFile.empty() && command.Mode == HostMode::Headless)
    throw EHostError(L"--transcript is for interactive mode; headless runs print the transcript");
  const auto& name = command.Name;
  const size_t count = command.Args.size();
  // Checks each command's argument count. For menu and config the entry number is range-checked
  // here and its value discarded, which is why RunFarhost converts it later without checking
  // again. Macro arguments are checked in RunFarhost by ParseMacroArgs.
  if (name == L"info") {
    if (count)
      throw EHostError(L"info takes no arguments");
  } else if (name == L"menu" || name == L"config") {
    if (count > 1)
      throw EHostError(name + L" takes at most one argument (the entry number)");
    if (count)
      ParseCount(command.Args[0], name + L" entry");
  } else if (name == L"cmd") {
    if (count != 1)
      throw EHostError(L"cmd takes one argument, the command line text");
  } else if (name == L"panel") {
    if (count)
      throw EHostError(L"panel takes no arguments");
  } else if (name != L"macro") {
    throw EHostError(L"unknown command \"" + name + L"\"");
  }
  return command;
}

// info and panel always run headless, even with --interactive. Otherwise an explicit mode wins,
// and Auto is interactive only without a key script and with a terminal attached.
bool RunsInteractive(const HostCommand& command, bool terminalAttached) {
  if (command.Name == L"info" || command.Name == L"panel")
    return false;
  switch (command.Mode) {
  case HostMode::Interactive:
    return true;
  case HostMode::Headless:
    return false;
  case HostMode::Auto:
    break;
  }
  return !command.KeysGiven && terminalAttached;
}

// Parses everything before loading the plugin. It then chooses the display, opens the transcript
// and result files, builds the host, points its transcript at the right stream, loads the plugin
// and runs the command, followed by the panel columns and Finish.
int RunFarhost(const std::vector<std::wstring>& args, std::ostream& out, std::ostream& err,
               bool terminalAttached) {
  try {
    const HostCommand command = ParseHostCommandLine(args);
    if (command.Help) {
      out << WideToUtf8(HostUsage());
      return 0;
    }
    // Malformed macro arguments are bad input too: parse them before the plugin is loaded.
    const auto macroArgs =
        command.Name == L"macro" ? ParseMacroArgs(command.Args) : std::vector<MacroArg>{};
    // Declared before the host, so that the terminal is given back only after the host has
    // closed its windows and stopped reading keys.
    std::unique_ptr<TerminalDisplay> display;
    // Declared before the host, so the stream is still open while the host is destroyed and can
    // still write to it.
    std::ofstream transcript;
    if (RunsInteractive(command, terminalAttached)) {
      if (!command.TranscriptFile.empty()) {
        // Opened before the host is built, so an unwritable path fails as bad input before any
        // plugin code runs. An existing file is truncated.
        transcript.open(command.TranscriptFile, std::ios::binary | std::ios::trunc);
        if (!transcript)
          throw EHostError(L"transcript file " + PathText(command.TranscriptFile) +
                           L" cannot be written");
      }
      display = std::make_unique<TerminalDisplay>(STDIN_FILENO, STDOUT_FILENO);
    }
    std::optional<ResultLog> result;
    // Created only with --result, and declared before the host so the log outlives it.
    if (!command.ResultFile.empty())
      result.emplace(command.ResultFile);
    FarHost host(command.Options);
    if (display) {
      host.SetInteractive(std::make_unique<TerminalKeySource>(display->GetTerminal()), *display);
      // An interactive run without --transcript writes its transcript nowhere, because stdout is
      // the terminal being drawn on.
      host.GetTranscript().SetOutput(transcript.is_open() ? &transcript : nullptr);
    } else {
      // A headless run writes the transcript to out.
      host.GetTranscript().SetOutput(&out);
    }
    host.Load();
    // Turns the 1-based entry number into an index: "menu 3" gives 2, and a missing number gives
    // 0. ParseHostCommandLine has already kept the number within 1 to 1000, so subtracting one
    // never goes below zero.
    const size_t entry =
        command.Args.empty() || command.Name == L"cmd" || command.Name == L"macro"
            ? 0
            : static_cast<size_t>(std::wcstol(command.Args[0].c_str(), nullptr, 10) - 1);
    // "panel" matches none of these branches: for it only ShowPanelColumns below runs.
    if (command.Name == L"info")
      host.Info();
    else if (command.Name == L"menu")
      host.OpenFromMenu(entry);
    else if (command.Name == L"config")
      host.Configure(entry);
    else if (command.Name == L"cmd")
      host.OpenCommandLine(command.Args[0]);
    else if (command.Name == L"macro")
      host.OpenFromMacro(macroArgs);
    // Runs after every command but info. ShowPanelColumns returns at once when no --column-types
    // was given.
    if (command.Name != L"info")
      host.ShowPanelColumns();
    host.Finish();
    return 0;
  } catch (const EHostError& e) {
    // Bad input: one line on err and exit status 2.
    err << "farhost: " << WideToUtf8(e.Message()) << "\n";
    return 2;
  } catch (const std::exception& e) {
    // A fault of the host itself (out of memory, a file system error it did not expect). Caught
    // here so that the terminal of an interactive run has been given back before this line.
    err << "farhost: internal error: " << e.what() << "\n";
    // Any other std::exception means a fault of the host, exit status 1. An exception not derived
    // from std::exception is not caught here.
    return 1;
  }
}
