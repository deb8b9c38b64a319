// The stand-in host's dialog manager with framework dialogs: keys, focus, check boxes, edit
// lines, list boxes with hidden and disabled rows, console resize, refused dialogs.
#include <gtest/gtest.h>

#include "framework/FarStandardDialogs.h"
#include "standin/host/DialogManager.h"
#include "tests/support/StackedDialog.h"
#include "tests/unit/dialoghost/HostedDialog.h"

namespace {

const GUID DialogGuid{0x66666666, 0x7777, 0x8888, {9, 9, 9, 9, 9, 9, 9, 9}};

// A check box, an edit line and a button that does not close the dialog, with every event
// written to Log.
class TFormDialog : public vt::test::TStackedDialog {
public:
  using TStackedDialog::TStackedDialog;
  TCheckbox* Check = nullptr;
  TEdit* Edit = nullptr;
  TButton* Apply = nullptr;
  std::wstring Log;

  void CreateControls() override {
    Check = Stack(AddCheckbox(0, 0, L"&Verbose", false));
    Edit = Stack(AddEdit(0, 0, 0, L""));
    Apply = Stack(AddButton(0, 0, L"&Apply"));
    Apply->SetCenterGroup(false);
    Apply->SetNoClose(true);
    Check->OnChange = [this](TCheckbox&, int State, bool&) {
      Log += L"check " + std::to_wstring(State) + L"; ";
      Apply->SetEnabled(false); // a live flag change: the focus must now skip the button
    };
    Edit->OnGotFocus = [this](TControl&) { Log += L"edit got focus; "; };
    Edit->OnKillFocus = [this](TControl&, TControl*&) { Log += L"edit lost focus; "; };
    Edit->OnChange = [this](TCustomEdit& Sender, bool&) {
      Log += L"text " + Sender.Text() + L"; ";
    };
    Apply->OnClick = [this](TButton&, bool&) { Log += L"apply; "; };
  }
};

class TListDialog : public vt::test::TStackedDialog {
public:
  using TStackedDialog::TStackedDialog;
  TListbox* List = nullptr;
  std::vector<int64_t> Moves;
  void CreateControls() override {
    List = Stack(AddListbox(0, 0, 0, 0, L"rows"));
    List->OnChange = [this](TListbox&, int64_t NewIndex, bool&) { Moves.push_back(NewIndex); };
  }
};

bool IsKeyStep(const std::wstring& What) {
  return What.rfind(L"key", 0) == 0 && What.find(L"closed") == std::wstring::npos;
}

} // namespace

TEST(DialogManagerTest, KeysDriveTheControlsAndTheirEvents) {
  THostedDialogs host(L"Space Tab a b BS Tab Space Esc");
  auto dialog = TFarDialog::Create<TFormDialog>(DialogGuid);
  std::vector<intptr_t> focus;
  std::vector<std::wstring> checkFaces;
  host.OnStep([&](const std::wstring& What) {
    if (!IsKeyStep(What))
      return;
    focus.push_back(THostedDialogs::Running()->Focus());
    checkFaces.push_back(host.Cells(7, 4, 3));
  });
  // Apply is disabled by the check box before the focus gets there: the second Tab goes to OK,
  // Space presses it and the dialog closes with OK before the Esc.
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->Log, L"check 1; edit got focus; text a; text ab; text a; edit lost focus; ");
  EXPECT_EQ(focus, (std::vector<intptr_t>{1, 2, 2, 2, 2, 5}));
  EXPECT_EQ(checkFaces.front(), L"[x]");
  // The host dialog still holds what the user did; the stored items keep what the program wrote.
  EXPECT_TRUE(dialog->Check->Checked());
  EXPECT_EQ(dialog->Edit->Text(), L"a");
  EXPECT_FALSE(dialog->Apply->Enabled());
  dialog->FreeHostDialog();
  EXPECT_FALSE(dialog->Check->Checked());
  EXPECT_EQ(dialog->Edit->Text(), L"");
}

TEST(DialogManagerTest, HotkeysAndNoCloseButtons) {
  THostedDialogs host(L"Alt+a Alt+v Esc");
  auto dialog = TFarDialog::Create<TFormDialog>(DialogGuid);
  dialog->Check->OnChange = nullptr;
  EXPECT_FALSE(dialog->Execute()); // Apply does not close the dialog: the Esc does
  EXPECT_EQ(dialog->Log, L"apply; ");
  EXPECT_TRUE(dialog->Check->Checked());
}

TEST(DialogManagerTest, ListKeysSkipHiddenAndDisabledRows) {
  THostedDialogs host(L"Down Down End Up Home PgDn Esc");
  auto dialog = TFarDialog::Create<TListDialog>(DialogGuid);
  for (int i = 0; i < 30; ++i)
    dialog->List->Items().Add(L"entry " + std::to_wstring(i));
  dialog->List->Items().GetItem(1).SetFlag(LIF_DISABLE, true);
  dialog->List->Items().GetItem(2).SetVisible(false);
  dialog->List->Items().GetItem(29).SetVisible(false);
  std::wstring shownRows;
  host.OnStep([&](const std::wstring& What) {
    if (What == L"dialog")
      shownRows = host.Cells(10, 5, 7) + L"|" + host.Cells(10, 6, 7) + L"|" + host.Cells(10, 7, 7);
  });
  EXPECT_FALSE(dialog->Execute());
  // Down skips the disabled row 1 and the hidden row 2; End stops at 28, the hidden 29 never
  // shows; a page is the list's inner height less one.
  EXPECT_EQ(dialog->Moves, (std::vector<int64_t>{3, 4, 28, 27, 0, 14}));
  EXPECT_EQ(shownRows, L"entry 0|entry 1|entry 3"); // row 1 is drawn (disabled), row 2 is not
}

TEST(DialogManagerTest, ConsoleResizeLaysTheDialogOutAgain) {
  THostedDialogs host(L"Tab Esc");
  auto dialog = TFarDialog::Create<TListDialog>(DialogGuid);
  bool resized = false;
  host.OnStep([&](const std::wstring& What) {
    if (What == L"dialog") {
      DialogManager::ResizeConsole(100, 30);
      resized = true;
      return;
    }
    if (What != L"key Tab")
      return;
    // 96 x 26 centred in 100 x 30 at (2, 2): the frame spans screen columns 5..94, rows 3..26.
    EXPECT_EQ(host.Cells(5, 3, 1), L"\u2554");
    EXPECT_EQ(host.Cells(94, 26, 1), L"\u255D");
    EXPECT_EQ(host.Cells(5, 24, 1), L"\u255F");
    EXPECT_NE(host.Screen().Row(25).find(L"{ OK } [ Cancel ]"), std::wstring::npos);
    EXPECT_EQ(host.Cells(7, 23, 1), L"\u2514"); // the list still ends above the separator
  });
  dialog->Execute();
  EXPECT_TRUE(resized);
  EXPECT_EQ(dialog->Width(), 96);
  EXPECT_EQ(dialog->Height(), 26);
}

TEST(DialogManagerTest, DialogInitRefusesWhatTheHostRefuses) {
  THostedDialogs host(L"");
  FarDialogItem item{};
  item.Type = DI_TEXT;
  const GUID stranger{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  const GUID* plugin = TFarModule::PluginGuidPtr();
  struct TCase {
    const char* Name;
    const GUID* PluginId;
    intptr_t X1, Y1, X2, Y2;
    const FarDialogItem* Items;
    size_t Count;
  } cases[] = {{"unknown plugin", &stranger, -1, -1, 40, 10, &item, 1},
               {"no items", plugin, -1, -1, 40, 10, &item, 0},
               {"null items", plugin, -1, -1, 40, 10, nullptr, 1},
               {"empty rectangle", plugin, 10, 5, 9, 20, &item, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(DialogManager::DialogInit(c.PluginId, plugin, c.X1, c.Y1, c.X2, c.Y2, nullptr,
                                        c.Items, c.Count, 0, 0, nullptr, nullptr),
              INVALID_HANDLE_VALUE)
        << c.Name;
  HANDLE handle = DialogManager::DialogInit(plugin, plugin, -1, -1, 40, 10, nullptr, &item, 1, 0, 0,
                                            nullptr, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  EXPECT_EQ(DialogManager::DialogRun(handle), -1); // the empty script closes it with Esc
  DialogManager::DialogFree(handle);
  EXPECT_EQ(DialogManager::SendDlgMessage(handle, DM_GETFOCUS, 0, nullptr), 0);
}

TEST(DialogManagerTest, LiveItemsRoundTripThroughTheHostIncludingLists) {
  // DM_GETDLGITEM hands back the item with its text and, for a list, the list copied into the
  // caller's buffer; DM_SETDLGITEM takes the changed item back.
  THostedDialogs host(L"Esc");
  auto dialog = TFarDialog::Create<TListDialog>(DialogGuid);
  for (int i = 0; i < 3; ++i)
    dialog->List->Items().Add(L"entry " + std::to_wstring(i));
  std::wstring frameBefore, frameAfter;
  size_t listed = 0;
  host.OnStep([&](const std::wstring& What) {
    if (What != L"dialog")
      return;
    dialog->List->ReadHostItem([&](FarDialogItem& Item) {
      listed = Item.ListItems->ItemsNumber;
      EXPECT_EQ(std::wstring(Item.ListItems->Items[2].Text), L"entry 2");
      EXPECT_EQ(std::wstring(Item.Data), L"rows");
    });
    frameBefore = host.Cells(7, 4, 1);
    dialog->List->SetFlags(dialog->List->Flags() | DIF_LISTNOBOX);
    frameAfter = host.Cells(7, 4, 8);
  });
  dialog->Execute();
  EXPECT_EQ(listed, 3u);
  EXPECT_EQ(frameBefore, L"\u2554");  // the focused list's double frame
  EXPECT_EQ(frameAfter, L"  entry "); // without its box the first row takes its place
}
