// The active panel of the stand-in host: a real directory read as the host lists it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct PanelEntry {
  std::wstring Name;
  std::uint64_t Size = 0;
  std::uint64_t AllocationSize = 0;
  // Windows file times: 100-nanosecond intervals since 1601-01-01.
  std::uint64_t CreationTime = 0, LastAccessTime = 0, LastWriteTime = 0, ChangeTime = 0;
  std::uint32_t Attributes = 0; // FILE_ATTRIBUTE_ bits
  std::uint32_t NumberOfLinks = 0;
  bool Selected = false;
};

// How the panel presents itself to the plugin: a file panel, or a plugin's panel whose item
// names are real file names or not (archives, virtual folders).
enum class PanelMode { File, PluginRealNames, PluginVirtual };

struct PanelSnapshot {
  std::wstring Directory;
  std::vector<PanelEntry> Items; // ".." first (except at the root), folders, then files
  size_t Current = 0;
  PanelMode Mode = PanelMode::File;
};

// Lists directory with the real names, sizes, times and attributes. The cursor stands on
// current when given, else on the first item. Raises EHostError when the directory cannot be read
// or current is not in it.
PanelSnapshot ReadDirectoryPanel(const std::filesystem::path& directory,
                                 const std::wstring& current = {});

// Unix time (seconds, nanoseconds) as a Windows file time.
std::uint64_t ToFileTime(std::int64_t seconds, std::int64_t nanoseconds);
