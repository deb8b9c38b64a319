// The results of a run over several files as text (F4): marks and columns.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Text.h"
#include "plugin/service/uVirusTotalResponse.h"
#include "plugin/uMessages.h"
#include "plugin/uPlugin.h"
#include "plugin/ui/uResultsUI.h"
#include "tests/support/FakeHost.h"
#include "tests/support/TestPlugin.h"

using vt::test::FakeHost;
using vt::test::TestPluginScope;

namespace {

// A remembered report keeps the service's category beside "detected": "Two" suspicious.
std::shared_ptr<IVirusTotalReport> Report(bool Detected, bool Suspicious = false) {
  nlohmann::json Two = {{"detected", Suspicious}, {"result", nullptr}};
  if (Suspicious)
    Two["category"] = "suspicious";
  nlohmann::json Json = {
      {"response_code", 1},
      {"scans",
       {{"One", {{"detected", Detected}, {"result", "Trojan.X"}}}, {"Two", std::move(Two)}}}};
  return std::make_shared<TVirusTotalReport>(std::make_shared<const nlohmann::json>(Json));
}

TBatchItem Item(std::wstring Name, TBatchItem::TState State, std::wstring Sha256,
                std::shared_ptr<IVirusTotalReport> AReport = nullptr) {
  TBatchItem Result;
  Result.Name = std::move(Name);
  Result.State = State;
  Result.Sha256 = std::move(Sha256);
  Result.Report = std::move(AReport);
  return Result;
}

std::vector<std::wstring> Lines(const std::string& Bytes) {
  std::vector<std::wstring> Result;
  const std::wstring Text = Utf8ToWide(Bytes.substr(3));
  for (size_t At = 0, End; (End = Text.find(L"\r\n", At)) != std::wstring::npos; At = End + 2)
    Result.push_back(Text.substr(At, End - At));
  return Result;
}

TEST(ResultsText, MarksDetectionsAndSuspiciousFilesAndLinesUpEveryColumn) {
  FakeHost Host;
  Host.LoadLanguageFile(VT_SOURCE_DIR "/lng/VirusTotalEng.lng");
  TestPluginScope Scope{Host, std::make_unique<TPlugin>()};
  std::vector<TBatchItem> Items = {
      Item(L"clean.exe", TBatchItem::Reported, std::wstring(64, L'a'), Report(false)),
      Item(L"a-rather-long-name.dll", TBatchItem::NotKnown, std::wstring(64, L'b')),
      Item(L"bad.exe", TBatchItem::Reported, std::wstring(64, L'c'), Report(true)),
      Item(L"gone.txt", TBatchItem::NotFound, L""),
      Item(L"odd.exe", TBatchItem::Reported, std::wstring(64, L'd'), Report(false, true)),
      Item(L"both.exe", TBatchItem::Reported, std::wstring(64, L'e'), Report(true, true)),
  };
  auto Dialog = TFarDialog::Create<TResultsDialog>();
  Dialog->Items = &Items;

  const std::vector<std::wstring> Text = Lines(Dialog->ResultsText());
  ASSERT_EQ(Text.size(), 8u);
  // Detections first, marked "!" as the report marks them, the most first; then a file only
  // suspicious verdicts flag, marked "?" and saying so in its status (which the filter searches);
  // the others keep the mark's room.
  EXPECT_EQ(Text[2].substr(0, 10), L"! both.exe");
  EXPECT_NE(Text[2].find(L"| 1/2, suspicious 1 "), std::wstring::npos) << WideToUtf8(Text[2]);
  EXPECT_EQ(Text[3].substr(0, 9), L"! bad.exe");
  EXPECT_EQ(Text[4].substr(0, 9), L"? odd.exe");
  EXPECT_NE(Text[4].find(L"| 0/2, suspicious 1 "), std::wstring::npos) << WideToUtf8(Text[4]);
  for (size_t i = 5; i < Text.size(); ++i)
    EXPECT_EQ(Text[i].substr(0, 2), L"  ") << WideToUtf8(Text[i]);
  // The hashes start in one column, whatever the status before them says.
  std::vector<size_t> HashColumns;
  for (const std::wstring& Line : Text)
    if (Line.size() > 64 && Line.find(L" | ") != std::wstring::npos &&
        Line.find(L"gone.txt") == std::wstring::npos)
      HashColumns.push_back(Line.size() - 64);
  ASSERT_EQ(HashColumns.size(), 5u);
  for (size_t i = 1; i < HashColumns.size(); ++i)
    EXPECT_EQ(HashColumns[i], HashColumns[0]);
  EXPECT_EQ(Text[5],
            L"  gone.txt" + std::wstring(14, L' ') + L" | " + Host.Messages[MResultNotFound]);
}

} // namespace
