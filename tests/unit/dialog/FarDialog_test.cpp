// The dialog engine against a recording host: size, DialogInit, control registry, Run, the
// dispatch of host events and its failures.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework/FarListbox.h"
#include "tests/support/TestPlugin.h"

using vt::test::FakeHost;
using vt::test::FakeHostWithPlugin;

namespace {

// Tests drive TFarDialog through a FakeHostWithPlugin that records what the dialog sends and
// answers the host calls. They cover sizing from the host window, the rectangle and items passed
// to DialogInit, growth and removal in the control and item arrays, Run's result, the registry of
// active dialogs, the errors raised on misuse, and how DialogProcedure routes each host event to
// control handlers. Most tests build a dialog, call Run to make it active, clear the recorded
// messages, then send one event through the static DialogProcedure with the host's dialog handle.
const GUID DialogGuid{0x11111111, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};

// Turns a number into the void* Param2 that DialogProcedure takes, so table rows can hold states,
// rows and indexes as plain integers.
void* P(intptr_t Value) {
  return reinterpret_cast<void*>(Value);
}

// One control of each kind, in a known order, on an active host dialog.
struct TAllControls {
  // Members are initialised in declaration order, so Host exists before Create and the Add calls
  // run, and the controls get indexes 0 to 5 in the order written: label, button, checkbox, radio,
  // edit, list.
  FakeHostWithPlugin Host;
  std::unique_ptr<TFarDialog> Dialog = TFarDialog::Create<TFarDialog>(DialogGuid);
  TFarDialog::TLabel* Label = Dialog->AddLabel(1, 1, 10, L"Label", TFarDialog::laLeft);
  TFarDialog::TButton* Button = Dialog->AddButton(1, 2, L"Button");
  TFarDialog::TCheckbox* Checkbox = Dialog->AddCheckbox(1, 3, L"Check", false);
  TFarDialog::TRadioButton* Radio = Dialog->AddRadioButton(1, 4, L"Radio", false);
  TFarDialog::TEdit* Edit = Dialog->AddEdit(1, 5, 10, L"text");
  TFarDialog::TListbox* List = Dialog->AddListbox(1, 6, 10, 5, L"List");

  // Running once makes the dialog active and registered; clearing Host.Sent afterwards leaves only
  // the messages caused by the event under test.
  void Activate() {
    TFarDialog::TButton* closedBy = nullptr;
    Dialog->Run(closedBy);
    ASSERT_TRUE(Dialog->Active());
    Host.Sent.clear();
  }
  // An event as the host delivers it, through the one dialog procedure.
  intptr_t Event(intptr_t Msg, intptr_t Param1, void* Param2) {
    // Host.DialogHandle is the handle the registry knows for this dialog; a different handle is
    // passed to the host's default procedure, as a later test shows.
    return TFarDialog::DialogProcedure(Host.DialogHandle, Msg, Param1, Param2);
  }
};

// Builds one key record with a repeat count of 1; Down separates a press from a release, which the
// control input tests depend on.
INPUT_RECORD Key(WORD VirtualKey, bool Down, DWORD ControlState = 0) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = Down ? 1 : 0;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = VirtualKey;
  record.Event.KeyEvent.dwControlKeyState = ControlState;
  return record;
}

} // namespace

// Width and height are the window's extent less four, but at least 1: right 79 and bottom 24 make
// an 80 by 25 window, so 76 by 21, while a 4 by 4 window gives 1 by 1. Left and Top start at -1.
TEST(FarDialogTest, SizeFollowsTheHostWindowLessFour) {
  struct TCase {
    SMALL_RECT Window;
    int32_t Width, Height;
  } cases[] = {{{0, 0, 79, 24}, 76, 21}, {{0, 0, 3, 3}, 1, 1}, {{0, 0, 119, 39}, 116, 36}};
  for (const auto& c : cases) {
    FakeHostWithPlugin host;
    host.FarRect = c.Window;
    auto dialog = TFarDialog::Create<TFarDialog>(DialogGuid);
    EXPECT_EQ(dialog->Width(), c.Width);
    EXPECT_EQ(dialog->Height(), c.Height);
    EXPECT_EQ(dialog->Left(), -1);
    EXPECT_EQ(dialog->Top(), -1);
  }
}

// A centred dialog passes -1, -1 and its width and height as X2, Y2 (76, 21 from the default
// window); a placed one passes its corner and its far edge, 10 + 76 - 1 = 85 and 2 + 21 - 1 = 22.
// The callback is the static DialogProcedure with the dialog itself as its parameter.
TEST(FarDialogTest, DialogInitGetsSizeForCentredAndFarEdgeForPlacedDialogs) {
  struct TCase {
    int32_t Left, Top;
    intptr_t X1, Y1, X2, Y2;
  } cases[] = {{-1, -1, -1, -1, 76, 21}, {10, 2, 10, 2, 85, 22}};
  for (const auto& c : cases) {
    FakeHostWithPlugin host;
    auto dialog = TFarDialog::Create<TFarDialog>(DialogGuid);
    dialog->AddButton(0, 0, L"OK");
    dialog->SetPosition(c.Left, c.Top);
    TFarDialog::TButton* button = nullptr;
    dialog->Run(button);
    EXPECT_EQ(host.InitX1, c.X1);
    EXPECT_EQ(host.InitY1, c.Y1);
    EXPECT_EQ(host.InitX2, c.X2);
    EXPECT_EQ(host.InitY2, c.Y2);
    EXPECT_EQ(host.InitProc, &TFarDialog::DialogProcedure);
    EXPECT_EQ(host.InitParam, dialog.get());
  }
  // Left 10 with width 40: the far edge is 10 + 40 - 1.
  FakeHostWithPlugin host;
  auto dialog = TFarDialog::Create<TFarDialog>(DialogGuid);
  dialog->AddButton(0, 0, L"OK");
  dialog->SetSize(40, 10);
  dialog->SetPosition(10, 3);
  TFarDialog::TButton* button = nullptr;
  dialog->Run(button);
  // The height follows the same rule: top 3 with height 10 ends at 3 + 10 - 1 = 12.
  EXPECT_EQ(host.InitX2, 49);
  EXPECT_EQ(host.InitY2, 12);
}

// Sixty-five labels force both the control list and the host item array past 64 entries; every
// control must keep its index and every host item its coordinates and text after the growth.
TEST(FarDialogTest, GrowsBothArraysAtThe65thControlKeepingTheFirst64) {
  FakeHostWithPlugin host;
  auto dialog = TFarDialog::Create<TFarDialog>(DialogGuid);
  for (int i = 0; i < 65; ++i)
    dialog->AddLabel(i, i + 1, 3, L"L" + std::to_wstring(i), TFarDialog::laLeft);
  ASSERT_EQ(dialog->ControlCount(), 65);
  TFarDialog::TButton* button = nullptr;
  dialog->Run(button);
  // InitItems is what the host received at DialogInit, so its order must match the control
  // indexes.
  ASSERT_EQ(host.InitItems.size(), 65u);
  for (int i = 0; i < 65; ++i) {
    EXPECT_EQ(dialog->Controls(i)->Index(), i);
    EXPECT_EQ(host.InitItems[static_cast<size_t>(i)].X1, i);
    EXPECT_EQ(host.InitItems[static_cast<size_t>(i)].Y1, i + 1);
    EXPECT_EQ(std::wstring(host.InitItems[static_cast<size_t>(i)].Data), L"L" + std::to_wstring(i));
  }
}

// Deleting index 1 shifts the edit from 2 to 1 in the control list and the host item array alike,
// and the edit's own Index() is updated too.
TEST(FarDialogTest, RemovingAControlMovesTheLaterOnesDown) {
  FakeHostWithPlugin host;
  auto dialog = TFarDialog::Create<TFarDialog>(DialogGuid);
  dialog->AddLabel(0, 0, 5, L"first", TFarDialog::laLeft);
  auto* second = dialog->AddButton(0, 1, L"second");
  auto* third = dialog->AddEdit(0, 2, 9, L"third");
  dialog->DeleteControl(second);
  ASSERT_EQ(dialog->ControlCount(), 2);
  EXPECT_EQ(dialog->Controls(1), third);
  EXPECT_EQ(third->Index(), 1);
  EXPECT_EQ(dialog->HostItem(1).Type, DI_EDIT);
  EXPECT_EQ(std::wstring(dialog->HostItem(1).Data), L"third");
  EXPECT_EQ(dialog->HostItems()[2].Type, FARDIALOGITEMTYPES{}); // the freed slot is zeroed
  EXPECT_EQ(dialog->HostItems()[2].Data, nullptr);
}

// Controls are label 0, OK button 1, checkbox 2, and the run body returns the closing index. Only
// 1, a button, makes Run return true and hand back that button; -1, the label, the checkbox and 7,
// beyond the controls, give false and null. Every case redraws once and frees nothing.
TEST(FarDialogTest, RunAnswersOnlyForButtons) {
  struct TCase {
    intptr_t ClosedBy;
    bool Result;
  } cases[] = {{-1, false}, {0, false}, {1, true}, {2, false}, {7, false}};
  for (const auto& c : cases) {
    FakeHostWithPlugin host;
    auto dialog = TFarDialog::Create<TFarDialog>(DialogGuid);
    dialog->AddLabel(0, 0, 5, L"label", TFarDialog::laLeft);
    auto* ok = dialog->AddButton(0, 1, L"OK");
    dialog->AddCheckbox(0, 2, L"check", true);
    host.RunBody = [&] { return c.ClosedBy; };
    // The out parameter starts non-null so the test shows that Run clears it when no button closed
    // the dialog.
    TFarDialog::TButton* button = ok;
    EXPECT_EQ(dialog->Run(button), c.Result) << c.ClosedBy;
    EXPECT_EQ(button, c.Result ? ok : nullptr);
    EXPECT_EQ(host.RedrawAllCalls, 1);
    // The host dialog stays, so that the controls can still be read.
    EXPECT_TRUE(dialog->Active());
    EXPECT_EQ(host.FreeCalls, 0);
  }
}

// A dialog joins the registry on its first Run; a second Run reuses the same host dialog without
// another DialogInit.
TEST(FarDialogTest, RegistryHoldsExactlyTheActiveDialogs) {
  FakeHostWithPlugin host;
  // The count is compared with its starting value rather than zero, since the registry is static.
  const size_t before = TFarDialog::ActiveDialogCount();
  {
    auto dialog = TFarDialog::Create<TFarDialog>(DialogGuid);
    dialog->AddButton(0, 0, L"OK");
    TFarDialog::TButton* button = nullptr;
    dialog->Run(button);
    EXPECT_EQ(TFarDialog::ActiveDialogCount(), before + 1);
    dialog->Run(button); // runs the same host dialog again
    EXPECT_EQ(host.InitCalls, 1);
  }
  // Leaving the scope destroys the dialog, which drops it from the registry and frees the host
  // dialog exactly once.
  EXPECT_EQ(TFarDialog::ActiveDialogCount(), before);
  EXPECT_EQ(host.FreeCalls, 1);
}

// Each row runs one misuse on a fresh dialog holding a single OK button and checks the exception's
// class name and message; afterwards the dialog must still have one control and its old width, so
// a failed call changes neither.
TEST(FarDialogTest, FailuresRaiseTheirErrors) {
  struct TCase {
    const char* Name;
    std::function<void(TFarDialog&)> Action;
    std::wstring ClassName;
    std::wstring Message;
  } cases[] = {
      {"add while active",
       [](TFarDialog& d) {
         TFarDialog::TButton* b = nullptr;
         d.Run(b);
         d.AddLabel(0, 0, 1, L"x", TFarDialog::laLeft);
       },
       L"EFarDialogError", L"Can't add controls to an active dialog"},
      {"remove while active",
       [](TFarDialog& d) {
         TFarDialog::TButton* b = nullptr;
         d.Run(b);
         d.DeleteControl(d.Controls(0));
       },
       L"EFarDialogError", L"Can't remove controls from an active dialog"},
      {"DialogInit refuses",
       [](TFarDialog& d) {
         // FakeHost::Current() reaches the host built for this row; when DialogInit is refused,
         // Run raises an error naming the dialog class.
         FakeHost::Current().RefuseDialogInit = true;
         TFarDialog::TButton* b = nullptr;
         d.Run(b);
       },
       L"EFarDialogError", L"Failed to build dialog TFarDialog"},
      {"width 0", [](TFarDialog& d) { d.SetSize(0, 5); }, L"EFarDialogError",
       L"Invalid value for dialog width (0)"},
      {"height -3", [](TFarDialog& d) { d.SetSize(5, -3); }, L"EFarDialogError",
       L"Invalid value for dialog height (-3)"},
      {"too few widths",
       [](TFarDialog& d) {
         d.Columnize({10}, {d.Controls(0), d.Controls(0)}, 0, 0);
       },
       L"EFarError", L"Invalid TFarDialog.Columnize call"},
      {"no first control",
       [](TFarDialog& d) {
         // A null first control is refused, since Columnize takes the row for all controls from
         // the first one.
         d.Columnize({10, 10}, {nullptr, d.Controls(0)}, 0);
       },
       L"EFarError", L"Invalid TFarDialog.Columnize call"},
      {"control index", [](TFarDialog& d) { d.Controls(1); }, L"EListError",
       L"Index out of bounds"},
  };
  for (const auto& c : cases) {
    FakeHostWithPlugin host;
    auto dialog = TFarDialog::Create<TFarDialog>(DialogGuid);
    dialog->AddButton(0, 0, L"OK");
    // Saved before the action so that the rejected SetSize calls can be shown to leave the width
    // untouched.
    const int32_t width = dialog->Width();
    try {
      c.Action(*dialog);
      ADD_FAILURE() << c.Name << ": nothing raised";
    } catch (const Exception& e) {
      EXPECT_EQ(e.ClassName(), c.ClassName) << c.Name;
      EXPECT_EQ(e.Message(), c.Message) << c.Name;
    }
    EXPECT_EQ(dialog->ControlCount(), 1) << c.Name;
    EXPECT_EQ(dialog->Width(), width) << c.Name;
  }
}

TEST(FarDialogTest, DispatchTable) {
  // Every row runs one host event through the dialog procedure. Passed on to DefDlgProc shows
  // as FakeHost::DefDlgProcAnswer.
  constexpr intptr_t Default = FakeHost::DefDlgProcAnswer;
  // Result is the procedure's answer: 1 for handled or allowed, 0 for refused or an unhandled
  // click, Default where the event went to DefDlgProc. Log records which handlers ran and with
  // what arguments.
  struct TCase {
    const char* Name;
    std::function<void(TAllControls&, std::wstring& Log)> Arrange;
    intptr_t Msg;
    intptr_t Param1;
    intptr_t Param2;
    intptr_t Result;
    std::wstring Log;
  } cases[] = {
      {"click handled",
       [](TAllControls& a, std::wstring& log) {
         // Setting the handled flag answers 1; leaving it alone answers 0, and with no OnClick at
         // all the click goes to DefDlgProc.
         a.Button->OnClick = [&log](TFarDialog::TButton&, bool& h) {
           log += L"click;";
           h = true;
         };
       },
       DN_BTNCLICK, 1, 0, 1, L"click;"},
      {"click not handled",
       [](TAllControls& a, std::wstring& log) {
         a.Button->OnClick = [&log](TFarDialog::TButton&, bool&) { log += L"click;"; };
       },
       DN_BTNCLICK, 1, 0, 0, L"click;"},
      {"click unassigned", nullptr, DN_BTNCLICK, 1, 0, Default, L""},
      {"check box change allowed",
       [](TAllControls& a, std::wstring& log) {
         // For a check box Param2 is the new state; states 1 and 2 reach OnChange, which answers 1
         // unless it refuses, while state 3 skips the handler and goes to DefDlgProc.
         a.Checkbox->OnChange = [&log](TFarDialog::TCheckbox&, int s, bool&) {
           log += L"state " + std::to_wstring(s) + L";";
         };
       },
       DN_BTNCLICK, 2, 2, 1, L"state 2;"},
      {"check box change refused",
       [](TAllControls& a, std::wstring& log) {
         a.Checkbox->OnChange = [&log](TFarDialog::TCheckbox&, int, bool& allow) {
           log += L"change;";
           allow = false;
         };
       },
       DN_BTNCLICK, 2, 1, 0, L"change;"},
      {"check box state out of range",
       [](TAllControls& a, std::wstring& log) {
         a.Checkbox->OnChange = [&log](TFarDialog::TCheckbox&, int, bool&) { log += L"change;"; };
       },
       DN_BTNCLICK, 2, 3, Default, L""},
      {"radio checked",
       [](TAllControls& a, std::wstring& log) {
         // For a radio button Param2 1 calls OnCheck and 0 calls OnUncheck; with only OnUncheck
         // set, a check goes to DefDlgProc.
         a.Radio->OnCheck = [&log](TFarDialog::TRadioButton&, bool&) { log += L"check;"; };
         a.Radio->OnUncheck = [&log](TFarDialog::TRadioButton&, bool&) { log += L"uncheck;"; };
       },
       DN_BTNCLICK, 3, 1, 1, L"check;"},
      {"radio unchecked refused",
       [](TAllControls& a, std::wstring& log) {
         a.Radio->OnUncheck = [&log](TFarDialog::TRadioButton&, bool& allow) {
           log += L"uncheck;";
           allow = false;
         };
       },
       DN_BTNCLICK, 3, 0, 0, L"uncheck;"},
      {"radio checked without OnCheck",
       [](TAllControls& a, std::wstring& log) {
         a.Radio->OnUncheck = [&log](TFarDialog::TRadioButton&, bool&) { log += L"uncheck;"; };
       },
       DN_BTNCLICK, 3, 1, Default, L""},
      {"click on a label", nullptr, DN_BTNCLICK, 0, 0, Default, L""},
      {"edit change without handler", nullptr, DN_EDITCHANGE, 4, 0, 1, L""},
      {"edit change refused",
       [](TAllControls& a, std::wstring& log) {
         // DN_EDITCHANGE on the edit answers 1 even with no handler, but on a button it goes to
         // DefDlgProc.
         a.Edit->OnChange = [&log](TFarDialog::TCustomEdit&, bool& allow) {
           log += L"edit;";
           allow = false;
         };
       },
       DN_EDITCHANGE, 4, 0, 0, L"edit;"},
      {"edit change on a button", nullptr, DN_EDITCHANGE, 1, 0, Default, L""},
      {"got focus",
       [](TAllControls& a, std::wstring& log) {
         // OnGotFocus receives the control itself, so the log shows its index, 4.
         a.Edit->OnGotFocus = [&log](TFarDialog::TControl& s) {
           log += L"got " + std::to_wstring(s.Index()) + L";";
         };
       },
       DN_GOTFOCUS, 4, 0, 0, L"got 4;"},
      {"got focus unassigned", nullptr, DN_GOTFOCUS, 4, 0, Default, L""},
      {"kill focus, no other control",
       [](TAllControls& a, std::wstring& log) {
         // Here the handler is given a null next control; the answer is the index of whatever it
         // leaves in next: -1 while null, 2 once it names the checkbox.
         a.Edit->OnKillFocus = [&log](TFarDialog::TControl&, TFarDialog::TControl*& next) {
           log += next == nullptr ? L"none;" : L"some;";
         };
       },
       DN_KILLFOCUS, 4, 0, -1, L"none;"},
      {"kill focus names another control",
       [](TAllControls& a, std::wstring&) {
         a.Edit->OnKillFocus = [&a](TFarDialog::TControl&, TFarDialog::TControl*& next) {
           next = a.Checkbox;
         };
       },
       DN_KILLFOCUS, 4, 0, 2, L""},
      {"list change allowed",
       [](TAllControls& a, std::wstring& log) {
         // For a list Param2 is the new row, 3 here, passed to OnChange; a refusal answers 0.
         a.List->OnChange = [&log](TFarDialog::TListbox&, int64_t n, bool&) {
           log += L"row " + std::to_wstring(n) + L";";
         };
       },
       DN_LISTCHANGE, 5, 3, 1, L"row 3;"},
      {"list change refused",
       [](TAllControls& a, std::wstring&) {
         a.List->OnChange = [](TFarDialog::TListbox&, int64_t, bool& allow) { allow = false; };
       },
       DN_LISTCHANGE, 5, 3, 0, L""},
      {"list change unassigned", nullptr, DN_LISTCHANGE, 5, 3, Default, L""},
      {"init dialog runs every control's hook and is not handled", nullptr, DN_INITDIALOG, 4, 0,
       Default, L""},
      {"resize", nullptr, DN_RESIZECONSOLE, 0, 0, 1, L""},
      {"other event", nullptr, DN_DRAWDIALOG, 0, 0, Default, L""},
      {"item number ControlCount",
       [](TAllControls& a, std::wstring& log) {
         // Param1 6 equals ControlCount, one past the list, so the button's handler is never
         // reached and the event goes to DefDlgProc, as it does for -1.
         a.Button->OnClick = [&log](TFarDialog::TButton&, bool&) { log += L"click;"; };
       },
       DN_BTNCLICK, 6, 0, Default, L""},
      {"item number -1", nullptr, DN_GOTFOCUS, -1, 0, Default, L""},
  };
  for (const auto& c : cases) {
    TAllControls all;
    std::wstring log;
    if (c.Arrange)
      c.Arrange(all, log);
    all.Activate();
    COORD console{100, 30};
    // DN_RESIZECONSOLE reads the console size through Param2, so that row gets the address of a
    // real COORD instead of a number.
    void* param2 = c.Msg == DN_RESIZECONSOLE ? static_cast<void*>(&console) : P(c.Param2);
    EXPECT_EQ(all.Event(c.Msg, c.Param1, param2), c.Result) << c.Name;
    EXPECT_EQ(log, c.Log) << c.Name;
  }
}

// OnKeyDown receives the virtual key and control state of a press, 38 and 8 for VK_UP with
// LEFT_CTRL_PRESSED; handled answers 1, unhandled goes to DefDlgProc. Releases and mouse records
// never reach the handler.
TEST(FarDialogTest, ControlInputReachesOnKeyDownOnlyForKeyPresses) {
  struct TCase {
    const char* Name;
    INPUT_RECORD Record;
    bool Handle;
    intptr_t Result;
    std::wstring Log;
  } cases[] = {
      {"key down handled", Key(VK_UP, true, LEFT_CTRL_PRESSED), true, 1, L"38/8;"},
      {"key down not handled", Key(VK_DOWN, true), false, FakeHost::DefDlgProcAnswer, L"40/0;"},
      {"key release", Key(VK_UP, false), true, FakeHost::DefDlgProcAnswer, L""},
      {"mouse",
       [] {
         INPUT_RECORD r{};
         r.EventType = MOUSE_EVENT;
         return r;
       }(),
       true, FakeHost::DefDlgProcAnswer, L""},
  };
  // Each row is copied, not taken by const reference, because the event needs a non-const pointer
  // to its record.
  for (auto c : cases) {
    TAllControls all;
    std::wstring log;
    const bool handle = c.Handle;
    all.Edit->OnKeyDown = [&log, handle](TFarDialog::TControl&, WORD key, DWORD state, bool& h) {
      log += std::to_wstring(key) + L"/" + std::to_wstring(state) + L";";
      h = handle;
    };
    all.Activate();
    EXPECT_EQ(all.Event(DN_CONTROLINPUT, 4, &c.Record), c.Result) << c.Name;
    EXPECT_EQ(log, c.Log) << c.Name;
  }
}

// An edit marked as changed before Run gets exactly one DM_EDITUNCHANGEDFLAG on DN_INITDIALOG, for
// its index 4 with Param2 0.
TEST(FarDialogTest, InitDialogLetsEditsRestoreTheirChangedMark) {
  TAllControls all;
  all.Edit->SetUnchanged(false);
  all.Activate();
  all.Event(DN_INITDIALOG, 4, nullptr);
  ASSERT_EQ(all.Host.CountOf(DM_EDITUNCHANGEDFLAG), 1u);
  EXPECT_EQ(all.Host.Sent.back().Param1, 4);
  EXPECT_EQ(all.Host.Sent.back().Param2, 0);
}

// No registered dialog owns this handle, so the click reaches the host's default procedure even
// though the button would handle it.
TEST(FarDialogTest, EventsOfAnUnknownHandlePassToTheHost) {
  TAllControls all;
  all.Button->OnClick = [](TFarDialog::TButton&, bool& h) { h = true; };
  all.Activate();
  const HANDLE other = reinterpret_cast<HANDLE>(intptr_t{0x7777});
  EXPECT_EQ(TFarDialog::DialogProcedure(other, DN_BTNCLICK, 1, nullptr),
            FakeHost::DefDlgProcAnswer);
}

TEST(FarDialogTest, HandlerExceptionsAreStoppedAtTheDialogProcedure) {
  // A silent abort passes the event on without a word; any other error is shown in the
  // plugin's exception box, and the event is passed on as not handled.
  TAllControls all;
  all.Button->OnClick = [](TFarDialog::TButton&, bool&) { throw ESilentAbort(); };
  all.Checkbox->OnChange = [](TFarDialog::TCheckbox&, int, bool&) {
    throw EFarError(L"first line\r\nsecond line");
  };
  all.List->OnChange = [](TFarDialog::TListbox&, int64_t, bool&) {
    throw std::runtime_error("boom");
  };
  all.Activate();

  EXPECT_EQ(all.Event(DN_BTNCLICK, 1, nullptr), FakeHost::DefDlgProcAnswer);
  EXPECT_TRUE(all.Host.Boxes.empty());

  EXPECT_EQ(all.Event(DN_BTNCLICK, 2, P(1)), FakeHost::DefDlgProcAnswer);
  ASSERT_EQ(all.Host.Boxes.size(), 1u);
  // The box lines are the title, the function, the exception class, the message split at its line
  // break, then the OK button.
  const std::vector<std::wstring> expected{
      L"Test",        L"Exception occurred in function DialogProc",
      L"EFarError",   L"first line",
      L"second line", L"&OK"};
  EXPECT_EQ(all.Host.Boxes[0].Lines, expected);

  EXPECT_EQ(all.Event(DN_LISTCHANGE, 5, P(2)), FakeHost::DefDlgProcAnswer);
  ASSERT_EQ(all.Host.Boxes.size(), 2u);
  // A std::runtime_error shows its what() text as the message line.
  EXPECT_EQ(all.Host.Boxes[1].Lines.at(3), L"boom");
  // Each of the three failed events was passed to DefDlgProc once.
  EXPECT_EQ(all.Host.DefDlgProcCalls, 3);
}

// A resize turns redraw off, resizes to the new console less four (100 by 30 gives 96 by 26),
// moves to -1, -1, turns redraw back on and redraws, and the dialog's own width follows.
TEST(FarDialogTest, ResizeConsoleLaysTheDialogOutAgainUnderARedrawLock) {
  TAllControls all;
  all.Activate();
  COORD console{100, 30};
  EXPECT_EQ(all.Event(DN_RESIZECONSOLE, 0, &console), 1);
  std::vector<intptr_t> messages;
  for (const auto& sent : all.Host.Sent)
    messages.push_back(sent.Msg);
  const std::vector<intptr_t> expected{DM_ENABLEREDRAW, DM_RESIZEDIALOG, DM_MOVEDIALOG,
                                       DM_ENABLEREDRAW, DM_REDRAW};
  EXPECT_EQ(messages, expected);
  EXPECT_EQ(all.Host.Sent[0].Param1, 0);
  EXPECT_EQ(all.Host.Sent[1].Coord.X, 96);
  EXPECT_EQ(all.Host.Sent[1].Coord.Y, 26);
  EXPECT_EQ(all.Host.Sent[2].Param1, 1);
  EXPECT_EQ(all.Host.Sent[2].Coord.X, -1);
  EXPECT_EQ(all.Host.Sent[2].Coord.Y, -1);
  EXPECT_EQ(all.Host.Sent[3].Param1, 1);
  EXPECT_EQ(all.Dialog->Width(), 96);
}

// Each control starts at 5 plus the widths of the columns before it and is one narrower than its
// column: 5 and 9 for the label, 5 + 10 = 15 and 19 for the edit. Both take the label's top, 4,
// although the edit was on row 9.
TEST(FarDialogTest, ColumnizePlacesControlsSideBySideOnTheFirstControlsRow) {
  FakeHostWithPlugin host;
  auto dialog = TFarDialog::Create<TFarDialog>(DialogGuid);
  auto* first = dialog->AddLabel(0, 4, 3, L"a", TFarDialog::laLeft);
  auto* second = dialog->AddEdit(0, 9, 3, L"b");
  dialog->Columnize({10, 20}, {first, second}, 5);
  EXPECT_EQ(first->Left(), 5);
  EXPECT_EQ(first->Width(), 9);
  EXPECT_EQ(first->Top(), 4);
  EXPECT_EQ(second->Left(), 15);
  EXPECT_EQ(second->Width(), 19);
  EXPECT_EQ(second->Top(), 4);
}

// Before Run, focus is the DIF_FOCUS flag on host items: giving it to one control clears it from
// every other, here index 4 and then 1.
TEST(FarDialogTest, FocusControlGivesTheFocusFlagToOneControl) {
  TAllControls all;
  all.Dialog->FocusControl(all.Edit);
  for (int32_t i = 0; i < all.Dialog->ControlCount(); ++i)
    EXPECT_EQ((all.Dialog->HostItem(i).Flags & DIF_FOCUS) != 0, i == 4) << i;
  all.Dialog->FocusControl(all.Button);
  EXPECT_EQ(all.Dialog->HostItem(4).Flags & DIF_FOCUS, 0u);
  EXPECT_NE(all.Dialog->HostItem(1).Flags & DIF_FOCUS, 0u);
}

TEST(FarDialogTest, FocusOfARunningDialogMovesWithSetFocusAlone) {
  // Rewriting the items would make the host rebuild them: an edit line would lose its caret.
  TAllControls all;
  TFarDialog::TButton* pressed = nullptr;
  all.Dialog->Run(pressed);
  all.Host.Sent.clear();
  // While running, only a single DM_SETFOCUS for index 4 is sent, yet the local item still gains
  // DIF_FOCUS.
  all.Dialog->FocusControl(all.Edit);
  ASSERT_EQ(all.Host.Sent.size(), 1u);
  EXPECT_EQ(all.Host.Sent[0].Msg, DM_SETFOCUS);
  EXPECT_EQ(all.Host.Sent[0].Param1, 4);
  EXPECT_NE(all.Dialog->HostItem(4).Flags & DIF_FOCUS, 0u);
}
