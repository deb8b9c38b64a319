// The host window and the console: size, title, pending keys, and saving and redrawing the screen.
#pragma once

#include <string>

#include "framework/FarModule.h"
#include "framework/far3/Far3.h"

class TFarScreen : public TFarCommonModule {
public:
  // The host's console rectangle (right and bottom inclusive); 80 by 25 when the host cannot
  // tell.
  static SMALL_RECT FarRect();
  static int Width();
  static int Height();

  // The handle puts the whole screen back once given to RestoreSaved.
  static HANDLE SaveAll();
  // Restores and releases Handle, then sets it to INVALID_HANDLE_VALUE, so that a second call with
  // the same variable does nothing.
  static void RestoreSaved(HANDLE& Handle);
  static void Redraw();

  static std::wstring GetConsoleTitle();
  static void SetConsoleTitle(const std::wstring& Text);

  // Takes one input event off the console queue and gives it when it is a key event. Without
  // Wait, an empty queue gives false at once; an event of another kind is consumed and gives
  // false.
  static bool ReadKey(KEY_EVENT_RECORD& KeyEvent, bool Wait);
};
