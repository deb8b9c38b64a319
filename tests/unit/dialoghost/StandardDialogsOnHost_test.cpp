// The standard dialogs run by the stand-in host's dialog manager, checked on the drawn screen
// and on the host's dialog state between keys.
#include <gtest/gtest.h>

#include "framework/FarStandardDialogs.h"
#include "standin/host/DialogManager.h"
#include "tests/support/StackedDialog.h"
#include "tests/unit/dialoghost/HostedDialog.h"

namespace {

const GUID DialogGuid{0x55555555, 0x6666, 0x7777, {8, 8, 8, 8, 8, 8, 8, 8}};

// An OK/Cancel dialog whose layout area is made visible: a label on its first row and a list
// box over every row left.
class TAreaDialog : public vt::test::TStackedDialog {
public:
  using TStackedDialog::TStackedDialog;
  TLabel* Top = nullptr;
  TListbox* Rest = nullptr;
  void CreateControls() override {
    Top = Stack(AddLabel(0, 0, 0, L"L", laLeft));
    Rest = Stack(AddListbox(0, 0, 0, 0, L"area"));
  }
};

std::unique_ptr<TSearchDialog> SearchDialogWith(const std::vector<std::wstring>& Rows) {
  auto dialog = TFarDialog::Create<TSearchDialog>(DialogGuid);
  for (const auto& row : Rows)
    dialog->List()->Items().Add(row);
  return dialog;
}

std::vector<std::wstring> Numbered(int Count) {
  std::vector<std::wstring> rows;
  for (int i = 0; i < Count; ++i)
    rows.push_back(L"row " + std::to_wstring(100 + i).substr(1));
  return rows;
}

// The texts of the list rows drawn between the list's frame lines (screen rows Top+1 ..).
std::vector<std::wstring> DrawnRows(THostedDialogs& Host, int Left, int Top, int Width, int Rows) {
  std::vector<std::wstring> drawn;
  for (int y = Top + 1; y < Top + 1 + Rows; ++y) {
    // The row's text starts two columns inside the frame; the last inner column is kept for
    // "»" and the frame's for the scrollbar.
    std::wstring row = Host.Cells(Left + 3, y, Width - 5);
    row.erase(row.find_last_not_of(L' ') + 1);
    if (!row.empty())
      drawn.push_back(row);
  }
  return drawn;
}

const DialogItemState& HostItem(size_t Index) {
  return THostedDialogs::Running()->Items().at(Index);
}

} // namespace

TEST(StandardDialogsOnHostTest, OkCancelDialogLayoutOnAn80x25Screen) {
  THostedDialogs host(L"Esc");
  auto dialog = TFarDialog::Create<TAreaDialog>(DialogGuid);
  bool seen = false;
  host.OnStep([&](const std::wstring& What) {
    if (What != L"dialog")
      return;
    seen = true;
    // The 76 x 21 dialog is centred at (2, 2); its frame spans dialog columns 3..72, rows 1..19.
    EXPECT_EQ(host.Cells(5, 3, 1), L"\u2554");
    EXPECT_EQ(host.Cells(74, 3, 1), L"\u2557");
    EXPECT_EQ(host.Cells(5, 21, 1), L"\u255A");
    EXPECT_EQ(host.Cells(74, 21, 1), L"\u255D");
    EXPECT_NE(host.Screen().Row(3).find(L" Test "), std::wstring::npos);
    // The separator on dialog row 17 joins the frame on both sides.
    EXPECT_EQ(host.Cells(5, 19, 3), L"\u255F\u2500\u2500");
    EXPECT_EQ(host.Cells(73, 19, 2), L"\u2500\u2562");
    // Both buttons on row 18, centred together, OK as the default button.
    EXPECT_EQ(host.Cells(31, 20, 17), L"{ OK } [ Cancel ]");
    // The layout area: left 5, top 2, width 66, height 15 (dialog coordinates).
    EXPECT_EQ(host.Cells(6, 4, 3), L" L ");
    // The list (focused: a double frame) starts on the area's second row, ends on its right
    // edge, and its last row is the one above the separator.
    EXPECT_EQ(host.Cells(7, 5, 1), L"\u2554");
    EXPECT_EQ(host.Cells(72, 5, 1), L"\u2557");
    EXPECT_EQ(host.Cells(7, 18, 1), L"\u255A");
    EXPECT_EQ(host.Cells(73, 18, 1), L" ");
  });
  EXPECT_FALSE(dialog->Execute());
  EXPECT_TRUE(seen);
}

TEST(StandardDialogsOnHostTest, SearchDialogRowsOnAn80x25Screen) {
  THostedDialogs host(L"Esc");
  auto dialog = SearchDialogWith(Numbered(30));
  bool seen = false;
  host.OnStep([&](const std::wstring& What) {
    if (What != L"dialog")
      return;
    seen = true;
    EXPECT_EQ(host.Cells(7, 4, 12), L"Search text:"); // dialog row 2
    EXPECT_EQ(host.Screen().CursorY(), 5);            // the search line, dialog row 3, focused
    EXPECT_EQ(host.Screen().CursorX(), 7);
    EXPECT_EQ(host.Cells(7, 6, 1), L"\u250C"); // the list: dialog rows 4 to 16
    EXPECT_NE(host.Screen().Row(6).find(L" Values "), std::wstring::npos);
    EXPECT_EQ(host.Cells(7, 18, 1), L"\u2514");
    EXPECT_EQ(host.Cells(8, 7, 8), L"  row 00"); // two columns before each row's text
    // The current row is told by its colour alone, over the list's whole inside.
    EXPECT_EQ(host.Screen().At(8, 7).Color, CellColor::ListCurrent);
    EXPECT_EQ(host.Screen().At(71, 7).Color, CellColor::ListCurrent);
    EXPECT_EQ(host.Screen().At(8, 8).Color, CellColor::Box);
    // Thirty rows overflow eleven: the right frame holds a scrollbar, its thumb at the top.
    EXPECT_EQ(host.Cells(72, 7, 1), L"\u25B2");
    EXPECT_EQ(host.Cells(72, 8, 1), L"\u2588");
    EXPECT_EQ(host.Cells(72, 17, 1), L"\u25BC");
    EXPECT_EQ(DrawnRows(host, 7, 6, 66, 11).size(), 11u);
    EXPECT_EQ(DrawnRows(host, 7, 6, 66, 11).back(), L"row 10");
  });
  EXPECT_FALSE(dialog->Execute());
  EXPECT_TRUE(seen);
}

TEST(StandardDialogsOnHostTest, TypingInTheSearchLineFiltersInAnyLetterCase) {
  THostedDialogs host(L"t R o J BS BS BS BS Esc");
  auto dialog = SearchDialogWith(
      {L"Alpha: clean", L"Beta: Trojan.Gen", L"Gamma: trojan", L"Delta: TROJAN-X", L"Theta: ok"});
  std::vector<std::vector<std::wstring>> shown;
  host.OnStep([&](const std::wstring& What) {
    if (What.find(L"closed") == std::wstring::npos &&
        (What.rfind(L"key", 0) == 0 || What == L"dialog"))
      shown.push_back(DrawnRows(host, 7, 6, 66, 11));
  });
  dialog->Execute();
  const std::vector<std::wstring> all{L"Alpha: clean", L"Beta: Trojan.Gen", L"Gamma: trojan",
                                      L"Delta: TROJAN-X", L"Theta: ok"};
  const std::vector<std::wstring> trojans{L"Beta: Trojan.Gen", L"Gamma: trojan",
                                          L"Delta: TROJAN-X"};
  ASSERT_EQ(shown.size(), 9u); // the first screen and one per key but the closing Esc
  EXPECT_EQ(shown[0], all);
  EXPECT_EQ(shown[1], (std::vector<std::wstring>{L"Beta: Trojan.Gen", L"Gamma: trojan",
                                                 L"Delta: TROJAN-X", L"Theta: ok"}));
  EXPECT_EQ(shown[4], trojans); // "tRoJ"
  EXPECT_EQ(shown[5], trojans); // "tRo"
  EXPECT_EQ(shown[8], all);     // an empty search line shows every row
}

TEST(StandardDialogsOnHostTest, ArrowAndPageKeysInTheSearchLineMoveTheList) {
  THostedDialogs host(L"Down Down PgDn Up PgUp Ctrl+Up Ctrl+Down Esc");
  auto dialog = SearchDialogWith(Numbered(40));
  std::vector<intptr_t> positions;
  std::vector<intptr_t> focus;
  host.OnStep([&](const std::wstring& What) {
    if (What.rfind(L"key", 0) != 0 || What.find(L"closed") != std::wstring::npos)
      return;
    positions.push_back(HostItem(3).ListPos);
    focus.push_back(THostedDialogs::Running()->Focus());
  });
  dialog->Execute();
  // A page is the list's height less 3: 10 rows. With Ctrl held the keys reach the search line,
  // which keeps them: the list stays and so does the focus.
  EXPECT_EQ(positions, (std::vector<intptr_t>{1, 2, 12, 11, 1, 1, 1}));
  EXPECT_EQ(focus, (std::vector<intptr_t>(7, 2)));
}

TEST(StandardDialogsOnHostTest, OkRemembersTheRowForTheNextRun) {
  THostedDialogs host(L"Down Down Down Down Down Down Down Enter Down Esc Esc");
  auto dialog = SearchDialogWith(Numbered(20));
  std::vector<intptr_t> startRows;
  host.OnStep([&](const std::wstring& What) {
    if (What == L"dialog")
      startRows.push_back(HostItem(3).ListPos);
  });
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->SavedItemIndex(), 7);
  EXPECT_FALSE(dialog->Execute()); // moved to row 8, then Esc: nothing is kept
  EXPECT_EQ(dialog->SavedItemIndex(), 7);
  EXPECT_FALSE(dialog->Execute());
  EXPECT_EQ(startRows, (std::vector<intptr_t>{0, 7, 7}));
}

TEST(StandardDialogsOnHostTest, AnExceptionInAHandlerIsShownAndTheEventGoesToTheHost) {
  THostedDialogs host(L"Tab Tab Enter Enter");
  auto dialog = SearchDialogWith(Numbered(3));
  dialog->OkButton()->OnClick = [](TFarDialog::TButton&, bool&) {
    throw EFarError(L"The handler broke\r\non two lines");
  };
  // Two Tabs reach OK (past the list); Enter presses it, its handler raises, the error box takes
  // the next Enter, and the click counts as not handled: the host closes the dialog with OK.
  EXPECT_TRUE(dialog->Execute());
  std::wstring transcript = host.Host().GetTranscript().Text();
  EXPECT_NE(transcript.find(L"Exception occurred in function DialogProc"), std::wstring::npos);
  EXPECT_NE(transcript.find(L"EFarError"), std::wstring::npos);
  EXPECT_NE(transcript.find(L"The handler broke"), std::wstring::npos);
  EXPECT_NE(transcript.find(L"on two lines"), std::wstring::npos);
}
