// Language files: the host's parsing rules and the choice of the file for a language.
#include <gtest/gtest.h>

#include "HostFixture.h"
#include "standin/host/HostError.h"
#include "standin/host/LngFile.h"

using namespace hosttest;

namespace {
// Put before most of the texts below; the last refusal case leaves it off, showing that a file
// without it is still read as UTF-8.
const std::string Bom = "\xEF\xBB\xBF";
}

TEST(LngFile, ParsesMessagesWithTheHostsQuotingAndEscapes) {
  // The lines cover a comment before the header, trailing spaces after it, a line not starting
  // with a quote that is skipped, inner quotes kept as text, escapes, a message with no closing
  // quote, and an empty message.
  const std::string text = Bom + "// comment before the header\r\n"
                                 ".language=English,English (US)  \r\n"
                                 "\r\n"
                                 "  \"Title\"  \r\n"
                                 "// a comment between messages\n"
                                 "Label=\"not a message\"\n"
                                 "\"Option \"X\" is off.\"\n"
                                 "\"tab\\there\\nnext \\\\ \\q \\\"q\\\" a\"\"b\"\n"
                                 "\"no closing quote\n"
                                 "\"\"\n";
  const auto file = ParseLngFile(text, "x.lng");
  // The header splits at the comma into language and description, with trailing spaces trimmed.
  EXPECT_EQ(file.Language, L"English");
  EXPECT_EQ(file.Description, L"English (US)");
  const std::vector<std::wstring> expected = {L"Title", L"Option \"X\" is off.",
                                              L"tab\there\nnext \\ \\q \"q\" a\"b",
                                              L"no closing quote", L""};
  EXPECT_EQ(file.Messages, expected);
}

TEST(LngFile, DecodesUtf16WithByteOrderMark) {
  const std::u16string text = u".Language=Russian,Русский\n\"Привет\"\n";
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : text) {
    // Each UTF-16 unit is written low byte first, matching the mark put before it.
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  const auto file = ParseLngFile(bytes, "r.lng");
  EXPECT_EQ(file.Language, L"Russian");
  ASSERT_EQ(file.Messages.size(), 1u);
  EXPECT_EQ(file.Messages[0], L"Привет");
}

TEST(LngFile, RefusesFilesTheHostCouldNotUse) {
  const struct {
    std::string Text, Reason;
  } cases[] = {
      {Bom + "// only a comment\n", "no \".Language=\" line"},
      {Bom + "\"Title\"\n.Language=English,English\n\"Two\"\n", "before the \".Language=\""},
      {Bom + ".Language=English,English\n// nothing else\n", "no messages"},
      {Bom + ".Language=,English\n\"x\"\n", "names no language"},
      {Bom + ".Language=English,English\n\"\xC3(\"\n", "not valid UTF-8"},
      {".Language=English,English\n\"\xFF\"\n", "not valid UTF-8"},
  };
  for (const auto& c : cases) {
    try {
      ParseLngFile(c.Text, "bad.lng");
      ADD_FAILURE() << "accepted: " << c.Text;
    } catch (const EHostError& e) {
      // Every refusal names the file and the reason, so the message alone locates the problem.
      EXPECT_TRUE(Contains(e.what(), "bad.lng")) << e.what();
      EXPECT_TRUE(Contains(e.what(), c.Reason)) << e.what() << " / " << c.Reason;
    }
  }
}

TEST(LngFile, PicksTheLanguageThenEnglishThenTheLastFile) {
  TempDir dir;
  WriteFile(dir / "b_english.lng", Bom + ".Language=English,English\n\"en\"\n");
  WriteFile(dir / "a_russian.lng", Bom + ".Language=Russian,Русский\n\"ru\"\n");
  WriteFile(dir / "c_german.lng", Bom + ".Language=German,Deutsch\n\"de\"\n");
  // Language names match without regard to case.
  EXPECT_EQ(SelectLngFile(dir.Path(), L"russian").Messages[0], L"ru");
  // A language with no file of its own falls back to English.
  EXPECT_EQ(SelectLngFile(dir.Path(), L"Polish").Messages[0], L"en");
  std::filesystem::remove(dir / "b_english.lng");
  // Without English, the file that sorts last by name is used, here c_german.
  EXPECT_EQ(SelectLngFile(dir.Path(), L"Polish").Messages[0], L"de");
  std::filesystem::remove(dir / "a_russian.lng");
  std::filesystem::remove(dir / "c_german.lng");
  // An empty folder leaves nothing to fall back on, and the call throws.
  EXPECT_THROW(SelectLngFile(dir.Path(), L"English"), EHostError);
}
