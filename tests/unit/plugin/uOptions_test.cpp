// TOptions: defaults, the round trip through the settings store, and the size-limit text.
#include <algorithm>
#include <cstdint>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/uMessages.h"
#include "plugin/uOptions.h"
#include "plugin/uPlugin.h"
#include "plugin/uPluginGuids.h"
#include "tests/support/FakeHost.h"
#include "tests/support/TestPlugin.h"

using vt::test::FakeHost;
using vt::test::TestPluginScope;

namespace {

class OptionsTest : public testing::Test {
protected:
  OptionsTest() { Host.LoadLanguageFile(VT_SOURCE_DIR "/lng/VirusTotalEng.lng"); }
  size_t SetCalls() const {
    return static_cast<size_t>(
        std::count(Host.SettingsCalls.begin(), Host.SettingsCalls.end(), SCTL_SET));
  }

  FakeHost Host;
  TestPluginScope Scope{Host, std::make_unique<TPlugin>()};
};

} // namespace

TEST_F(OptionsTest, NewObjectHasDefaultsAndIsModified) {
  TOptions Options;
  EXPECT_EQ(Options.GetApiKey(), L"");
  EXPECT_EQ(Options.GetMaxFileSizeStr(), L"32M");
  EXPECT_EQ(Options.GetInitialScanTime(), 60);
  EXPECT_EQ(Options.GetDelayBetweenReportChecks(), 20);
  EXPECT_EQ(Options.GetCommandLinePrefix(), L"vt");
  EXPECT_FALSE(Options.GetUseRescanAPI());
  EXPECT_TRUE(Options.IsModified());
  EXPECT_EQ(Options.MaxFileSize(), 33554432);
}

TEST_F(OptionsTest, SixValuesRoundTripThroughTheRootKey) {
  TOptions Saved;
  Saved.SetApiKey(L"k3y");
  Saved.SetMaxFileSizeStr(L"10 M");
  Saved.SetInitialScanTime(-3);
  Saved.SetDelayBetweenReportChecks(7);
  Saved.SetCommandLinePrefix(L"scan");
  Saved.SetUseRescanAPI(true);
  Saved.Save(false);
  EXPECT_FALSE(Saved.IsModified());
  EXPECT_FALSE(Saved.IsOpen());

  const auto& Root = Host.Settings[L""];
  EXPECT_EQ(Root.at(L"ApiKey").String, L"k3y");
  EXPECT_EQ(Root.at(L"MaxFileSizeStr").String, L"10 M");
  EXPECT_EQ(static_cast<int64_t>(Root.at(L"InitialScanTime").Number), -3);
  EXPECT_EQ(Root.at(L"DelayBetweenReportChecks").Number, 7u);
  EXPECT_EQ(Root.at(L"CommandLinePrefix").String, L"scan");
  EXPECT_EQ(Root.at(L"UseRescanAPI").Number, 1u);
  EXPECT_TRUE(Host.SettingsGuid == PluginGuid);

  TOptions Loaded;
  Loaded.Load();
  EXPECT_FALSE(Loaded.IsModified());
  EXPECT_FALSE(Loaded.IsOpen());
  EXPECT_EQ(Loaded.GetApiKey(), L"k3y");
  EXPECT_EQ(Loaded.MaxFileSize(), 10 * 1048576);
  EXPECT_EQ(Loaded.GetInitialScanTime(), 0) << "stored -3, read clamped";
  EXPECT_EQ(Loaded.GetDelayBetweenReportChecks(), 7);
  EXPECT_EQ(Loaded.GetCommandLinePrefix(), L"scan");
  EXPECT_TRUE(Loaded.GetUseRescanAPI());
  EXPECT_EQ(Host.OpenSettingsHandles, 0);
}

TEST_F(OptionsTest, LaterSettingsDefaultToTheFirstBehaviourAndStoredOddValuesAreBroughtInRange) {
  TOptions Options;
  EXPECT_EQ(Options.GetApiVersion(), 2);
  EXPECT_EQ(Options.GetProxy(), L"");
  EXPECT_EQ(Options.GetUploadPolicy(), TOptions::upAutomatic);
  EXPECT_EQ(Options.GetRequestsPerMinute(), 4);
  EXPECT_EQ(Options.GetCacheHours(), 24);
  EXPECT_EQ(Options.GetMaxWaitMinutes(), 30);

  struct {
    const wchar_t* Key;
    int64_t Stored;
    int32_t (TOptions::*Get)() const noexcept;
    int32_t Expected;
  } const Cases[] = {
      {L"ApiVersion", 3, &TOptions::GetApiVersion, 3},
      {L"ApiVersion", 7, &TOptions::GetApiVersion, 2},
      {L"UploadPolicy", 1, &TOptions::GetUploadPolicy, TOptions::upAsk},
      // A policy this version does not know asks: the file stays private unless the user agrees.
      {L"UploadPolicy", -1, &TOptions::GetUploadPolicy, TOptions::upAsk},
      {L"UploadPolicy", 5, &TOptions::GetUploadPolicy, TOptions::upAsk},
      {L"RequestsPerMinute", -1, &TOptions::GetRequestsPerMinute, 0},
      {L"CacheHours", 0, &TOptions::GetCacheHours, 0},
      {L"MaxWaitMinutes", 0, &TOptions::GetMaxWaitMinutes, 0},
      {L"MaxWaitMinutes", -5, &TOptions::GetMaxWaitMinutes, 0},
      {L"MaxWaitMinutes", int64_t{1} << 40, &TOptions::GetMaxWaitMinutes,
       TOptions::MaxMaxWaitMinutes},
  };
  for (const auto& Case : Cases) {
    Host.Settings[L""][Case.Key] = {FST_QWORD, static_cast<uint64_t>(Case.Stored), L""};
    Options.Load();
    EXPECT_EQ((Options.*Case.Get)(), Case.Expected) << Case.Key << " = " << Case.Stored;
  }
  Host.Settings[L""][L"Proxy"] = {FST_STRING, 0, L"http://127.0.0.1:3128"};
  Options.Load();
  EXPECT_EQ(Options.GetProxy(), L"http://127.0.0.1:3128");
}

TEST_F(OptionsTest, UnknownStoredUploadPolicyIsWrittenBackAsItWasUntilAnotherIsChosen) {
  Host.Settings[L""][L"UploadPolicy"] = {FST_QWORD, static_cast<uint64_t>(int64_t{-1}), L""};
  TOptions Options;
  Options.Load();
  Options.SetUploadPolicy(TOptions::upAsk); // what the dialog shows for it: no change
  EXPECT_FALSE(Options.IsModified());
  Options.SetApiKey(L"other");
  Options.Save(false);
  EXPECT_EQ(static_cast<int64_t>(Host.Settings[L""][L"UploadPolicy"].Number), -1);
  Options.SetUploadPolicy(TOptions::upNever);
  Options.Save(false);
  EXPECT_EQ(Host.Settings[L""][L"UploadPolicy"].Number, 2u);
}

TEST_F(OptionsTest, SaveWritesOnlyWhenModifiedOrForced) {
  TOptions Options;
  Options.Load();
  Options.Save(false);
  EXPECT_EQ(SetCalls(), 0u);
  Options.Save(true);
  EXPECT_EQ(SetCalls(), size_t{SettingCount});
  Options.SetMaxFileSizeStr(L"32M"); // same text: no change
  Options.Save(false);
  EXPECT_EQ(SetCalls(), size_t{SettingCount});
}

TEST_F(OptionsTest, EmptyStoreKeepsDefaults) {
  TOptions Options;
  Options.Load();
  EXPECT_FALSE(Options.IsModified());
  EXPECT_EQ(Options.GetCommandLinePrefix(), L"vt");
  EXPECT_EQ(Options.GetInitialScanTime(), 60);
}

// Values edited by hand or left by an older version: a wait of 0 or less would poll without
// pause, a prefix the host never routes would leave the command line dead.
TEST_F(OptionsTest, StoredValuesOutOfRangeAreReadAsTheNearestAccepted) {
  struct {
    const wchar_t* Key;
    int64_t Stored;
    int32_t (TOptions::*Get)() const noexcept;
    int32_t Expected;
  } const Cases[] = {
      {L"InitialScanTime", 0, &TOptions::GetInitialScanTime, 0},
      {L"InitialScanTime", -1, &TOptions::GetInitialScanTime, 0},
      {L"DelayBetweenReportChecks", 0, &TOptions::GetDelayBetweenReportChecks, 1},
      {L"InitialScanTime", 0x100000005LL, &TOptions::GetInitialScanTime, 3600},
      {L"DelayBetweenReportChecks", -5, &TOptions::GetDelayBetweenReportChecks, 1},
      {L"DelayBetweenReportChecks", 3600, &TOptions::GetDelayBetweenReportChecks, 3600},
      {L"RequestsPerMinute", 1001, &TOptions::GetRequestsPerMinute, 1000},
      {L"CacheHours", 8761, &TOptions::GetCacheHours, 8760},
  };
  for (const auto& Case : Cases) {
    TOptions Options;
    Host.Settings[L""][Case.Key] = {FST_QWORD, static_cast<uint64_t>(Case.Stored), L""};
    Options.Load();
    EXPECT_EQ((Options.*Case.Get)(), Case.Expected) << Case.Key << " = " << Case.Stored;
  }
  // "" is no command-line prefix and "vt:scan" two of them, as the host reads both; what the
  // host would never route keeps the prefix in use.
  const std::pair<const wchar_t*, const wchar_t*> Prefixes[] = {
      {L"", L""}, {L"vt:scan", L"vt:scan"}, {L"c", L"vt"}, {L"/vt", L"vt"}, {L"v t", L"vt"}};
  for (const auto& [Stored, Read] : Prefixes) {
    TOptions Options;
    Host.Settings[L""][L"CommandLinePrefix"] = {FST_STRING, 0, Stored};
    Options.Load();
    EXPECT_EQ(Options.GetCommandLinePrefix(), Read) << testing::PrintToString(Stored);
  }
}

TEST_F(OptionsTest, PrefixesAndProxiesTheDialogAccepts) {
  for (const wchar_t* Prefix : {L"vt", L"scan", L"", L"vt:vtot", L"Vt2"})
    EXPECT_TRUE(TOptions::ValidCommandLinePrefix(Prefix)) << testing::PrintToString(Prefix);
  for (const wchar_t* Prefix : {L"v", L"vt:", L":vt", L"a:b", L"v t", L" vt", L"vt\t", L"/vt",
                                L"\\vt", L"vt:/x", L"nul", L"Com1", L"lpt9:vt"})
    EXPECT_FALSE(TOptions::ValidCommandLinePrefix(Prefix)) << testing::PrintToString(Prefix);
  // The forms are read case-blind, as the transport reads them; an https:// proxy is one
  // neither transport speaks.
  for (const wchar_t* Proxy :
       {L"", L"direct", L"DIRECT", L"http://proxy:3128", L"HTTP://Proxy:3128/",
        L"http://10.0.0.1:8443/", L"http://[::1]:8080"})
    EXPECT_TRUE(TOptions::ValidProxy(Proxy)) << testing::PrintToString(Proxy);
  for (const wchar_t* Proxy :
       {L"https://10.0.0.1:8443/", L"direct ", L"proxy:3128", L"http://proxy", L"http://proxy:",
        L"http://:3128", L"http://proxy:0", L"http://proxy:65536", L"http://user:pw@proxy:3128",
        L"socks5://proxy:1080", L"http://proxy:3128/path", L"http://pro xy:3128"})
    EXPECT_FALSE(TOptions::ValidProxy(Proxy)) << testing::PrintToString(Proxy);
}

TEST_F(OptionsTest, RefusedStoreKeepsValuesAndWritesNothing) {
  TOptions Options;
  Options.SetApiKey(L"mine");
  Host.RefuseCreate = true;
  Host.Settings[L""][L"ApiKey"] = {FST_STRING, 0, L"stored"};
  Options.Load();
  EXPECT_EQ(Options.GetApiKey(), L"mine");
  EXPECT_TRUE(Options.IsModified());
  Options.Save(true);
  EXPECT_EQ(SetCalls(), 0u);
  EXPECT_TRUE(Options.IsModified());
}

// A key protected on Windows cannot be opened here: it counts as not set, and other values load.
TEST_F(OptionsTest, UnreadableProtectedKeyCountsAsNotSet) {
  Host.Settings[L""][L"ApiKey"] = {FST_STRING, 0, L"dpapi:AQAAANCMnd8B"};
  Host.Settings[L""][L"CommandLinePrefix"] = {FST_STRING, 0, L"scan"};
  TOptions Options;
  Options.SetApiKey(L"old");
  Options.Load();
  EXPECT_EQ(Options.GetApiKey(), L"");
  EXPECT_EQ(Options.GetCommandLinePrefix(), L"scan");
  EXPECT_FALSE(Options.IsModified());
}

// Texts far longer than any setting (a damaged profile) count as not set, as a key that cannot be
// decrypted does: the defaults stand and the key is asked for.
TEST_F(OptionsTest, TextsLongerThanAnySettingCountAsNotSet) {
  const std::wstring Huge(1 << 20, L'7');
  for (const wchar_t* Name : {L"ApiKey", L"MaxFileSizeStr", L"CommandLinePrefix", L"Proxy"})
    Host.Settings[L""][Name] = {FST_STRING, 0, Huge};
  TOptions Options;
  Options.Load();
  EXPECT_EQ(Options.GetApiKey(), L"");
  EXPECT_EQ(Options.GetMaxFileSizeStr(), L"32M");
  EXPECT_EQ(Options.GetCommandLinePrefix(), L"vt");
  EXPECT_EQ(Options.GetProxy(), L"");
}

TEST_F(OptionsTest, SizeLimitTexts) {
  constexpr int64_t Max = std::numeric_limits<int64_t>::max();
  const std::pair<const wchar_t*, int64_t> Cases[] = {
      {L"32M", 33554432},
      {L"1g", 1073741824},
      {L"100", 100},
      {L" 64 K ", 65536},
      {L"\t7k\t", 7168},
      {L"0", 0},
      {L"99999999999999999999", Max}, // beyond 64 bits: clamped, never negative
      {L"9999999999G", Max},
  };
  for (const auto& [Text, Bytes] : Cases) {
    TOptions Options;
    Options.SetMaxFileSizeStr(Text);
    EXPECT_EQ(Options.MaxFileSize(), Bytes) << testing::PrintToString(std::wstring(Text));
    EXPECT_EQ(Options.MaxFileSize(), Bytes);
  }
  EXPECT_TRUE(Host.Boxes.empty());
}

TEST_F(OptionsTest, MalformedSizeLimitShowsTheMessageWithPositionEveryTime) {
  struct Case {
    const wchar_t* Text;
    int Message;
    int Position;
  };
  const Case Cases[] = {
      {L"K", MSizeUnitMisplaced, 1},
      {L"5MB", MSizeInvalidChar, 3},
      {L"5M5", MSizeDigitMisplaced, 3},
      {L"1 2", MSizeDigitMisplaced, 3},
      {L"5KM", MSizeUnitMisplaced, 3},
      {L"-1", MSizeInvalidChar, 1},
      // Nothing typed (a damaged store) is no 0-byte limit: the default, and the box says so.
      {L"", MSizeEmpty, 0},
      {L" \t ", MSizeEmpty, 0},
  };
  for (const auto& C : Cases) {
    Host.Boxes.clear();
    TOptions Options;
    Options.SetMaxFileSizeStr(C.Text);
    EXPECT_EQ(Options.MaxFileSize(), 33554432);
    EXPECT_EQ(Options.MaxFileSize(), 33554432);
    ASSERT_EQ(Host.Boxes.size(), 2u) << testing::PrintToString(std::wstring(C.Text));
    const std::wstring Expected = C.Message == MSizeEmpty
                                      ? Host.Messages[C.Message]
                                      : FormatText(Host.Messages[C.Message], C.Position);
    // The setting by its label in the dialog, what is wrong, and what is allowed.
    EXPECT_THAT(Host.Boxes[0].Lines,
                testing::ElementsAre(L"VirusTotal", L"Largest file to upload (K, M or G)", Expected,
                                     Host.Messages[MSizeAllowed], L"&OK"));
    EXPECT_EQ(Host.Boxes[0].Flags, FMSG_WARNING);
  }
}

// Two hosts on one profile: this one saves after a question, the other had replaced the key
// meanwhile. Only what changed here is written, so the other's key survives.
TEST_F(OptionsTest, SaveWritesOnlyWhatChangedSinceTheLoad) {
  Host.Settings[L""][L"ApiKey"] = {FST_STRING, 0, L"old key"};
  TOptions Options;
  Options.Load();
  Host.Settings[L""][L"ApiKey"] = {FST_STRING, 0, L"key of the other host"};
  Options.SetUploadPolicy(TOptions::upNever);
  ASSERT_TRUE(Options.Save(false));
  EXPECT_EQ(SetCalls(), 1u);
  EXPECT_EQ(Host.Settings[L""][L"ApiKey"].String, L"key of the other host");
  EXPECT_EQ(Host.Settings[L""][L"UploadPolicy"].Number, 2u);
  EXPECT_FALSE(Options.IsModified());
  // Saved is stored: the same value is not written again, another change is.
  Options.SetUploadPolicy(TOptions::upNever);
  Options.SetCacheHours(5);
  ASSERT_TRUE(Options.Save(false));
  EXPECT_EQ(SetCalls(), 2u);
  EXPECT_TRUE(Host.Boxes.empty());
}

// A save the host refuses (the stand-in's failed SCTL_SET) or does not keep (the real host's
// failed commit, seen only when read back) is said in a box naming the settings; they stay
// changed, and the next save that works writes them.
TEST_F(OptionsTest, AFailedSaveIsSaidInABoxAndTriedAgainNextTime) {
  for (const bool Lose : {false, true}) {
    SCOPED_TRACE(Lose ? "not kept" : "refused");
    Host.Settings.clear();
    Host.Boxes.clear();
    TOptions Options;
    Options.Load();
    Options.SetCacheHours(7);
    Options.SetCommandLinePrefix(L"scan");
    (Lose ? Host.LoseSets : Host.RefuseSet) = true;
    EXPECT_FALSE(Options.Save(false));
    EXPECT_TRUE(Options.IsModified());
    ASSERT_EQ(Host.Boxes.size(), 1u);
    std::wstring Text;
    for (const std::wstring& Line : Host.Boxes[0].Lines)
      Text += Line + L" ";
    EXPECT_THAT(Text, testing::HasSubstr(L"could not be saved (Reuse reports, hours (0: never), "
                                         L"Command line prefix)"));
    EXPECT_EQ(Options.GetCacheHours(), 7) << "kept in use";
    (Lose ? Host.LoseSets : Host.RefuseSet) = false;
    EXPECT_TRUE(Options.Save(false));
    EXPECT_EQ(Host.Settings[L""][L"CacheHours"].Number, 7u);
    EXPECT_EQ(Host.Settings[L""][L"CommandLinePrefix"].String, L"scan");
    EXPECT_EQ(Host.Boxes.size(), 1u);
  }
}
