// The host's clipboard through its standard functions.
#include "framework/FarClipboard.h"

bool TFarClipboard::Copy(const std::wstring& Text) {
  const PluginStartupInfo& Info = StartupInfo();
  if (Info.FSF == nullptr || Info.FSF->CopyToClipboard == nullptr)
    return false;
  // A null text would empty the clipboard; an empty text is still a text.
  return Info.FSF->CopyToClipboard(FCT_STREAM, Text.c_str()) != FALSE;
}
