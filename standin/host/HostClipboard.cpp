// The host's clipboard as the stand-in keeps it: in the transcript, where tests read it, and as a
// note on the screen.
#include "standin/host/FarHost.h"

BOOL FarHost::CopyToClipboard(FARCLIPBOARD_TYPE, const wchar_t* data) {
  // A null text empties the clipboard, as the host's does; the type only tells how a paste
  // reads the text, and the stand-in has no paste.
  FTranscript.Note(L"clipboard: " + std::wstring(data ? data : L""));
  // The stand-in's clipboard is nowhere a person could paste from: the text is shown instead.
  if (data && *data)
    ShowNote(L"Copied: " + std::wstring(data));
  return TRUE;
}
