// The host's settings store: per plugin GUID a tree of keys holding typed values, kept in files.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SettingsValue {
  enum class Kind { Number, Text, Data };
  Kind Type = Kind::Number;
  std::uint64_t Number = 0;
  std::wstring Text;
  std::vector<std::uint8_t> Data;
  bool operator==(const SettingsValue&) const = default;
};

struct SettingsKey {
  std::map<std::wstring, SettingsKey> Subkeys;
  std::map<std::wstring, SettingsValue> Values;
  bool operator==(const SettingsKey&) const = default;
};

// The tree a settings file's text holds; raises std::exception saying what is wrong with it (any
// shape other than the one SettingsText writes).
SettingsKey ParseSettingsText(std::string_view text);
// The text of a settings file holding root.
std::string SettingsText(const SettingsKey& root);

// One plugin's tree in one location, persisted as a JSON file written after every change
// (atomically, readable by the user only: it may hold the plugin's secrets).
class SettingsTree {
public:
  // A plugin's settings are a few texts and numbers: a file far larger than they could ever be
  // written as is damaged.
  static constexpr std::uintmax_t MaxFileBytes = 1u << 20;

  // Reads the file if it exists. Raises EHostError naming the file when it cannot be read, is
  // larger than MaxFileBytes or is not a settings tree.
  explicit SettingsTree(std::filesystem::path file);

  const std::filesystem::path& File() const { return FFile; }
  SettingsKey& Root() { return FRoot; }
  // The key at path from the root (each element one name), or none.
  SettingsKey* Find(const std::vector<std::wstring>& path);
  // Writes the tree to its file. False when the file could not be written.
  bool Save() const;

private:
  std::filesystem::path FFile;
  SettingsKey FRoot;
};

// The trees of one profile folder: <profile>/PluginsData/<GUID>.json (roaming) and
// <GUID>.local.json (local), loaded on first use.
class SettingsStore {
public:
  explicit SettingsStore(std::filesystem::path profile) : FProfile(std::move(profile)) {}

  // guidText is the GUID in its usual text form. Raises EHostError for a corrupt file.
  SettingsTree& Tree(const std::wstring& guidText, bool local);

private:
  std::filesystem::path FProfile;
  std::map<std::wstring, std::unique_ptr<SettingsTree>> FTrees;
};

// One SCTL_CREATE handle: its tree, the keys opened through it (index 0 is the root) and the
// texts and data it handed out, valid until SCTL_FREE.
struct HostSettingsSession {
  SettingsTree* Tree = nullptr;
  std::vector<std::vector<std::wstring>> Roots{{}};
  std::deque<std::wstring> Strings;
  std::deque<std::vector<std::uint8_t>> Data;

  SettingsKey* Key(size_t root) { return root < Roots.size() ? Tree->Find(Roots[root]) : nullptr; }
};
