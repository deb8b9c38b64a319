// The progress box: a buttonless host message box redrawn in place, with Esc to interrupt.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/FarModule.h"
#include "framework/far3/Far3.h"

// While the box is up the host's screen and the console title are saved; Hide (or destruction)
// puts both back. Show may be called as often as the caller likes: it draws at most once per
// Interval unless forced. Every live progress box is listed process-wide so that another box with
// buttons, which paints over it, can make them all redraw in full (InvalidateAll).
class TFarProgress : public TFarCommonModule {
public:
  // Asked when the user presses Esc; clearing Abort lets the operation go on.
  using TAbortEvent = std::function<void(TFarProgress& Sender, bool& Abort)>;
  // The 32-bit millisecond tick that throttles drawing; replaceable so that tests need not sleep.
  using TTickSource = std::function<std::uint32_t()>;

  TFarProgress();
  ~TFarProgress() override;
  TFarProgress(const TFarProgress&) = delete;
  TFarProgress& operator=(const TFarProgress&) = delete;

  // Lines[0] is the box title. Force draws even within the interval. With CheckEscape set, an
  // Esc in the console input that OnAbort does not call off raises ESilentAbort.
  // Keys are looked at on every call, drawn or not, so that Esc is seen as soon as it is pressed.
  void Show(const std::vector<std::wstring>& Lines, bool Force = false);
  // Show with the lines last shown, while a long step has nothing new to say: the box is redrawn
  // when due (after another box painted over it, say) and Esc is looked for.
  void Poll();
  // Drops the keys at the head of the console input (typed at a progress box, which ignores all
  // but Esc), so that an Esc pressed as a step ended does not dismiss the box or dialog that
  // follows. Stops at the first event of another kind.
  static void DiscardPendingKeys();
  void Hide();
  // The next drawing is a full one, at once.
  void Invalidate();
  static void InvalidateAll();
  bool UpdateDue() const;
  // A bar of LineWidth characters, full blocks for the part of Total that Position has reached.
  std::wstring ProgressBar(std::int64_t Position, std::int64_t Total) const;

  std::uint32_t Interval = 500;
  bool CheckEscape = false;
  TAbortEvent OnAbort;
  TTickSource TickSource;

  bool Shown() const { return FShown; }
  int LineWidth() const { return FLineWidth; }

private:
  void Draw();
  void CheckKeys();

  std::vector<std::wstring> FLines;
  std::wstring FSavedTitle;
  HANDLE FSavedScreen = nullptr;
  std::int64_t FLastUpdate = -1;
  bool FForceRedraw = true;
  bool FShown = false;
  int FLineWidth = 0;
};
