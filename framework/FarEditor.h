// Opening a file in the host's editor and asking about an open editor.
#pragma once

#include <cstdint>
#include <string>

#include "framework/FarModule.h"
#include "framework/far3/Far3.h"

class TFarEditor : public TFarCommonModule {
public:
  // Hands the parameters to the host's Editor unchanged (-1 coordinates: the host's default).
  // True, with EditorId set, only when the host reports an open editor and tells its id.
  static bool Open(std::intptr_t& EditorId, const std::wstring& FileName, const std::wstring& Title,
                   std::intptr_t X1, std::intptr_t Y1, std::intptr_t X2, std::intptr_t Y2,
                   EDITOR_FLAGS Flags, std::intptr_t StartLine, std::intptr_t StartChar,
                   std::uintptr_t CodePage);
  // ECTL_GETINFO on EditorId (-1: the current editor).
  static bool GetInfo(std::intptr_t EditorId, EditorInfo& Info);
};
