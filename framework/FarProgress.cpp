// The progress box: a buttonless host message box redrawn in place, with Esc to interrupt.
#include "framework/FarProgress.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "framework/FarScreen.h"
#include "platform/Clock.h"
#include "platform/Console.h"

namespace {

// Every live progress box. A function-local static is ready before the first box is made,
// whatever the order in which the library's objects are initialised.
struct TProgressRegistry {
  std::mutex Lock;
  std::vector<TFarProgress*> Items;
};

TProgressRegistry& Registry() {
  static TProgressRegistry Instance;
  return Instance;
}

constexpr wchar_t FullBlock = L'\u2588';
constexpr wchar_t LightShade = L'\u2591';
// The host's box frame and margins take this many columns of the window.
constexpr int BoxMargin = 14;
// A bound on one drawing's reading, for a queue that fills as fast as it is read.
constexpr std::size_t MaxRecordsPerDrawing = 65536;

} // namespace

TFarProgress::TFarProgress() : TickSource(TickCount) {
  // Set here rather than at load: until a progress box exists there is nothing to invalidate.
  TFarModule::OnBoxClosed = &TFarProgress::InvalidateAll;
  TProgressRegistry& List = Registry();
  const std::lock_guard Guard(List.Lock);
  List.Items.push_back(this);
}

TFarProgress::~TFarProgress() {
  try {
    Hide();
  } catch (...) {
    // The screen and title cannot be put back without a host; the box is gone with it.
  }
  TProgressRegistry& List = Registry();
  const std::lock_guard Guard(List.Lock);
  List.Items.erase(std::remove(List.Items.begin(), List.Items.end(), this), List.Items.end());
}

void TFarProgress::Invalidate() {
  FForceRedraw = true;
}

void TFarProgress::InvalidateAll() {
  TProgressRegistry& List = Registry();
  const std::lock_guard Guard(List.Lock);
  for (TFarProgress* Progress : List.Items)
    Progress->Invalidate();
}

bool TFarProgress::UpdateDue() const {
  if (FLastUpdate < 0 || FForceRedraw)
    return true;
  std::int64_t Now = TickSource();
  // The tick is 32 bits wide and wraps around about every 49.7 days.
  if (Now < FLastUpdate)
    Now += std::int64_t{1} << 32;
  return Now >= FLastUpdate + static_cast<std::int64_t>(Interval);
}

void TFarProgress::Show(const std::vector<std::wstring>& Lines, bool Force) {
  if (!FShown) {
    FSavedTitle = TFarScreen::GetConsoleTitle();
    FSavedScreen = TFarScreen::SaveAll();
    const SMALL_RECT Rect = TFarScreen::FarRect();
    // A window narrower than the box frame leaves no room for text rather than a negative width.
    FLineWidth = std::max(0, Rect.Right - Rect.Left + 1 - BoxMargin);
    FLastUpdate = -1;
    FForceRedraw = true;
    FShown = true;
  }
  if (&Lines != &FLines)
    FLines = Lines;
  if (Force)
    FForceRedraw = true;
  if (UpdateDue())
    Draw();
  if (CheckEscape)
    CheckKeys();
}

void TFarProgress::Draw() {
  FARMESSAGEFLAGS Flags = FMSG_LEFTALIGN;
  if (FForceRedraw)
    FForceRedraw = false;
  else
    Flags |= FMSG_KEEPBACKGROUND;

  // Equal widths keep the box the same size from one drawing to the next; the title is only cut.
  const std::size_t Width = static_cast<std::size_t>(FLineWidth);
  std::vector<std::wstring> BoxLines;
  BoxLines.reserve(FLines.size());
  for (std::size_t I = 0; I < FLines.size(); ++I) {
    std::wstring Line = FLines[I];
    if (Line.size() > Width)
      Line.resize(Width);
    else if (I > 0)
      Line.resize(Width, L' ');
    BoxLines.push_back(std::move(Line));
  }

  FLastUpdate = TickSource();
  Message(BoxLines, Flags, 0);
}

void TFarProgress::CheckKeys() {
  // Everything pending is read at each look, so that an Esc behind mouse moves, focus changes
  // or a resize is seen now rather than one record per look later. Keys were typed at the box
  // and are dropped; every other record is the host's (a window-size record restarts its
  // drawing) and goes back to its queue, in order.
  bool Escape = false;
  std::vector<INPUT_RECORD> ForHost;
  INPUT_RECORD Record{};
  for (std::size_t Read = 0; Read < MaxRecordsPerDrawing && Console::ReadInput(Record, false);
       ++Read) {
    if (Record.EventType != KEY_EVENT)
      ForHost.push_back(Record);
    else if (Record.Event.KeyEvent.wVirtualKeyCode == VK_ESCAPE && Record.Event.KeyEvent.bKeyDown)
      Escape = true;
  }
  if (!ForHost.empty())
    Console::WriteInput(ForHost.data(), ForHost.size());
  if (Escape) {
    bool Abort = true;
    FForceRedraw = true;
    if (OnAbort)
      OnAbort(*this, Abort);
    if (Abort) {
      // Further presses of the same impatience must not answer the next box.
      DiscardPendingKeys();
      throw ESilentAbort();
    }
  }
}

void TFarProgress::Poll() {
  if (FShown)
    Show(FLines, false);
  else if (CheckEscape)
    CheckKeys();
}

void TFarProgress::DiscardPendingKeys() {
  // Only keys: a window-size record is the host's own business, and taking it away would leave
  // the host's drawing stopped until the operation ends. What follows it stays queued too.
  INPUT_RECORD Record{};
  while (Console::PeekInput(Record) && Record.EventType == KEY_EVENT)
    Console::ReadInput(Record, false);
}

void TFarProgress::Hide() {
  if (!FShown)
    return;
  TFarScreen::SetConsoleTitle(FSavedTitle);
  TFarScreen::RestoreSaved(FSavedScreen);
  FShown = false;
}

std::wstring TFarProgress::ProgressBar(std::int64_t Position, std::int64_t Total) const {
  const std::int64_t Width = FLineWidth;
  if (Total <= 0)
    return std::wstring(static_cast<std::size_t>(Width), L' ');
  std::int64_t Filled = Width;
  if (Position <= 0)
    Filled = 0;
  else if (Position < Total)
    Filled = Position * Width / Total;
  std::wstring Bar(static_cast<std::size_t>(Filled), FullBlock);
  Bar.append(static_cast<std::size_t>(Width - Filled), LightShade);
  return Bar;
}
