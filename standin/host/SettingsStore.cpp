// Loading and saving the settings trees as JSON.
#include "standin/host/SettingsStore.h"

#include <fstream>
#include <sstream>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <nlohmann/json.hpp>

#include "platform/JsonDepth.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "standin/host/FileBytes.h"
#include "standin/host/HostError.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Each byte becomes two lowercase hex digits, high nibble first, so the byte 0xA7 gives "a7" and
// an empty vector gives an empty string; KeyFromJson reads this form back.
std::string ToHex(const std::vector<std::uint8_t>& data) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (auto byte : data) {
    hex.push_back(digits[byte >> 4]);
    hex.push_back(digits[byte & 15]);
  }
  return hex;
}

// Accepts either case, so "A7" and "a7" both read back as 167; any other character gives -1, which
// KeyFromJson refuses.
int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9')
    return ch - '0';
  if (ch >= 'a' && ch <= 'f')
    return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F')
    return ch - 'A' + 10;
  return -1;
}

std::wstring Strict(const std::string& text) {
  std::wstring wide;
  if (!TryUtf8ToWide(text, wide))
    throw std::runtime_error("a name or text is not valid UTF-8");
  return wide;
}

// Writes {"values": {name: {type: content}}, "keys": {name: subkey}}, recursing once per level of
// subkeys; each value is an object with exactly one member whose name gives its kind, which is the
// shape KeyFromJson demands.
json KeyToJson(const SettingsKey& key) {
  json values = json::object();
  for (const auto& [name, value] : key.Values) {
    switch (value.Type) {
    case SettingsValue::Kind::Number:
      values[WideToUtf8(name)] = {{"qword", value.Number}};
      break;
    case SettingsValue::Kind::Text:
      values[WideToUtf8(name)] = {{"string", WideToUtf8(value.Text)}};
      break;
    case SettingsValue::Kind::Data:
      values[WideToUtf8(name)] = {{"data", ToHex(value.Data)}};
      break;
    }
  }
  json keys = json::object();
  for (const auto& [name, subkey] : key.Subkeys)
    keys[WideToUtf8(name)] = KeyToJson(subkey);
  return {{"values", values}, {"keys", keys}};
}

// Settings nest a few keys deep; a file nested far deeper is damaged, and reading it would run
// the recursive reader (and the document's own destructor) off the end of the stack.
constexpr int MaxNesting = 200;

// Any shape other than the one KeyToJson writes is refused: a hand-edited or truncated file
// must not turn into silently different settings.
SettingsKey KeyFromJson(const json& node) {
  if (!node.is_object())
    throw std::runtime_error("a key is not a JSON object");
  SettingsKey key;
  for (const auto& [member, content] : node.items()) {
    if (member == "values") {
      if (!content.is_object())
        throw std::runtime_error("\"values\" is not an object");
      for (const auto& [name, value] : content.items()) {
        // Exactly one member: a value carrying two type tags, or none, has no single reading and
        // is refused rather than guessed.
        if (!value.is_object() || value.size() != 1)
          throw std::runtime_error("value \"" + name + "\" is not a typed value");
        SettingsValue v;
        // Only a non-negative integer passes is_number_unsigned, so -1 or 1.5 under "qword" falls
        // through to "no known type".
        if (value.contains("qword") && value["qword"].is_number_unsigned()) {
          v.Type = SettingsValue::Kind::Number;
          v.Number = value["qword"].get<std::uint64_t>();
        } else if (value.contains("string") && value["string"].is_string()) {
          v.Type = SettingsValue::Kind::Text;
          v.Text = Strict(value["string"].get<std::string>());
        } else if (value.contains("data") && value["data"].is_string()) {
          v.Type = SettingsValue::Kind::Data;
          const auto hex = value["data"].get<std::string>();
          if (hex.size() % 2)
            throw std::runtime_error("value \"" + name + "\" has an odd number of hex digits");
          // Two digits per byte: "0aff" gives {10, 255}, and "" gives empty data.
          for (size_t i = 0; i < hex.size(); i += 2) {
            const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
            if (hi < 0 || lo < 0)
              throw std::runtime_error("value \"" + name + "\" is not hexadecimal");
            v.Data.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
          }
        } else {
          throw std::runtime_error("value \"" + name + "\" has no known type");
        }
        // Names are converted strictly as well, so a name that is not valid UTF-8 fails the whole
        // file instead of becoming a different key.
        key.Values[Strict(name)] = std::move(v);
      }
    } else if (member == "keys") {
      if (!content.is_object())
        throw std::runtime_error("\"keys\" is not an object");
      for (const auto& [name, subkey] : content.items())
        key.Subkeys[Strict(name)] = KeyFromJson(subkey);
    } else {
      throw std::runtime_error("unknown member \"" + member + "\"");
    }
  }
  return key;
}

} // namespace

SettingsKey ParseSettingsText(std::string_view text) {
  // Depth is checked on the raw text before json::parse builds anything, because the parser,
  // KeyFromJson and the json destructor all recurse once per level.
  if (JsonNestsDeeperThan(text, MaxNesting))
    throw std::runtime_error("nested more than " + std::to_string(MaxNesting) + " deep");
  return KeyFromJson(json::parse(text));
}

std::string SettingsText(const SettingsKey& root) {
  // Two-space indentation and a final newline; ParseSettingsText accepts exactly this output.
  return KeyToJson(root).dump(2) + "\n";
}

// A file that does not exist, or whose existence cannot be checked, leaves FRoot as an empty key,
// so a new plugin starts with no settings and its first Save creates the file.
SettingsTree::SettingsTree(fs::path file) : FFile(std::move(file)) {
  std::error_code error;
  if (!fs::exists(FFile, error))
    return;
  // Judged by its size before a byte is read: reading and parsing a file of hundreds of megabytes
  // would hold the host for seconds, only for the plugin to refuse its values.
  if (const std::uintmax_t size = fs::file_size(FFile, error); !error && size > MaxFileBytes)
    throw EHostError(L"settings file " + PathText(FFile) + L" is corrupt: larger than " +
                     std::to_wstring(MaxFileBytes >> 20) + L" MiB");
  const std::optional<std::string> text = ReadFileBytes(FFile);
  if (!text)
    throw EHostError(L"settings file " + PathText(FFile) + L" cannot be read");
  try {
    FRoot = ParseSettingsText(*text);
  } catch (const std::exception& e) {
    throw EHostError(L"settings file " + PathText(FFile) + L" is corrupt: " + Utf8ToWide(e.what()));
  }
}

// An empty path yields the root. The pointer stays valid while that key stays in its map, since
// std::map does not move its nodes when others are added.
SettingsKey* SettingsTree::Find(const std::vector<std::wstring>& path) {
  SettingsKey* key = &FRoot;
  for (const auto& name : path) {
    auto it = key->Subkeys.find(name);
    if (it == key->Subkeys.end())
      return nullptr;
    key = &it->second;
  }
  return key;
}

// The tree is written to FFile plus ".new" and then moved over FFile, so an interrupted save
// leaves the old file whole; RemoveStaleSettingsTemporaries later clears any ".new" left behind.
bool SettingsTree::Save() const {
  std::error_code error;
  if (!fs::exists(FFile.parent_path(), error)) {
    fs::create_directories(FFile.parent_path(), error);
    if (error)
      return false;
    // Only a folder made here is restricted to its owner; an existing one keeps its permissions.
    fs::permissions(FFile.parent_path(), fs::perms::owner_all, error);
  }
  const std::string text = SettingsText(FRoot);
  fs::path temporary = FFile;
  temporary += ".new";
#ifdef _WIN32
  // The Windows build: the user's profile folder is private already; replace in one step.
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      fs::remove(temporary, error);
      return false;
    }
  }
  if (!MoveFileExW(temporary.c_str(), FFile.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    fs::remove(temporary, error);
    return false;
  }
  return true;
#else
  // 0600 makes a newly created file readable by its owner only; O_TRUNC empties a ".new" left by
  // an earlier failed save.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;
  size_t written = 0;
  // write may take fewer bytes than asked, so the loop goes on from where the last write stopped.
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n <= 0) {
      ::close(fd);
      ::unlink(temporary.c_str());
      return false;
    }
    written += static_cast<size_t>(n);
  }
  // fsync before rename, so the renamed file cannot turn out empty or short after a crash; a
  // failed fsync or close counts as a failed save.
  const bool synced = ::fsync(fd) == 0;
  if (::close(fd) != 0 || !synced) {
    ::unlink(temporary.c_str());
    return false;
  }
  // rename replaces FFile in one step.
  fs::rename(temporary, FFile, error);
  return !error;
#endif
}

// The map key carries the ".local" suffix, so each GUID has two separate trees. unique_ptr keeps
// each SettingsTree at a fixed address for the sessions that point to it. If the constructor
// throws, the entry stays null and the next call tries to load the file again.
SettingsTree& SettingsStore::Tree(const std::wstring& guidText, bool local) {
  const std::wstring name = guidText + (local ? L".local" : L"");
  auto& tree = FTrees[name];
  if (!tree)
    tree = std::make_unique<SettingsTree>(FProfile / "PluginsData" / PathFromText(name + L".json"));
  return *tree;
}
