// TFarConfig: key paths, opening and walking keys, reads and writes against a fake store.
#include <gtest/gtest.h>

#include "framework/FarConfig.h"
#include "tests/support/FakeHost.h"
#include "tests/support/TestPlugin.h"

using vt::test::FakeHost;
using vt::test::TestPluginScope;

namespace {

// Exposes the change-flag helpers that only subclasses may use.
class TConfig : public TFarConfig {
public:
  using TFarConfig::TFarConfig;
  using TFarConfig::UpdateBool;
  using TFarConfig::UpdateInteger;
  using TFarConfig::UpdateString;
};

// Scope takes Host, so Host must stay declared first: it is built before the scope and outlives
// it.
class FarConfigTest : public testing::Test {
protected:
  FakeHost Host;
  TestPluginScope Scope{Host};
};

} // namespace

// A path is relative to OpenAt unless it begins with a backslash. Leading and trailing backslashes
// are stripped, so "\\\\\\" becomes the root. A doubled backslash inside a path is kept by
// ExpandKeyPath, while Open, as later tests show, drops such empty components.
TEST_F(FarConfigTest, ExpandKeyPath) {
  struct Case {
    const wchar_t* OpenAt;
    const wchar_t* Path;
    const wchar_t* Expected;
  };
  const Case Cases[] = {
      {L"", L"", L""},         {L"A\\B", L"", L"A\\B"},      {L"A\\B", L"C", L"A\\B\\C"},
      {L"A\\B", L"\\C", L"C"}, {L"A\\B", L"\\\\\\", L""},    {L"A", L"C\\", L"A\\C"},
      {L"", L"C\\\\", L"C"},   {L"A", L"\\\\C\\D", L"C\\D"}, {L"", L"X\\\\Y", L"X\\\\Y"},
  };
  for (const auto& C : Cases) {
    // Constructing with false leaves the config closed until Open, unlike true, which opens the
    // root at once.
    TConfig Config(false);
    ASSERT_TRUE(Config.Open(C.OpenAt, false));
    EXPECT_EQ(Config.ExpandKeyPath(C.Path), C.Expected)
        << "open at " << testing::PrintToString(std::wstring(C.OpenAt)) << ", path "
        << testing::PrintToString(std::wstring(C.Path));
  }
}

TEST_F(FarConfigTest, OpenRootOnceThenAgainWithoutHostCall) {
  TConfig Config(false);
  EXPECT_FALSE(Config.IsOpen());
  ASSERT_TRUE(Config.Open(L"", false));
  EXPECT_TRUE(Config.IsOpenAt(L""));
  EXPECT_TRUE(Host.SettingsGuid == vt::test::TestPluginGuid);
  // Reopening the key that is already open makes no further host settings call.
  const size_t Calls = Host.SettingsCalls.size();
  EXPECT_TRUE(Config.Open(L"", false));
  EXPECT_EQ(Host.SettingsCalls.size(), Calls);
}

TEST_F(FarConfigTest, RelativeAbsoluteAndEmptyComponents) {
  TConfig Config(false);
  // Open with mustExist false creates each missing key on the way, as the later Keys check shows.
  ASSERT_TRUE(Config.Open(L"A\\B", false));
  ASSERT_TRUE(Config.Open(L"C", false));
  EXPECT_EQ(Config.GetKeyPath(), L"A\\B\\C");
  ASSERT_TRUE(Config.Open(L"\\C", false));
  EXPECT_EQ(Config.GetKeyPath(), L"C");
  ASSERT_TRUE(Config.Open(L"\\A\\\\B", false));
  EXPECT_EQ(Config.GetKeyPath(), L"A\\B");
  EXPECT_TRUE(Host.Keys.count(L"A\\B\\C"));
  EXPECT_FALSE(Host.Keys.count(L"A\\\\B"));
  EXPECT_EQ(Host.OpenSettingsHandles, 1); // each reopen released the previous handle
}

TEST_F(FarConfigTest, MustExistOnMissingKeyFailsAndLeavesClosed) {
  TConfig Config(false);
  ASSERT_TRUE(Config.Open(L"A", false));
  // Opening a missing key with mustExist true fails, closes the key that was open, clears the path
  // and creates nothing.
  EXPECT_FALSE(Config.Open(L"\\Missing\\Deeper", true));
  EXPECT_FALSE(Config.IsOpen());
  EXPECT_EQ(Config.GetKeyPath(), L"");
  EXPECT_EQ(Host.OpenSettingsHandles, 0);
  EXPECT_FALSE(Host.Keys.count(L"Missing"));
  EXPECT_TRUE(Config.Open(L"\\A", true));
}

TEST_F(FarConfigTest, RefusedStoreGivesDefaultsAndFailedWrites) {
  // The constructor's one attempt to open the root is refused. From then on, reads return their
  // defaults and writes fail, all without further host calls.
  Host.RefuseCreate = true;
  TConfig Config(true);
  EXPECT_FALSE(Config.IsOpen());
  EXPECT_EQ(Config.ReadInt64(L"N", 7), 7);
  EXPECT_EQ(Config.ReadString(L"S", L"def"), L"def");
  EXPECT_TRUE(Config.ReadBool(L"B", true));
  EXPECT_FALSE(Config.WriteInt64(L"N", 1));
  std::wstring Value = L"stale";
  EXPECT_FALSE(Config.TryReadString(L"S", Value));
  // A failed TryReadString clears its output instead of leaving the old value.
  EXPECT_EQ(Value, L"");
  EXPECT_EQ(Host.SettingsCalls.size(), 1u); // only the refused SCTL_CREATE
}

TEST_F(FarConfigTest, ValuesRoundTripAndBoolsAreNumbers) {
  TConfig Config(false);
  ASSERT_TRUE(Config.Open(L"Sub", false));
  EXPECT_TRUE(Config.WriteString(L"S", L"text ünïcode"));
  EXPECT_TRUE(Config.WriteInt64(L"N", -5));
  EXPECT_TRUE(Config.WriteBool(L"B", true));
  // Bools are stored as 64-bit numbers, with true as 1.
  EXPECT_EQ(Host.Settings[L"Sub"][L"B"].Type, FST_QWORD);
  EXPECT_EQ(Host.Settings[L"Sub"][L"B"].Number, 1u);

  EXPECT_EQ(Config.ReadString(L"S", L""), L"text ünïcode");
  EXPECT_EQ(Config.ReadInt64(L"N", 0), -5);
  EXPECT_TRUE(Config.ReadBool(L"B", false));
  EXPECT_EQ(Config.ReadInt64(L"Missing", 9), 9);
  EXPECT_EQ(Config.ReadInt64(L"S", 3), 3); // a string is no number

  // A refused set makes the write return false.
  Host.RefuseSet = true;
  EXPECT_FALSE(Config.WriteString(L"S", L"refused"));
}

// A damaged store may hold texts of any size: one beyond the bound reads as absent, without the
// whole of it being measured or copied.
TEST_F(FarConfigTest, TextsBeyondTheBoundReadAsAbsent) {
  // Opened at the root, where the store entries below are placed.
  TConfig Config(true);
  for (const size_t Length : {size_t{0}, TFarConfig::MaxStringLength,
                              TFarConfig::MaxStringLength + 1, TFarConfig::MaxStringLength * 16}) {
    SCOPED_TRACE(Length);
    Host.Settings[L""][L"S"] = {FST_STRING, 0, std::wstring(Length, L'k')};
    // Exactly MaxStringLength characters still read back; one more reads as absent and empties
    // Value.
    const bool Kept = Length <= TFarConfig::MaxStringLength;
    std::wstring Value = L"stale";
    EXPECT_EQ(Config.TryReadString(L"S", Value), Kept);
    EXPECT_EQ(Value.size(), Kept ? Length : 0);
    EXPECT_EQ(Config.ReadString(L"S", L"def"), Kept ? std::wstring(Length, L'k') : L"def");
  }
}

TEST_F(FarConfigTest, UpdatesMarkModifiedOnlyOnChange) {
  TConfig Config(false);
  std::wstring S = L"a";
  int32_t I = 1;
  bool B = false;
  // Updating with an equal value does not set the modified flag.
  Config.UpdateString(S, L"a");
  Config.UpdateInteger(I, 1);
  Config.UpdateBool(B, false);
  EXPECT_FALSE(Config.IsModified());
  Config.UpdateString(S, L"A"); // case matters
  EXPECT_TRUE(Config.IsModified());
  EXPECT_EQ(S, L"A");
}

// Constructing with true opens one handle, and destruction releases it.
TEST_F(FarConfigTest, DestructionReleasesTheHandle) {
  {
    TConfig Config(true);
    EXPECT_TRUE(Config.IsOpen());
    EXPECT_EQ(Host.OpenSettingsHandles, 1);
  }
  EXPECT_EQ(Host.OpenSettingsHandles, 0);
}
