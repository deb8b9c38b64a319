// Notes to the person at the host: what was copied to the clipboard, an address to open by hand.
#include "standin/host/FarHost.h"

void FarHost::ShowNote(const std::wstring& note) {
  std::wstring line = note;
  for (wchar_t& ch : line)
    if (ch < L' ' || ch == 0x7F)
      ch = L' ';
  FTranscript.Note(L"note: " + line);
  FNote = std::move(line);
  DrawNote(FScreen);
  if (FDisplay && !FDrawingStopped)
    FDisplay->Show(FScreen);
}

void FarHost::NoteFromConsole(const wchar_t* text) {
  if (FarHost* host = Current())
    host->ShowNote(text ? text : L"");
}

void FarHost::DrawNote(CellScreen& screen) const {
  if (FNote.empty())
    return;
  // After the prompt, as the host's command line would show a message; cut to the row.
  const auto width = static_cast<size_t>(screen.Width());
  // A note too long to follow the prompt takes the whole row: an address is worth more whole.
  const std::wstring prompt = FPanel.Directory + L"> ";
  std::wstring line = prompt.size() + FNote.size() <= width ? prompt + FNote : FNote;
  if (line.size() > width)
    line.resize(width);
  line.append(width - line.size(), L' ');
  screen.Text(0, screen.Height() - 2, line, CellColor::Desktop);
}
