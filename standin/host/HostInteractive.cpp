// The host in interactive mode: keys from a person, resizes, and the viewer of editor windows.
#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/posix/console/VtConsole.h"
#include "standin/host/EditorWindow.h"
#include "standin/host/FarHost.h"

namespace {

// Builds a record like the console's own window-size record; the width and height are given as
// they are, unclamped.
INPUT_RECORD ResizeRecord(int width, int height) {
  INPUT_RECORD record{};
  record.EventType = WINDOW_BUFFER_SIZE_EVENT;
  record.Event.WindowBufferSizeEvent.dwSize = {static_cast<SHORT>(width),
                                               static_cast<SHORT>(height)};
  return record;
}

// The host's screen keeps to the sizes FarHost accepts; a smaller terminal shows its top left.
int ClampWidth(int width) {
  // 30 becomes 40 and 2000 becomes 1000; ClampHeight does the same between 10 and 1000.
  return std::clamp(width, 40, 1000);
}

int ClampHeight(int height) {
  return std::clamp(height, 10, 1000);
}

} // namespace

void FarHost::SetInteractive(std::unique_ptr<KeySource> keys, HostDisplay& display) {
  FKeys = std::move(keys);
  FDisplay = &display;
  FTranscript.SetKeep(false);
  int width = 0, height = 0;
  // When the display cannot tell its size, the screen keeps the size it already has.
  if (display.Size(width, height))
    ConsoleResized(width, height);
  // The redraw follows at once, so no redraw is left pending.
  FRedrawPending = false;
  RedrawAll();
  display.Show(FScreen);
}

bool FarHost::ConsoleResized(int width, int height) {
  width = ClampWidth(width);
  height = ClampHeight(height);
  const int oldWidth = FScreen.Width(), oldHeight = FScreen.Height();
  // Compares clamped sizes: a terminal 30 wide on a screen already 40 wide changes nothing and
  // returns false.
  if (width == oldWidth && height == oldHeight)
    return false;
  FScreen.Resize(width, height);
  // Windows that filled the screen keep filling it.
  for (auto& window : FEditors) {
    // A window reaching the old right edge, or past the new one, ends at the new edge: with the
    // width going from 80 to 100, X2 79 becomes 99, while X2 50 stays 50.
    if (window->X2 == oldWidth - 1 || window->X2 >= width)
      window->X2 = width - 1;
    if (window->Y2 == oldHeight - 1 || window->Y2 >= height)
      window->Y2 = height - 1;
    // Keeps X1 and Y1 no greater than X2 and Y2 after the screen shrinks.
    window->X1 = std::min(window->X1, window->X2);
    window->Y1 = std::min(window->Y1, window->Y2);
  }
  FFirstWindowAfterResize = FNextWindow;
  FRedrawPending = true;
  return true;
}

bool FarHost::NextRecord(INPUT_RECORD& record) {
  // The display is asked first: during a long operation the plugin reads the console queue and
  // may have taken the resize record out of it.
  int width = 0, height = 0;
  // Clamped sizes are compared here too, so a terminal smaller than the limits does not report the
  // same resize again on every call.
  if (FDisplay->Size(width, height) &&
      (ClampWidth(width) != FScreen.Width() || ClampHeight(height) != FScreen.Height())) {
    record = ResizeRecord(width, height);
    return true;
  }
  return FKeys->Next(record);
}

std::optional<INPUT_RECORD> FarHost::InteractiveKey() {
  for (;;) {
    // While any editor window is open, input goes to the last one opened, and plugin keys wait
    // until every window has been closed.
    if (!FEditors.empty()) {
      ViewEditor(FEditors.size() - 1);
      continue;
    }
    INPUT_RECORD record{};
    if (!NextRecord(record))
      return std::nullopt;
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      const COORD size = record.Event.WindowBufferSizeEvent.dwSize;
      // A resize that changes nothing after clamping is swallowed, and the next record is read.
      if (!ConsoleResized(size.X, size.Y))
        continue;
      // Boxes are redrawn centred at once; a dialog moves once it has heard of the resize,
      // and the pending redraw of the next step cleans up behind it.
      RedrawAll();
      FDisplay->Show(FScreen);
      // Set again after RedrawAll so that the next step redraws once the dialog has moved.
      FRedrawPending = true;
    }
    // The resize record is also returned to the caller, so a dialog hears of it.
    return record;
  }
}

void FarHost::ViewEditor(size_t index) {
  EditorWindow& window = *FEditors[index];
  for (;;) {
    // Y1 is the title row, so Y1 0 and Y2 24 give 24 text rows; the count is at least one.
    const size_t rows = static_cast<size_t>(std::max(window.Y2 - window.Y1, 1));
    const size_t lines = window.Lines.size();
    const size_t lastTop = lines > rows ? lines - rows : 0;
    // Clamped on every pass because a resize or new lines can leave the old scroll position out of
    // range.
    window.TopLine = std::min(window.TopLine, lastTop);
    size_t longest = 0;
    for (const auto& line : window.Lines)
      longest = std::max(longest, line.size());
    // X1 and X2 are both inclusive: 0 to 79 gives 80 columns.
    const auto columns = static_cast<size_t>(window.X2 - window.X1 + 1);
    const size_t lastLeft = longest > columns ? longest - columns : 0;
    window.LeftColumn = std::min(window.LeftColumn, lastLeft);
    DrawEditor(window);
    // Shows the last visible line: top 10, 24 rows and 100 lines give "34/100 ".
    const std::wstring position = std::to_wstring(std::min(window.TopLine + rows, lines)) + L"/" +
                                  std::to_wstring(lines) + L" ";
    const int positionX = window.X2 + 1 - static_cast<int>(position.size());
    // The position is drawn only when it clears the title.
    if (positionX > window.X1 + static_cast<int>(window.Title.size()))
      FScreen.Text(positionX, window.Y1, position, CellColor::EditorTitle);
    Step(L"viewer \"" + window.Title + L"\", line " + std::to_wstring(window.TopLine + 1));

    INPUT_RECORD record{};
    if (!NextRecord(record)) {
      // With no more input the window is closed, since nothing could ever close it.
      CloseEditor(index, L"the terminal has gone");
      return;
    }
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      const COORD size = record.Event.WindowBufferSizeEvent.dwSize;
      if (ConsoleResized(size.X, size.Y)) {
        // The redraw happens now; the loop draws the editor again on its next pass.
        FRedrawPending = false;
        RedrawAll();
      }
      continue;
    }
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown)
      continue;
    switch (record.Event.KeyEvent.wVirtualKeyCode) {
    case VK_ESCAPE:
    case VK_F10:
      CloseEditor(index, L"closed by the user");
      Step(L"editor window closed");
      return;
    case VK_UP:
      window.TopLine -= window.TopLine > 0 ? 1 : 0;
      break;
    case VK_DOWN:
      window.TopLine = std::min(window.TopLine + 1, lastTop);
      break;
    case VK_PRIOR:
      window.TopLine -= std::min(window.TopLine, rows);
      break;
    case VK_NEXT:
      window.TopLine = std::min(window.TopLine + rows, lastTop);
      break;
    case VK_HOME:
      window.TopLine = 0;
      window.LeftColumn = 0;
      break;
    case VK_END:
      window.TopLine = lastTop;
      break;
    case VK_LEFT:
      window.LeftColumn -= window.LeftColumn > 0 ? 1 : 0;
      break;
    case VK_RIGHT:
      window.LeftColumn = std::min(window.LeftColumn + 1, lastLeft);
      break;
    default:
      break;
    }
  }
}

void FarHost::ResizeDuringOperation(int width, int height) {
  // Only remembers the size; FlushDuringOperation acts on it.
  FPendingResize = std::make_pair(width, height);
}

void FarHost::FlushDuringOperation() {
  int width = 0, height = 0;
  // A size handed in takes precedence; otherwise a display whose clamped size differs from the
  // screen counts as a resize.
  if (FPendingResize) {
    std::tie(width, height) = *FPendingResize;
    FPendingResize.reset();
  } else if (!(FDisplay && FDisplay->Size(width, height) &&
               (ClampWidth(width) != FScreen.Width() || ClampHeight(height) != FScreen.Height()))) {
    return;
  }
  // Once drawing has stopped, one record already waits, and a further resize writes no second one.
  if (FDrawingStopped)
    return;
  FDrawingStopped = true;
  const INPUT_RECORD record = ResizeRecord(width, height);
  // The record goes into the console input queue, where the plugin's own reads can find it.
  VtConsoleWriteInput(&record, 1);
  FTranscript.Note(L"host: console resized to " + std::to_wstring(width) + L"x" +
                   std::to_wstring(height) +
                   L" during the operation: drawing stops, a window-size record waits in the "
                   L"input queue");
}

void FarHost::TakeQueuedResize() {
  if (!FDrawingStopped)
    return;
  // The host's loop reads the console: the window-size record resumes drawing; the records
  // around it are the host's to handle, as they come.
  std::vector<INPUT_RECORD> others;
  std::optional<INPUT_RECORD> resize;
  INPUT_RECORD record{};
  // Drains the queue without waiting; the last window-size record is kept, and the others go back
  // in their original order.
  while (VtConsoleReadInput(&record, 0))
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT)
      resize = record;
    else
      others.push_back(record);
  if (!others.empty())
    VtConsoleWriteInput(others.data(), others.size());
  if (!resize) {
    FTranscript.Note(L"host: no window-size record in the input queue: drawing stays stopped");
    return;
  }
  FDrawingStopped = false;
  const COORD size = resize->Event.WindowBufferSizeEvent.dwSize;
  // The record's size is clamped by ConsoleResized, so the note reports the clamped size.
  ConsoleResized(size.X, size.Y);
  FTranscript.Note(L"host: window-size record read, drawing resumes at " +
                   std::to_wstring(FScreen.Width()) + L"x" + std::to_wstring(FScreen.Height()));
  RedrawAll();
}
