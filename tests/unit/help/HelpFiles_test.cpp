// The plugin's help files: the host's format, links that lead somewhere, and the same topics in
// every language.
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Text.h"
#include "plugin/uHelpTopics.h"
#include "standin/host/HelpFile.h"

namespace {

namespace fs = std::filesystem;

struct THelpCase {
  const char* Name;
  const char* Header;
};

void PrintTo(const THelpCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

const THelpCase Files[] = {
    {"VirusTotalEng.hlf", ".Language=English,English"},
    {"VirusTotalRus.hlf", ".Language=Russian,Русский"},
};

std::string Bytes(const char* Name) {
  std::ifstream In(fs::path(VT_SOURCE_DIR) / "help" / Name, std::ios::binary);
  EXPECT_TRUE(In) << Name;
  std::ostringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

HelpFile Load(const char* Name) {
  return ParseHelpFile(Bytes(Name), Name);
}

std::vector<std::wstring> TopicNames(const HelpFile& File) {
  std::vector<std::wstring> Names;
  for (const auto& Topic : File.Topics)
    Names.push_back(Topic.Name);
  return Names;
}

// The topics each topic links to, in a set: translations may word and order their links
// differently, but lead to the same places.
std::set<std::wstring> Targets(const HelpTopic& Topic) {
  std::set<std::wstring> Found;
  for (const auto* Lines : {&Topic.Header, &Topic.Body})
    for (const auto& Line : *Lines)
      for (const auto& Link : FindHelpLinks(Line))
        Found.insert(Link.Topic);
  return Found;
}

// Highlighting opens and closes on the same line: an odd count of single "#" shows the rest of
// the topic highlighted.
size_t SingleHashes(const std::wstring& Line) {
  size_t Count = 0;
  for (size_t i = 0; i < Line.size(); ++i) {
    if (Line[i] != L'#')
      continue;
    if (i + 1 < Line.size() && Line[i + 1] == L'#')
      ++i;
    else
      ++Count;
  }
  return Count;
}

class HelpFileTest : public testing::TestWithParam<THelpCase> {};

} // namespace

TEST_P(HelpFileTest, HasTheHostsFormat) {
  const std::string Text = Bytes(GetParam().Name);
  ASSERT_TRUE(Text.starts_with("\xEF\xBB\xBF")) << "UTF-8 with a byte-order mark";
  const std::string FirstLine = Text.substr(3, Text.find('\n') - 3);
  EXPECT_EQ(FirstLine, GetParam().Header);

  const HelpFile File = Load(GetParam().Name);
  EXPECT_EQ(File.PluginContents, L"VirusTotal");
  EXPECT_EQ(File.WrapMark, L"^<wrap>");
  ASSERT_FALSE(File.Topics.empty());
  EXPECT_EQ(File.Topics.front().Name, L"Contents");
  for (const auto& Topic : File.Topics) {
    const std::string Where = WideToUtf8(Topic.Name);
    ASSERT_FALSE(Topic.Header.empty()) << Where << " has no \"$\" title line";
    EXPECT_FALSE(LayoutHelpTopic(Topic, File.WrapMark, 76).Title.empty()) << Where;
    for (const auto* Lines : {&Topic.Header, &Topic.Body})
      for (const auto& Line : *Lines) {
        EXPECT_EQ(SingleHashes(Line) % 2, 0u) << Where << ": " << WideToUtf8(Line);
        EXPECT_NO_THROW(FindHelpLinks(Line)) << Where << ": " << WideToUtf8(Line);
      }
  }
}

TEST_P(HelpFileTest, EveryLinkLeadsToATopicAndEveryTopicCanBeReached) {
  const HelpFile File = Load(GetParam().Name);
  std::set<std::wstring> Reached{L"Contents"};
  std::vector<std::wstring> Pending{L"Contents"};
  while (!Pending.empty()) {
    const HelpTopic* Topic = File.Find(Pending.back());
    Pending.pop_back();
    ASSERT_NE(Topic, nullptr);
    for (const auto& Target : Targets(*Topic)) {
      ASSERT_NE(File.Find(Target), nullptr)
          << WideToUtf8(Topic->Name) << " links to " << WideToUtf8(Target);
      if (Reached.insert(File.Find(Target)->Name).second)
        Pending.push_back(Target);
    }
  }
  for (const auto& Topic : File.Topics)
    EXPECT_TRUE(Reached.contains(Topic.Name)) << WideToUtf8(Topic.Name) << " has no way in";
  for (const wchar_t* Used : HelpTopicsUsed)
    EXPECT_NE(File.Find(Used), nullptr) << "the plugin opens " << WideToUtf8(Used);
}

// A table is a run of lines with the wrap mark: the host continues each row's text at the column
// where the mark stood, counted in shown characters ("#" and link marks take none). Rows whose
// marks stand in different columns show a ragged table.
TEST_P(HelpFileTest, TableRowsContinueInOneColumn) {
  const HelpFile File = Load(GetParam().Name);
  for (const auto& Topic : File.Topics) {
    std::optional<size_t> Column;
    std::wstring First;
    for (const auto& Line : Topic.Body) {
      const size_t Mark = Line.find(File.WrapMark);
      if (Mark == std::wstring::npos) {
        Column.reset();
        continue;
      }
      const size_t Shown = HelpPlainText(std::wstring_view(Line).substr(0, Mark)).size();
      if (!Column) {
        Column = Shown;
        First = Line;
      }
      EXPECT_EQ(Shown, *Column) << WideToUtf8(Topic.Name) << ": \"" << WideToUtf8(Line)
                                << "\" against \"" << WideToUtf8(First) << "\"";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Hlf, HelpFileTest, testing::ValuesIn(Files), [](const auto& Info) {
  return std::string(Info.param.Name).substr(10, 3);
});

TEST(HelpFiles, EveryLanguageHasTheSameTopicsWithTheSameLinks) {
  const HelpFile English = Load(Files[0].Name);
  const HelpFile Russian = Load(Files[1].Name);
  ASSERT_EQ(TopicNames(English), TopicNames(Russian));
  for (size_t i = 0; i < English.Topics.size(); ++i)
    EXPECT_EQ(Targets(English.Topics[i]), Targets(Russian.Topics[i]))
        << WideToUtf8(English.Topics[i].Name);
}
