// The settings store: typed values in a key tree, kept in the profile between runs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "HostFixture.h"
#include "standin/host/FarHost.h"
#include "standin/host/HostError.h"
#include "standin/host/SettingsStore.h"

using namespace hosttest;

// Writes a number, a text and a data value into a fresh tree, saves it, then reads it back through
// a second tree built on the same file.
TEST(SettingsStore, TreeRoundTripsEveryTypeThroughItsFileReadableOnlyByTheUser) {
  TempDir dir;
  // The file sits in a subfolder below the temporary folder, and the later stat finds the file
  // there after the save.
  const auto file = dir / "PluginsData" / "x.json";
  {
    SettingsTree tree(file);
    auto& sub = tree.Root().Subkeys[L"Ключ"];
    // The largest 64-bit unsigned value, so any lost bit changes what comes back.
    sub.Values[L"Number"] = {SettingsValue::Kind::Number, 18446744073709551615ull, L"", {}};
    // Cyrillic letters and embedded quotes make the text go through the file's escaping and
    // character encoding.
    sub.Values[L"Text"] = {SettingsValue::Kind::Text, 0, L"значение \"q\"", {}};
    // Bytes 0 and 255 are the two ends of the byte range.
    tree.Root().Values[L"Data"] = {SettingsValue::Kind::Data, 0, L"", {0, 1, 255}};
    ASSERT_TRUE(tree.Save());
  }
  // The first tree is out of scope here, so the file on disk is all that is left to read.
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // Only the permission bits are kept; 0600 is read and write for the owner and nothing for group
  // or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  SettingsTree again(file);
  auto* sub = again.Find({L"Ключ"});
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->Values[L"Number"].Number, 18446744073709551615ull);
  EXPECT_EQ(sub->Values[L"Text"].Text, L"значение \"q\"");
  EXPECT_EQ(again.Root().Values[L"Data"].Data, (std::vector<std::uint8_t>{0, 1, 255}));
  // A path through an absent subkey gives null.
  EXPECT_EQ(again.Find({L"Ключ", L"missing"}), nullptr);
}

// Each text below is written to the same file name, and the constructor must throw a host error
// naming that file.
TEST(SettingsStore, CorruptFilesAreRefusedWithTheFileName) {
  TempDir dir;
  // Nested 100,000 keys deep: refused before any reader recurses that far.
  std::string Deep;
  for (int i = 0; i < 100000; ++i)
    Deep += "{\"keys\":{\"k\":";
  // Each repetition opens two objects, so 100,000 of them open 200,000; "{}" adds a balanced pair
  // and the 200,000 closing braces balance the rest.
  Deep += "{}" + std::string(200000, '}');
  for (const char* text : {"{not json", "[]", "{\"values\":{\"A\":{\"qword\":-1}}}",
                           "{\"values\":{\"A\":{\"string\":1}}}", "{\"extra\":{}}",
                           "{\"values\":{\"A\":{\"data\":\"0g\"}}}", Deep.c_str()}) {
    WriteFile(dir / "bad.json", text);
    try {
      SettingsTree tree(dir / "bad.json");
      // Reaching this line means the constructor took the text as a valid tree.
      ADD_FAILURE() << "accepted " << text;
    } catch (const EHostError& e) {
      EXPECT_TRUE(Contains(e.what(), "bad.json is corrupt")) << e.what();
    }
  }
}

// A file larger than any plugin's settings is refused by its size, before it is read: a value of
// hundreds of megabytes would otherwise hold the host for seconds.
TEST(SettingsStore, FilesLargerThanAnySettingsAreRefusedUnread) {
  TempDir dir;
  const auto file = dir / "big.json";
  const std::string Head = "{\"values\":{\"ApiKey\":{\"string\":\"";
  const std::string Tail = "\"}}}";
  // One file exactly at the limit and one a byte over it.
  for (const std::uintmax_t Size : {SettingsTree::MaxFileBytes, SettingsTree::MaxFileBytes + 1}) {
    // Head is 31 characters and Tail 4, so the string holds Size - 35 letters and the whole file
    // is exactly Size bytes.
    WriteFile(file, Head + std::string(Size - Head.size() - Tail.size(), 'k') + Tail);
    try {
      SettingsTree tree(file);
      // Only the size at the limit may be accepted, and its text must come back whole.
      EXPECT_EQ(Size, SettingsTree::MaxFileBytes);
      EXPECT_EQ(tree.Root().Values[L"ApiKey"].Text.size(), Size - Head.size() - Tail.size());
    } catch (const EHostError& e) {
      // Only the size over the limit may throw.
      EXPECT_GT(Size, SettingsTree::MaxFileBytes);
      EXPECT_TRUE(Contains(e.what(), "big.json is corrupt: larger than 1 MiB")) << e.what();
    }
  }
}

// Each RunHost call is a separate host process, so the second run can only read the value from the
// profile's file.
TEST(SettingsStore, ValuesSurviveBetweenRunsAndACorruptProfileStopsTheHost) {
  TempDir dir;
  const std::string profile = (dir / "profile").string();
  const std::vector<std::string> base = {"--plugin", MiniPluginDir.string(), "--profile", profile,
                                         "--panel",  dir.Path().string()};
  auto args = base;
  args.insert(args.end(), {"cmd", "mini:set ApiKey secret value"});
  auto run = RunHost(args);
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_TRUE(Contains(run.Out, "stored 1 key 1 read secret value")) << run.Out;

  args = base;
  args.insert(args.end(), {"cmd", "mini:get ApiKey"});
  run = RunHost(args);
  EXPECT_TRUE(Contains(run.Out, "read secret value")) << run.Out;

  // The file is named by the plugin's GUID inside the profile's PluginsData folder.
  const auto file = dir / "profile" / "PluginsData" / "{1B2C3D4E-5F60-4A7B-8C9D-AEBFC0D1E2F3}.json";
  ASSERT_TRUE(std::filesystem::exists(file));
  // Keeping the first 20 bytes leaves the file cut off in the middle, which no longer parses.
  WriteFile(file, ReadFile(file).substr(0, 20));
  run = RunHost(args);
  EXPECT_EQ(run.Code, 2);
  EXPECT_TRUE(Contains(run.Err, "farhost: settings file")) << run.Err;
  EXPECT_TRUE(Contains(run.Err, "is corrupt")) << run.Err;
  // The refusal is a single line on the error stream.
  EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1);
}

TEST(SettingsStore, HostAnswersRefusalsAsTheRealHostDoes) {
  TempDir dir;
  HostOptions options;
  options.Profile = dir / "profile";
  options.PanelDirectory = dir.Path();
  FarHost host(options);
  const GUID guid{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  const PluginStartupInfo& info = host.AttachInProcess(guid);

  // A zero GUID is refused; the plugin's own GUID is accepted.
  FarSettingsCreate create{sizeof(FarSettingsCreate), GUID{}, nullptr};
  EXPECT_FALSE(info.SettingsControl(INVALID_HANDLE_VALUE, SCTL_CREATE, PSL_ROAMING, &create));
  create.Guid = guid;
  ASSERT_TRUE(info.SettingsControl(INVALID_HANDLE_VALUE, SCTL_CREATE, PSL_ROAMING, &create));
  HANDLE h = create.Handle;

  FarSettingsValue missing{sizeof(FarSettingsValue), 0, L"Missing"};
  EXPECT_EQ(info.SettingsControl(h, SCTL_OPENSUBKEY, 0, &missing), 0);
  FarSettingsValue slash{sizeof(FarSettingsValue), 0, L"A\\B"};
  // A backslash inside a subkey name is refused.
  EXPECT_EQ(info.SettingsControl(h, SCTL_CREATESUBKEY, 0, &slash), 0);
  FarSettingsValue sub{sizeof(FarSettingsValue), 0, L"Sub"};
  // A created subkey is answered by a positive number, used as the root of later items.
  const intptr_t key = info.SettingsControl(h, SCTL_CREATESUBKEY, 0, &sub);
  EXPECT_GT(key, 0);

  FarSettingsItem number{sizeof(FarSettingsItem), static_cast<size_t>(key), L"N", FST_QWORD, {}};
  number.Number = 7;
  EXPECT_TRUE(info.SettingsControl(h, SCTL_SET, 0, &number));
  FarSettingsItem asText{sizeof(FarSettingsItem), static_cast<size_t>(key), L"N", FST_STRING, {}};
  // Reading a number stored as a number with the string type fails.
  EXPECT_FALSE(info.SettingsControl(h, SCTL_GET, 0, &asText));
  FarSettingsItem read{sizeof(FarSettingsItem), static_cast<size_t>(key), L"N", FST_QWORD, {}};
  ASSERT_TRUE(info.SettingsControl(h, SCTL_GET, 0, &read));
  EXPECT_EQ(read.Number, 7u);
  FarSettingsItem subkeyType{sizeof(FarSettingsItem), 0, L"S", FST_SUBKEY, {}};
  // A subkey type cannot be written as a value.
  EXPECT_FALSE(info.SettingsControl(h, SCTL_SET, 0, &subkeyType));
  // A root number that no subkey was given is refused.
  FarSettingsItem badRoot{sizeof(FarSettingsItem), 99, L"N", FST_QWORD, {}};
  EXPECT_FALSE(info.SettingsControl(h, SCTL_GET, 0, &badRoot));
  // A structure whose size field is one byte short of the expected size is refused.
  FarSettingsItem small{sizeof(FarSettingsItem) - 1, 0, L"N", FST_QWORD, {}};
  EXPECT_FALSE(info.SettingsControl(h, SCTL_GET, 0, &small));

  // After freeing, the handle no longer answers, and neither does a null handle.
  EXPECT_TRUE(info.SettingsControl(h, SCTL_FREE, 0, nullptr));
  EXPECT_FALSE(info.SettingsControl(h, SCTL_GET, 0, &read));
  EXPECT_FALSE(info.SettingsControl(nullptr, SCTL_GET, 0, &read));
}
