// The result log: records of what the host showed, written as they happen.
#include "standin/host/ResultLog.h"

#include "platform/Path.h"
#include "platform/Text.h"
#include "standin/host/DialogWindow.h"
#include "standin/host/HostError.h"

namespace {

// The one log being written, if any. Current() returns it.
ResultLog* CurrentLog = nullptr;

// Control characters and DEL become spaces, so the length stays the same and a record stays on one
// line.
std::wstring OneLine(std::wstring text) {
  for (wchar_t& ch : text)
    if (ch < L' ' || ch == 0x7F)
      ch = L' ';
  return text;
}

} // namespace

ResultLog::ResultLog(const std::filesystem::path& file) {
  if (CurrentLog != nullptr)
    throw EHostError(L"a result file is being written already");
  // Binary mode writes "\n" as it is, with no newline translation.
  FOut.open(file, std::ios::binary | std::ios::trunc);
  if (!FOut)
    throw EHostError(L"result file " + PathText(file) + L" cannot be written");
  CurrentLog = this;
}

ResultLog::~ResultLog() {
  // A log that failed to become current leaves the current one alone.
  if (CurrentLog == this)
    CurrentLog = nullptr;
}

ResultLog* ResultLog::Current() {
  return CurrentLog;
}

// Records are not flushed here. Each public method flushes once after its group of records.
void ResultLog::Record(const char* kind, const std::wstring& text) {
  FOut << kind << '\t' << WideToUtf8(OneLine(text)) << '\n';
}

void ResultLog::Box(bool warning, const std::vector<std::wstring>& body, size_t buttons,
                    intptr_t answer) {
  // The header carries the kind, the button count and the answer as given, for instance
  // "box\twarning\t2\t-1".
  FOut << "box\t" << (warning ? "warning" : "info") << '\t' << buttons << '\t' << answer << '\n';
  for (const std::wstring& line : body)
    // Separator lines (\x01, \x02 first) draw a rule, not text.
    if (line.empty() || (line[0] != L'\x01' && line[0] != L'\x02'))
      Record("line", line);
  FOut.flush();
}

void ResultLog::Dialog(const HostDialog& dialog) {
  std::wstring title;
  for (const DialogItemState& item : dialog.Items())
    if (item.Type == DI_DOUBLEBOX || item.Type == DI_SINGLEBOX) {
      title = item.Data;
      break;
    }
  Record("dialog", title);
  // Each pass walks all items in order, so every label comes before any row rather than
  // interleaving with them.
  for (const DialogItemState& item : dialog.Items())
    if (item.Type == DI_TEXT && !item.Data.empty())
      Record("label", item.Data);
  for (const DialogItemState& item : dialog.Items())
    if (item.Type == DI_LISTBOX)
      for (const DialogListEntry& entry : item.List)
        if (!(entry.Flags & LIF_SEPARATOR))
          Record("row", entry.Text);
  FOut.flush();
}

void ResultLog::Editor(const std::wstring& title, const std::vector<std::wstring>& lines) {
  Record("editor", title);
  for (const std::wstring& line : lines)
    Record("text", line);
  FOut.flush();
}

void ResultLog::MacroValue(const std::wstring& described) {
  // Each value is flushed as soon as it is recorded.
  Record("value", described);
  FOut.flush();
}
