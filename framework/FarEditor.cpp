// Opening a file in the host's editor and asking about an open editor.
#include "framework/FarEditor.h"

bool TFarEditor::Open(std::intptr_t& EditorId, const std::wstring& FileName,
                      const std::wstring& Title, std::intptr_t X1, std::intptr_t Y1,
                      std::intptr_t X2, std::intptr_t Y2, EDITOR_FLAGS Flags,
                      std::intptr_t StartLine, std::intptr_t StartChar, std::uintptr_t CodePage) {
  const std::intptr_t ExitCode = StartupInfo().Editor(FileName.c_str(), Title.c_str(), X1, Y1, X2,
                                                      Y2, Flags, StartLine, StartChar, CodePage);
  // A non-modal editor that opened answers EEC_MODIFIED; every other code means no editor is up.
  if (ExitCode != EEC_MODIFIED)
    return false;
  EditorInfo Info{};
  if (!GetInfo(-1, Info))
    return false;
  EditorId = Info.EditorID;
  return true;
}

bool TFarEditor::GetInfo(std::intptr_t EditorId, EditorInfo& Info) {
  Info = EditorInfo{};
  Info.StructSize = sizeof(EditorInfo);
  return StartupInfo().EditorControl(EditorId, ECTL_GETINFO, 0, &Info) != 0;
}
