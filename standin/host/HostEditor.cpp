// The host's editor: a window that shows a file's text, kept open until the host closes it.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>

#include "platform/Path.h"
#include "platform/Text.h"
#include "standin/host/EditorWindow.h"
#include "standin/host/FarHost.h"
#include "standin/host/FileBytes.h"
#include "standin/host/ResultLog.h"

namespace fs = std::filesystem;

std::vector<std::wstring> DecodeEditorText(const std::string& bytes, uintptr_t codePage) {
  std::wstring text;
  std::string_view view(bytes);
  bool utf16 = false, bigEndian = false;
  if (view.starts_with("\xEF\xBB\xBF"))
    view.remove_prefix(3);
  else if (view.starts_with("\xFF\xFE")) {
    view.remove_prefix(2);
    utf16 = true;
  } else if (view.starts_with("\xFE\xFF")) {
    view.remove_prefix(2);
    utf16 = bigEndian = true;
  } else if (codePage == CP_UTF16LE || codePage == CP_UTF16BE) {
    utf16 = true;
    bigEndian = codePage == CP_UTF16BE;
  }
  if (utf16) {
    for (size_t i = 0; i + 1 < view.size(); i += 2) {
      const auto b0 = static_cast<unsigned char>(view[i]);
      const auto b1 = static_cast<unsigned char>(view[i + 1]);
      text.push_back(static_cast<wchar_t>(bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0)));
    }
  } else {
    text = Utf8ToWide(view);
  }
  std::vector<std::wstring> lines;
  std::wstring line;
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t ch = text[i];
    if (ch == L'\r' || ch == L'\n') {
      if (ch == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
        ++i;
      lines.push_back(line);
      line.clear();
    } else if (ch == L'\t') {
      line.append(8 - line.size() % 8, L' ');
    } else {
      line.push_back(ch);
    }
  }
  if (!line.empty() || lines.empty())
    lines.push_back(line);
  return lines;
}

void FarHost::DrawEditor(const EditorWindow& window) {
  auto& s = FScreen;
  s.Fill(window.X1, window.Y1, window.X2, window.Y2, L' ', CellColor::Editor);
  s.Fill(window.X1, window.Y1, window.X2, window.Y1, L' ', CellColor::EditorTitle);
  s.Text(window.X1, window.Y1, window.Title, CellColor::EditorTitle);
  const int rows = window.Y2 - window.Y1;
  for (int row = 0; row < rows && window.TopLine + static_cast<size_t>(row) < window.Lines.size();
       ++row) {
    const auto& line = window.Lines[window.TopLine + static_cast<size_t>(row)];
    const auto width = static_cast<size_t>(window.X2 - window.X1 + 1);
    if (window.LeftColumn < line.size())
      s.Text(window.X1, window.Y1 + 1 + row, line.substr(window.LeftColumn, width),
             CellColor::Editor);
  }
}

void FarHost::CloseEditor(size_t index, const std::wstring& why) {
  if (index >= FEditors.size())
    return;
  std::unique_ptr<EditorWindow> window = std::move(FEditors[index]);
  FEditors.erase(FEditors.begin() + static_cast<std::ptrdiff_t>(index));
  RedrawAll();
  DrawEditor(*window);
  Step(L"editor window \"" + window->Title + L"\" (" + why + L")");
  std::error_code error;
  const fs::path path = PathFromText(window->FileName);
  if (window->Flags & (EF_DELETEONCLOSE | EF_DELETEONLYFILEONCLOSE)) {
    fs::remove(path, error);
    // EF_DELETEONCLOSE also takes the folder when the file was the last thing in it.
    if (window->Flags & EF_DELETEONCLOSE && !(window->Flags & EF_DELETEONLYFILEONCLOSE))
      fs::remove(path.parent_path(), error);
    FTranscript.Note(L"editor closed, file " + window->FileName +
                     (fs::exists(path) ? L" kept" : L" deleted"));
  } else {
    FTranscript.Note(L"editor closed, file " + window->FileName + L" kept");
  }
  RedrawAll();
}

intptr_t FarHost::Editor(const wchar_t* fileName, const wchar_t* title, intptr_t x1, intptr_t y1,
                         intptr_t x2, intptr_t y2, EDITOR_FLAGS flags, intptr_t, intptr_t,
                         uintptr_t codePage) {
  if (!fileName || !*fileName)
    return EEC_OPEN_ERROR;
  const std::optional<std::string> bytes = ReadFileBytes(PathFromText(fileName));
  if (!bytes)
    return EEC_OPEN_ERROR;
  auto window = std::make_unique<EditorWindow>();
  window->Id = FNextEditorId++;
  window->FileName = fileName;
  window->Title = title && *title ? title : fileName;
  window->Lines = DecodeEditorText(*bytes, codePage);
  if (ResultLog* log = ResultLog::Current())
    log->Editor(window->Title, window->Lines);
  window->Flags = flags;
  window->CodePage = codePage;
  const int w = FScreen.Width(), h = FScreen.Height();
  window->X1 = x1 < 0 ? 0 : static_cast<int>(std::min<intptr_t>(x1, w - 1));
  window->Y1 = y1 < 0 ? 0 : static_cast<int>(std::min<intptr_t>(y1, h - 1));
  window->X2 = x2 < 0 || x2 >= w ? w - 1 : static_cast<int>(x2);
  window->Y2 = y2 < 0 || y2 >= h ? h - 1 : static_cast<int>(y2);
  if (window->X2 < window->X1 || window->Y2 < window->Y1)
    return EEC_OPEN_ERROR;
  // While a modal window (a dialog, a box) is open the host clears EF_NONMODAL: the editor is
  // modal and this call returns only once it is closed.
  if (!FWindows.empty())
    flags &= ~EF_NONMODAL;
  window->Flags = flags;
  // What the host keeps of the file after the editor: its name in the edit history and its
  // position in the position cache, unless the plugin asked otherwise.
  FTranscript.Note(L"editor " + std::wstring(flags & EF_NONMODAL ? L"non-modal" : L"modal") +
                   L", " + (flags & EF_DISABLEHISTORY ? L"not added to" : L"added to") +
                   L" the edit history, position " +
                   (flags & EF_DISABLESAVEPOS ? L"not saved" : L"saved"));
  const ScreenPatch under = FScreen.Save(0, 0, -1, -1);
  DrawEditor(*window);
  // The editor names its file in the console title whatever title the plugin gave the window
  // (far/fileedit.cpp, ShowConsoleTitle).
  ShowTitle(L"edit " + PathFileName(window->FileName));
  Step(L"editor window \"" + window->Title + L"\" opened");
  if (flags & EF_NONMODAL) {
    // A non-modal editor stays open as a window of its own; the call returns at once.
    FEditors.push_back(std::move(window));
    FScreen.Restore(under);
    return EEC_MODIFIED;
  }
  // Modal: the user reads and leaves with Esc or F10; this editor changes nothing.
  FEditors.push_back(std::move(window));
  if (FDisplay) {
    // A person reads it in the viewer, which closes it.
    ViewEditor(FEditors.size() - 1);
    FScreen.Restore(under);
    return EEC_NOT_MODIFIED;
  }
  for (;;) {
    const INPUT_RECORD key = NextKey();
    if (key.EventType == KEY_EVENT && key.Event.KeyEvent.bKeyDown &&
        (key.Event.KeyEvent.wVirtualKeyCode == VK_ESCAPE ||
         key.Event.KeyEvent.wVirtualKeyCode == VK_F10))
      break;
  }
  CloseEditor(FEditors.size() - 1, L"closed by the user");
  FScreen.Restore(under);
  return EEC_NOT_MODIFIED;
}

intptr_t FarHost::EditorControl(intptr_t editorId, EDITOR_CONTROL_COMMANDS command, intptr_t,
                                void* param2) {
  EditorWindow* window = nullptr;
  size_t index = 0;
  for (size_t i = 0; i < FEditors.size(); ++i)
    if (editorId == CURRENT_EDITOR ? i + 1 == FEditors.size() : FEditors[i]->Id == editorId) {
      window = FEditors[i].get();
      index = i;
    }
  if (!window)
    return FALSE;
  switch (command) {
  case ECTL_GETINFO: {
    auto* info = static_cast<EditorInfo*>(param2);
    // Older plugins pass the record without the window areas; the host accepts them.
    constexpr size_t minimum = offsetof(EditorInfo, CodePage) + sizeof(uintptr_t);
    if (!info || info->StructSize < minimum)
      return FALSE;
    const size_t size = info->StructSize;
    EditorInfo filled{};
    filled.StructSize = size;
    filled.EditorID = window->Id;
    filled.WindowSizeX = window->X2 - window->X1 + 1;
    filled.WindowSizeY = window->Y2 - window->Y1 + 1;
    filled.TotalLines = static_cast<intptr_t>(window->Lines.size());
    filled.TabSize = 8;
    filled.CodePage = window->CodePage;
    filled.WindowArea = {window->X1, window->Y1, window->X2, window->Y2};
    filled.ClientArea = {window->X1, window->Y1 + 1, window->X2, window->Y2};
    std::memcpy(info, &filled, std::min(size, sizeof(EditorInfo)));
    return TRUE;
  }
  case ECTL_QUIT:
    CloseEditor(index, L"closed by the plugin");
    return TRUE;
  default:
    return FALSE;
  }
}
