// The recording host of the dialog tests: C entry points forwarding to one TRecordingHost.
#include "tests/unit/dialog/RecordingHost.h"

#include <memory>

#include "framework/FarPlugin.h"

namespace {

// The identity this test plugin reports through GetGuid.
const GUID TestPluginGuid{
    0x5e1f0a11, 0x2b3c, 0x4d5e, {0x8f, 0x90, 0xa1, 0xb2, 0xc3, 0xd4, 0xe5, 0xf6}};

// A minimal plugin object: it adds no menus, and Open returns nullptr, so only its identity, its
// info strings and the startup table installed in Get matter to the dialog tests.
class TTestPlugin : public TFarPlugin {
public:
  GUID GetGuid() override { return TestPluginGuid; }
  std::wstring GetPluginInfo(std::wstring& Description, std::wstring& Author) override {
    Description = L"Dialog tests";
    Author = L"Tests";
    return L"Test Title";
  }
  void GetMenus(PLUGIN_FLAGS&, TFarPluginMenu&, TFarPluginMenu&, TFarPluginMenu&,
                std::wstring&) override {}
  HANDLE Open(OPENFROM, const GUID*, intptr_t) override { return nullptr; }
};

// A function-local static, so there is exactly one host in the process, built on first use; every
// fake entry point, Get and Current reach the same object.
TRecordingHost& Host() {
  static TRecordingHost host;
  return host;
}

// Each message is recorded with copies of the data Param2 pointed at, chosen by message type, so a
// test reads the record without depending on the caller's memory after the call.
intptr_t WINAPI FakeSendDlgMessage(HANDLE, intptr_t Msg, intptr_t Param1, void* Param2) {
  TSentMessage sent;
  sent.Msg = Msg;
  sent.Param1 = Param1;
  sent.Param2 = reinterpret_cast<intptr_t>(Param2);
  // With a null Param2 only Msg, Param1 and the raw Param2 are kept; Text, Number, Rect and Coord
  // keep their defaults.
  if (Param2 != nullptr) {
    switch (Msg) {
    case DM_SETTEXT: {
      const auto* data = static_cast<const FarDialogItemData*>(Param2);
      if (data->PtrData != nullptr)
        sent.Text.assign(data->PtrData, data->PtrLength);
      sent.Number = static_cast<intptr_t>(data->PtrLength);
      break;
    }
    case DM_LISTSETCURPOS:
      sent.Number = static_cast<const FarListPos*>(Param2)->SelectPos;
      break;
    case DM_LISTUPDATE:
      sent.Number = static_cast<const FarListUpdate*>(Param2)->Index;
      sent.Text = static_cast<const FarListUpdate*>(Param2)->Item.Text;
      break;
    case DM_LISTSET:
      sent.Number = static_cast<intptr_t>(static_cast<const FarList*>(Param2)->ItemsNumber);
      break;
    case DM_SETITEMPOSITION:
      sent.Rect = *static_cast<const SMALL_RECT*>(Param2);
      break;
    case DM_RESIZEDIALOG:
    case DM_MOVEDIALOG:
      sent.Coord = *static_cast<const COORD*>(Param2);
      break;
    default:
      break;
    }
  }
  // The message is pushed before Answer runs, so an Answer that looks at Sent already finds this
  // message as the last entry.
  Host().Sent.push_back(sent);
  // Without an Answer every message gets 0.
  return Host().Answer ? Host().Answer(Msg, Param1, Param2) : 0;
}

// Records the rectangle, the items, the window procedure and its parameter, and counts the call so
// that tests can check what the framework asked for.
HANDLE WINAPI FakeDialogInit(const GUID*, const GUID*, intptr_t X1, intptr_t Y1, intptr_t X2,
                             intptr_t Y2, const wchar_t*, const FarDialogItem* Item,
                             size_t ItemsNumber, intptr_t, FARDIALOGFLAGS, FARWINDOWPROC DlgProc,
                             void* Param) {
  TRecordingHost& host = Host();
  ++host.InitCalls;
  host.InitX1 = X1;
  host.InitY1 = Y1;
  host.InitX2 = X2;
  host.InitY2 = Y2;
  // The items are copied as structs, but their pointer members still point at the caller's data.
  host.InitItems.assign(Item, Item + ItemsNumber);
  host.InitProc = DlgProc;
  host.InitParam = Param;
  // With RefuseDialogInit set the framework sees a failed DialogInit; otherwise it gets the fixed
  // DialogHandle.
  return host.RefuseDialogInit ? INVALID_HANDLE_VALUE : host.DialogHandle;
}

intptr_t WINAPI FakeDialogRun(HANDLE) {
  // With no RunBody the run answers -1.
  return Host().RunBody ? Host().RunBody() : -1;
}

void WINAPI FakeDialogFree(HANDLE) {
  ++Host().FreeCalls;
}

intptr_t WINAPI FakeDefDlgProc(HANDLE, intptr_t, intptr_t, void*) {
  ++Host().DefDlgProcCalls;
  // A fixed, recognisable value, so a test can tell that an event went through the default
  // procedure.
  return TRecordingHost::DefaultAnswer;
}

// Stores each box as its lines; a null line becomes an empty string, and the box always answers 0.
intptr_t WINAPI FakeMessage(const GUID*, const GUID*, FARMESSAGEFLAGS, const wchar_t*,
                            const wchar_t* const* Items, size_t ItemsNumber, intptr_t) {
  std::vector<std::wstring> lines;
  for (size_t i = 0; i < ItemsNumber; ++i)
    lines.emplace_back(Items[i] != nullptr ? Items[i] : L"");
  Host().Boxes.push_back(lines);
  return 0;
}

intptr_t WINAPI FakeAdvControl(const GUID*, ADVANCED_CONTROL_COMMANDS Command, intptr_t,
                               void* Param2) {
  // Only ACTL_GETFARRECT with a buffer and ACTL_REDRAWALL answer 1; a null buffer and every other
  // command fall through to 0.
  if (Command == ACTL_GETFARRECT && Param2 != nullptr) {
    *static_cast<SMALL_RECT*>(Param2) = Host().FarRect;
    return 1;
  }
  if (Command == ACTL_REDRAWALL) {
    ++Host().RedrawAllCalls;
    return 1;
  }
  return 0;
}

} // namespace

// The first call installs the test plugin and points its startup table at the fakes; every call
// then clears the host, so each test starts from the defaults.
TRecordingHost& TRecordingHost::Get() {
  // A static initialised by a lambda runs the installation exactly once, however many tests call
  // Get.
  static const bool installed = [] {
    TFarPlugin::Initialize(std::make_unique<TTestPlugin>());
    PluginStartupInfo& info = TFarModule::Plugin().StartupInfo;
    info.StructSize = sizeof(PluginStartupInfo);
    info.SendDlgMessage = FakeSendDlgMessage;
    info.DialogInit = FakeDialogInit;
    info.DialogRun = FakeDialogRun;
    info.DialogFree = FakeDialogFree;
    info.DefDlgProc = FakeDefDlgProc;
    info.Message = FakeMessage;
    info.AdvControl = FakeAdvControl;
    return true;
  }();
  (void)installed;
  // The reset comes after the installation, because the installation only touches the plugin's
  // table, not the host's fields.
  Host().Reset();
  return Host();
}

TRecordingHost& TRecordingHost::Current() {
  return Host();
}

// Assigning a default-built host restores every field to its initializer: it empties Sent and
// Boxes, clears the callbacks, zeroes the counters and puts back FarRect and DialogHandle.
void TRecordingHost::Reset() {
  *this = TRecordingHost();
}

// A linear scan over the recorded messages; when none match it answers 0.
size_t TRecordingHost::CountOf(intptr_t Msg) const {
  size_t count = 0;
  for (const auto& sent : Sent)
    if (sent.Msg == Msg)
      ++count;
  return count;
}
