// The host's GetMsg and Message: language-file texts and message boxes answered from the keys.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Text.h"
#include "platform/posix/console/VtConsole.h"
#include "standin/host/FarHost.h"
#include "standin/host/MessageBox.h"
#include "standin/host/ProgressLine.h"
#include "standin/host/ResultLog.h"

const wchar_t* FarHost::GetMsg(const GUID* pluginId, intptr_t msgId) {
  if (!IsPluginGuid(pluginId))
    return nullptr;
  if (!FLanguage || msgId < 0 || static_cast<size_t>(msgId) >= FLanguage->Messages.size()) {
    // The real host complains about a bad language file and answers with an empty text.
    FTranscript.Note(L"host: bad language file: message " + std::to_wstring(msgId) +
                     L" requested, the file has " +
                     std::to_wstring(FLanguage ? FLanguage->Messages.size() : 0));
    return L"";
  }
  return FLanguage->Messages[static_cast<size_t>(msgId)].c_str();
}

namespace {

std::vector<std::wstring> StandardButtons(FARMESSAGEFLAGS flags) {
  switch (flags & 0x70000ULL) {
  case FMSG_MB_OK:
    return {L"&Ok"};
  case FMSG_MB_OKCANCEL:
    return {L"&Ok", L"&Cancel"};
  case FMSG_MB_ABORTRETRYIGNORE:
    return {L"&Abort", L"&Retry", L"&Ignore"};
  case FMSG_MB_YESNO:
    return {L"&Yes", L"&No"};
  case FMSG_MB_YESNOCANCEL:
    return {L"&Yes", L"&No", L"&Cancel"};
  case FMSG_MB_RETRYCANCEL:
    return {L"&Retry", L"&Cancel"};
  default:
    return {};
  }
}

} // namespace

intptr_t FarHost::Message(const GUID*, FARMESSAGEFLAGS flags, const wchar_t* helpTopic,
                          const wchar_t* const* items, size_t itemsNumber, intptr_t buttonsNumber) {
  if (!items)
    return -1;
  std::vector<std::wstring> lines;
  if (flags & FMSG_ALLINONE) {
    // One text with the lines separated by '\n'.
    const std::wstring all = reinterpret_cast<const wchar_t*>(items);
    size_t start = 0;
    for (;;) {
      const size_t end = all.find(L'\n', start);
      lines.push_back(all.substr(start, end == std::wstring::npos ? end : end - start));
      if (end == std::wstring::npos)
        break;
      start = end + 1;
    }
  } else {
    for (size_t i = 0; i < itemsNumber; ++i)
      lines.push_back(items[i] ? items[i] : L"");
  }
  MessageBoxModel model;
  auto standard = StandardButtons(flags);
  size_t buttons = 0;
  if (!standard.empty()) {
    if (lines.empty())
      return -1;
  } else {
    // The host shows nothing for fewer than two lines.
    if (lines.size() < 2)
      return -1;
    buttons = buttonsNumber < 0 ? 0 : static_cast<size_t>(buttonsNumber);
    buttons = std::min(buttons, lines.size() - 1);
  }
  model.Title = lines.front();
  model.Body.assign(lines.begin() + 1, lines.end() - static_cast<std::ptrdiff_t>(buttons));
  model.Buttons.assign(lines.end() - static_cast<std::ptrdiff_t>(buttons), lines.end());
  if (!standard.empty())
    model.Buttons = standard;
  if (flags & FMSG_ERRORTYPE) {
    // The system's error text is the one text the host wraps itself, at blanks.
    const std::wstring error = Utf8ToWide(std::strerror(errno));
    const size_t width = static_cast<size_t>(std::max(FScreen.Width() - 11, 10));
    std::wstring line;
    size_t start = 0;
    while (start < error.size()) {
      size_t end = error.find(L' ', start);
      if (end == std::wstring::npos)
        end = error.size();
      const std::wstring word = error.substr(start, end - start);
      if (!line.empty() && line.size() + 1 + word.size() > width) {
        model.Body.push_back(line);
        line.clear();
      }
      line += (line.empty() ? L"" : L" ") + word;
      start = end + 1;
    }
    model.Body.push_back(line);
  }
  model.Warning = flags & FMSG_WARNING;
  model.LeftAlign = flags & FMSG_LEFTALIGN;

  const std::wstring kind = std::wstring(model.Warning ? L"warning box" : L"message box");
  // Like every dialog, the box puts its title (or its first line) in the console title.
  const std::wstring titleText =
      !model.Title.empty() || model.Body.empty() ? model.Title : model.Body.front();
  if (model.Buttons.empty()) {
    // A box without buttons stays on the screen and the call returns at once: this is how
    // progress is shown, and the moment keys typed during the operation reach the console.
    FlushDuringOperation();
    if (FProgressLine)
      FProgressLine->Show(model.Body);
    DrawMessageBox(FScreen, model);
    ShowTitle(titleText);
    Step(kind + L" without buttons" +
         std::wstring(flags & FMSG_KEEPBACKGROUND ? L", redrawn in place" : L""));
    TypeAhead();
    // No button was chosen: the host's answer is the one for a dismissed box.
    return -1;
  }

  // A box that waits for an answer first throws away every key typed before it
  // (far/message.cpp, FlushInputBuffer): an answer is never taken from keys meant for something
  // else.
  size_t flushed = 0;
  for (INPUT_RECORD record{}; VtConsoleReadInput(&record, 0) != 0;)
    ++flushed;
  if (flushed > 0)
    FTranscript.Note(L"host: " + std::to_wstring(flushed) +
                     L" input records typed before the box were flushed");
  if (FProgressLine)
    FProgressLine->Clear();
  const ScreenPatch under = FScreen.Save(0, 0, -1, -1);
  const int window = PushWindow([&model](CellScreen& screen) { DrawMessageBox(screen, model); });
  ShowTitle(titleText);
  const auto focusName = [&] {
    return StripHotkey(model.Buttons[static_cast<size_t>(model.Focus)]);
  };
  DrawMessageBox(FScreen, model);
  Step(kind + L", focus on \"" + focusName() + L"\"");
  intptr_t result = -1;
  const int count = static_cast<int>(model.Buttons.size());
  for (;;) {
    const INPUT_RECORD key = NextKey();
    if (key.EventType != KEY_EVENT || !key.Event.KeyEvent.bKeyDown)
      continue;
    const auto& k = key.Event.KeyEvent;
    const bool shift = k.dwControlKeyState & SHIFT_PRESSED;
    bool done = false;
    if (k.wVirtualKeyCode == VK_ESCAPE || k.wVirtualKeyCode == VK_F10) {
      result = -1;
      done = true;
    } else if (k.wVirtualKeyCode == VK_RETURN || k.wVirtualKeyCode == VK_SPACE) {
      result = model.Focus;
      done = true;
    } else if (k.wVirtualKeyCode == VK_F1) {
      ShowPluginHelp(helpTopic ? helpTopic : L"");
    } else if (k.wVirtualKeyCode == VK_RIGHT || (k.wVirtualKeyCode == VK_TAB && !shift)) {
      model.Focus = (model.Focus + 1) % count;
    } else if (k.wVirtualKeyCode == VK_LEFT || (k.wVirtualKeyCode == VK_TAB && shift)) {
      model.Focus = (model.Focus + count - 1) % count;
    } else if (k.uChar.UnicodeChar > L' ') {
      const int hot = FindHotkey(model.Buttons, k.uChar.UnicodeChar);
      if (hot >= 0) {
        model.Focus = hot;
        result = hot;
        done = true;
      }
    }
    if (done) {
      FTranscript.Note(
          L"key " + KeyName(key) + L": " +
          (result < 0 ? std::wstring(L"box dismissed (-1)")
                      : L"button \"" + focusName() + L"\" (" + std::to_wstring(result) + L")"));
      break;
    }
    DrawMessageBox(FScreen, model);
    Step(L"key " + KeyName(key) + L", focus on \"" + focusName() + L"\"");
  }
  PopWindow(window);
  FScreen.Restore(under);
  if (ResultLog* log = ResultLog::Current())
    log->Box(model.Warning, model.Body, model.Buttons.size(), result);
  return result;
}
