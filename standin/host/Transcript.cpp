// Writing transcript steps: a header line, then the screen rows.
#include "standin/host/Transcript.h"

#include "platform/Text.h"
#include "standin/host/CellScreen.h"

void Transcript::Step(const std::wstring& what, const CellScreen& screen,
                      const std::wstring& title) {
  TranscriptStep step;
  // The number is read from the last kept step before the clear below, so numbering keeps counting
  // up even when only one step is kept.
  step.Number = FSteps.empty() ? 1 : FSteps.back().Number + 1;
  step.What = what;
  step.Title = title;
  step.Rows = screen.Rows();
  // At most one index per row: the inner loop stops at the first cell of that colour.
  for (int y = 0; y < screen.Height(); ++y)
    for (int x = 0; x < screen.Width(); ++x)
      if (screen.At(x, y).Color == CellColor::ListCurrent) {
        step.ListCurrentRows.push_back(static_cast<size_t>(y));
        break;
      }
  if (!FKeep)
    FSteps.clear();
  FSteps.push_back(step);
  Write(Format(step));
  // The handler gets the stored step, which stays in place until the next Step.
  if (FHandler)
    FHandler(FSteps.back());
}

void Transcript::Note(const std::wstring& line) {
  Write(line + L"\n");
}

std::wstring Transcript::Format(const TranscriptStep& step) {
  std::wstring text = L"--- step " + std::to_wstring(step.Number) + L": " + step.What +
                      L" | title: " + step.Title + L" ---\n";
  for (const auto& row : step.Rows)
    text += row + L"\n";
  return text;
}

void Transcript::Write(const std::wstring& text) {
  if (FKeep)
    FText += text;
  if (FOut) {
    *FOut << WideToUtf8(text);
    // Flushing after each write lets a reader of the stream follow the steps as they happen.
    FOut->flush();
  }
}
