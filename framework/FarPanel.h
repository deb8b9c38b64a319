// A one-time snapshot of one of the host's file panels: its information, directory and items.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/FarModule.h"
#include "framework/far3/Far3.h"

// The snapshot does not follow later changes of the panel; take a new one for fresh data. A host
// refusal never raises: it leaves the values it would have given empty or zero.
class TFarPanel : public TFarCommonModule {
public:
  class TItem {
  public:
    // Fetches the item at Index of Panel from the host (FCTL_GETPANELITEM), or with
    // FCTL_GETSELECTEDPANELITEM the Index-th selected one.
    TItem(const TFarPanel& Panel, int Index, FILE_CONTROL_COMMANDS Command = FCTL_GETPANELITEM);
    TItem(const TItem&) = delete;
    TItem& operator=(const TItem&) = delete;

    const TFarPanel& Panel() const { return FPanel; }
    int Index() const { return FIndex; }
    const FILETIME& CreationTime() const { return FCreationTime; }
    const FILETIME& LastAccessTime() const { return FLastAccessTime; }
    const FILETIME& LastWriteTime() const { return FLastWriteTime; }
    const FILETIME& ChangeTime() const { return FChangeTime; }
    std::uint64_t FileSize() const { return FFileSize; }
    std::uint64_t AllocationSize() const { return FAllocationSize; }
    const std::wstring& FileName() const { return FFileName; }
    const std::wstring& AlternateFileName() const { return FAlternateFileName; }
    const std::wstring& Description() const { return FDescription; }
    const std::wstring& Owner() const { return FOwner; }
    std::uint64_t Flags() const { return FFlags; }
    std::uint32_t FileAttributes() const { return FFileAttributes; }
    std::uint32_t NumberOfLinks() const { return FNumberOfLinks; }
    std::uint32_t CRC32() const { return FCRC32; }

  private:
    const TFarPanel& FPanel;
    int FIndex;
    FILETIME FCreationTime{};
    FILETIME FLastAccessTime{};
    FILETIME FLastWriteTime{};
    FILETIME FChangeTime{};
    std::uint64_t FFileSize = 0;
    std::uint64_t FAllocationSize = 0;
    std::wstring FFileName;
    std::wstring FAlternateFileName;
    std::wstring FDescription;
    std::wstring FOwner;
    std::uint64_t FFlags = 0;
    std::uint32_t FFileAttributes = 0;
    std::uint32_t FNumberOfLinks = 0;
    std::uint32_t FCRC32 = 0;
  };

  // Active: the active panel, else the passive one. LoadItems: copy every item as well.
  TFarPanel(bool Active, bool LoadItems);
  TFarPanel(const TFarPanel&) = delete;
  TFarPanel& operator=(const TFarPanel&) = delete;

  // PANEL_ACTIVE or PANEL_PASSIVE; null when the host refused the panel information.
  HANDLE Handle() const { return FHandle; }
  bool ItemsLoaded() const { return FItemsLoaded; }
  int ItemCount() const { return static_cast<int>(FItems.size()); }
  // The item at Index in panel order; EListError outside 0 to ItemCount - 1.
  const TItem& Items(int Index) const;
  // The number of items the panel holds, loaded or not.
  std::size_t ItemsNumber() const { return FItemsNumber; }
  // One item fetched now, in panel order; none outside 0 to ItemsNumber - 1 or without a panel.
  std::unique_ptr<TItem> LoadItem(std::size_t Index) const;
  // The selected items fetched now, SelectedItemsNumber of them, without walking the panel: with
  // nothing selected the host gives the item under the cursor, without PPIF_SELECTED.
  std::vector<std::unique_ptr<TItem>> LoadSelectedItems() const;

  HANDLE PluginHandle() const { return FPluginHandle; }
  const GUID& OwnerGuid() const { return FOwnerGuid; }
  std::uint64_t Flags() const { return FFlags; }
  const RECT& PanelRect() const { return FPanelRect; }
  std::size_t SelectedItemsNumber() const { return FSelectedItemsNumber; }
  std::size_t CurrentItem() const { return FCurrentItem; }
  std::size_t TopPanelItem() const { return FTopPanelItem; }
  std::intptr_t ViewMode() const { return FViewMode; }
  std::uint32_t SortMode() const { return FSortMode; }
  std::uint32_t PanelType() const { return FPanelType; }
  const std::wstring& Directory() const { return FDirectory; }
  const std::wstring& DirectoryParam() const { return FDirectoryParam; }
  const GUID& DirectoryPluginId() const { return FDirectoryPluginId; }
  const std::wstring& DirectoryFile() const { return FDirectoryFile; }

  // Has the host read the panel's folder again (its content columns asked anew) and redrawn it:
  // KeepSelection keeps what the user selected. A host without the panel does nothing.
  static void Update(bool Active, bool KeepSelection);

private:
  void LoadDirectory();

  HANDLE FHandle = nullptr;
  bool FItemsLoaded = false;
  std::vector<std::unique_ptr<TItem>> FItems;
  HANDLE FPluginHandle = nullptr;
  GUID FOwnerGuid{};
  std::uint64_t FFlags = 0;
  RECT FPanelRect{};
  std::size_t FItemsNumber = 0;
  std::size_t FSelectedItemsNumber = 0;
  std::size_t FCurrentItem = 0;
  std::size_t FTopPanelItem = 0;
  std::intptr_t FViewMode = 0;
  std::uint32_t FSortMode = 0;
  std::uint32_t FPanelType = 0;
  std::wstring FDirectory;
  std::wstring FDirectoryParam;
  GUID FDirectoryPluginId{};
  std::wstring FDirectoryFile;
};
