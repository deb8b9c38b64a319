// The host's clipboard as the stand-in keeps it: in the transcript, where tests read it.
#include "standin/host/FarHost.h"

BOOL FarHost::CopyToClipboard(FARCLIPBOARD_TYPE, const wchar_t* data) {
  // A null text empties the clipboard, as the host's does; the type only tells how a paste
  // reads the text, and the stand-in has no paste.
  FTranscript.Note(L"clipboard: " + std::wstring(data ? data : L""));
  return TRUE;
}
