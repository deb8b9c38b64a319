// Help files with the host's rules: topics, links and the viewer's layout of a topic.
#include "standin/host/HelpFile.h"

#include <algorithm>
#include <optional>

#include "platform/Path.h"
#include "platform/Text.h"
#include "standin/host/FileBytes.h"
#include "standin/host/HostError.h"
#include "standin/host/HostText.h"

namespace fs = std::filesystem;

namespace {

// Every parse error names the file first, as "help file PATH: what", in the one line EHostError
// carries.
[[noreturn]] void Fail(const fs::path& path, const std::wstring& what) {
  throw EHostError(L"help file " + PathText(path) + L": " + what);
}

// Only trailing blanks and tabs go; leading blanks are kept because a body line that starts with a
// blank opens a new paragraph.
std::wstring_view TrimRight(std::wstring_view text) {
  while (!text.empty() && (text.back() == L' ' || text.back() == L'\t'))
    text.remove_suffix(1);
  return text;
}

// Splits at '\n' and drops one '\r' per line. The loop runs while start <= size, so "a\r\nb\n"
// gives "a", "b", "" and empty text gives one empty line.
std::vector<std::wstring> SplitLines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos)
      end = text.size();
    std::wstring line = text.substr(start, end - start);
    if (!line.empty() && line.back() == L'\r')
      line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// A character of a line as shown, with the link it belongs to (-1: none).
struct MarkedChar {
  wchar_t Char;
  // The index of the link in the vector ReadMarkup appends to, or -1.
  int Link;
};

struct MarkedLine {
  std::vector<MarkedChar> Chars;
  std::optional<size_t> WrapAt; // where the wrap mark stood, counted in shown characters
};

// Reads the markup of one line; the targets of its links are appended to links.
MarkedLine ReadMarkup(std::wstring_view line, std::wstring_view wrapMark,
                      std::vector<std::wstring>& links) {
  MarkedLine marked;
  size_t i = 0;
  // True when the character after position i is ch, so "##", "~~" and "@@" each stand for one
  // literal character.
  const auto doubled = [&](wchar_t ch) { return i + 1 < line.size() && line[i + 1] == ch; };
  while (i < line.size()) {
    const wchar_t ch = line[i];
    // The wrap mark is tested before any other markup and adds no character. With mark "^", "
    // Key:^text" sets WrapAt to 6, the shown characters before it.
    if (!wrapMark.empty() && line.substr(i).starts_with(wrapMark)) {
      marked.WrapAt = marked.Chars.size();
      i += wrapMark.size();
    } else if ((ch == L'#' || ch == L'~' || ch == L'@') && doubled(ch)) {
      marked.Chars.push_back({ch, -1});
      i += 2;
    } else if (ch == L'#') {
      // Highlighting: the viewer shows the text, the transcript has no colours for it.
      ++i;
    } else if (ch == L'~') {
      // A link needs "~text~" directly followed by "@Topic@". The closing '~' must be followed by
      // '@' or the line raises.
      const size_t textEnd = line.find(L'~', i + 1);
      if (textEnd == std::wstring_view::npos || textEnd + 1 >= line.size() ||
          line[textEnd + 1] != L'@')
        throw EHostError(L"a link without its \"~@Topic@\" part: " + std::wstring(line.substr(i)));
      const size_t topicEnd = line.find(L'@', textEnd + 2);
      if (topicEnd == std::wstring_view::npos)
        throw EHostError(L"a link whose topic is not closed by \"@\": " +
                         std::wstring(line.substr(i)));
      // Links are numbered by their place in links. LayoutHelpTopic passes one vector for the
      // whole topic, so the indexes count across lines.
      const int index = static_cast<int>(links.size());
      links.emplace_back(line.substr(textEnd + 2, topicEnd - textEnd - 2));
      // Single '#' inside the link text are highlight marks and are left out, so "~#Go#~@Next@"
      // shows "Go" as link text.
      for (size_t k = i + 1; k < textEnd; ++k)
        if (line[k] != L'#')
          marked.Chars.push_back({line[k], index});
      i = topicEnd + 1;
    } else {
      marked.Chars.push_back({ch, -1});
      ++i;
    }
  }
  return marked;
}

// Trailing blanks of the slice are dropped. The indent blanks get link -1, so Text and Link always
// have the same length.
HelpRow MakeRow(size_t indent, const std::vector<MarkedChar>& chars, size_t from, size_t to) {
  while (to > from && chars[to - 1].Char == L' ')
    --to;
  HelpRow row;
  row.Text.assign(indent, L' ');
  row.Link.assign(indent, -1);
  for (size_t k = from; k < to; ++k) {
    row.Text.push_back(chars[k].Char);
    row.Link.push_back(chars[k].Link);
  }
  return row;
}

// Wraps one paragraph at blanks; a word longer than a row is cut.
void WrapParagraph(const MarkedLine& paragraph, size_t width, std::vector<HelpRow>& rows) {
  const auto& chars = paragraph.Chars;
  size_t leading = 0;
  while (leading < chars.size() && chars[leading].Char == L' ')
    ++leading;
  // Rows after the first start below the wrap mark, or else under the paragraph's leading blanks.
  // If that indent is over two thirds of the width, it falls back to min(leading, width / 2). For
  // example, width 30 and WrapAt 25 give 75 > 60.
  size_t indent = paragraph.WrapAt.value_or(leading);
  if (indent * 3 > width * 2)
    indent = std::min(leading, width / 2);
  size_t pos = 0;
  bool first = true;
  while (pos < chars.size()) {
    // The first row gets no prefix because its own leading blanks are already among the
    // characters.
    const size_t prefix = first ? 0 : indent;
    // The room is at least 1, so each pass moves pos forward even when the indent fills the whole
    // width.
    const size_t room = std::max<size_t>(width - std::min(width, prefix), 1);
    size_t end = chars.size();
    size_t next = end;
    // For 10 characters with room 6 at pos 0, end starts at 6. The scan then looks back from
    // chars[6] for a blank, so a blank exactly at the cut fills the row.
    if (chars.size() - pos > room) {
      end = pos + room;
      size_t blank = end;
      while (blank > pos && chars[blank].Char != L' ')
        --blank;
      // Never break inside the blanks that open the paragraph.
      if (blank > pos && blank >= leading)
        end = blank;
      // The blanks after the break are skipped so the next row does not begin with them. With no
      // usable blank, the word is cut at end.
      next = end;
      while (next < chars.size() && chars[next].Char == L' ')
        ++next;
    }
    rows.push_back(MakeRow(prefix, chars, pos, end));
    pos = next;
    first = false;
  }
}

} // namespace

// A linear search that returns the first match.
const HelpTopic* HelpFile::Find(std::wstring_view name) const {
  for (const auto& topic : Topics)
    if (EqualsNoCase(topic.Name, name))
      return &topic;
  return nullptr;
}

HelpFile ParseHelpFile(std::string_view bytes, const fs::path& path) {
  // The UTF-8 byte-order mark is optional and skipped.
  if (bytes.starts_with("\xEF\xBB\xBF"))
    bytes.remove_prefix(3);
  std::wstring text;
  if (!TryUtf8ToWide(bytes, text))
    Fail(path, L"not valid UTF-8");
  HelpFile file;
  file.Path = path;
  int number = 0;
  for (const std::wstring& line : SplitLines(text)) {
    // Numbers lines from 1, both for error messages and for HelpTopic::Line.
    ++number;
    const std::wstring_view view(line);
    // A line starting "@@" is not a topic. Before the first topic it is ignored, and inside a
    // topic it is body text.
    if (view.starts_with(L"@") && !view.starts_with(L"@@")) {
      const std::wstring name(TrimRight(view.substr(1)));
      if (name.empty() || name.find(L' ') != std::wstring::npos)
        Fail(path, L"line " + std::to_wstring(number) + L": \"" + line + L"\" names no topic");
      // Find compares without case, so "Main" and "main" count as the same topic twice.
      if (file.Find(name))
        Fail(path, L"line " + std::to_wstring(number) + L": topic " + name + L" comes twice");
      file.Topics.push_back({name, number, {}, {}});
    } else if (!file.Topics.empty()) {
      auto& topic = file.Topics.back();
      // The header lines stand together at the start of the topic.
      if (view.starts_with(L"$") && topic.Body.empty())
        topic.Header.emplace_back(view.substr(1));
      else
        topic.Body.emplace_back(TrimRight(view));
    } else if (StartsWithNoCase(view, L".Language=")) {
      // Skips the ten characters of ".Language=". ".Language=German,Deutsch" gives Language
      // "German" and Description "Deutsch", and with no comma both are the name.
      const std::wstring_view value = TrimRight(view.substr(10));
      const size_t comma = value.find(L',');
      file.Language = std::wstring(value.substr(0, comma));
      file.Description =
          comma == std::wstring_view::npos ? file.Language : std::wstring(value.substr(comma + 1));
    } else if (StartsWithNoCase(view, L".PluginContents=")) {
      file.PluginContents = std::wstring(TrimRight(view.substr(16)));
    } else if (StartsWithNoCase(view, L".Options")) {
      // Everything after "CtrlStartPosChar=" to the line's end, trimmed on the right, becomes the
      // wrap mark.
      const size_t at = line.find(L"CtrlStartPosChar=");
      if (at != std::wstring::npos)
        file.WrapMark = std::wstring(TrimRight(view.substr(at + 17)));
    }
  }
  if (file.Language.empty())
    Fail(path, L"no \".Language=\" line before the first topic");
  if (file.Topics.empty())
    Fail(path, L"no topic (no line starts with \"@\")");
  return file;
}

HelpFile LoadHelpFile(const fs::path& path) {
  const std::optional<std::string> bytes = ReadFileBytes(path);
  if (!bytes)
    Fail(path, L"cannot be read");
  return ParseHelpFile(*bytes, path);
}

std::optional<HelpFile> SelectHelpFile(const fs::path& folder, const std::wstring& language) {
  std::vector<fs::path> paths;
  std::error_code error;
  // With error passed in, a folder that cannot be listed yields no paths and so no help file.
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.is_regular_file() && entry.path().extension() == ".hlf")
      paths.push_back(entry.path());
  if (paths.empty())
    return std::nullopt;
  // Sorting makes the final fallback the last file in name order. Every file is parsed, so one
  // malformed .hlf raises even when another would be chosen.
  std::sort(paths.begin(), paths.end());
  std::vector<HelpFile> files;
  for (const auto& path : paths)
    files.push_back(LoadHelpFile(path));
  for (const auto& file : files)
    if (EqualsNoCase(file.Language, language))
      return file;
  for (const auto& file : files)
    if (EqualsNoCase(file.Language, L"English"))
      return file;
  return files.back();
}

std::vector<HelpLink> FindHelpLinks(std::wstring_view line) {
  std::vector<std::wstring> topics;
  // No wrap mark is passed, so it stays in the text. Each shown character carries its link index,
  // which collects the link's text.
  const MarkedLine marked = ReadMarkup(line, {}, topics);
  std::vector<HelpLink> links(topics.size());
  for (size_t i = 0; i < topics.size(); ++i)
    links[i].Topic = topics[i];
  for (const auto& ch : marked.Chars)
    if (ch.Link >= 0)
      links[static_cast<size_t>(ch.Link)].Text.push_back(ch.Char);
  return links;
}

std::wstring HelpPlainText(std::wstring_view line, std::wstring_view wrapMark) {
  std::vector<std::wstring> topics;
  std::wstring text;
  for (const auto& ch : ReadMarkup(line, wrapMark, topics).Chars)
    text.push_back(ch.Char);
  return text;
}

HelpView LayoutHelpTopic(const HelpTopic& topic, std::wstring_view wrapMark, size_t width) {
  HelpView view;
  for (const auto& line : topic.Header) {
    std::wstring text = HelpPlainText(line, wrapMark);
    // Leading blanks of each header line are stripped. Lines left empty are skipped, and the rest
    // are joined by one blank.
    const size_t first = text.find_first_not_of(L' ');
    text.erase(0, first == std::wstring::npos ? text.size() : first);
    if (!text.empty())
      view.Title += (view.Title.empty() ? L"" : L" ") + text;
  }
  // A width of 0 is treated as 1, so wrapping always advances.
  width = std::max<size_t>(width, 1);
  std::optional<MarkedLine> paragraph;
  const auto flush = [&] {
    if (paragraph)
      WrapParagraph(*paragraph, width, view.Rows);
    paragraph.reset();
  };
  for (const auto& line : topic.Body) {
    // An empty line closes the pending paragraph and becomes an empty row of its own.
    if (line.empty()) {
      flush();
      view.Rows.push_back({});
      continue;
    }
    MarkedLine marked = ReadMarkup(line, wrapMark, view.Links);
    // A line not starting with a blank is joined to the open paragraph after one blank. With no
    // paragraph open, it starts one.
    if (paragraph && line.front() != L' ') {
      paragraph->Chars.push_back({L' ', -1});
      paragraph->Chars.insert(paragraph->Chars.end(), marked.Chars.begin(), marked.Chars.end());
    } else {
      flush();
      paragraph = std::move(marked);
    }
  }
  flush();
  // The blank rows at the end of a topic are the gap before the next one in the file.
  while (!view.Rows.empty() && view.Rows.back().Text.empty())
    view.Rows.pop_back();
  return view;
}
