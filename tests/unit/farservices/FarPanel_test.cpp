// Panel snapshots against a scripted host panel.
#include <cstring>

#include "FarServicesTest.h"
#include "framework/FarPanel.h"

namespace {

// Raw attribute bits are passed straight through to the fake panel items.
constexpr std::uintptr_t AttrDirectory = 0x10;
constexpr std::uintptr_t AttrArchive = 0x20;

class Panel : public FarServicesTest {
protected:
  // The active panel holds a parent entry, a file whose 5,000,000,000-byte size needs more than 32
  // bits, and a non-ASCII name that is the current item (index 2).
  void SetUp() override {
    FarServicesTest::SetUp();
    vt::test::FakeHost::Panel& Active = Host.Active;
    Active.Flags = PFLAGS_REALNAMES;
    Active.Directory = L"/home/user/downloads";
    Active.CurrentItem = 2;
    Active.Items = {
        {L"..", 0, L"", 0, AttrDirectory, {}},
        {L"setup.exe", 5'000'000'000, L"installer", 0, AttrArchive, {0x89ABCDEF, 0x01D9}},
        {L"\u043e\u0442\u0447\u0451\u0442 final.pdf", 0, L"", 0, AttrArchive, {}},
    };
  }
};

TEST_F(Panel, SnapshotCopiesTheListTheCurrentItemAndTheDirectory) {
  // The first argument picks the active panel and the second loads its items, as the passive and
  // the no-items tests below also show.
  const TFarPanel Snapshot(true, true);
  EXPECT_EQ(Snapshot.Handle(), PANEL_ACTIVE);
  EXPECT_TRUE(Snapshot.ItemsLoaded());
  EXPECT_EQ(Snapshot.Flags(), PFLAGS_REALNAMES);
  EXPECT_EQ(Snapshot.CurrentItem(), 2u);
  EXPECT_EQ(Snapshot.Directory(), L"/home/user/downloads");
  // 39 is the right edge of the rectangle that the fake always reports.
  EXPECT_EQ(Snapshot.PanelRect().right, 39);
  ASSERT_EQ(Snapshot.ItemCount(), 3);

  // Nothing may point into the host's buffers once the snapshot is taken.
  Host.Active.Items.clear();
  Host.Active.Directory = L"changed";

  const TFarPanel::TItem& Parent = Snapshot.Items(0);
  EXPECT_EQ(Parent.FileName(), L"..");
  EXPECT_EQ(Parent.FileAttributes(), static_cast<std::uint32_t>(AttrDirectory));
  const TFarPanel::TItem& Setup = Snapshot.Items(1);
  // Each item refers back to the snapshot that owns it and knows its own position in it.
  EXPECT_EQ(&Setup.Panel(), &Snapshot);
  EXPECT_EQ(Setup.Index(), 1);
  EXPECT_EQ(Setup.FileName(), L"setup.exe");
  EXPECT_EQ(Setup.Description(), L"installer");
  EXPECT_EQ(Setup.FileSize(), 5'000'000'000u);
  EXPECT_EQ(Setup.LastWriteTime().dwLowDateTime, 0x89ABCDEFu);
  EXPECT_EQ(Setup.LastWriteTime().dwHighDateTime, 0x01D9u);
  // The fake never fills an alternate name, so an empty text is expected here.
  EXPECT_EQ(Setup.AlternateFileName(), L"");
  EXPECT_EQ(Setup.NumberOfLinks(), 1u);
  EXPECT_EQ(Snapshot.Items(static_cast<int>(Snapshot.CurrentItem())).FileName(),
            L"\u043e\u0442\u0447\u0451\u0442 final.pdf");

  // An index past either end of the list throws rather than reading outside it.
  EXPECT_THROW(Snapshot.Items(3), EListError);
  EXPECT_THROW(Snapshot.Items(-1), EListError);
}

TEST_F(Panel, WithoutItemsTheInformationAndDirectoryAreStillFilled) {
  // Panel information and the directory are still asked for; only the item list is skipped, so
  // ItemCount is 0 while the host holds three items.
  const TFarPanel Snapshot(true, false);
  EXPECT_FALSE(Snapshot.ItemsLoaded());
  EXPECT_EQ(Snapshot.ItemCount(), 0);
  EXPECT_EQ(Snapshot.CurrentItem(), 2u);
  EXPECT_EQ(Snapshot.Directory(), L"/home/user/downloads");
}

TEST_F(Panel, EmptyPanelHasLoadedNoItems) {
  // A loaded but empty list has to be told apart from a list that was never loaded.
  Host.Active.Items.clear();
  Host.Active.CurrentItem = 0;
  const TFarPanel Snapshot(true, true);
  EXPECT_TRUE(Snapshot.ItemsLoaded());
  EXPECT_EQ(Snapshot.ItemCount(), 0);
  EXPECT_THROW(Snapshot.Items(0), EListError);
}

TEST_F(Panel, RefusedPanelGivesAnEmptySnapshot) {
  // Once panel information is refused, the snapshot holds no handle, no flags, no directory and no
  // items.
  Host.Active.Refused = true;
  const TFarPanel Snapshot(true, true);
  EXPECT_EQ(Snapshot.Handle(), nullptr);
  EXPECT_FALSE(Snapshot.ItemsLoaded());
  EXPECT_EQ(Snapshot.ItemCount(), 0);
  EXPECT_EQ(Snapshot.Flags(), 0u);
  EXPECT_EQ(Snapshot.Directory(), L"");
}

TEST_F(Panel, RefusedDirectoryGivesEmptyTextsAndTheZeroGuid) {
  // A refused directory leaves the item list intact, its three texts empty, and the plugin id
  // value-initialised.
  Host.Active.DirectoryRefused = true;
  const TFarPanel Snapshot(true, true);
  EXPECT_EQ(Snapshot.ItemCount(), 3);
  EXPECT_EQ(Snapshot.Directory(), L"");
  EXPECT_EQ(Snapshot.DirectoryParam(), L"");
  EXPECT_EQ(Snapshot.DirectoryFile(), L"");
  const GUID Zero{};
  EXPECT_EQ(std::memcmp(&Snapshot.DirectoryPluginId(), &Zero, sizeof(GUID)), 0);
}

TEST_F(Panel, PassivePluginPanelIsCopiedWithItsFlagsAndPluginDirectory) {
  vt::test::FakeHost::Panel& Passive = Host.Passive;
  Passive.Flags = PFLAGS_PLUGIN;
  Passive.Directory = L"/archive.zip/inner";
  Passive.DirectoryParam = L"param";
  Passive.DirectoryFile = L"/home/user/archive.zip";
  Passive.DirectoryPluginId = GUID{0xAABBCCDD, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  Passive.Items = {{L"virtual.bin", 12, L"", 0, 0, {}}};
  // Passing false reads the passive panel. The plugin flag, the directory parameter, the file and
  // the plugin id must all be copied across.
  const TFarPanel Snapshot(false, true);
  EXPECT_EQ(Snapshot.Handle(), PANEL_PASSIVE);
  EXPECT_EQ(Snapshot.Flags() & PFLAGS_REALNAMES, 0u);
  EXPECT_NE(Snapshot.Flags() & PFLAGS_PLUGIN, 0u);
  EXPECT_EQ(Snapshot.DirectoryParam(), L"param");
  EXPECT_EQ(Snapshot.DirectoryFile(), L"/home/user/archive.zip");
  EXPECT_EQ(Snapshot.DirectoryPluginId().Data1, 0xAABBCCDDu);
  ASSERT_EQ(Snapshot.ItemCount(), 1);
  EXPECT_EQ(Snapshot.Items(0).FileName(), L"virtual.bin");
}

} // namespace
