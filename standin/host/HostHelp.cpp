// The host's help viewer: ShowHelp, and F1 in the plugin's boxes and dialogs.
#include <algorithm>

#include "platform/Path.h"
#include "standin/host/FarHost.h"
#include "standin/host/HelpFile.h"
#include "standin/host/HostError.h"
#include "standin/host/KeyScript.h"

namespace fs = std::filesystem;

namespace {

// Where a topic name given as "<folder/>Topic" (the host's full form) points.
struct TopicReference {
  std::optional<fs::path> Folder;
  std::wstring Name;
};

// Splits the host's full topic form: "<docs>Intro" gives the folder read from "docs" and the name
// "Intro". A text with "<" but no ">" is kept whole, "<" included, as the name. "<docs>" gives an
// empty name, which ShowHelp turns into "Contents" and ShowPluginHelp passes on unchanged.
TopicReference ReadTopicReference(const std::wstring& topic) {
  if (topic.starts_with(L"<")) {
    const size_t close = topic.find(L'>');
    // The folder text runs from after "<" up to ">", so its length is close - 1; "<>Intro" gives
    // an empty folder text.
    if (close != std::wstring::npos)
      return {PathFromText(topic.substr(1, close - 1)), topic.substr(close + 1)};
  }
  return {std::nullopt, topic};
}

} // namespace

BOOL FarHost::ShowHelp(const wchar_t* moduleName, const wchar_t* topic, FARHELPFLAGS) {
  // A null or empty topic opens "Contents".
  const TopicReference reference = ReadTopicReference(topic && *topic ? topic : L"Contents");
  fs::path folder;
  // The folder comes first from the topic, then from the module name, then from the plugin's
  // folder.
  if (reference.Folder) {
    folder = *reference.Folder;
  } else if (moduleName && *moduleName) {
    // The module's own help, or a help file or a folder of them named directly.
    const fs::path named = PathFromText(moduleName);
    std::error_code error;
    // The error_code form does not throw on a missing or unreadable path; is_directory then
    // answers false and the parent is used, so "/p/plug.so" gives "/p".
    folder = fs::is_directory(named, error) ? named : named.parent_path();
  } else {
    folder = FOptions.PluginFolder;
  }
  // Returns TRUE only once a viewer has run and been closed; every failure is only a transcript
  // note.
  return OpenHelp(folder, reference.Name.empty() ? L"Contents" : reference.Name) ? TRUE : FALSE;
}

void FarHost::ShowPluginHelp(const std::wstring& topic) {
  // An empty topic (F1 in a box given no help topic) opens nothing.
  if (topic.empty())
    return;
  if (topic.starts_with(L":")) {
    FTranscript.Note(L"host: help topic " + topic + L" is the host's own help, which this " +
                     L"stand-in does not have");
    return;
  }
  const TopicReference reference = ReadTopicReference(topic);
  // Unlike ShowHelp, an empty name is not replaced by "Contents", so "<docs>" ends in a "not
  // found" note.
  OpenHelp(reference.Folder.value_or(FOptions.PluginFolder), reference.Name);
}

bool FarHost::OpenHelp(const fs::path& folder, const std::wstring& topic) {
  std::optional<HelpFile> file;
  try {
    // The file is chosen by the host's language option; an EHostError from the choice becomes a
    // note and a false result.
    file = SelectHelpFile(folder, FOptions.Language);
  } catch (const EHostError& e) {
    FTranscript.Note(L"host: " + e.Message());
    return false;
  }
  if (!file) {
    FTranscript.Note(L"host: no help file (*.hlf) in " + PathText(folder));
    return false;
  }
  // The topic is checked here because RunHelp dereferences Find's result without checking it.
  if (!file->Find(topic)) {
    FTranscript.Note(L"host: help topic \"" + topic + L"\" not found in " +
                     PathText(file->Path.filename()));
    return false;
  }
  RunHelp(*file, topic);
  return true;
}

// The topic is taken by value because following links and going back reassign it.
void FarHost::RunHelp(const HelpFile& file, std::wstring topic) {
  // The whole screen is saved so that closing the viewer restores what lay under it.
  const ScreenPatch under = FScreen.Save(0, 0, -1, -1);
  std::vector<std::wstring> history;
  HelpView view;
  size_t top = 0;
  int selected = -1;
  // Rows inside the frame, at least one: a height of 25 gives 23 rows.
  const auto rows = [this] { return static_cast<size_t>(std::max(FScreen.Height() - 2, 1)); };
  const auto layout = [&] {
    // Text width leaves the frame and one blank column on each side, since text starts at column
    // 2: a width of 80 gives 76.
    const auto width = static_cast<size_t>(std::max(FScreen.Width() - 4, 1));
    try {
      // A topic that fails to lay out becomes a one-row page whose link entries are all -1, so
      // nothing on it can be highlighted.
      view = LayoutHelpTopic(*file.Find(topic), file.WrapMark, width);
    } catch (const EHostError& e) {
      view = HelpView{};
      view.Title = topic;
      const std::wstring text = L"bad help topic: " + e.Message();
      view.Rows.push_back({text, std::vector<int>(text.size(), -1)});
    }
  };
  // Returns the first row holding any character of the link, or row 0 when no row does.
  const auto rowOfLink = [&view](int link) {
    for (size_t r = 0; r < view.Rows.size(); ++r)
      if (std::find(view.Rows[r].Link.begin(), view.Rows[r].Link.end(), link) !=
          view.Rows[r].Link.end())
        return r;
    return size_t{0};
  };
  const auto open = [&](const std::wstring& name) {
    // Uses the name as the file stores it, so the title, the steps and the history all use that
    // spelling.
    topic = file.Find(name)->Name;
    layout();
    top = 0;
    // The first link is selected only when it lies on the first page; otherwise nothing is, and
    // Enter does nothing until Tab.
    selected = view.Links.empty() || rowOfLink(0) >= rows() ? -1 : 0;
  };
  const auto draw = [&] {
    auto& s = FScreen;
    const int w = s.Width(), h = s.Height();
    s.Fill(0, 0, w - 1, h - 1, L' ', CellColor::Box);
    s.Frame(0, 0, w - 1, h - 1, BoxStyle::Double, CellColor::Box, view.Title);
    for (size_t r = 0; r < rows() && top + r < view.Rows.size(); ++r) {
      const HelpRow& row = view.Rows[top + r];
      for (size_t c = 0; c < row.Text.size() && static_cast<int>(c) < w - 4; ++c)
        s.Put(2 + static_cast<int>(c), 1 + static_cast<int>(r), row.Text[c],
              selected >= 0 && row.Link[c] == selected ? CellColor::BoxFocus : CellColor::Box);
    }
  };
  // The registered window lets a redraw of all windows repaint the viewer.
  const int window = PushWindow([&](CellScreen&) { draw(); });
  open(topic);
  const auto step = [&](const std::wstring& what) {
    draw();
    Step(L"help topic \"" + topic + L"\" (" + PathText(file.Path.filename()) + L")" + what);
  };
  step(L"");
  for (;;) {
    const INPUT_RECORD key = NextKey();
    // A resize lays the topic out again at the new width; top and the selected link are kept as
    // they were.
    if (key.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      layout();
      step(L", resized");
      continue;
    }
    if (key.EventType != KEY_EVENT || !key.Event.KeyEvent.bKeyDown)
      continue;
    const WORD vk = key.Event.KeyEvent.wVirtualKeyCode;
    const bool shift = key.Event.KeyEvent.dwControlKeyState & SHIFT_PRESSED;
    // The highest top row that still fills the page: 50 rows with 23 visible gives 27.
    const size_t lastTop = view.Rows.size() > rows() ? view.Rows.size() - rows() : 0;
    const int links = static_cast<int>(view.Links.size());
    if (vk == VK_ESCAPE || vk == VK_F10)
      break;
    switch (vk) {
    case VK_UP:
      // Stops at zero instead of wrapping the unsigned row number.
      top -= top > 0 ? 1 : 0;
      break;
    case VK_DOWN:
      top = std::min(top + 1, lastTop);
      break;
    case VK_PRIOR:
      top -= std::min(top, rows());
      break;
    case VK_NEXT:
      top = std::min(top + rows(), lastTop);
      break;
    case VK_HOME:
      top = 0;
      break;
    case VK_END:
      top = lastTop;
      break;
    case VK_TAB:
      if (links > 0) {
        selected =
            selected < 0 ? (shift ? links - 1 : 0) : (selected + (shift ? links - 1 : 1)) % links;
        const size_t row = rowOfLink(selected);
        // A link off the page scrolls to the top of the page, capped at lastTop.
        if (row < top || row >= top + rows())
          top = std::min(row, lastTop);
      }
      break;
    case VK_RETURN:
      // Only a link whose target exists in the file is followed; the current topic is kept for
      // Backspace.
      if (selected >= 0 && file.Find(view.Links[static_cast<size_t>(selected)])) {
        history.push_back(topic);
        open(view.Links[static_cast<size_t>(selected)]);
      }
      break;
    case VK_BACK:
      if (!history.empty()) {
        // Opens before popping: open takes a reference to history.back(), which pop_back would
        // destroy.
        open(history.back());
        history.pop_back();
      }
      break;
    default:
      break;
    }
    // Every key, handled or not, redraws the page and records a step.
    step(L", key " + KeyName(key));
  }
  // The window is removed before the saved screen is put back.
  PopWindow(window);
  FScreen.Restore(under);
  Step(L"help closed");
}
