// What a run showed, as lines a calling script reads afterwards: boxes, list dialogs, editor texts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class HostDialog;

// One record per line, fields separated by a tab, UTF-8; control characters in texts become
// spaces so that a record never spans lines:
//   box    warning|info  BUTTONS  ANSWER      (ANSWER: the button chosen, -1 dismissed)
//   line   TEXT                               (the box's text lines, title and buttons left out)
//   dialog TITLE                              (a dialog that ran, when it closed)
//   label  TEXT                               (its text items, as they were at the end)
//   row    TEXT                               (every entry of its list boxes, hidden ones too)
//   editor TITLE                              (an editor window the plugin opened)
//   text   TEXT                               (the lines of its file)
//   value  VALUE                              (each value a macro call received from the
//                                              plugin, as MacroValues::Describe writes it)
// Each record is flushed at once, so the file tells what happened even when the run is cut off.
// It sees only what the host itself was handed through its functions, as the real host would.
class ResultLog {
public:
  // Starts recording into file (truncated); raises EHostError when it cannot be written. One log
  // at a time: it becomes Current() until it is destroyed.
  explicit ResultLog(const std::filesystem::path& file);
  ~ResultLog();
  ResultLog(const ResultLog&) = delete;
  ResultLog& operator=(const ResultLog&) = delete;

  static ResultLog* Current();

  void Box(bool warning, const std::vector<std::wstring>& body, size_t buttons, intptr_t answer);
  void Dialog(const HostDialog& dialog);
  void Editor(const std::wstring& title, const std::vector<std::wstring>& lines);
  void MacroValue(const std::wstring& described);

private:
  void Record(const char* kind, const std::wstring& text);

  std::ofstream FOut;
};
