// The language files: the host's format, one text per message number, and formats that take
// exactly the arguments the code passes.
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Format.h"
#include "platform/Text.h"
#include "plugin/uMessages.h"

namespace {

struct LanguageFile {
  std::string Header;
  std::vector<std::wstring> Messages;
  bool Bom = false;
};

// Reads a language file the way the host does for our files: the first line is the header,
// every line starting with a quote is the next message.
LanguageFile Read(const std::string& Name) {
  std::ifstream In(std::string(VT_SOURCE_DIR) + "/lng/" + Name, std::ios::binary);
  EXPECT_TRUE(In) << Name;
  std::stringstream Buffer;
  Buffer << In.rdbuf();
  std::string Text = Buffer.str();
  LanguageFile File;
  File.Bom = Text.rfind("\xEF\xBB\xBF", 0) == 0;
  if (File.Bom)
    Text.erase(0, 3);
  std::istringstream Lines(Text);
  std::string Line;
  while (std::getline(Lines, Line)) {
    if (!Line.empty() && Line.back() == '\r')
      Line.pop_back();
    if (File.Header.empty() && Line.rfind(".Language=", 0) == 0)
      File.Header = Line;
    if (!Line.empty() && Line[0] == '"') {
      EXPECT_GE(Line.size(), 2u);
      EXPECT_EQ(Line.back(), '"') << Line;
      std::wstring Message;
      EXPECT_TRUE(TryUtf8ToWide(Line.substr(1, Line.size() - 2), Message)) << Line;
      File.Messages.push_back(Message);
    }
  }
  return File;
}

// The conversions of a printf format in order ("%%" is no conversion): "d" for integers, "s"
// for strings, anything else as written.
std::string Conversions(const std::wstring& Format) {
  std::string Result;
  for (size_t i = 0; i < Format.size(); ++i) {
    if (Format[i] != L'%')
      continue;
    ++i;
    if (i < Format.size() && Format[i] == L'%')
      continue;
    while (i < Format.size() &&
           std::wstring(L"-+ #0123456789.*hlLqjzt").find(Format[i]) != std::wstring::npos)
      ++i;
    if (i < Format.size())
      Result += Format[i] == L'i' ? 'd' : static_cast<char>(Format[i]);
  }
  return Result;
}

// The argument types the code formats each message with; every other message takes none.
const std::map<int, std::string> Arguments = {
    {MExceptionIn, "s"},
    {MSummary, "d"},
    {MSummarySuspicious, "d"},
    {MSummaryClean, "d"},
    {MSummaryNoVerdictCount, "d"},
    {MSummaryEngines, "d"},
    {MSummaryScanned, "s"},
    {MResultSuspicious, "ddd"},
    {MResultsSummarySuspicious, "ddddd"},
    {MReportDetections, "dd"},
    {MFileTooLarge, "d"},
    {MSizeDigitMisplaced, "d"},
    {MSizeUnitMisplaced, "d"},
    {MSizeInvalidChar, "d"},
    {MOptNumberRange, "dd"},
    {MReportDialogTitle, "ssdd"},
    {MBatchConfirmMany, "d"},
    {MBatchHashing, "dd"},
    {MBatchLookingUp, "dd"},
    {MBatchUploading, "dd"},
    {MBatchPolling, "d"},
    {MBatchNextRequest, "d"},
    {MBatchUploadQuestion, "d"},
    {MResultError, "s"},
    {MResultsSummary, "dddd"},
    {MRememberedMinutes, "d"},
    {MRememberedHours, "d"},
    {MServiceTooLarge, "sss"},
    {MSizeBytes, "s"},
    {MSizeKB, "s"},
    {MSizeMB, "s"},
    {MSizeGB, "s"},
    {MUploadSize, "d"},
    {MSummaryNoVerdict, "s"},
    {MReportDialogTitleNoVerdict, "ss"},
    {MWaitedTooLong, "d"},
    {MServiceTooLargeFramed, "sdd"},
    {MBatchUploadTotal, "s"},
    {MWaitSecondsLeft, "sd"},
    {MAnswerNotAReport, "s"},
    {MAnswerRedirected, "d"},
    {MAnswerRedirectedTo, "ds"},
    {MAnswerTooManyEngines, "d"},
    {MSettingsNotSaved, "s"},
    {MSizeBeyondService, "s"},
    {MAnswerServiceSaid, "ds"},
    {MAnswerStatus, "d"},
};

// The message as shown with the widest arguments it meets: a 64-bit size limit, the counts of
// a full report and a long date and time.
std::wstring Widest(const std::wstring& Format, int Number) {
  switch (Number) {
  case MExceptionIn:
    return FormatText(Format, std::wstring(L"ProcessSynchroEventW"));
  case MSummary:
  case MSummarySuspicious:
  case MSummaryClean:
  case MSummaryNoVerdictCount:
  case MSummaryEngines:
    return FormatText(Format, 100);
  case MSummaryScanned:
    return FormatText(Format, std::wstring(L"12/28/2026 11:59:58 PM"));
  case MResultSuspicious:
    return FormatText(Format, 100, 100, 100);
  case MResultsSummarySuspicious:
    return FormatText(Format, 100, 100, 100, 100, 100);
  case MSummaryNoVerdict:
    return FormatText(Format, std::wstring(L"12/28/2026 11:59:58 PM"));
  case MReportDetections:
    return FormatText(Format, 100, 100);
  case MFileTooLarge:
  case MUploadSize:
    return FormatText(Format, int64_t{9223372036854775807});
  case MSizeDigitMisplaced:
  case MSizeUnitMisplaced:
  case MSizeInvalidChar:
    return FormatText(Format, 100);
  case MOptNumberRange:
    return FormatText(Format, 1000, 8760);
  case MBatchConfirmMany:
  case MBatchPolling:
  case MBatchNextRequest:
  case MBatchUploadQuestion:
  case MRememberedMinutes:
  case MRememberedHours:
  case MWaitedTooLong:
    return FormatText(Format, 100000);
  case MBatchHashing:
  case MBatchLookingUp:
  case MBatchUploading:
    return FormatText(Format, 100000, 100000);
  case MResultsSummary:
    return FormatText(Format, 100000, 100000, 100000, 100000);
  default:
    return Format;
  }
}

class LanguageFileTest : public testing::TestWithParam<const char*> {};

} // namespace

TEST_P(LanguageFileTest, HasTheHostsFormatAndOneTextPerNumber) {
  const LanguageFile File = Read(GetParam());
  EXPECT_TRUE(File.Bom);
  EXPECT_TRUE(File.Header == ".Language=English,English" ||
              File.Header == ".Language=Russian,Русский")
      << File.Header;
  ASSERT_EQ(File.Messages.size(), static_cast<size_t>(MessageCount));
  EXPECT_EQ(File.Messages[MTitle], L"VirusTotal");
  // Written in Latin letters in every language, as the host's own interface writes it.
  EXPECT_EQ(File.Messages[MOK], L"&OK");
  for (int Number : {MOK, MCancel, MYes, MNo, MThrottleWait, MThrottleGiveUp, MRescan, MOpenReport,
                     MUploadYes, MUploadNo, MUploadAlways, MOpenSettings})
    EXPECT_NE(File.Messages[Number].find(L'&'), std::wstring::npos)
        << "button " << Number << " has no hotkey";
}

TEST_P(LanguageFileTest, FormatsTakeExactlyTheArgumentsTheCodePasses) {
  const LanguageFile File = Read(GetParam());
  ASSERT_EQ(File.Messages.size(), static_cast<size_t>(MessageCount));
  for (int Number = 0; Number < MessageCount; ++Number) {
    const auto It = Arguments.find(Number);
    EXPECT_EQ(Conversions(File.Messages[Number]), It == Arguments.end() ? "" : It->second)
        << "message " << Number << ": " << WideToUtf8(File.Messages[Number]);
  }
  // Formatted with the very types the code uses.
  EXPECT_NO_THROW(FormatText(File.Messages[MExceptionIn], std::wstring(L"OpenW")));
  EXPECT_NO_THROW(FormatText(File.Messages[MSummary], 1));
  EXPECT_NO_THROW(FormatText(File.Messages[MSummaryScanned], std::wstring(L"2024-01-01")));
  EXPECT_NO_THROW(FormatText(File.Messages[MReportDetections], 1, 70));
  EXPECT_NO_THROW(FormatText(File.Messages[MReportDialogTitle], std::wstring(L"VirusTotal"),
                             std::wstring(L"setup.exe"), 3, 70));
  EXPECT_NO_THROW(FormatText(File.Messages[MReportDialogTitleNoVerdict],
                             std::wstring(L"VirusTotal"), std::wstring(L"setup.exe")));
  EXPECT_NO_THROW(FormatText(File.Messages[MSummaryNoVerdict], std::wstring(L"2024-01-01")));
  EXPECT_NO_THROW(FormatText(File.Messages[MWaitedTooLong], 30));
  for (int Number : {MSizeDigitMisplaced, MSizeUnitMisplaced, MSizeInvalidChar})
    EXPECT_NO_THROW(FormatText(File.Messages[Number], 3));
  EXPECT_NO_THROW(FormatText(File.Messages[MOptNumberRange], 1, 3600));
  // The upload limit and a file's size are 64-bit numbers and must come out whole.
  for (int Number : {MFileTooLarge, MUploadSize})
    EXPECT_NE(FormatText(File.Messages[Number], int64_t{5368709120}).find(L"5368709120"),
              std::wstring::npos);
}

// The host shows a box line whole up to ScrX - 10 columns (69 on an 80-column screen) and turns
// a longer one into a scrolling field whose end is hidden. Dialog texts are checked where the
// dialogs are laid out; the texts the plugin wraps itself are the privacy sentences.
TEST_P(LanguageFileTest, EveryMessageFitsALineOfABoxAt80Columns) {
  const LanguageFile File = Read(GetParam());
  ASSERT_EQ(File.Messages.size(), static_cast<size_t>(MessageCount));
  for (int Number = 0; Number < MessageCount; ++Number) {
    // Sentences the message box wraps at its blanks to the window's width (long by nature).
    if (Number == MOptUploadPrivacy || Number == MServiceTooLarge || Number == MKeyRefused ||
        Number == MRescanNeedsPrivateKey || Number == MUploadPrivacy || Number == MFileChanged ||
        Number == MOptBadPrefix || Number == MOptBadProxy || Number == MServiceTooLargeFramed ||
        Number == MHashNotKnown || Number == MRescanNeedsFile || Number == MAnswerNotAReport ||
        Number == MAnswerEmpty || Number == MAnswerRedirected || Number == MAnswerStatus ||
        Number == MAnswerRedirectedTo || Number == MAnswerTooManyEngines ||
        Number == MSettingsNotSaved || Number == MSettingsNotSavedHint || Number == MSizeZero ||
        Number == MSizeBeyondService)
      continue;
    const std::wstring Shown = Widest(File.Messages[Number], Number);
    EXPECT_LE(Shown.size(), 69u) << "message " << Number << ": " << WideToUtf8(Shown);
  }
}

// The report's summary line has the 66 columns under the list of an 80-column window; the
// stand-in's dates are short, Windows writes "12/28/2026 11:59:58 PM" in the United States.
TEST_P(LanguageFileTest, ReportSummaryFitsUnderTheListWithALongDate) {
  const LanguageFile File = Read(GetParam());
  ASSERT_EQ(File.Messages.size(), static_cast<size_t>(MessageCount));
  // The summary's parts joined as the dialog joins them (ReportSummaryText, whose fitting is
  // tested with the dialog's texts): a report without suspicious or silent engines keeps its
  // date.
  const std::wstring Summary =
      FormatText(File.Messages[MSummary], 38) + L", " +
      FormatText(File.Messages[MSummaryClean], 38) + L", " +
      FormatText(File.Messages[MSummaryEngines], 76) + L", " +
      FormatText(File.Messages[MSummaryScanned], std::wstring(L"12/28/2026 11:59:58 PM"));
  EXPECT_LE(Summary.size(), 66u) << WideToUtf8(Summary);
  const std::wstring NoVerdict =
      FormatText(File.Messages[MSummaryNoVerdict], std::wstring(L"12/28/2026 11:59:58 PM"));
  EXPECT_LE(NoVerdict.size(), 66u) << WideToUtf8(NoVerdict);
  // The line of the dialog's keys below it has the same columns.
  EXPECT_LE(File.Messages[MReportKeys].size(), 66u) << WideToUtf8(File.Messages[MReportKeys]);
}

INSTANTIATE_TEST_SUITE_P(Lng, LanguageFileTest,
                         testing::Values("VirusTotalEng.lng", "VirusTotalRus.lng"),
                         [](const auto& Info) { return std::string(Info.param).substr(10, 3); });
