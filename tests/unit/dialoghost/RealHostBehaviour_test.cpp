// The stand-in host's dialogs and boxes where they follow the real host: list rows and '&', text
// running over the frame, an item rebuilt by DM_SETDLGITEM, unwrapped message box lines.
#include <deque>
#include <memory>

#include <gtest/gtest.h>

#include "standin/host/DialogWindow.h"
#include "standin/host/KeyScript.h"
#include "standin/host/MessageBox.h"

namespace {

// A dialog of raw host items on its own screen, run with the given keys; Watch sees the dialog
// after each key.
struct TRawDialog {
  // Each raw dialog draws on its own 80x25 screen, which is the size the tests use when they
  // compute Left and Top.
  CellScreen Screen{80, 25};
  std::deque<INPUT_RECORD> Keys;
  std::function<void(HostDialog&, const std::wstring& What)> Watch;
  std::unique_ptr<HostDialog> Dialog;
  std::vector<std::wstring> LastRows;

  // The services capture this, so a TRawDialog must stay where it was built; TListDialog keeps it
  // behind a unique_ptr for that reason.
  TRawDialog(std::vector<FarDialogItem> Items, int Width, int Height) {
    DialogServices Services;
    Services.Screen = [this]() -> CellScreen& { return Screen; };
    Services.NextKey = [this](INPUT_RECORD& Record) {
      // An empty queue tells the dialog there are no more keys; Run always ends the queue with
      // Esc.
      if (Keys.empty())
        return false;
      Record = Keys.front();
      Keys.pop_front();
      return true;
    };
    Services.Step = [this](const std::wstring& What) {
      // Steps are ignored until Dialog is set and after it closes, so LastRows ends up holding the
      // last screen that was shown with the dialog open.
      if (Dialog && Dialog->Running() && What.find(L"closed") == std::wstring::npos) {
        LastRows = Screen.Rows();
        if (Watch)
          Watch(*Dialog, What);
      }
    };
    // With -1, -1 as the corner, the dialog is centred; the tests derive Left and Top from that.
    Dialog = std::make_unique<HostDialog>(Services, -1, -1, Width, Height, Items.data(),
                                          Items.size(), nullptr, nullptr);
  }
  void Run(std::vector<INPUT_RECORD> Typed) {
    Keys.assign(Typed.begin(), Typed.end());
    // A closing Esc is always appended, so a run ends even when the typed keys do not close the
    // dialog.
    Keys.push_back(MakeKey(VK_ESCAPE, 27));
    Dialog->Run();
  }
};

FarDialogItem Item(FARDIALOGITEMTYPES Type, intptr_t X1, intptr_t Y1, intptr_t X2, intptr_t Y2,
                   const wchar_t* Data, FARDIALOGITEMFLAGS Flags = 0) {
  // Zero-initialised, so ListItems, Selected and the other unset fields are null or zero.
  FarDialogItem Result{};
  Result.Type = Type;
  Result.X1 = X1;
  Result.Y1 = Y1;
  Result.X2 = X2;
  Result.Y2 = Y2;
  Result.Data = Data;
  Result.Flags = Flags;
  return Result;
}

} // namespace

TEST(RealHostBehaviour, ListRowsShowAmpersandsUnlessTheListAsksForHotkeys) {
  const struct {
    FARDIALOGITEMFLAGS Flags;
    const wchar_t* Row;
    const wchar_t* Shown;
  } Cases[] = {
      {0, L"AT&T", L"AT&T"},
      {0, L"A&&B", L"A&&B"},
      {DIF_LISTNOAMPERSAND, L"AT&T", L"ATT"},
      {DIF_LISTNOAMPERSAND, L"A&&B&C", L"A&BC"},
  };
  // Each case builds a fresh dialog, so no state carries over from the case before.
  for (const auto& Case : Cases) {
    FarListItem Row{};
    Row.Text = Case.Row;
    FarList List{sizeof(FarList), 1, &Row};
    auto ListItem = Item(DI_LISTBOX, 3, 1, 36, 5, L"", Case.Flags);
    ListItem.ListItems = &List;
    TRawDialog Dialog({Item(DI_DOUBLEBOX, 1, 0, 38, 6, L"t"), ListItem}, 40, 7);
    Dialog.Run({});
    // The list has the focus: a double frame, and two columns before the row's text.
    bool Found = false;
    // Any row may hold the list, since the dialog is centred; the search looks for the frame, two
    // blanks, the expected text and a blank, e.g. "A&&B&C" with DIF_LISTNOAMPERSAND shows as
    // "A&BC".
    for (const auto& Line : Dialog.LastRows)
      Found =
          Found || Line.find(std::wstring(L"\u2551  ") + Case.Shown + L" ") != std::wstring::npos;
    EXPECT_TRUE(Found) << "row " << Case.Row << " flags " << Case.Flags;
  }
}

TEST(RealHostBehaviour, LabelsWithAWidthAreCutWithAnEllipsisOthersRunOverTheFrame) {
  // A 30-column dialog, frame at columns 3 and 26 (relative); every text is 40 long.
  const std::wstring Long(40, L'x');
  const std::wstring LongBox(40, L'y');
  const std::wstring Unbounded(40, L'z');
  TRawDialog Dialog({Item(DI_DOUBLEBOX, 3, 1, 26, 6, L""), Item(DI_TEXT, 5, 2, 10, 2, Long.c_str()),
                     Item(DI_CHECKBOX, 5, 3, 0, 3, LongBox.c_str()),
                     Item(DI_TEXT, 5, 4, 0, 4, Unbounded.c_str()),
                     Item(DI_TEXT, 5, 5, 24, 5, L"fits", DIF_CENTERTEXT)},
                    30, 8);
  Dialog.Run({});
  // For a 30x8 dialog on 80x25 this gives Left 25 and Top 8, from 17 / 2 rounded down.
  const int Left = (80 - 30) / 2, Top = (25 - 8) / 2;
  const auto Row = [&](int Y) { return Dialog.LastRows[static_cast<size_t>(Top + Y)]; };
  // Its own six columns, the last one the ellipsis; the frame stays whole.
  EXPECT_EQ(Row(2).substr(static_cast<size_t>(Left + 4), 8), L" xxxxx\u2026 ");
  EXPECT_EQ(Row(2)[static_cast<size_t>(Left + 26)], L'\u2551');
  // The check box and the label without a right edge run over the frame up to the dialog's edge.
  EXPECT_EQ(Row(3).substr(static_cast<size_t>(Left + 26), 4), L"yyyy");
  EXPECT_EQ(Row(4).substr(static_cast<size_t>(Left + 5), 25), std::wstring(25, L'z'));
  // Nothing is drawn from Left + 30 onwards, so the text stops at the dialog's edge and not at the
  // screen's.
  EXPECT_EQ(Row(4).find(L'z', static_cast<size_t>(Left + 30)), std::wstring::npos);
  // A text that fits is placed in its width as before.
  EXPECT_EQ(Row(5).find(L"fits"), static_cast<size_t>(Left + 5 + (20 - 4) / 2));
}

TEST(RealHostBehaviour, SetDlgItemRebuildsAnEditLineAndResetsItsCaret) {
  TRawDialog Dialog({Item(DI_DOUBLEBOX, 3, 1, 36, 4, L""), Item(DI_EDIT, 5, 2, 30, 2, L"hello")},
                    40, 6);
  std::vector<size_t> Carets;
  Dialog.Watch = [&Carets](HostDialog& Running, const std::wstring& What) {
    // The "dialog" step is skipped, so Carets only gets one entry per key.
    if (What == L"dialog")
      return;
    Carets.push_back(Running.Items()[1].Cursor);
    if (What == L"key Right") {
      // The plugin reads the item back and writes it unchanged, as a flag change does.
      const intptr_t Size = Running.SendMessage(DM_GETDLGITEM, 1, nullptr);
      // A buffer of uint64_t keeps the item 8-byte aligned, and Size / 8 + 1 words always cover
      // Size bytes, e.g. 100 bytes gives 13 words, which is 104 bytes.
      std::vector<uint64_t> Buffer(static_cast<size_t>(Size) / 8 + 1);
      FarGetDialogItem Request{sizeof(FarGetDialogItem), static_cast<size_t>(Size),
                               reinterpret_cast<FarDialogItem*>(Buffer.data())};
      Running.SendMessage(DM_GETDLGITEM, 1, &Request);
      Running.SendMessage(DM_SETDLGITEM, 1, Request.Item);
      Carets.push_back(Running.Items()[1].Cursor);
    }
  };
  // Home puts the caret at 0 and Right at 1; the rewrite then puts it at 5, the length of "hello".
  Dialog.Run({MakeKey(VK_HOME), MakeKey(VK_RIGHT)});
  // Asserted first so the indexing below cannot run past the end.
  ASSERT_GE(Carets.size(), 3u);
  EXPECT_EQ(Carets[0], 0u);
  EXPECT_EQ(Carets[1], 1u);
  EXPECT_EQ(Carets[2], 5u) << "DM_SETDLGITEM starts the line again at the end of its text";
}

TEST(RealHostBehaviour, MessageBoxesWrapNothingAndShowALongLineAsItsBeginning) {
  const std::wstring Path = L"/very/long/folder/name/that/goes/on/and/on/beyond/the/edge/of/the/"
                            L"message/box/here/file.exe";
  const std::wstring Question(100, L'q');
  const struct {
    int Width;
    size_t MaxText;
  } Screens[] = {{80, 69}, {60, 49}};
  for (const auto& Screen : Screens) {
    CellScreen Cells(Screen.Width, 25);
    MessageBoxModel Model;
    Model.Title = L"Title";
    Model.Body = {L"short", Path, Question};
    Model.Buttons = {L"&Ok"};
    const auto Layout = LayoutMessageBox(Model, Screen.Width, 25);
    // Three body lines stay three rows; the box keeps ScrX - 10 columns of text.
    ASSERT_EQ(Layout.Lines.size(), 3u);
    EXPECT_EQ(static_cast<size_t>(Layout.TextWidth), Screen.MaxText);
    // Only the two lines wider than the text width are marked; "short" is not.
    EXPECT_EQ(Layout.EditFields, (std::vector<bool>{false, true, true}));
    DrawMessageBox(Cells, Model);
    // Only the first MaxText characters of the path show; its end and a 101st q are absent.
    EXPECT_TRUE(Cells.Contains(Path.substr(0, Screen.MaxText)));
    EXPECT_FALSE(Cells.Contains(L"file.exe")) << "the end of a long path is out of sight";
    EXPECT_FALSE(Cells.Contains(std::wstring(Screen.MaxText + 1, L'q')));
  }
}

namespace {

// A 70x14 dialog whose one list box (frame at relative columns 2 and 60, rows 1 and 11) holds
// Rows entries, the given one first; run with Keys.
struct TListDialog {
  // Texts owns the strings that Entries point at through c_str, and it is filled completely before
  // Entries is built, so later growth cannot move them.
  std::vector<std::wstring> Texts;
  std::vector<FarListItem> Entries;
  FarList List{};
  std::unique_ptr<TRawDialog> Dialog;
  // For 70x14 on 80x25 both come to 5.
  static constexpr int Left = (80 - 70) / 2, Top = (25 - 14) / 2;

  explicit TListDialog(size_t Rows, const std::wstring& First = L"row") {
    for (size_t i = 0; i < Rows; ++i)
      Texts.push_back(i == 0 ? First : L"row " + std::to_wstring(i));
    for (const auto& Text : Texts) {
      FarListItem Entry{};
      Entry.Text = Text.c_str();
      Entries.push_back(Entry);
    }
    // List is set only after Entries stops growing, so its item pointer stays valid; ListItem
    // points at List, so the object must not be moved.
    List = FarList{sizeof(FarList), Entries.size(), Entries.data()};
    auto ListItem = Item(DI_LISTBOX, 2, 1, 60, 11, L"");
    ListItem.ListItems = &List;
    Dialog = std::make_unique<TRawDialog>(
        std::vector<FarDialogItem>{Item(DI_DOUBLEBOX, 1, 0, 68, 13, L"t"), ListItem}, 70, 14);
  }
  // The right frame's column over the list's nine rows.
  std::wstring Bar() const {
    // Reads column Left + 60 over rows Top + 2 to Top + 10, the nine rows between the list frame's
    // rows 1 and 11.
    std::wstring Column;
    for (int Y = 2; Y <= 10; ++Y)
      Column.push_back(
          Dialog->LastRows[static_cast<size_t>(Top + Y)][static_cast<size_t>(Left + 60)]);
    return Column;
  }
};

} // namespace

TEST(RealHostBehaviour, AnOverflowingListShowsAScrollbarWhoseThumbFollowsTheTopRow) {
  // Seen in the real host: nine rows shown of 70, 21 and 11; Down pressed from the first row.
  const struct {
    size_t Rows;
    int Downs;
    const wchar_t* Bar;
  } Cases[] = {
      {70, 0, L"\u25B2\u2588\u2591\u2591\u2591\u2591\u2591\u2591\u25BC"},
      {70, 9, L"\u25B2\u2591\u2588\u2591\u2591\u2591\u2591\u2591\u25BC"},
      {70, 23, L"\u25B2\u2591\u2591\u2588\u2591\u2591\u2591\u2591\u25BC"},
      {70, 68, L"\u25B2\u2591\u2591\u2591\u2591\u2591\u2588\u2591\u25BC"},
      {70, 69, L"\u25B2\u2591\u2591\u2591\u2591\u2591\u2591\u2588\u25BC"},
      {21, 13, L"\u25B2\u2591\u2591\u2588\u2588\u2588\u2591\u2591\u25BC"},
      {21, 19, L"\u25B2\u2591\u2591\u2591\u2588\u2588\u2588\u2591\u25BC"},
      {21, 20, L"\u25B2\u2591\u2591\u2591\u2591\u2588\u2588\u2588\u25BC"},
      {11, 0, L"\u25B2\u2588\u2588\u2588\u2588\u2588\u2588\u2591\u25BC"},
      {11, 9, L"\u25B2\u2591\u2588\u2588\u2588\u2588\u2588\u2591\u25BC"},
      {11, 10, L"\u25B2\u2591\u2588\u2588\u2588\u2588\u2588\u2588\u25BC"},
      {9, 8, L"\u2551\u2551\u2551\u2551\u2551\u2551\u2551\u2551\u2551"}, // it fits: no scrollbar
  };
  // Each case starts a new dialog and presses Down the given number of times from the first row;
  // with 9 rows everything fits, and the column stays plain frame.
  for (const auto& Case : Cases) {
    TListDialog Dialog(Case.Rows);
    Dialog.Dialog->Run(
        std::vector<INPUT_RECORD>(static_cast<size_t>(Case.Downs), MakeKey(VK_DOWN)));
    EXPECT_EQ(Dialog.Bar(), Case.Bar) << Case.Rows << " rows, " << Case.Downs << " x Down";
  }
}

TEST(RealHostBehaviour, ListRowsLeaveTwoColumnsMarkACutRowAndShowTheCurrentOneByColourAlone) {
  const std::wstring Long(70, L'x');
  TListDialog Dialog(3, Long);
  CellColor FirstRow = CellColor::Box, SecondRow = CellColor::Box, Mark = CellColor::Box;
  // The watch overwrites the three colours at every step, so the checks see the last screen before
  // the dialog closed.
  Dialog.Dialog->Watch = [&](HostDialog&, const std::wstring&) {
    const CellScreen& Screen = Dialog.Dialog->Screen;
    // Column Left + 3 is the first blank after the frame, so the current row is coloured across
    // its padding too; Left + 59 is the last inner column, where a cut row gets its mark.
    FirstRow = Screen.At(TListDialog::Left + 3, TListDialog::Top + 2).Color;
    SecondRow = Screen.At(TListDialog::Left + 3, TListDialog::Top + 3).Color;
    Mark = Screen.At(TListDialog::Left + 59, TListDialog::Top + 2).Color;
  };
  Dialog.Dialog->Run({});
  const std::wstring Row = Dialog.Dialog->LastRows[static_cast<size_t>(TListDialog::Top + 2)];
  // Frame, two blanks, as much text as leaves the last inner column free, "»" there.
  EXPECT_EQ(Row.substr(TListDialog::Left + 2, 59),
            L"\u2551  " + std::wstring(54, L'x') + L"\u00BB\u2551");
  const std::wstring Next = Dialog.Dialog->LastRows[static_cast<size_t>(TListDialog::Top + 3)];
  EXPECT_EQ(Next.substr(TListDialog::Left + 2, 8), L"\u2551  row 1");
  EXPECT_EQ(FirstRow, CellColor::ListCurrent);
  EXPECT_EQ(Mark, CellColor::ListCurrentMark);
  EXPECT_EQ(SecondRow, CellColor::Box);
}

TEST(RealHostBehaviour, AFocusedListTakesEveryKeyLeftAndRightMoveItsSelection) {
  FarListItem Rows[3]{};
  Rows[0].Text = L"one";
  Rows[1].Text = L"two";
  Rows[2].Text = L"three";
  FarList List{sizeof(FarList), 3, Rows};
  // DIF_FOCUS gives the list the focus from the start, ahead of the button and the edit line.
  auto ListItem = Item(DI_LISTBOX, 2, 1, 30, 6, L"", DIF_FOCUS);
  ListItem.ListItems = &List;
  TRawDialog Dialog({Item(DI_DOUBLEBOX, 1, 0, 38, 9, L"t"), ListItem,
                     Item(DI_BUTTON, 2, 8, 0, 8, L"&Go"), Item(DI_EDIT, 12, 8, 30, 8, L"")},
                    40, 10);
  std::vector<intptr_t> Positions;
  Dialog.Watch = [&Positions](HostDialog& Running, const std::wstring& What) {
    if (What != L"dialog")
      Positions.push_back(Running.Items()[1].ListPos);
  };
  // Neither "g" nor Alt+G presses the button, and typed text does not reach the edit line.
  Dialog.Run({MakeKey(VK_RIGHT), MakeKey(VK_RIGHT), MakeKey(L'G', L'g'),
              MakeKey(L'G', L'g', LEFT_ALT_PRESSED), MakeKey(VK_LEFT)});
  // Two Rights go from 0 to 1 to 2, "g" and Alt+G leave it at 2, and Left goes back to 1.
  EXPECT_EQ(Positions, (std::vector<intptr_t>{1, 2, 2, 2, 1}));
  EXPECT_TRUE(Dialog.Dialog->Items()[3].Data.empty());
}

namespace {

// A global, because the window procedure is a plain function and cannot capture a counter.
int ListChanges = 0;

intptr_t WINAPI CountingProc(HANDLE Dialog, intptr_t Msg, intptr_t Param1, void* Param2) {
  if (Msg == DN_LISTCHANGE)
    ++ListChanges;
  // Every message then goes to the dialog's default handling, so counting does not change what the
  // host does.
  return static_cast<HostDialog*>(Dialog)->DefaultProc(Msg, Param1, Param2);
}

// The same two-step read as above: first the size, then the item itself. The text is copied into
// the returned string while Buffer, which holds it, still exists.
std::wstring TextOf(HostDialog& Dialog, intptr_t Index) {
  const intptr_t Size = Dialog.SendMessage(DM_GETDLGITEM, Index, nullptr);
  std::vector<uint64_t> Buffer(static_cast<size_t>(Size) / 8 + 1);
  FarGetDialogItem Request{sizeof(FarGetDialogItem), static_cast<size_t>(Size),
                           reinterpret_cast<FarDialogItem*>(Buffer.data())};
  Dialog.SendMessage(DM_GETDLGITEM, Index, &Request);
  return Request.Item->Data;
}

} // namespace

TEST(RealHostBehaviour, DialogMessagesAnswerAsTheHostDoes) {
  FarListItem Rows[3]{};
  Rows[0].Text = L"one";
  Rows[1].Text = L"two";
  Rows[2].Text = L"three";
  FarList List{sizeof(FarList), 3, Rows};
  std::vector<FarDialogItem> Items{
      Item(DI_DOUBLEBOX, 1, 0, 38, 9, L"t"), Item(DI_LISTBOX, 2, 1, 30, 6, L""),
      Item(DI_BUTTON, 2, 8, 0, 8, L"&Go", DIF_DEFAULTBUTTON | DIF_FOCUS),
      Item(DI_BUTTON, 10, 8, 0, 8, L"Stop"), Item(DI_BUTTON, 20, 8, 0, 8, L"Bare", DIF_NOBRACKETS)};
  Items[1].ListItems = &List;
  CellScreen Screen(80, 25);
  DialogServices Services;
  Services.Screen = [&Screen]() -> CellScreen& { return Screen; };
  // Every key is Esc, so the dialog closes on the first key, after the "dialog" step has run the
  // checks.
  Services.NextKey = [](INPUT_RECORD& Record) {
    Record = MakeKey(VK_ESCAPE, 27);
    return true;
  };
  std::vector<std::wstring> Texts;
  intptr_t FocusAfterDisable = -1;
  int ChangesOnSet = -1, ChangesOnSetPos = -1;
  // Set once the dialog exists; the Step lambda reaches it through this reference.
  HostDialog* Running = nullptr;
  Services.Step = [&](const std::wstring& What) {
    if (What != L"dialog")
      return;
    HostDialog& Dialog = *Running;
    // A button's text comes back with its brackets; written back, it keeps one pair.
    for (intptr_t Index : {2, 3, 4})
      Texts.push_back(TextOf(Dialog, Index));
    const intptr_t Size = Dialog.SendMessage(DM_GETDLGITEM, 2, nullptr);
    std::vector<uint64_t> Buffer(static_cast<size_t>(Size) / 8 + 1);
    FarGetDialogItem Request{sizeof(FarGetDialogItem), static_cast<size_t>(Size),
                             reinterpret_cast<FarDialogItem*>(Buffer.data())};
    Dialog.SendMessage(DM_GETDLGITEM, 2, &Request);
    Dialog.SendMessage(DM_SETDLGITEM, 2, Request.Item);
    Texts.push_back(TextOf(Dialog, 2));
    // Disabling the focused button leaves the focus on it.
    Dialog.SendMessage(DM_ENABLE, 2, nullptr);
    FocusAfterDisable = Dialog.SendMessage(DM_GETFOCUS, 0, nullptr);
    // DM_LISTSET announces the filled list once, DM_LISTSETCURPOS its position twice.
    ListChanges = 0;
    Dialog.SendMessage(DM_LISTSET, 1, &List);
    ChangesOnSet = ListChanges;
    ListChanges = 0;
    // Selects row 2 and leaves the top row at -1.
    FarListPos Position{sizeof(FarListPos), 2, -1};
    Dialog.SendMessage(DM_LISTSETCURPOS, 1, &Position);
    ChangesOnSetPos = ListChanges;
  };
  HostDialog Dialog(Services, -1, -1, 40, 10, Items.data(), Items.size(), CountingProc, nullptr);
  Running = &Dialog;
  Dialog.Run();
  // The default button comes back in braces, the plain one in brackets and the DIF_NOBRACKETS one
  // bare; after the rewrite Go still has a single pair of braces.
  EXPECT_EQ(Texts, (std::vector<std::wstring>{L"{ &Go }", L"[ Stop ]", L"Bare", L"{ &Go }"}));
  EXPECT_EQ(FocusAfterDisable, 2);
  EXPECT_EQ(ChangesOnSet, 1);
  EXPECT_EQ(ChangesOnSetPos, 2);
}

TEST(RealHostBehaviour, AMessageBoxDrawsItsFirstButtonAsTheDefault) {
  MessageBoxModel Model;
  Model.Title = L"VirusTotal";
  Model.Body = {L"Upload the file?"};
  Model.Buttons = {L"&Upload", L"&Don't upload"};
  const auto Layout = LayoutMessageBox(Model, 80, 25);
  ASSERT_EQ(Layout.Buttons.size(), 2u);
  // The first button gets braces as the default and the others brackets; the '&' hotkey mark is
  // not shown in either.
  EXPECT_EQ(Layout.Buttons[0].second, L"{ Upload }");
  EXPECT_EQ(Layout.Buttons[1].second, L"[ Don't upload ]");
  Model.Buttons = {L"&Ok"};
  EXPECT_EQ(LayoutMessageBox(Model, 80, 25).Buttons.at(0).second, L"{ Ok }");
}
