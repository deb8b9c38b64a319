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
  CellScreen Screen{80, 25};
  std::deque<INPUT_RECORD> Keys;
  std::function<void(HostDialog&, const std::wstring& What)> Watch;
  std::unique_ptr<HostDialog> Dialog;
  std::vector<std::wstring> LastRows;

  TRawDialog(std::vector<FarDialogItem> Items, int Width, int Height) {
    DialogServices Services;
    Services.Screen = [this]() -> CellScreen& { return Screen; };
    Services.NextKey = [this](INPUT_RECORD& Record) {
      if (Keys.empty())
        return false;
      Record = Keys.front();
      Keys.pop_front();
      return true;
    };
    Services.Step = [this](const std::wstring& What) {
      if (Dialog && Dialog->Running() && What.find(L"closed") == std::wstring::npos) {
        LastRows = Screen.Rows();
        if (Watch)
          Watch(*Dialog, What);
      }
    };
    Dialog = std::make_unique<HostDialog>(Services, -1, -1, Width, Height, Items.data(),
                                          Items.size(), nullptr, nullptr);
  }
  void Run(std::vector<INPUT_RECORD> Typed) {
    Keys.assign(Typed.begin(), Typed.end());
    Keys.push_back(MakeKey(VK_ESCAPE, 27));
    Dialog->Run();
  }
};

FarDialogItem Item(FARDIALOGITEMTYPES Type, intptr_t X1, intptr_t Y1, intptr_t X2, intptr_t Y2,
                   const wchar_t* Data, FARDIALOGITEMFLAGS Flags = 0) {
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
  for (const auto& Case : Cases) {
    FarListItem Row{};
    Row.Text = Case.Row;
    FarList List{sizeof(FarList), 1, &Row};
    auto ListItem = Item(DI_LISTBOX, 3, 1, 36, 5, L"", Case.Flags);
    ListItem.ListItems = &List;
    TRawDialog Dialog({Item(DI_DOUBLEBOX, 1, 0, 38, 6, L"t"), ListItem}, 40, 7);
    Dialog.Run({});
    bool Found = false;
    for (const auto& Line : Dialog.LastRows)
      Found = Found || Line.find(std::wstring(L"\u25BA") + Case.Shown + L" ") != std::wstring::npos;
    EXPECT_TRUE(Found) << "row " << Case.Row << " flags " << Case.Flags;
  }
}

TEST(RealHostBehaviour, LabelsAndCheckBoxesRunOverTheFrameUpToTheDialogEdge) {
  // A 30-column dialog, frame at columns 3 and 26 (relative); both texts are 40 long.
  const std::wstring Long(40, L'x');
  const std::wstring LongBox(40, L'y');
  TRawDialog Dialog({Item(DI_DOUBLEBOX, 3, 1, 26, 5, L""), Item(DI_TEXT, 5, 2, 10, 2, Long.c_str()),
                     Item(DI_CHECKBOX, 5, 3, 0, 3, LongBox.c_str())},
                    30, 7);
  Dialog.Run({});
  const int Left = (80 - 30) / 2, Top = (25 - 7) / 2;
  const std::wstring Label = Dialog.LastRows[static_cast<size_t>(Top + 2)];
  const std::wstring Box = Dialog.LastRows[static_cast<size_t>(Top + 3)];
  // Not cut at the item's own right edge (column 10) nor at the frame (26): at the dialog's edge.
  EXPECT_EQ(Label.substr(static_cast<size_t>(Left + 5), 25), std::wstring(25, L'x'));
  EXPECT_EQ(Label.find(L'x', static_cast<size_t>(Left + 30)), std::wstring::npos);
  EXPECT_EQ(Box.substr(static_cast<size_t>(Left + 26), 4), L"yyyy");
}

TEST(RealHostBehaviour, SetDlgItemRebuildsAnEditLineAndResetsItsCaret) {
  TRawDialog Dialog({Item(DI_DOUBLEBOX, 3, 1, 36, 4, L""), Item(DI_EDIT, 5, 2, 30, 2, L"hello")},
                    40, 6);
  std::vector<size_t> Carets;
  Dialog.Watch = [&Carets](HostDialog& Running, const std::wstring& What) {
    if (What == L"dialog")
      return;
    Carets.push_back(Running.Items()[1].Cursor);
    if (What == L"key Right") {
      // The plugin reads the item back and writes it unchanged, as a flag change does.
      const intptr_t Size = Running.SendMessage(DM_GETDLGITEM, 1, nullptr);
      std::vector<uint64_t> Buffer(static_cast<size_t>(Size) / 8 + 1);
      FarGetDialogItem Request{sizeof(FarGetDialogItem), static_cast<size_t>(Size),
                               reinterpret_cast<FarDialogItem*>(Buffer.data())};
      Running.SendMessage(DM_GETDLGITEM, 1, &Request);
      Running.SendMessage(DM_SETDLGITEM, 1, Request.Item);
      Carets.push_back(Running.Items()[1].Cursor);
    }
  };
  Dialog.Run({MakeKey(VK_HOME), MakeKey(VK_RIGHT)});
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
    EXPECT_EQ(Layout.EditFields, (std::vector<bool>{false, true, true}));
    DrawMessageBox(Cells, Model);
    EXPECT_TRUE(Cells.Contains(Path.substr(0, Screen.MaxText)));
    EXPECT_FALSE(Cells.Contains(L"file.exe")) << "the end of a long path is out of sight";
    EXPECT_FALSE(Cells.Contains(std::wstring(Screen.MaxText + 1, L'q')));
  }
}
