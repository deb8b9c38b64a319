// The transcript: every screen the host shows, as text, step by step.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

class CellScreen;

struct TranscriptStep {
  int Number = 0;
  std::wstring What;  // what happened: "message box", "key Enter", "restore screen", ...
  std::wstring Title; // the console title at that moment
  std::vector<std::wstring> Rows;
  // The screen rows that show a list box's current row: the host tells it by colour alone,
  // which the rows' text does not carry.
  std::vector<size_t> ListCurrentRows;
};

// Steps go to an optional stream (farhost's stdout) and to an optional handler (tests look at
// each screen as it is produced); the last screens are kept for tests as well.
class Transcript {
public:
  using StepHandler = std::function<void(const TranscriptStep&)>;

  void SetOutput(std::ostream* out) { FOut = out; }
  void SetStepHandler(StepHandler handler) { FHandler = std::move(handler); }
  // Whether steps and text are kept for Steps() and Text(): an interactive session may run for
  // hours and keeps only the last step.
  void SetKeep(bool keep) { FKeep = keep; }

  // Records the screen as it is now.
  void Step(const std::wstring& what, const CellScreen& screen, const std::wstring& title);
  // A line of its own in the transcript (the output of `info`, a note of the host).
  void Note(const std::wstring& line);

  const std::vector<TranscriptStep>& Steps() const { return FSteps; }
  // Everything written so far, as the stream got it.
  const std::wstring& Text() const { return FText; }

  static std::wstring Format(const TranscriptStep& step);

private:
  void Write(const std::wstring& text);

  std::ostream* FOut = nullptr;
  StepHandler FHandler;
  std::vector<TranscriptStep> FSteps;
  std::wstring FText;
  bool FKeep = true;
};
