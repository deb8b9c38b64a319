// Progress boxes as one line on stderr, for a script that runs the host headless and wants to
// see how far a long check has come (the phase, the file, the seconds left of a wait).
#pragma once

#include <string>
#include <vector>

class ProgressLine {
public:
  // terminal: stderr is a terminal, where the line is redrawn in place; otherwise every change is
  // a line of its own.
  explicit ProgressLine(bool terminal) : FTerminal(terminal) {}
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Whether stderr is a terminal.
  static bool StderrIsTerminal();

  // A progress box's text lines: written when the text (bars left out) differs from the last.
  void Show(const std::vector<std::wstring>& body);
  // A box or dialog that waits for the user follows: the line in place is wiped first.
  void Clear();

  // The box's lines as one line: bars left out, blank lines dropped, the rest joined with " - ".
  static std::wstring Text(const std::vector<std::wstring>& body);

private:
  bool FTerminal;
  bool FShown = false;
  std::wstring FLast;
};
