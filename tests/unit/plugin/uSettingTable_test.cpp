// Every row of the settings table: its default, its round trip through the store, and what a
// stored value out of its bounds or failing its check reads as.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/uOptions.h"
#include "plugin/uPlugin.h"
#include "plugin/uSettingTable.h"
#include "tests/support/FakeHost.h"
#include "tests/support/TestPlugin.h"

using vt::test::FakeHost;
using vt::test::TestPluginScope;

namespace {

// True for a row whose value is read and written as text (Options.Text, SetText); every other row
// goes through the number calls, so a new text type has to be added here or its row is tested as a
// number.
bool IsText(const TSettingDef& Def) {
  return Def.Type == TSettingType::Text || Def.Type == TSettingType::Secret ||
         Def.Type == TSettingType::SizeText;
}

// Values other than the default that the row accepts.
std::vector<std::wstring> OtherTexts(const TSettingDef& Def) {
  std::vector<std::wstring> Result;
  // Each candidate is kept only when it differs from the row's default and passes the row's Check,
  // if it has one; a SizeText row takes only "10 M", so a row that accepts none of the four leaves
  // the list empty and fails the round-trip test's ASSERT.
  for (const wchar_t* Text : {L"10 M", L"scan:vt2", L"direct", L"http://127.0.0.1:3128"})
    if (Text != std::wstring(Def.DefaultText) && (Def.Check == nullptr || Def.Check(Text)) &&
        (Def.Type != TSettingType::SizeText || Text == std::wstring(L"10 M")))
      Result.push_back(Text);
  return Result;
}

// Non-default numbers to round-trip: a Flag gets the opposite of its default, a Number both bounds
// and their midpoint (Low 1, High 10 gives 1, 10, 5), and any other type every value listed in its
// choices.
std::vector<int32_t> OtherNumbers(const TSettingDef& Def) {
  std::vector<int32_t> Result;
  if (Def.Type == TSettingType::Flag)
    Result.push_back(Def.DefaultNumber == 0 ? 1 : 0);
  else if (Def.Type == TSettingType::Number)
    Result = {Def.Low, Def.High, (Def.Low + Def.High) / 2};
  else
    for (size_t i = 0; i < Def.ChoiceCount; ++i)
      Result.push_back(Def.Choices[i].Value);
  return Result;
}

// Each test gets a fresh FakeHost with the English messages loaded; Scope is declared after Host,
// so the plugin is installed on a built host and removed before the host goes away.
class SettingTableTest : public testing::Test {
protected:
  SettingTableTest() { Host.LoadLanguageFile(VT_SOURCE_DIR "/lng/VirusTotalEng.lng"); }
  // Writes straight into the host's root settings key, past TOptions, so reading can be tested on
  // values TOptions would never write itself; the cast keeps a negative value's bits in the
  // unsigned field.
  void Store(const TSettingDef& Def, int64_t Value) {
    Host.Settings[L""][Def.Key] = {FST_QWORD, static_cast<uint64_t>(Value), L""};
  }
  void Store(const TSettingDef& Def, const std::wstring& Value) {
    Host.Settings[L""][Def.Key] = {FST_STRING, 0, Value};
  }

  FakeHost Host;
  TestPluginScope Scope{Host, std::make_unique<TPlugin>()};
};

} // namespace

// Every row is compared with every other one, skipping itself by address, so a duplicate store
// name fails once from each side.
TEST_F(SettingTableTest, EveryStoreNameIsUniqueAndEveryRowHasItsLabel) {
  for (const TSettingDef& A : SettingTable) {
    EXPECT_GE(A.Label, 0) << testing::PrintToString(A.Key);
    for (const TSettingDef& B : SettingTable)
      if (&A != &B) {
        EXPECT_NE(std::wstring(A.Key), std::wstring(B.Key));
      }
  }
}

// Nothing is stored yet, so Load must leave each row at its default and must not count that as a
// change.
TEST_F(SettingTableTest, EverySettingStartsAtItsDefaultAndAnEmptyStoreKeepsIt) {
  TOptions Options;
  Options.Load();
  for (const TSettingDef& Def : SettingTable) {
    if (IsText(Def))
      EXPECT_EQ(Options.Text(Def.Id), Def.DefaultText) << testing::PrintToString(Def.Key);
    else
      EXPECT_EQ(Options.Number(Def.Id), Def.DefaultNumber) << testing::PrintToString(Def.Key);
  }
  EXPECT_FALSE(Options.IsModified());
}

// Each value is written by one TOptions and read by a fresh one, so it must pass through the
// host's store rather than stay in memory.
TEST_F(SettingTableTest, EveryAcceptedValueRoundTripsThroughTheStore) {
  for (const TSettingDef& Def : SettingTable) {
    if (IsText(Def)) {
      ASSERT_FALSE(OtherTexts(Def).empty()) << testing::PrintToString(Def.Key);
      for (const std::wstring& Value : OtherTexts(Def)) {
        TOptions Saved;
        Saved.SetText(Def.Id, Value);
        Saved.Save(false);
        TOptions Loaded;
        Loaded.Load();
        EXPECT_EQ(Loaded.Text(Def.Id), Value) << testing::PrintToString(Def.Key);
      }
    } else {
      for (const int32_t Value : OtherNumbers(Def)) {
        TOptions Saved;
        Saved.SetNumber(Def.Id, Value);
        Saved.Save(false);
        TOptions Loaded;
        Loaded.Load();
        EXPECT_EQ(Loaded.Number(Def.Id), Value) << testing::PrintToString(Def.Key);
      }
    }
  }
}

TEST_F(SettingTableTest, StoredValuesOutsideTheRowAreReadAsItSays) {
  for (const TSettingDef& Def : SettingTable) {
    const std::string Name = testing::PrintToString(Def.Key);
    // One past each bound, and 2^40 either way, which does not fit in 32 bits, must be clamped
    // rather than truncated: 2^40 reads as High and -2^40 as Low.
    if (Def.Type == TSettingType::Number) {
      // Brought to the nearest bound, also from beyond 32 bits.
      const std::pair<int64_t, int32_t> Cases[] = {{int64_t{Def.Low} - 1, Def.Low},
                                                   {int64_t{Def.High} + 1, Def.High},
                                                   {int64_t{1} << 40, Def.High},
                                                   {-(int64_t{1} << 40), Def.Low}};
      for (const auto& [Stored, Read] : Cases) {
        Store(Def, Stored);
        TOptions Options;
        Options.Load();
        EXPECT_EQ(Options.Number(Def.Id), Read) << Name << " = " << Stored;
      }
    } else if (Def.Type == TSettingType::Choice) {
      // An unknown choice reads as the row says and is written back as it was only when the
      // row keeps it.
      Store(Def, 99);
      TOptions Options;
      Options.Load();
      EXPECT_EQ(Options.Number(Def.Id), Def.UnknownReadsAs) << Name;
      // Saving writes the unknown value back as 99 only when KeepsUnknown is set; otherwise the
      // stored number becomes UnknownReadsAs.
      Options.Save(true);
      EXPECT_EQ(static_cast<int64_t>(Host.Settings[L""][Def.Key].Number),
                Def.KeepsUnknown ? 99 : Def.UnknownReadsAs)
          << Name;
    } else if (Def.Check != nullptr) {
      // A text the dialog would refuse: kept out when the row says so, else taken as stored.
      const std::wstring Refused = L"/ x";
      // Every checked text row must refuse this text, or the case would test nothing; a looser
      // Check fails here first.
      ASSERT_FALSE(Def.Check(Refused)) << Name;
      Store(Def, Refused);
      TOptions Options;
      Options.Load();
      // With StoredMustPass the refused stored text gives way to the default; without it the text
      // is read unchanged.
      EXPECT_EQ(Options.Text(Def.Id), Def.StoredMustPass ? Def.DefaultText : Refused) << Name;
    }
  }
}
