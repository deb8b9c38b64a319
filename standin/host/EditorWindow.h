// An editor window the plugin opened: the file's text as shown, and what to do when it closes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/far3/Far3.h"

struct EditorWindow {
  intptr_t Id = 0;
  std::wstring FileName;
  std::wstring Title;
  std::vector<std::wstring> Lines; // the text as read when the window opened
  EDITOR_FLAGS Flags = 0;
  uintptr_t CodePage = 0;
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  // The first line and column shown (interactive mode scrolls).
  size_t TopLine = 0;
  size_t LeftColumn = 0;
};

// Decodes a file's bytes for display: a byte-order mark wins, then the code page asked for
// (UTF-8, UTF-16); anything not decodable shows as U+FFFD. Lines split at LF, CR LF or CR.
std::vector<std::wstring> DecodeEditorText(const std::string& bytes, uintptr_t codePage);
