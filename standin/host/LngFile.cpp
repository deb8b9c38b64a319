// Language-file parsing with the host's rules.
#include "standin/host/LngFile.h"

#include <algorithm>
#include <cwctype>
#include <optional>

#include "platform/Path.h"
#include "platform/Text.h"
#include "standin/host/FileBytes.h"
#include "standin/host/HostError.h"
#include "standin/host/HostText.h"

namespace fs = std::filesystem;

namespace {

// Reads a language file's bytes into a list of messages. Decode picks UTF-8 or UTF-16 from a
// byte-order mark, and otherwise requires UTF-8. ParseLngFile splits the text into trimmed lines,
// takes the language from a ".Language=" header, and unescapes each quoted line into the next
// message number. LoadLngFile reads a file first, and SelectLngFile loads every .lng file in a
// folder before choosing one. Each problem is raised through Fail as an EHostError that names the
// file.
[[noreturn]] void Fail(const fs::path& path, const std::wstring& what) {
  throw EHostError(L"language file " + PathText(path) + L": " + what);
}

std::wstring DecodeUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  // Only complete byte pairs are read, so a trailing odd byte is dropped.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(static_cast<char16_t>(bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0)));
  }
  std::wstring text;
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t cp = units[i];
    // A high surrogate followed by a low one is combined. For example, D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600. An unpaired surrogate is kept as it is.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    // Where wchar_t is 16 bits, the code point is split back into a pair. Where it is 32 bits, it
    // is stored whole.
    if constexpr (sizeof(wchar_t) == 2) {
      if (cp >= 0x10000) {
        text.push_back(static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10)));
        text.push_back(static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        continue;
      }
    }
    text.push_back(static_cast<wchar_t>(cp));
  }
  return text;
}

std::wstring Decode(std::string_view bytes, const fs::path& path) {
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    std::wstring text;
    if (!TryUtf8ToWide(bytes.substr(3), text))
      Fail(path, L"not valid UTF-8 although it starts with the UTF-8 byte-order mark");
    return text;
  }
  if (bytes.starts_with("\xFF\xFE"))
    return DecodeUtf16(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF"))
    return DecodeUtf16(bytes.substr(2), true);
  std::wstring text;
  // The real host would fall back to the OEM code page; this host has none to fall back to.
  if (!TryUtf8ToWide(bytes, text))
    Fail(path, L"not valid UTF-8 (and no byte-order mark)");
  return text;
}

std::wstring_view Trim(std::wstring_view line) {
  while (!line.empty() && std::iswspace(static_cast<wint_t>(line.front())))
    line.remove_prefix(1);
  while (!line.empty() && std::iswspace(static_cast<wint_t>(line.back())))
    line.remove_suffix(1);
  return line;
}

// Recognises \n, \r, \t, \b, \\, \" and a doubled quote. Any other backslash is kept along with
// the character after it, so \x stays two characters.
std::wstring Unescape(std::wstring_view text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t ch = text[i];
    if (ch == L'\\' && i + 1 < text.size()) {
      const wchar_t next = text[i + 1];
      wchar_t mapped = 0;
      switch (next) {
      case L'n':
        mapped = L'\n';
        break;
      case L'r':
        mapped = L'\r';
        break;
      case L't':
        mapped = L'\t';
        break;
      case L'b':
        mapped = L'\b';
        break;
      case L'\\':
        mapped = L'\\';
        break;
      case L'"':
        mapped = L'"';
        break;
      default:
        break;
      }
      if (mapped) {
        out.push_back(mapped);
        ++i;
        continue;
      }
    } else if (ch == L'"' && i + 1 < text.size() && text[i + 1] == L'"') {
      out.push_back(L'"');
      ++i;
      continue;
    }
    out.push_back(ch);
  }
  return out;
}

} // namespace

LngFile ParseLngFile(std::string_view bytes, const fs::path& path) {
  LngFile file;
  file.Path = path;
  const std::wstring text = Decode(bytes, path);
  bool haveHeader = false;
  size_t pos = 0;
  // Using <= lets a last line without a newline be read. A text ending in a newline yields one
  // final empty line, which is skipped.
  while (pos <= text.size()) {
    size_t end = text.find(L'\n', pos);
    if (end == std::wstring::npos)
      end = text.size();
    // Trimming also removes a carriage return, so CRLF and LF files parse the same.
    const std::wstring_view line = Trim(std::wstring_view(text).substr(pos, end - pos));
    pos = end + 1;
    if (line.empty())
      continue;
    if (line.front() == L'"') {
      if (!haveHeader)
        Fail(path, L"a message comes before the \".Language=\" line");
      // At most one trailing quote is removed, so "abc and "abc" both give abc.
      std::wstring_view inner = line.substr(1);
      if (!inner.empty() && inner.back() == L'"')
        inner.remove_suffix(1);
      file.Messages.push_back(Unescape(inner));
      continue;
    }
    // A ".Language=" line counts only before the first message, and a later one before that point
    // overrides an earlier one. Other non-quoted lines are skipped.
    if (file.Messages.empty() && StartsWithNoCase(line, L".Language=")) {
      // 10 is the length of ".Language=". ".Language=English,English" gives both names as English.
      // Only the name is trimmed, and with no comma the description repeats it.
      std::wstring_view value = Trim(line.substr(10));
      const size_t comma = value.find(L',');
      file.Language = std::wstring(Trim(value.substr(0, comma)));
      file.Description =
          comma == std::wstring_view::npos ? file.Language : std::wstring(value.substr(comma + 1));
      if (file.Language.empty())
        Fail(path, L"the \".Language=\" line names no language");
      haveHeader = true;
    }
  }
  if (!haveHeader)
    Fail(path, L"no \".Language=\" line");
  if (file.Messages.empty())
    Fail(path, L"no messages (no line starts with a quote)");
  return file;
}

LngFile LoadLngFile(const fs::path& path) {
  const std::optional<std::string> bytes = ReadFileBytes(path);
  if (!bytes)
    Fail(path, L"cannot be read");
  return ParseLngFile(*bytes, path);
}

LngFile SelectLngFile(const fs::path& folder, const std::wstring& language) {
  std::vector<fs::path> paths;
  std::error_code error;
  // Iteration errors land in error and are reported after the loop. Only regular files whose
  // extension is exactly ".lng" are taken.
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.is_regular_file() && entry.path().extension() == ".lng")
      paths.push_back(entry.path());
  if (error)
    throw EHostError(L"plugin folder " + PathText(folder) + L": " + Utf8ToWide(error.message()));
  if (paths.empty())
    throw EHostError(L"plugin folder " + PathText(folder) + L" holds no language file (*.lng)");
  // Sorting by name fixes which file is last, for the final fallback below.
  std::sort(paths.begin(), paths.end());
  // Every file must be usable: a broken one next to a good one is still a broken plugin folder.
  std::vector<LngFile> files;
  for (const auto& path : paths)
    files.push_back(LoadLngFile(path));
  // The requested language wins, then English, then the last file. A request for "german" matches
  // a header naming "German".
  for (const auto& file : files)
    if (EqualsNoCase(file.Language, language))
      return file;
  for (const auto& file : files)
    if (EqualsNoCase(file.Language, L"English"))
      return file;
  return files.back();
}
