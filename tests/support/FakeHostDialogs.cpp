// The fake host's dialog functions: DialogInit, DialogRun and SendDlgMessage recorded, answered
// as the test says.
#include "tests/support/FakeHost.h"

#include <algorithm>

namespace vt::test {

// The number of recorded SendDlgMessage calls with message number Msg, or 0 if none was sent.
size_t FakeHost::CountOf(intptr_t Msg) const {
  return static_cast<size_t>(std::count_if(
      Sent.begin(), Sent.end(), [Msg](const SentMessage& Each) { return Each.Msg == Msg; }));
}

// Everything is recorded even when the dialog is refused; the items are copied, so a test can
// inspect them after the caller has freed its array.
HANDLE WINAPI FakeHost::DoDialogInit(const GUID*, const GUID*, intptr_t X1, intptr_t Y1,
                                     intptr_t X2, intptr_t Y2, const wchar_t*,
                                     const FarDialogItem* Item, size_t ItemsNumber, intptr_t,
                                     FARDIALOGFLAGS, FARWINDOWPROC DlgProc, void* Param) {
  FakeHost& Host = Current();
  ++Host.InitCalls;
  Host.InitX1 = X1;
  Host.InitY1 = Y1;
  Host.InitX2 = X2;
  Host.InitY2 = Y2;
  Host.InitItems.assign(Item, Item + ItemsNumber);
  Host.InitProc = DlgProc;
  Host.InitParam = Param;
  // INVALID_HANDLE_VALUE is the refusal the caller must check for; otherwise the same DialogHandle
  // is given each time.
  return Host.RefuseDialogInit ? INVALID_HANDLE_VALUE : Host.DialogHandle;
}

intptr_t WINAPI FakeHost::DoDialogRun(HANDLE) {
  FakeHost& Host = Current();
  // Without RunBody the dialog answers -1; a RunBody can call InitProc with InitParam to drive
  // events before returning its result.
  return Host.RunBody ? Host.RunBody() : -1;
}

void WINAPI FakeHost::DoDialogFree(HANDLE) {
  ++Current().FreeCalls;
}

intptr_t WINAPI FakeHost::DoSendDlgMessage(HANDLE, intptr_t Msg, intptr_t Param1, void* Param2) {
  FakeHost& Host = Current();
  SentMessage Record;
  Record.Msg = Msg;
  Record.Param1 = Param1;
  // Param2 is kept as an integer, because what it points at may be gone after the call; copies of
  // the pointed-at data are taken only for the messages listed below.
  Record.Param2 = reinterpret_cast<intptr_t>(Param2);
  if (Param2 != nullptr) {
    switch (Msg) {
    case DM_SETTEXT: {
      const auto* Data = static_cast<const FarDialogItemData*>(Param2);
      // The length is recorded even when there is no text pointer.
      if (Data->PtrData != nullptr)
        Record.Text.assign(Data->PtrData, Data->PtrLength);
      Record.Number = static_cast<intptr_t>(Data->PtrLength);
      break;
    }
    case DM_LISTSETCURPOS:
      Record.Number = static_cast<const FarListPos*>(Param2)->SelectPos;
      break;
    case DM_LISTUPDATE:
      Record.Number = static_cast<const FarListUpdate*>(Param2)->Index;
      Record.Text = static_cast<const FarListUpdate*>(Param2)->Item.Text;
      break;
    case DM_LISTSET:
      Record.Number = static_cast<intptr_t>(static_cast<const FarList*>(Param2)->ItemsNumber);
      break;
    case DM_SETITEMPOSITION:
      Record.Rect = *static_cast<const SMALL_RECT*>(Param2);
      break;
    case DM_RESIZEDIALOG:
    case DM_MOVEDIALOG:
      Record.Coord = *static_cast<const COORD*>(Param2);
      break;
    default:
      break;
    }
  }
  // The message is recorded before Answer runs, so an Answer callback already finds it in Sent.
  Host.Sent.push_back(Record);
  return Host.Answer ? Host.Answer(Msg, Param1, Param2) : 0;
}

intptr_t WINAPI FakeHost::DoDefDlgProc(HANDLE, intptr_t, intptr_t, void*) {
  ++Current().DefDlgProcCalls;
  // A distinctive constant, so a test can tell that a handler returned what DefDlgProc gave it.
  return DefDlgProcAnswer;
}

} // namespace vt::test
