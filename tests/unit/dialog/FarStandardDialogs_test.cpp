// The standard dialogs' layout rule and search keys, on numbers, against a recording host.
#include <gtest/gtest.h>

#include "framework/FarStandardDialogs.h"
#include "tests/support/StackedDialog.h"
#include "tests/support/TestPlugin.h"

using vt::test::FakeHostWithPlugin;

namespace {

// Tests check the layout rules of the standard dialogs: a frame, a separator and OK and Cancel
// buttons around a layout area, controls stacked down that area, automatic column widths, and
// TSearchDialog's label, edit and list with its movement keys and case-blind filter. TLayoutDialog
// builds its controls through TStackedDialog's Stack. Each test calls SetSize with the current
// size before reading positions, and the expected numbers follow from the fake host's window.
const GUID DialogGuid{0x44444444, 0x5555, 0x6666, {7, 7, 7, 7, 7, 7, 7, 7}};

// A dialog of three stacked labels and a row of three columns, to exercise the layout rule.
class TLayoutDialog : public vt::test::TStackedDialog {
public:
  using TStackedDialog::TStackedDialog;
  TLabel* First = nullptr;
  TLabel* Hidden = nullptr;
  TLabel* Last = nullptr;
  TEdit* A = nullptr;
  TEdit* B = nullptr;
  TEdit* C = nullptr;

  void CreateControls() override {
    First = Stack(AddLabel(0, 0, 0, L"first", laLeft));
    Hidden = Stack(AddLabel(0, 0, 0, L"hidden", laLeft));
    // Hidden after stacking: the label keeps the row it was given, but the next stacked label
    // takes that same row.
    Hidden->SetFlags(Hidden->Flags() | DIF_HIDDEN);
    Last = Stack(AddLabel(0, 0, 0, L"last", laLeft));
    A = Stack(AddEdit(0, 0, 0, L""));
    B = AddEdit(0, 0, 0, L""); // B and C stay out of the stack: Columnize puts them beside A
    C = AddEdit(0, 0, 0, L"");
  }
};

} // namespace

// With the default window the frame is at 3, 1, 70 by 19, the separator on row 17 and the buttons
// on 18; stacked labels start at row 2 and column 5, 66 wide. After First 2, Last 3 and A 4 the
// area starts at row 5 with 12 rows; ResetLayout returns it to row 2 with 15.
TEST(FarStandardDialogsTest, ButtonsDialogFramesTheDialogAndStacksItsControls) {
  FakeHostWithPlugin host;
  auto dialog = TFarDialog::Create<TLayoutDialog>(DialogGuid);
  dialog->SetSize(dialog->Width(), dialog->Height());
  EXPECT_EQ(dialog->Controls(0), dialog->Frame());
  EXPECT_EQ(std::wstring(dialog->Frame()->HostItem().Data), L"Test");
  int32_t l, t, w, h;
  dialog->Frame()->GetBounds(l, t, w, h);
  EXPECT_EQ(std::vector<int32_t>({l, t, w, h}), std::vector<int32_t>({3, 1, 70, 19}));
  EXPECT_EQ(dialog->ButtonSeparator()->Top(), 17);
  EXPECT_EQ(dialog->OkButton()->Top(), 18);
  EXPECT_EQ(dialog->CancelButton()->Top(), 18);
  EXPECT_EQ(std::wstring(dialog->OkButton()->HostItem().Data), L"&OK");
  EXPECT_NE(dialog->OkButton()->Flags() & DIF_DEFAULTBUTTON, 0u);
  // A hidden control keeps its place but takes no row.
  EXPECT_EQ(dialog->First->Top(), 2);
  EXPECT_EQ(dialog->Hidden->Top(), 3);
  EXPECT_EQ(dialog->Last->Top(), 3);
  EXPECT_EQ(dialog->Last->Left(), 5);
  EXPECT_EQ(dialog->Last->Width(), 66);
  dialog->GetLayoutArea(l, t, w, h);
  EXPECT_EQ(std::vector<int32_t>({l, t, w, h}), std::vector<int32_t>({5, 5, 66, 12}));
  dialog->ResetLayout();
  dialog->GetLayoutArea(l, t, w, h);
  EXPECT_EQ(std::vector<int32_t>({l, t, w, h}), std::vector<int32_t>({5, 2, 66, 15}));
}

// A fixed column of 10 leaves 30 of the 40 cells for the two -1 columns, 15 each; so A and C are
// 14 and B 9, with B at l + 15 and C at l + 15 + 10.
TEST(FarStandardDialogsTest, AutomaticColumnsShareTheRestOfTheRow) {
  FakeHostWithPlugin host;
  host.FarRect = SMALL_RECT{0, 0, 53, 24}; // layout area 40 wide
  auto dialog = TFarDialog::Create<TLayoutDialog>(DialogGuid);
  dialog->SetSize(dialog->Width(), dialog->Height());
  int32_t l, t, w, h;
  dialog->GetLayoutArea(l, t, w, h);
  ASSERT_EQ(w, 40);
  dialog->Columnize({-1, 10, -1}, {dialog->A, dialog->B, dialog->C});
  EXPECT_EQ(dialog->A->Width(), 14); // each column keeps one free cell on its right
  EXPECT_EQ(dialog->B->Width(), 9);
  EXPECT_EQ(dialog->C->Width(), 14);
  EXPECT_EQ(dialog->B->Left(), l + 15);
  EXPECT_EQ(dialog->C->Left(), l + 25);
  EXPECT_EQ(dialog->C->Top(), dialog->A->Top());
  // A single width for two controls raises EFarError.
  EXPECT_THROW(dialog->Columnize({-1}, {dialog->A, dialog->B}), EFarError);
}

// The label and edit take rows 2 and 3 and the list fills 13 rows from row 4; GrowList(-2)
// shortens it to 11, leaving 2 rows of layout area from row 15.
TEST(FarStandardDialogsTest, SearchDialogStacksLabelEditAndListAndGrowsTheList) {
  FakeHostWithPlugin host;
  auto dialog = TFarDialog::Create<TSearchDialog>(DialogGuid);
  dialog->SetSize(dialog->Width(), dialog->Height());
  EXPECT_EQ(dialog->SavedItemIndex(), -1);
  EXPECT_EQ(dialog->SearchLabel()->Top(), 2);
  EXPECT_EQ(dialog->SearchEdit()->Top(), 3);
  EXPECT_EQ(dialog->List()->Top(), 4);
  EXPECT_EQ(dialog->List()->Height(), 13);
  dialog->GrowList(-2);
  EXPECT_EQ(dialog->List()->Height(), 11);
  int32_t l, t, w, h;
  dialog->GetLayoutArea(l, t, w, h);
  EXPECT_EQ(t, 15); // the next control goes right below the shortened list
  EXPECT_EQ(h, 2);
}

// The list holds 30 rows and starts at index 5. Page down moves to 15, page up to 0, and the
// arrows by one; with Ctrl or Shift held, and for Home, the key is left unhandled and the index
// stays 5, while NumLock does not block the move.
TEST(FarStandardDialogsTest, SearchKeysMoveTheListUnlessAModifierIsHeld) {
  struct TCase {
    WORD Key;
    DWORD State;
    bool Handled;
    int64_t Position;
  } cases[] = {
      {VK_NEXT, 0, true, 15},
      {VK_PRIOR, 0, true, 0},
      {VK_DOWN, 0, true, 6},
      {VK_UP, 0, true, 4},
      {VK_UP, LEFT_CTRL_PRESSED, false, 5},
      {VK_DOWN, SHIFT_PRESSED, false, 5},
      {VK_HOME, 0, false, 5},
      {VK_NEXT, NUMLOCK_ON, true, 15},
  };
  for (const auto& c : cases) {
    FakeHostWithPlugin host;
    auto dialog = TFarDialog::Create<TSearchDialog>(DialogGuid);
    dialog->SetSize(dialog->Width(), dialog->Height());
    for (int i = 0; i < 30; ++i)
      dialog->List()->Items().Add(L"row " + std::to_wstring(i));
    dialog->List()->SetItemIndex(5);
    bool handled = false;
    dialog->SearchKeyDown(*dialog->SearchEdit(), c.Key, c.State, handled);
    EXPECT_EQ(handled, c.Handled) << c.Key;
    EXPECT_EQ(dialog->List()->ItemIndex(), c.Position) << c.Key;
  }
}

// Rows containing the filter text in any letter case stay visible and the rest are hidden; an
// empty filter shows all. The visible string has one digit per row.
TEST(FarStandardDialogsTest, FilterMatchesInAnyLetterCase) {
  FakeHostWithPlugin host;
  auto dialog = TFarDialog::Create<TSearchDialog>(DialogGuid);
  for (const wchar_t* text : {L"Alpha: clean", L"BETA: Trojan", L"gamma: trojan.gen", L"Delta"})
    dialog->List()->Items().Add(text);
  auto visible = [&] {
    std::wstring shown;
    for (int64_t i = 0; i < dialog->List()->Items().Count(); ++i)
      shown += dialog->List()->Items().GetItem(i).Visible() ? L"1" : L"0";
    return shown;
  };
  struct TCase {
    std::wstring Filter, Visible;
  } cases[] = {{L"TROJ", L"0110"}, {L"troj", L"0110"}, {L"a", L"1111"},
               {L"", L"1111"},     {L"gen", L"0010"},  {L"xyz", L"0000"}};
  for (const auto& c : cases) {
    dialog->ApplyFilter(c.Filter);
    EXPECT_EQ(visible(), c.Visible) << std::string(c.Filter.begin(), c.Filter.end());
  }
}
