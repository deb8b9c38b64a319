// The host window and the console: size, title, pending keys, and saving and redrawing the screen.
#include "framework/FarScreen.h"

#include "platform/Console.h"

// When AdvControl answers 0 the host gave no rectangle, and the fallback 0,0 to 79,24 describes an
// 80 by 25 window with inclusive edges.
SMALL_RECT TFarScreen::FarRect() {
  SMALL_RECT Rect{};
  if (StartupInfo().AdvControl(PluginGuidPtr(), ACTL_GETFARRECT, 0, &Rect) == 0)
    Rect = SMALL_RECT{0, 0, 79, 24};
  return Rect;
}

// Edges are inclusive, so a rectangle from 0 to 79 gives 80 columns.
int TFarScreen::Width() {
  const SMALL_RECT Rect = FarRect();
  return Rect.Right - Rect.Left + 1;
}

int TFarScreen::Height() {
  const SMALL_RECT Rect = FarRect();
  return Rect.Bottom - Rect.Top + 1;
}

HANDLE TFarScreen::SaveAll() {
  return StartupInfo().SaveScreen(0, 0, -1, -1);
}

void TFarScreen::RestoreSaved(HANDLE& Handle) {
  if (Handle == INVALID_HANDLE_VALUE)
    return;
  StartupInfo().RestoreScreen(Handle);
  Handle = INVALID_HANDLE_VALUE;
}

void TFarScreen::Redraw() {
  StartupInfo().AdvControl(PluginGuidPtr(), ACTL_REDRAWALL, 0, nullptr);
}

std::wstring TFarScreen::GetConsoleTitle() {
  wchar_t Buffer[261] = {};
  const std::size_t Length = Console::GetTitle(Buffer, std::size(Buffer));
  return std::wstring(Buffer, Length);
}

void TFarScreen::SetConsoleTitle(const std::wstring& Text) {
  Console::SetTitle(Text.c_str());
}

bool TFarScreen::ReadKey(KEY_EVENT_RECORD& KeyEvent, bool Wait) {
  INPUT_RECORD Record{};
  // Without Wait, an empty queue is answered by the peek before anything is read.
  if (!Wait && !Console::PeekInput(Record))
    return false;
  if (!Console::ReadInput(Record, Wait))
    return false;
  // The event has already been taken off the queue here, so a non-key event is lost to the caller.
  if (Record.EventType != KEY_EVENT)
    return false;
  KeyEvent = Record.Event.KeyEvent;
  return true;
}
