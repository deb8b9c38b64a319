// List items and the list box against a recording host: the host list record, update blocks,
// positions and moves.
#include <gtest/gtest.h>

#include "framework/FarListbox.h"
#include "tests/support/TestPlugin.h"

using vt::test::FakeHostWithPlugin;

namespace {

// Tests check TListItems and TListbox against FakeHostWithPlugin: the FarList record a list box's
// host item points at, keeping host entries in step through add, delete, clear and growth, update
// blocks, item changes while the dialog runs, ItemIndex writes and MoveSelection. TListFixture
// makes one list box on a fresh dialog. ServePosition makes the fake host keep the list position
// through DM_LISTGETCURPOS and DM_LISTSETCURPOS, so tests can see where the list box moves it.
const GUID DialogGuid{0x33333333, 0x4444, 0x5555, {6, 6, 6, 6, 6, 6, 6, 6}};

struct TListFixture {
  FakeHostWithPlugin Host;
  std::unique_ptr<TFarDialog> Dialog = TFarDialog::Create<TFarDialog>(DialogGuid);
  TFarDialog::TListbox* List = Dialog->AddListbox(1, 1, 30, 12, L"List");

  // Rows are named "item 0", "item 1" and so on, so each text shows the row's index.
  void Fill(int Count) {
    for (int i = 0; i < Count; ++i)
      List->Items().Add(L"item " + std::to_wstring(i));
  }
  void Activate() {
    TFarDialog::TButton* button = nullptr;
    Dialog->Run(button);
    Host.Sent.clear();
  }
  // A host that keeps the list position the way the real one does.
  void ServePosition(intptr_t& Position) {
    // Position is captured by reference, so it must outlive every host call; a set answers the new
    // position, every other message answers 1.
    Host.Answer = [&Position](intptr_t Msg, intptr_t, void* Param2) -> intptr_t {
      if (Msg == DM_LISTGETCURPOS)
        return Position;
      if (Msg == DM_LISTSETCURPOS)
        Position = static_cast<const FarListPos*>(Param2)->SelectPos;
      return Msg == DM_LISTSETCURPOS ? Position : 1;
    };
  }
};

} // namespace

// A fresh list points its host item at its own empty FarList record with StructSize filled in and
// no current row (-1).
TEST(FarListboxTest, ANewListPointsItsHostItemAtAnEmptyRecord) {
  TListFixture f;
  const FarList* record = f.List->HostItem().ListItems;
  ASSERT_EQ(record, &f.List->Items().FarListRecord());
  EXPECT_EQ(record->StructSize, sizeof(FarList));
  EXPECT_EQ(record->ItemsNumber, 0u);
  EXPECT_EQ(record->Items, nullptr);
  EXPECT_EQ(f.List->ItemIndex(), -1);
  // The flag would hide the first '&' of every row ("AT&T" would read "ATT").
  EXPECT_EQ(f.List->Flags() & DIF_LISTNOAMPERSAND, 0u);
}

TEST(FarListboxTest, ItemsKeepTheirEntriesInStepThroughAddDeleteAndGrowth) {
  TListFixture f;
  f.Fill(3);
  TFarDialog::TListItems& items = f.List->Items();
  ASSERT_EQ(items.Count(), 3);
  for (int64_t i = 0; i < 3; ++i) {
    EXPECT_EQ(items.GetItem(i).Index(), i);
    EXPECT_EQ(items.Entry(i).Flags, 0u);
    EXPECT_EQ(std::wstring(items.Entry(i).Text), L"item " + std::to_wstring(i));
  }
  // Deleting row 0 shifts items and host entries down together, and each item's Index follows.
  items.Delete(0);
  ASSERT_EQ(items.Count(), 2);
  EXPECT_EQ(items.GetItem(0).Text(), L"item 1");
  EXPECT_EQ(items.GetItem(1).Index(), 1);
  EXPECT_EQ(std::wstring(f.List->HostItem().ListItems->Items[1].Text), L"item 2");

  items.Clear();
  f.Fill(65);
  const FarList* record = f.List->HostItem().ListItems;
  ASSERT_EQ(record->ItemsNumber, 65u);
  for (size_t i = 0; i < 65; ++i)
    EXPECT_EQ(std::wstring(record->Items[i].Text), L"item " + std::to_wstring(i));
  // Index 65 is one past the end and raises EListError.
  EXPECT_THROW(items.GetItem(65), EListError);

  // Room taken beforehand: filling it moves nothing; growing past it keeps every entry.
  items.Clear();
  items.Reserve(300);
  const FarListItem* reserved = f.List->HostItem().ListItems->Items;
  f.Fill(300);
  // Equal pointers show that filling the reserved room caused no reallocation.
  EXPECT_EQ(f.List->HostItem().ListItems->Items, reserved);
  f.List->Items().Add(L"one more");
  ASSERT_EQ(f.List->HostItem().ListItems->ItemsNumber, 301u);
  EXPECT_EQ(std::wstring(f.List->HostItem().ListItems->Items[299].Text), L"item 299");
  EXPECT_EQ(std::wstring(f.List->HostItem().ListItems->Items[300].Text), L"one more");
}

// Nested BeginUpdate calls are counted; only the outer EndUpdate sends the whole list with one
// DM_LISTSET, no per-row DM_LISTUPDATE, and then restores the position the host reported, 1.
TEST(FarListboxTest, UpdateBlocksSendTheWholeListOnceAtTheEnd) {
  TListFixture f;
  f.Fill(2);
  intptr_t position = 1;
  f.ServePosition(position);
  f.Activate();
  f.List->BeginUpdate();
  f.List->BeginUpdate();
  f.List->Items().Add(L"added");
  f.List->Items().GetItem(0).SetVisible(false);
  f.List->EndUpdate();
  EXPECT_EQ(f.Host.CountOf(DM_LISTSET), 0u);
  f.List->EndUpdate();
  EXPECT_EQ(f.Host.CountOf(DM_LISTSET), 1u);
  EXPECT_EQ(f.Host.CountOf(DM_LISTUPDATE), 0u);
  // The refresh keeps the host's position.
  EXPECT_EQ(f.Host.Sent.back().Msg, DM_LISTSETCURPOS);
  EXPECT_EQ(f.Host.Sent.back().Number, 1);
  // An unmatched end is harmless.
  f.Host.Sent.clear();
  f.List->EndUpdate();
  EXPECT_EQ(f.List->UpdateCount(), 0);
  EXPECT_TRUE(f.Host.Sent.empty());
}

// Outside an update block, renaming row 2 sends that row alone with DM_LISTUPDATE, then moves the
// host position to it, from 0 to 2.
TEST(FarListboxTest, ChangingOneItemWhileActiveSendsItAndMovesThePosition) {
  TListFixture f;
  f.Fill(4);
  intptr_t position = 0;
  f.ServePosition(position);
  f.Activate();
  f.List->Items().GetItem(2).SetText(L"renamed");
  ASSERT_EQ(f.Host.Sent.size(), 2u);
  EXPECT_EQ(f.Host.Sent[0].Msg, DM_LISTUPDATE);
  EXPECT_EQ(f.Host.Sent[0].Number, 2);
  EXPECT_EQ(f.Host.Sent[0].Text, L"renamed");
  EXPECT_EQ(f.Host.Sent[1].Msg, DM_LISTSETCURPOS);
  EXPECT_EQ(position, 2);
}

// Before Run, SetItemIndex asks OnChange; a refusal leaves the index at -1.
TEST(FarListboxTest, ItemIndexWriteBeforeRunAsksOnChange) {
  TListFixture f;
  f.Fill(5);
  bool allow = false;
  f.List->OnChange = [&allow](TFarDialog::TListbox&, int64_t, bool& Allow) { Allow = allow; };
  f.List->SetItemIndex(3);
  EXPECT_EQ(f.List->ItemIndex(), -1);
  allow = true;
  f.List->SetItemIndex(3);
  EXPECT_EQ(f.List->ItemIndex(), 3);
}

// Ten rows with 4 disabled and 3 and 9 hidden. From 5 back by one skips 4 when SkipDisabled and
// hidden 3 to land on 2; forward moves stop at 8, the last visible row; from -1 the first suitable
// row, 0, is chosen.
TEST(FarListboxTest, MoveSelectionSkipsHiddenAndOptionallyDisabledItems) {
  struct TCase {
    const char* Name;
    int64_t Start, Delta;
    bool SkipDisabled;
    int64_t Result;
  } cases[] = {
      {"back over disabled and hidden", 5, -1, true, 2},
      {"back onto a disabled one", 5, -1, false, 4},
      {"forward past the end stays on the last visible", 8, 1, false, 8},
      {"hidden last item is never reached", 7, 3, false, 8},
      {"page forward stops at the last suitable", 0, 20, true, 8},
      {"no current item: first suitable", -1, 1, true, 0},
      {"two back", 8, -2, true, 6},
  };
  for (const auto& c : cases) {
    TListFixture f;
    f.Fill(10);
    f.List->Items().GetItem(4).SetFlag(LIF_DISABLE, true);
    f.List->Items().GetItem(3).SetVisible(false);
    f.List->Items().GetItem(9).SetVisible(false);
    f.List->SetItemIndex(c.Start);
    EXPECT_TRUE(f.List->MoveSelection(c.Delta, c.SkipDisabled));
    EXPECT_EQ(f.List->ItemIndex(), c.Result) << c.Name;
  }
}

// A zero move reports true and sends nothing to the host.
TEST(FarListboxTest, MoveSelectionByZeroSendsNothing) {
  TListFixture f;
  f.Fill(3);
  f.Activate();
  EXPECT_TRUE(f.List->MoveSelection(0, true));
  EXPECT_TRUE(f.Host.Sent.empty());
}

// Outside a block, a deletion while active sends the whole list and a redraw, and the host
// position 2 stays as it was.
TEST(FarListboxTest, ChangesWhileActiveOutsideABlockSendTheListAtOnce) {
  TListFixture f;
  f.Fill(3);
  intptr_t position = 2;
  f.ServePosition(position);
  f.Activate();
  f.List->Items().Delete(0);
  EXPECT_EQ(f.Host.CountOf(DM_LISTSET), 1u);
  EXPECT_EQ(f.Host.CountOf(DM_REDRAW), 1u);
  EXPECT_EQ(position, 2);
}
