// Dialog controls against a recording host: stored and live items, flags, texts, the delay thread.
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "framework/FarExports.h"
#include "framework/FarListbox.h"
#include "tests/support/TestPlugin.h"

using vt::test::FakeHost;
using vt::test::FakeHostWithPlugin;

namespace {

const GUID DialogGuid{0x22222222, 0x3333, 0x4444, {5, 5, 5, 5, 5, 5, 5, 5}};

// Runs the dialog on the fake host so its controls count as active. The messages sent while
// starting it are cleared so that later checks see only their own messages.
void Activate(TFarDialog& Dialog) {
  TFarDialog::TButton* button = nullptr;
  Dialog.Run(button);
  FakeHost::Current().Sent.clear();
}

// A host that serves DM_GETDLGITEM from one item record, as the real host does: the size first,
// then the item into the caller's buffer.
void ServeItem(FakeHost& Host, FarDialogItem& Live, int* SetCalls = nullptr) {
  // Live is captured by reference: it must outlive this Answer, and every DM_SETDLGITEM overwrites
  // the test's record, so a test can inspect what was written.
  Host.Answer = [&Live, SetCalls](intptr_t Msg, intptr_t, void* Param2) -> intptr_t {
    if (Msg == DM_GETDLGITEM) {
      if (Param2 == nullptr)
        return sizeof(FarDialogItem);
      *static_cast<FarGetDialogItem*>(Param2)->Item = Live;
      return sizeof(FarDialogItem);
    }
    if (Msg == DM_SETDLGITEM) {
      Live = *static_cast<const FarDialogItem*>(Param2);
      if (SetCalls != nullptr)
        ++*SetCalls;
      return 1;
    }
    return 0;
  };
}

} // namespace

TEST(FarControlsTest, BoundsFollowTheHeightLimitOfEachKind) {
  FakeHostWithPlugin host;
  auto dialog = TFarDialog::Create<TFarDialog>(DialogGuid);
  auto* label = dialog->AddLabel(4, 2, 0, L"label", TFarDialog::laLeft);
  auto* button = dialog->AddButton(4, 3, L"OK");
  auto* box = dialog->AddDoubleBox(1, 1, 30, 10, L"box");
  auto* list = dialog->AddListbox(2, 2, 20, 8, L"list");
  // Asks for a height of 3, but a button keeps one row, with Y2 equal to Y1. Boxes and list boxes
  // keep the heights they were given.
  button->SetBounds(4, 3, 8, 3);
  EXPECT_EQ(label->HostItem().X2, 0); // a width of 0 leaves the far edge at 0
  EXPECT_EQ(button->HostItem().Y2, button->HostItem().Y1);
  EXPECT_EQ(box->Height(), 10);
  EXPECT_EQ(list->Height(), 8);
  EXPECT_EQ(button->Width(), 8);
}

TEST(FarControlsTest, LiveBoundsComeFromTheHostAndFallBackToTheStoredItem) {
  FakeHostWithPlugin host;
  auto dialog = TFarDialog::Create<TFarDialog>(DialogGuid);
  auto* edit = dialog->AddEdit(5, 6, 10, L"x");
  Activate(*dialog);
  // Only position queries are answered; every other message gets 0.
  host.Answer = [](intptr_t Msg, intptr_t, void* Param2) -> intptr_t {
    if (Msg != DM_GETITEMPOSITION)
      return 0;
    *static_cast<SMALL_RECT*>(Param2) = SMALL_RECT{7, 8, 26, 8};
    return 1;
  };
  EXPECT_EQ(edit->Left(), 7);
  // Width is Right - Left + 1, so 26 - 7 + 1 = 20.
  EXPECT_EQ(edit->Width(), 20);
  // SetTop keeps the live left and right edges (7, 26) and changes only the top.
  edit->SetTop(9);
  EXPECT_EQ(host.Sent.back().Msg, DM_SETITEMPOSITION);
  EXPECT_EQ(host.Sent.back().Rect.Left, 7);
  EXPECT_EQ(host.Sent.back().Rect.Top, 9);
  EXPECT_EQ(host.Sent.back().Rect.Right, 26);
  // With no Answer the host returns 0, so the stored item answers. Left 7 shows that SetTop also
  // wrote the whole live rectangle into the stored item.
  host.Answer = nullptr; // the host refuses: the stored item answers
  EXPECT_EQ(edit->Left(), 7);
  EXPECT_EQ(edit->Top(), 9);
}

TEST(FarControlsTest, TextIsStoredWhileBuildingAndSentWhileActive) {
  FakeHostWithPlugin host;
  auto dialog = TFarDialog::Create<TFarDialog>(DialogGuid);
  auto* edit = dialog->AddEdit(0, 0, 10, L"initial");
  EXPECT_EQ(std::wstring(edit->HostItem().Data), L"initial");
  edit->SetText(L"");
  // Empty text is stored as a null Data pointer, not as an empty string.
  EXPECT_EQ(edit->HostItem().Data, nullptr);
  edit->SetText(L"typed by the program");
  Activate(*dialog);
  edit->SetText(L"");
  // While active, one DM_SETTEXT is sent, with 0 in Number for the empty text.
  ASSERT_EQ(host.Sent.size(), 1u);
  EXPECT_EQ(host.Sent[0].Msg, DM_SETTEXT);
  EXPECT_EQ(host.Sent[0].Number, 0);
  edit->SetText(L"new");
  EXPECT_EQ(host.Sent.back().Text, L"new");

  // Reading while active: a length of 0 needs no second message.
  host.Sent.clear();
  // With no Answer, the length query returns 0, so no second message is needed to fetch the text.
  EXPECT_EQ(edit->Text(), L"");
  EXPECT_EQ(host.Sent.size(), 1u);
  // Returns 5 for both the length query (null Param2) and the fill, and writes the terminator into
  // the caller's buffer.
  host.Answer = [](intptr_t Msg, intptr_t, void* Param2) -> intptr_t {
    if (Msg != DM_GETTEXT)
      return 0;
    if (auto* data = static_cast<FarDialogItemData*>(Param2)) {
      const std::wstring typed = L"typed";
      std::copy(typed.begin(), typed.end(), data->PtrData);
      data->PtrData[typed.size()] = L'\0';
    }
    return 5;
  };
  EXPECT_EQ(edit->Text(), L"typed");

  // Once the host dialog is gone, what the program wrote is what reads back.
  dialog->FreeHostDialog();
  // "new" was set while active and still reads back after the host dialog is gone, so writes while
  // active also update the stored item.
  EXPECT_EQ(edit->Text(), L"new");
}

TEST(FarControlsTest, CheckedReadsTheThirdStateAsCheckedAndTheStoredValueAfterwards) {
  FakeHostWithPlugin host;
  auto dialog = TFarDialog::Create<TFarDialog>(DialogGuid);
  auto* check = dialog->AddCheckbox(0, 0, L"check", false);
  Activate(*dialog);
  host.Answer = [](intptr_t Msg, intptr_t, void*) -> intptr_t {
    return Msg == DM_GETCHECK ? BSTATE_3STATE : 0;
  };
  // BSTATE_3STATE from the host reads as checked.
  EXPECT_TRUE(check->Checked());
  check->SetChecked(false);
  EXPECT_EQ(host.Sent.back().Msg, DM_SETCHECK);
  EXPECT_EQ(host.Sent.back().Param2, BSTATE_UNCHECKED);
  dialog->FreeHostDialog();
  // After the host dialog is freed, false comes from the stored value that SetChecked also
  // updated.
  EXPECT_FALSE(check->Checked());
}

TEST(FarControlsTest, FlagPropertiesChangeOnlyTheirOwnBits) {
  FakeHostWithPlugin host;
  auto dialog = TFarDialog::Create<TFarDialog>(DialogGuid);
  auto* label = dialog->AddLabel(0, 0, 10, L"x", TFarDialog::laCenter);
  auto* ok = dialog->AddButton(0, 1, L"OK");
  auto* cancel = dialog->AddButton(0, 1, L"Cancel");
  label->SetAlignment(TFarDialog::laRight);
  // Alignment bits exclude each other: setting right clears the center bit that AddLabel set.
  EXPECT_EQ(label->Flags() & (DIF_CENTERTEXT | DIF_LEFTTEXT | DIF_RIGHTTEXT), DIF_RIGHTTEXT);
  ok->SetDefault(true);
  cancel->SetDefault(true);
  EXPECT_NE(ok->Flags() & DIF_DEFAULTBUTTON, 0u);
  // Default is not exclusive between buttons: both keep DIF_DEFAULTBUTTON.
  EXPECT_NE(cancel->Flags() & DIF_DEFAULTBUTTON, 0u);
  EXPECT_NE(ok->Flags() & DIF_CENTERGROUP, 0u);
  ok->SetEnabled(false);
  EXPECT_FALSE(ok->Enabled());
  // Disabling a button leaves its default bit alone.
  EXPECT_NE(ok->Flags() & DIF_DEFAULTBUTTON, 0u);

  struct TCase {
    FARDIALOGITEMFLAGS Flags, Mask;
    bool Value;
    FARDIALOGITEMFLAGS Clear, Result;
  } cases[] = {{0x0F, 0x30, true, 0x03, 0x3C}, {0x3F, 0x30, false, 0x03, 0x0C}, {0, 0, true, 0, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(TFarDialog::TControl::ChangeFlags(c.Flags, c.Mask, c.Value, c.Clear), c.Result);
}

TEST(FarControlsTest, FlagWritesWhileActiveStartFromTheLiveItem) {
  FakeHostWithPlugin host;
  auto dialog = TFarDialog::Create<TFarDialog>(DialogGuid);
  auto* button = dialog->AddButton(0, 0, L"OK");
  Activate(*dialog);
  FarDialogItem live = button->HostItem();
  live.Flags |= DIF_FOCUS; // something only the host knows
  int setCalls = 0;
  ServeItem(host, live, &setCalls);
  button->SetNoClose(true);
  // A flag write reads the live item, changes its bits and sends it back in exactly one
  // DM_SETDLGITEM.
  EXPECT_EQ(setCalls, 1);
  EXPECT_EQ(live.Flags & (DIF_FOCUS | DIF_BTNNOCLOSE), DIF_FOCUS | DIF_BTNNOCLOSE);
  // DIF_FOCUS, which only the live item had, survives the write and is copied into the stored
  // item.
  EXPECT_EQ(button->HostItem().Flags & DIF_FOCUS, DIF_FOCUS);
  button->SetDefault(true);
  EXPECT_NE(live.Flags & DIF_DEFAULTBUTTON, 0u);
}

TEST(FarControlsTest, HostItemOfAnotherTypeIsRefused) {
  FakeHostWithPlugin host;
  auto dialog = TFarDialog::Create<TFarDialog>(DialogGuid);
  auto* button = dialog->AddButton(0, 0, L"OK");
  Activate(*dialog);
  FarDialogItem live = button->HostItem();
  live.Type = DI_CHECKBOX;
  int setCalls = 0;
  ServeItem(host, live, &setCalls);
  try {
    // The live item reports a checkbox, so the write is refused before anything is sent.
    button->SetNoClose(true);
    ADD_FAILURE() << "nothing raised";
  } catch (const EFarDialogError& e) {
    EXPECT_EQ(e.Message(), L"Control type mismatch");
  }
  live.Type = DI_BUTTON;
  try {
    // A write callback may not change the item's type; this is checked before DM_SETDLGITEM is
    // sent, so setCalls stays 0.
    button->WriteHostItem([](FarDialogItem& item) { item.Type = DI_EDIT; });
    ADD_FAILURE() << "nothing raised";
  } catch (const EFarDialogError& e) {
    EXPECT_EQ(e.Message(), L"Can't modify control type");
  }
  EXPECT_EQ(setCalls, 0);
  host.Answer = nullptr; // a host that refuses the query: the stored flags answer
  EXPECT_EQ(button->Flags(), button->HostItem().Flags);
}

TEST(FarControlsTest, AutoWidthCountsWhatTheHostShows) {
  FakeHostWithPlugin host;
  auto dialog = TFarDialog::Create<TFarDialog>(DialogGuid);
  auto* label = dialog->AddLabel(0, 0, 0, L"&Search", TFarDialog::laLeft);
  // The ampersand marks the hotkey and is not shown: "&Search" counts 6 columns, and 7 once the
  // ampersand is shown.
  EXPECT_EQ(label->GetAutoWidth(), 6);
  label->SetShowAmpersand(true);
  EXPECT_EQ(label->GetAutoWidth(), 7);
  // A button counts more than its text, so "OK" takes 6 columns. An edit answers with the width it
  // was given.
  EXPECT_EQ(dialog->AddButton(0, 0, L"OK")->GetAutoWidth(), 6);
  EXPECT_EQ(dialog->AddEdit(0, 0, 12, L"")->GetAutoWidth(), 12);
}

TEST(FarControlsTest, DelayedChangeRunsOnChangeOnceOnTheMainThreadAfterTheQuietPeriod) {
  FakeHostWithPlugin host;
  auto dialog = TFarDialog::Create<TFarDialog>(DialogGuid);
  auto* edit = dialog->AddEdit(0, 0, 10, L"");
  std::vector<std::thread::id> callers;
  edit->OnChange = [&callers](TFarDialog::TCustomEdit&, bool&) {
    callers.push_back(std::this_thread::get_id());
  };
  edit->SetChangeDelay(50);
  EXPECT_EQ(edit->DelayedChangeThread(), nullptr);
  // The first change starts the delay thread; a second change within the quiet period reuses the
  // same thread.
  EXPECT_TRUE(edit->DoChange());
  auto* thread = edit->DelayedChangeThread();
  ASSERT_NE(thread, nullptr);
  EXPECT_TRUE(edit->DoChange());
  EXPECT_EQ(edit->DelayedChangeThread(), thread);
  // The thread asks the host (ACTL_SYNCHRO) instead of calling OnChange itself.
  std::vector<void*> events;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls the host for up to 10 s, so a slow machine delays the test but does not fail it.
  while (events.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    events = host.TakeSynchro();
  }
  ASSERT_EQ(events.size(), 1u);
  // Two changes within one quiet period make one notification.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // After 200 ms more, no second event has arrived, and OnChange has not run on the delay thread.
  EXPECT_TRUE(host.TakeSynchro().empty());
  EXPECT_TRUE(callers.empty());
  ProcessSynchroEventInfo info{sizeof(ProcessSynchroEventInfo), SE_COMMONSYNCHRO, events[0],
                               nullptr};
  // OnChange runs only when the host delivers the event through ProcessSynchroEventW, on the
  // calling thread. A second delivery of the same event calls nothing.
  ProcessSynchroEventW(&info);
  ProcessSynchroEventW(&info); // a repeated event runs nothing twice
  EXPECT_EQ(callers, std::vector<std::thread::id>{std::this_thread::get_id()});
}

TEST(FarControlsTest, ANotificationStillWaitingWhenTheEditGoesIsDropped) {
  FakeHostWithPlugin host;
  auto dialog = TFarDialog::Create<TFarDialog>(DialogGuid);
  auto* edit = dialog->AddEdit(0, 0, 10, L"");
  int calls = 0;
  edit->OnChange = [&calls](TFarDialog::TCustomEdit&, bool&) { ++calls; };
  // A 1 ms delay makes the event arrive quickly. Deleting the edit before delivery must make that
  // event do nothing.
  edit->SetChangeDelay(1);
  edit->DoChange();
  std::vector<void*> events;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (events.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    events = host.TakeSynchro();
  }
  ASSERT_EQ(events.size(), 1u);
  dialog->DeleteControl(edit);
  ProcessSynchroEventInfo info{sizeof(ProcessSynchroEventInfo), SE_COMMONSYNCHRO, events[0],
                               nullptr};
  ProcessSynchroEventW(&info);
  EXPECT_EQ(calls, 0);
}

TEST(FarControlsTest, DestroyingAnEditEndsItsWaitingDelayThread) {
  FakeHostWithPlugin host;
  auto dialog = TFarDialog::Create<TFarDialog>(DialogGuid);
  auto* edit = dialog->AddEdit(0, 0, 10, L"");
  int calls = 0;
  edit->OnChange = [&calls](TFarDialog::TCustomEdit&, bool&) { ++calls; };
  // A minute-long quiet period: the deletion below must wake the thread rather than wait it out,
  // so it has to finish well inside 30 s.
  edit->SetChangeDelay(60000);
  edit->DoChange(); // the thread now waits out a minute of quiet
  ASSERT_NE(edit->DelayedChangeThread(), nullptr);
  const auto start = std::chrono::steady_clock::now();
  dialog->DeleteControl(edit); // joins the thread: the termination signal must wake it
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(calls, 0);
}

TEST(FarControlsTest, UnchangedMarkIsSentWhileActive) {
  FakeHostWithPlugin host;
  auto dialog = TFarDialog::Create<TFarDialog>(DialogGuid);
  auto* edit = dialog->AddEdit(0, 0, 10, L"");
  EXPECT_TRUE(edit->Unchanged());
  edit->SetUnchanged(false);
  // Before activation the mark is only stored, and no message is sent.
  EXPECT_TRUE(host.Sent.empty());
  Activate(*dialog);
  edit->SetUnchanged(true);
  ASSERT_EQ(host.Sent.size(), 1u);
  EXPECT_EQ(host.Sent[0].Msg, DM_EDITUNCHANGEDFLAG);
  // true is sent as 1 in Param2.
  EXPECT_EQ(host.Sent[0].Param2, 1);
}
