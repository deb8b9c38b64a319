// A plugin object for the dialog tests and a recording stand-in of the host's dialog functions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/far3/Far3.h"

// One message the framework sent to the host dialog, with copies of what Param2 pointed at.
struct TSentMessage {
  intptr_t Msg = 0;
  intptr_t Param1 = 0;
  intptr_t Param2 = 0; // the pointer or integer as passed
  std::wstring Text;   // DM_SETTEXT
  intptr_t Number = 0; // DM_LISTSETCURPOS SelectPos, DM_LISTUPDATE Index, DM_LISTSET count
  SMALL_RECT Rect{};   // DM_SETITEMPOSITION
  COORD Coord{};       // DM_RESIZEDIALOG, DM_MOVEDIALOG
};

// The process's one registered plugin talks to this host. Get() resets it for each test.
class TRecordingHost {
public:
  static TRecordingHost& Get();
  // The same host without the reset.
  static TRecordingHost& Current();
  void Reset();

  // Messages sent with SendDlgMessage, in order.
  std::vector<TSentMessage> Sent;
  // How the host answers SendDlgMessage; 0 unless a test says otherwise.
  std::function<intptr_t(intptr_t Msg, intptr_t Param1, void* Param2)> Answer;
  size_t CountOf(intptr_t Msg) const;

  HANDLE DialogHandle = reinterpret_cast<HANDLE>(intptr_t{0x5151});
  bool RefuseDialogInit = false;
  // What DialogInit got.
  intptr_t InitX1 = 0, InitY1 = 0, InitX2 = 0, InitY2 = 0;
  std::vector<FarDialogItem> InitItems;
  FARWINDOWPROC InitProc = nullptr;
  void* InitParam = nullptr;
  int InitCalls = 0;
  int FreeCalls = 0;
  // What DialogRun answers; a test may also drive events from inside the run.
  std::function<intptr_t()> RunBody;
  // DefDlgProc answers this value so that tests see an event was passed on.
  static constexpr intptr_t DefaultAnswer = 4242;
  int DefDlgProcCalls = 0;
  // Message boxes the framework showed: their lines.
  std::vector<std::vector<std::wstring>> Boxes;
  SMALL_RECT FarRect{0, 0, 79, 24};
  int RedrawAllCalls = 0;
};
