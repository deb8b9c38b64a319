// The host's clipboard: plain text handed to the host, which owns the system clipboard.
#pragma once

#include <string>

#include "framework/FarModule.h"

class TFarClipboard : public TFarCommonModule {
public:
  // Puts Text on the clipboard as ordinary (stream) text; false when the host refuses.
  static bool Copy(const std::wstring& Text);
};
