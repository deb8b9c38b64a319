// The index of checked files and the panel cells made from it: what a session reads back, what
// a damaged or hostile index becomes, and the cells of files checked, changed or never seen.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "plugin/check/uCheckedIndex.h"
#include "plugin/check/uContentColumns.h"
#include "plugin/check/uReportStore.h"
#include "plugin/service/uVirusTotalResponse.h"
#include "tests/support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;

const std::int64_t Now = TReportStore::Now();

TCheckedEntry Entry(const std::wstring& Path, std::int64_t CheckedAt = Now) {
  TCheckedEntry E;
  E.Path = Path;
  E.Size = 10;
  E.WriteTime = 132000000000000000;
  E.Digest.fill(0xAB);
  E.Kind = TCheckedEntry::TKind::Report;
  E.Detected = 2;
  E.Engines = 3;
  E.Label = L"Trojan.Gen";
  E.CheckedAt = CheckedAt;
  return E;
}

// A file of the scratch folder with Text in it, and the entry a check of it would record.
TCheckedEntry Checked(const fs::path& File, const std::string& Text,
                      TCheckedEntry::TKind Kind = TCheckedEntry::TKind::Report) {
  std::ofstream(File, std::ios::binary) << Text;
  TCheckedEntry E = Entry(PathText(File));
  E.Kind = Kind;
  EXPECT_TRUE(FileStamp(E.Path, E.Size, E.WriteTime));
  return E;
}

std::string IndexBytes(const fs::path& Folder) {
  std::ifstream In(Folder / TCheckedIndex::FileName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

TEST(CheckedIndex, ASecondSessionReadsWhatTheFirstRecorded) {
  vt::test::ScratchDir Dir;
  const std::wstring Folder = PathText(Dir.Path() / "Reports");
  TCheckedEntry Unicode = Entry(L"/data/\x0444\x0430\x0439\x043B.bin");
  Unicode.Kind = TCheckedEntry::TKind::NotKnown;
  Unicode.Detected = Unicode.Engines = 0;
  Unicode.Label.clear();
  {
    TCheckedIndex Index(Folder);
    EXPECT_EQ(Index.Find(L"/data/a.exe"), nullptr);
    ASSERT_TRUE(Index.Record({Entry(L"/data/a.exe"), Unicode}));
  }
  TCheckedIndex Index(Folder);
  ASSERT_EQ(Index.Count(), 2U);
  const TCheckedEntry* A = Index.Find(L"/data/a.exe");
  ASSERT_NE(A, nullptr);
  EXPECT_EQ(A->Size, 10U);
  EXPECT_EQ(A->WriteTime, 132000000000000000U);
  EXPECT_EQ(A->Digest, Entry(L"/x").Digest);
  EXPECT_EQ(A->Detected, 2);
  EXPECT_EQ(A->Engines, 3);
  EXPECT_EQ(A->Label, L"Trojan.Gen");
  EXPECT_EQ(A->CheckedAt, Now);
  const TCheckedEntry* U = Index.Find(Unicode.Path);
  ASSERT_NE(U, nullptr);
  EXPECT_EQ(U->Kind, TCheckedEntry::TKind::NotKnown);
  // A file checked again replaces its entry.
  TCheckedEntry Again = Entry(L"/data/a.exe");
  Again.Detected = 0;
  ASSERT_TRUE(Index.Record({Again}));
  EXPECT_EQ(Index.Count(), 2U);
  EXPECT_EQ(Index.Find(L"/data/a.exe")->Detected, 0);
}

// Every way the file can be wrong leaves an empty index, which the next record replaces.
TEST(CheckedIndex, ADamagedIndexIsIgnoredAndRewritten) {
  const std::string Good = TCheckedIndex::Encode({Entry(L"/data/a.exe")});
  // Offsets in Good: header 12, path length 12, path 16..26, size 27, time 35, digest 43,
  // kind 75, detected 76, engines 78, label length 80, label 81..90, checked-at 91..98.
  const auto With = [&](std::size_t At, std::string Bytes) {
    std::string Out = Good;
    Out.replace(At, Bytes.size(), Bytes);
    return Out;
  };
  const std::string Late = TCheckedIndex::Encode({Entry(L"/a", Now + 2 * 24 * 3600)});
  const std::string Early = TCheckedIndex::Encode({Entry(L"/a", 946684799)});
  const std::vector<std::pair<const char*, std::string>> Cases{
      {"empty", ""},
      {"wrong magic", With(0, "VTCX")},
      {"another version", With(4, std::string("\x02\0\0\0", 4))},
      {"count over the limit", With(8, std::string("\xA1\x86\x01\0", 4))},
      {"count past the records", With(8, std::string("\x02\0\0\0", 4))},
      {"cut short", Good.substr(0, Good.size() - 1)},
      {"trailing bytes", Good + "x"},
      {"zero-length path", With(12, std::string("\0\0\0\0", 4))},
      {"path past the end", With(12, std::string("\xFF\xFF\0\0", 4))},
      {"relative path", With(16, "d")},
      {"invalid UTF-8", With(17, "\xC3\x28")},
      {"unknown kind", With(75, "\x07")},
      {"detected over engines", With(76, std::string("\x04\0", 2))},
      {"engines over 1000", With(76, std::string("\x00\x00\xE9\x03", 4))},
      {"control character in the label", With(81, "\x1B")},
      {"checked in the future", Late},
      {"checked before 2000", Early},
  };
  std::vector<TCheckedEntry> Decoded;
  ASSERT_TRUE(TCheckedIndex::Decode(Good, Now, Decoded));
  ASSERT_EQ(Decoded.size(), 1U);
  for (const auto& [Name, Bytes] : Cases) {
    vt::test::ScratchDir Dir;
    EXPECT_FALSE(TCheckedIndex::Decode(Bytes, Now, Decoded)) << Name;
    EXPECT_TRUE(Decoded.empty()) << Name;
    fs::create_directories(Dir.Path());
    std::ofstream(Dir.Path() / TCheckedIndex::FileName, std::ios::binary) << Bytes;
    TCheckedIndex Index(PathText(Dir.Path()));
    EXPECT_EQ(Index.Count(), 0U) << Name;
    ASSERT_TRUE(Index.Record({Entry(L"/data/b.exe")})) << Name;
    EXPECT_TRUE(TCheckedIndex::Decode(IndexBytes(Dir.Path()), Now, Decoded)) << Name;
    EXPECT_EQ(Decoded.size(), 1U) << Name;
  }
}

// The report store's rules: a link or a pipe in the index's place is not read.
TEST(CheckedIndex, OnlyARegularFileIsRead) {
  vt::test::ScratchDir Dir;
  const fs::path Folder = Dir.Path() / "Reports";
  const fs::path Elsewhere = Dir.Path() / "elsewhere.idx";
  fs::create_directories(Folder);
  std::ofstream(Elsewhere, std::ios::binary) << TCheckedIndex::Encode({Entry(L"/data/a.exe")});
  fs::create_symlink(Elsewhere, Folder / TCheckedIndex::FileName);
  TCheckedIndex Index(PathText(Folder));
  EXPECT_EQ(Index.Find(L"/data/a.exe"), nullptr);
}

TEST(CheckedIndex, KeepsTheNewestEntriesAndWhatAnotherSessionWrote) {
  vt::test::ScratchDir Dir;
  const std::wstring Folder = PathText(Dir.Path());
  TCheckedIndex First(Folder, 3), Second(Folder, 3);
  ASSERT_TRUE(First.Record({Entry(L"/a", Now - 50), Entry(L"/b", Now - 40)}));
  EXPECT_EQ(Second.Count(), 2U); // read now, before the first session writes again
  ASSERT_TRUE(First.Record({Entry(L"/c", Now - 30)}));
  // The second session has not seen /c; its write keeps it.
  ASSERT_TRUE(Second.Record({Entry(L"/d", Now - 20)}));
  EXPECT_EQ(Second.Count(), 3U);
  EXPECT_EQ(Second.Find(L"/a"), nullptr) << "the oldest goes";
  for (const wchar_t* Path : {L"/b", L"/c", L"/d"})
    EXPECT_NE(Second.Find(Path), nullptr) << Path;
  EXPECT_EQ(TCheckedIndex(Folder, 3).Count(), 3U);
}

TEST(CheckedIndex, HostPathsInTheirLongForm) {
  const std::vector<std::pair<std::wstring, std::wstring>> Cases{
      {L"\\\\?\\C:\\dir\\f.exe", L"C:\\dir\\f.exe"},
      {L"\\\\?\\UNC\\srv\\share\\f", L"\\\\srv\\share\\f"},
      {L"\\\\?\\/tmp/x", L"/tmp/x"},
      {L"C:\\plain", L"C:\\plain"},
      {L"/tmp/plain", L"/tmp/plain"},
      {L"\\\\srv\\share\\f", L"\\\\srv\\share\\f"},
  };
  for (const auto& [Host, Plugin] : Cases)
    EXPECT_EQ(HostFilePath(Host), Plugin);
  EXPECT_EQ(TCheckedIndex::SafeLabel(L"a\tb\x1B[2Jc\x85"), L"ab[2Jc");
  EXPECT_EQ(TCheckedIndex::SafeLabel(std::wstring(100, L'x')).size(), TCheckedIndex::LabelMax);
}

TEST(ContentColumns, CellsOfFilesCheckedChangedAndNeverSeen) {
  vt::test::ScratchDir Dir;
  const fs::path Root = Dir.Path() / "files";
  fs::create_directories(Root);
  TCheckedEntry Detected = Checked(Root / "detected", "aaa");
  TCheckedEntry Clean = Checked(Root / "clean", "bbb");
  Clean.Detected = 0;
  Clean.Label.clear();
  TCheckedEntry NoVerdict = Checked(Root / "noverdict", "ccc", TCheckedEntry::TKind::NoVerdict);
  TCheckedEntry NotKnown = Checked(Root / "notknown", "ddd", TCheckedEntry::TKind::NotKnown);
  TCheckedEntry Grown = Checked(Root / "grown", "eee");
  TCheckedEntry Touched = Checked(Root / "touched", "fff");
  Touched.WriteTime -= 1;
  TCheckedEntry Gone = Entry(PathText(Root / "gone"));
  Checked(Root / "never", "ggg");
  TCheckedIndex Index(PathText(Dir.Path() / "Reports"));
  ASSERT_TRUE(Index.Record({Detected, Clean, NoVerdict, NotKnown, Grown, Touched, Gone}));
  std::ofstream(Root / "grown", std::ios::app) << "more";

  const auto Host = [&](const char* Name) { return L"\\\\?\\" + PathText(Root / Name); };
  const std::vector<std::wstring_view> Both{L"N", L"VT", L"vt.label"};
  const std::vector<std::pair<std::wstring, std::vector<std::wstring>>> Cases{
      {Host("detected"), {L"", L"2/3", L"Trojan.Gen"}},
      {Host("clean"), {L"", L"0/3", L""}},
      {Host("noverdict"), {L"", L"-", L"Trojan.Gen"}},
      {Host("notknown"), {L"", L"?", L"Trojan.Gen"}},
      {Host("grown"), {L"", L"", L""}},
      {Host("touched"), {L"", L"", L""}},
      {Host("gone"), {L"", L"", L""}},
      {Host("never"), {L"", L"", L""}},
      {L"\\\\?\\" + PathText(Root), {L"", L"", L""}}, // ".." is asked with the folder's path
      {PathText(Root / "detected"), {L"", L"2/3", L"Trojan.Gen"}},
  };
  for (const auto& [Path, Cells] : Cases)
    EXPECT_EQ(TContentColumns::Cells(Index, Path, Both), Cells) << WideToUtf8(Path);
  EXPECT_EQ(TContentColumns::Cells(Index, Host("detected"), {L"VT.Label"}),
            std::vector<std::wstring>{L"Trojan.Gen"});
  EXPECT_EQ(TContentColumns::Cells(Index, Host("detected"), {L"VTX", L"D"}),
            (std::vector<std::wstring>{L"", L""}));
  EXPECT_TRUE(TContentColumns::Serves({L"N", L"vt"}));
  EXPECT_FALSE(TContentColumns::Serves({L"VT2", L"<VT>", L""}));
}

std::shared_ptr<IVirusTotalReport> Report(const nlohmann::json& Scans) {
  return std::make_shared<TVirusTotalReport>(std::make_shared<const nlohmann::json>(
      nlohmann::json{{"response_code", 1}, {"sha256", std::string(64, 'c')}, {"scans", Scans}}));
}

// A check's outcomes give entries only for files hashed to a report or to "not known".
TEST(ContentColumns, EntriesOfACheck) {
  vt::test::ScratchDir Dir;
  fs::create_directories(Dir.Path());
  const auto File = [&](const char* Name) {
    std::ofstream(Dir.Path() / Name) << Name;
    return PathText(Dir.Path() / Name);
  };
  const auto Outcome = [](std::wstring Path, TCheckOutcome::TKind Kind,
                          std::shared_ptr<IVirusTotalReport> R = nullptr) {
    TCheckOutcome O;
    O.Path = std::move(Path);
    O.Sha256 = std::wstring(64, L'c');
    O.Kind = Kind;
    O.Report = std::move(R);
    return O;
  };
  const auto Detected = Report({{"A", {{"detected", true}, {"result", "Zed"}}},
                                {"B", {{"detected", true}, {"result", "Worm"}}},
                                {"C", {{"detected", true}, {"result", "Worm"}}},
                                {"D", {{"detected", true}, {"result", "Alpha"}}},
                                {"E", {{"detected", true}, {"result", "Alpha"}}},
                                {"F", {{"detected", false}, {"result", nullptr}}}});
  TCheckOutcome NoDigest = Outcome(File("nodigest"), TCheckOutcome::NotKnown);
  NoDigest.Sha256.clear();
  const std::vector<TCheckOutcome> Outcomes{
      Outcome(File("detected"), TCheckOutcome::Reported, Detected),
      Outcome(File("notknown"), TCheckOutcome::NotKnown),
      Outcome(File("notuploaded"), TCheckOutcome::NotUploaded),
      Outcome(File("failed"), TCheckOutcome::Failed),
      Outcome(File("stopped"), TCheckOutcome::Stopped),
      Outcome(PathText(Dir.Path() / "missing"), TCheckOutcome::NotKnown),
      Outcome(L"", TCheckOutcome::Reported, Detected), // a hash looked up
      NoDigest,
  };
  const std::vector<TCheckedEntry> Entries = TContentColumns::EntriesOf(Outcomes, Now);
  ASSERT_EQ(Entries.size(), 3U);
  EXPECT_EQ(Entries[0].Kind, TCheckedEntry::TKind::Report);
  EXPECT_EQ(Entries[0].Detected, 5);
  EXPECT_EQ(Entries[0].Engines, 6);
  EXPECT_EQ(Entries[0].Label, L"Alpha") << "the most common name, the first of a tie";
  EXPECT_EQ(Entries[0].Digest[0], 0xCC);
  EXPECT_EQ(Entries[0].Size, 8U);
  EXPECT_EQ(Entries[1].Kind, TCheckedEntry::TKind::NotKnown);
  EXPECT_EQ(Entries[2].Kind, TCheckedEntry::TKind::NotKnown);
  EXPECT_EQ(Entries[2].Path, PathText(Dir.Path() / "notuploaded"));
}

} // namespace
