// The host's PanelControl: the active panel's information, items and directory.
#include <cstring>

#include "standin/host/FarHost.h"

namespace {

// An owner GUID for the plugin panel of the tests' plugin-panel mode.
constexpr GUID PluginPanelOwner{
    0x7A3C51E2, 0x4F0B, 0x4C6D, {0x9E, 0x21, 0x5B, 0x8D, 0x0C, 0x3F, 0x6A, 0x14}};

FILETIME ToFiletime(std::uint64_t value) {
  return {static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

size_t TextBytes(const std::wstring& text) {
  return (text.size() + 1) * sizeof(wchar_t);
}

// Copies text into the buffer at offset when it fits; the pointer into the buffer, or none.
const wchar_t* Place(unsigned char* buffer, size_t size, size_t& offset, const std::wstring& text) {
  const size_t bytes = TextBytes(text);
  if (offset + bytes > size)
    return nullptr;
  auto* target = reinterpret_cast<wchar_t*>(buffer + offset);
  std::memcpy(target, text.c_str(), bytes);
  offset += bytes;
  return target;
}

} // namespace

intptr_t FarHost::PanelControl(HANDLE panel, FILE_CONTROL_COMMANDS command, intptr_t param1,
                               void* param2) {
  // Only the active panel exists here; the passive one and plugin handles are refused.
  ++FPanelCalls[command];
  if (panel != PANEL_ACTIVE)
    return FALSE;
  const bool plugin = FPanel.Mode != PanelMode::File;
  switch (command) {
  case FCTL_GETPANELINFO: {
    auto* info = static_cast<PanelInfo*>(param2);
    if (!info || info->StructSize < sizeof(PanelInfo))
      return FALSE;
    PanelInfo filled{};
    filled.StructSize = sizeof(PanelInfo);
    filled.PluginHandle =
        plugin ? reinterpret_cast<HANDLE>(static_cast<intptr_t>(0x5000)) : nullptr;
    filled.OwnerGuid = plugin ? PluginPanelOwner : GUID{};
    filled.Flags = PFLAGS_VISIBLE | PFLAGS_FOCUS | PFLAGS_PANELLEFT | PFLAGS_SHOWHIDDEN |
                   PFLAGS_DIRECTORIESFIRST | PFLAGS_HIGHLIGHT;
    // A file panel always has real names; a plugin's panel only when the plugin says so.
    if (FPanel.Mode != PanelMode::PluginVirtual)
      filled.Flags |= PFLAGS_REALNAMES;
    if (plugin)
      filled.Flags |= PFLAGS_PLUGIN;
    filled.ItemsNumber = FPanel.Items.size();
    // As the host counts them: the selected items, or else the one under the cursor (unless it
    // is "..").
    const bool onParent =
        FPanel.Current >= FPanel.Items.size() || FPanel.Items[FPanel.Current].Name == L"..";
    filled.SelectedItemsNumber = !FSelected.empty() ? FSelected.size() : onParent ? 0 : 1;
    filled.PanelRect = {0, 0, FScreen.Width() - 1, FScreen.Height() - 3};
    filled.CurrentItem = FPanel.Current;
    filled.TopPanelItem = 0;
    filled.ViewMode = 2;
    filled.PanelType = PTYPE_FILEPANEL;
    filled.SortMode = SM_NAME;
    *info = filled;
    return TRUE;
  }
  case FCTL_GETPANELITEM:
    return param1 < 0 ? 0
                      : PanelItem(static_cast<size_t>(param1),
                                  static_cast<FarGetPluginPanelItem*>(param2));
  case FCTL_GETSELECTEDPANELITEM: {
    // Without a selection the first "selected" item is the one under the cursor, ".." included
    // (without PPIF_SELECTED), even where SelectedItemsNumber counts none.
    auto* request = static_cast<FarGetPluginPanelItem*>(param2);
    if (FSelected.empty())
      return param1 == 0 ? PanelItem(FPanel.Current, request) : 0;
    return param1 < 0 || static_cast<size_t>(param1) >= FSelected.size()
               ? 0
               : PanelItem(FSelected[static_cast<size_t>(param1)], request);
  }
  case FCTL_GETCURRENTPANELITEM:
    return PanelItem(FPanel.Current, static_cast<FarGetPluginPanelItem*>(param2));
  case FCTL_GETPANELDIRECTORY:
    return PanelDirectory(param1, static_cast<FarPanelDirectory*>(param2));
  case FCTL_UPDATEPANEL:
    // The host reads the folder again and forgets the content columns' values it holds; the
    // next drawing asks for them anew (far/panel.cpp, far/filelist.cpp: Update, ReadFileNames).
    FTranscript.Note(L"host: FCTL_UPDATEPANEL: the panel's folder is read again");
    return TRUE;
  case FCTL_REDRAWPANEL:
    return TRUE;
  default:
    return FALSE;
  }
}

intptr_t FarHost::PanelItem(size_t index, FarGetPluginPanelItem* request) {
  if (index >= FPanel.Items.size())
    return 0;
  const PanelEntry& entry = FPanel.Items[index];
  const std::wstring empty;
  const size_t needed = sizeof(PluginPanelItem) + TextBytes(entry.Name) + 3 * TextBytes(empty);
  if (!request)
    return static_cast<intptr_t>(needed);
  if (request->StructSize < sizeof(FarGetPluginPanelItem) || !request->Item ||
      request->Size < sizeof(PluginPanelItem))
    return static_cast<intptr_t>(needed);
  auto* buffer = reinterpret_cast<unsigned char*>(request->Item);
  PluginPanelItem item{};
  item.CreationTime = ToFiletime(entry.CreationTime);
  item.LastAccessTime = ToFiletime(entry.LastAccessTime);
  item.LastWriteTime = ToFiletime(entry.LastWriteTime);
  item.ChangeTime = ToFiletime(entry.ChangeTime);
  item.FileSize = entry.Size;
  item.AllocationSize = entry.AllocationSize;
  item.FileAttributes = entry.Attributes;
  item.NumberOfLinks = entry.NumberOfLinks;
  item.Flags = entry.Selected ? PPIF_SELECTED : 0;
  // The texts follow the record in the caller's buffer; those that do not fit stay null.
  size_t offset = sizeof(PluginPanelItem);
  item.FileName = Place(buffer, request->Size, offset, entry.Name);
  item.AlternateFileName = Place(buffer, request->Size, offset, empty);
  item.Description = Place(buffer, request->Size, offset, empty);
  item.Owner = Place(buffer, request->Size, offset, empty);
  std::memcpy(buffer, &item, sizeof(PluginPanelItem));
  return static_cast<intptr_t>(needed);
}

intptr_t FarHost::PanelDirectory(intptr_t size, FarPanelDirectory* directory) {
  const std::wstring param, file;
  const size_t head = (sizeof(FarPanelDirectory) + 1) & ~size_t{1};
  const size_t needed = head + TextBytes(FPanel.Directory) + TextBytes(param) + TextBytes(file);
  if (!directory || size < 0 || static_cast<size_t>(size) < needed)
    return static_cast<intptr_t>(needed);
  if (directory->StructSize < sizeof(FarPanelDirectory))
    return 0;
  auto* buffer = reinterpret_cast<unsigned char*>(directory);
  size_t offset = head;
  FarPanelDirectory filled{};
  filled.StructSize = sizeof(FarPanelDirectory);
  filled.Name = Place(buffer, needed, offset, FPanel.Directory);
  filled.Param = Place(buffer, needed, offset, param);
  filled.PluginId = FPanel.Mode == PanelMode::File ? GUID{} : PluginPanelOwner;
  filled.File = Place(buffer, needed, offset, file);
  std::memcpy(buffer, &filled, sizeof(FarPanelDirectory));
  return static_cast<intptr_t>(needed);
}

size_t FarHost::PanelControlCalls(FILE_CONTROL_COMMANDS command) const {
  const auto found = FPanelCalls.find(command);
  return found == FPanelCalls.end() ? 0 : found->second;
}
