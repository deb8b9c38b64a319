// Parsing farhost's command line and running its commands.
#include "standin/host/HostCommandLine.h"

#include <cwchar>

#include "platform/Text.h"
#include "standin/host/HostError.h"

namespace fs = std::filesystem;

std::wstring HostUsage() {
  return LR"(Usage: farhost --plugin DIR --profile DIR [OPTIONS] COMMAND [ARGS]

The stand-in host: loads the plugin folder DIR (the library and its .lng files) as the host
does, runs one command headless, and writes a transcript of every screen it draws to stdout.

Commands:
  info              the plugin's title, description, author, version, GUID, menus, prefix
  menu [N]          open the plugin from its N-th plugin-menu entry (default 1)
  config [N]        run the N-th configuration-menu entry (default 1)
  cmd TEXT          open from the command line; TEXT includes the prefix, e.g. "vt:file.txt"
  macro ARG...      open from a macro call with these arguments (see below)

Options:
  --plugin DIR      the plugin folder
  --profile DIR     the profile folder; settings are kept in DIR/PluginsData
  --lang NAME       the interface language (a .lng file's ".Language=" name), default English
  --size COLSxROWS  the screen size, default 80x25
  --keys "KEY ..."  the key script that answers boxes, dialogs and editor windows; once it
                    runs out every request gets Esc
  --panel DIR       the active panel's directory (default: the current directory)
  --current NAME    the item under the panel's cursor (default: the first, "..")
  --panel-mode MODE file (default), plugin-realnames or plugin (a plugin panel without real names)
  --help            this text

Keys: Enter Esc Tab Space BS Del Ins Home End PgUp PgDn Up Down Left Right F1..F12, a single
character, "quoted text" (typed character by character), with Ctrl+ Alt+ Shift+ RCtrl+ RAlt+
in front. A key written ~KEY is typed into the console input while the next buttonless box (a
progress box) is up, e.g. --keys "~Esc Enter" presses Esc during the operation and answers the
box that follows with Enter.

Macro arguments (one per ARG, typed by a tag):
  i:5  d:1.5  b:0 b:1 b:true  s:text  n: (nil)  bin:0a0b0c (bytes in hex)
  arr:[i:1,s:x,arr:[n:]] (nested; inside, s:"a,b" quotes text with , or ])
  p: or p:ADDRESS (pointer)  panel:  err:  u: (unknown)
  an argument without a tag is a string as it stands (a file name)

Exit status: 0 when the command ran, 2 for bad input (plugin folder, language files, profile,
options) after one line on stderr.
)";
}

namespace {

int ParseCount(const std::wstring& text, const std::wstring& what) {
  wchar_t* end = nullptr;
  const long value = std::wcstol(text.c_str(), &end, 10);
  if (text.empty() || *end || value < 1 || value > 1000)
    throw EHostError(what + L" \"" + text + L"\" is not a number from 1 to 1000");
  return static_cast<int>(value);
}

} // namespace

HostCommand ParseHostCommandLine(const std::vector<std::wstring>& args) {
  HostCommand command;
  auto& o = command.Options;
  size_t i = 0;
  const auto value = [&](const std::wstring& option) -> std::wstring {
    if (i + 1 >= args.size())
      throw EHostError(L"option " + option + L" needs a value");
    return args[++i];
  };
  bool havePlugin = false, haveProfile = false;
  for (; i < args.size(); ++i) {
    const std::wstring& arg = args[i];
    if (arg == L"--help" || arg == L"-h") {
      command.Help = true;
      return command;
    } else if (arg == L"--plugin") {
      o.PluginFolder = fs::path(WideToUtf8(value(arg)));
      havePlugin = true;
    } else if (arg == L"--profile") {
      o.Profile = fs::path(WideToUtf8(value(arg)));
      haveProfile = true;
    } else if (arg == L"--lang") {
      o.Language = value(arg);
    } else if (arg == L"--size") {
      const std::wstring size = value(arg);
      const size_t x = size.find_first_of(L"xX");
      if (x == std::wstring::npos)
        throw EHostError(L"--size \"" + size + L"\" is not COLSxROWS");
      o.Width = ParseCount(size.substr(0, x), L"--size columns");
      o.Height = ParseCount(size.substr(x + 1), L"--size rows");
    } else if (arg == L"--keys") {
      o.Keys = value(arg);
    } else if (arg == L"--panel") {
      o.PanelDirectory = fs::path(WideToUtf8(value(arg)));
    } else if (arg == L"--current") {
      o.PanelCurrent = value(arg);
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
      throw EHostError(L"unknown option " + arg);
    } else {
      break;
    }
  }
  if (i >= args.size())
    throw EHostError(L"no command given (info, menu, config, cmd TEXT, macro ARG...)");
  command.Name = args[i];
  command.Args.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
  if (!havePlugin)
    throw EHostError(L"--plugin DIR is required");
  if (!haveProfile)
    throw EHostError(L"--profile DIR is required");
  const auto& name = command.Name;
  const size_t count = command.Args.size();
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
  } else if (name != L"macro") {
    throw EHostError(L"unknown command \"" + name + L"\"");
  }
  return command;
}

int RunFarhost(const std::vector<std::wstring>& args, std::ostream& out, std::ostream& err) {
  try {
    const HostCommand command = ParseHostCommandLine(args);
    if (command.Help) {
      out << WideToUtf8(HostUsage());
      return 0;
    }
    // Malformed macro arguments are bad input too: parse them before the plugin is loaded.
    const auto macroArgs =
        command.Name == L"macro" ? ParseMacroArgs(command.Args) : std::vector<MacroArg>{};
    FarHost host(command.Options);
    host.GetTranscript().SetOutput(&out);
    host.Load();
    const size_t entry =
        command.Args.empty() || command.Name == L"cmd" || command.Name == L"macro"
            ? 0
            : static_cast<size_t>(std::wcstol(command.Args[0].c_str(), nullptr, 10) - 1);
    if (command.Name == L"info")
      host.Info();
    else if (command.Name == L"menu")
      host.OpenFromMenu(entry);
    else if (command.Name == L"config")
      host.Configure(entry);
    else if (command.Name == L"cmd")
      host.OpenCommandLine(command.Args[0]);
    else
      host.OpenFromMacro(macroArgs);
    host.Finish();
    return 0;
  } catch (const EHostError& e) {
    err << "farhost: " << WideToUtf8(e.Message()) << "\n";
    return 2;
  } catch (const std::exception& e) {
    // A fault of the host itself (out of memory, a file system error it did not expect).
    err << "farhost: internal error: " << e.what() << "\n";
    return 1;
  }
}
