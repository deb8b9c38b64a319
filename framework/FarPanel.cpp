// A one-time snapshot of one of the host's file panels: its information, directory and items.
#include "framework/FarPanel.h"

#include <algorithm>
#include <cstddef>

#include "platform/Format.h"

namespace {

// A zero-filled buffer for a host record followed by its texts. It is never smaller than the
// record itself, so a host that reports too small a size cannot make us read past the end;
// operator new aligns it for any of the host's records.
std::unique_ptr<std::byte[]> HostBuffer(std::size_t& Size, std::size_t RecordSize) {
  // Raises Size in place, so the caller tells the host the buffer's real size. If the host answers
  // 8 for a 64-byte record, the buffer is 64 bytes and the host is told 64.
  Size = std::max(Size, RecordSize);
  return std::make_unique<std::byte[]>(Size);
}

} // namespace

TFarPanel::TItem::TItem(const TFarPanel& Panel, int Index, FILE_CONTROL_COMMANDS Command)
    : FPanel(Panel), FIndex(Index) {
  // A call without a buffer asks only how many bytes the item and its texts need. An answer of
  // zero or less leaves every field at its default.
  const std::intptr_t Needed = StartupInfo().PanelControl(FPanel.Handle(), Command, Index, nullptr);
  if (Needed <= 0)
    return;
  std::size_t Size = static_cast<std::size_t>(Needed);
  const auto Buffer = HostBuffer(Size, sizeof(PluginPanelItem));
  auto* Item = reinterpret_cast<PluginPanelItem*>(Buffer.get());
  // Size here is the buffer's real size after HostBuffer, not the host's first answer.
  FarGetPluginPanelItem Request{sizeof(FarGetPluginPanelItem), Size, Item};
  // A refusal here leaves the zero-filled buffer, so the item simply stays empty.
  StartupInfo().PanelControl(FPanel.Handle(), Command, Index, &Request);
  // The item's text pointers point into Buffer, so all of them are copied out before Buffer is
  // freed at the end of the constructor.
  FCreationTime = Item->CreationTime;
  FLastAccessTime = Item->LastAccessTime;
  FLastWriteTime = Item->LastWriteTime;
  FChangeTime = Item->ChangeTime;
  FFileSize = Item->FileSize;
  FAllocationSize = Item->AllocationSize;
  FFileName = FromHostString(Item->FileName);
  FAlternateFileName = FromHostString(Item->AlternateFileName);
  FDescription = FromHostString(Item->Description);
  FOwner = FromHostString(Item->Owner);
  FFlags = Item->Flags;
  FFileAttributes = static_cast<std::uint32_t>(Item->FileAttributes);
  FNumberOfLinks = static_cast<std::uint32_t>(Item->NumberOfLinks);
  FCRC32 = static_cast<std::uint32_t>(Item->CRC32);
}

TFarPanel::TFarPanel(bool Active, bool LoadItems) {
  const HANDLE Requested = Active ? PANEL_ACTIVE : PANEL_PASSIVE;
  PanelInfo Info{};
  Info.StructSize = sizeof(PanelInfo);
  // A refusal leaves FHandle null and skips the items and the directory. LoadItem and
  // LoadSelectedItems test FHandle for exactly this case.
  if (StartupInfo().PanelControl(Requested, FCTL_GETPANELINFO, 0, &Info) == 0)
    return;
  FHandle = Requested;
  FPluginHandle = Info.PluginHandle;
  FOwnerGuid = Info.OwnerGuid;
  FFlags = Info.Flags;
  FPanelRect = Info.PanelRect;
  FItemsNumber = Info.ItemsNumber;
  FSelectedItemsNumber = Info.SelectedItemsNumber;
  FCurrentItem = Info.CurrentItem;
  FTopPanelItem = Info.TopPanelItem;
  FViewMode = Info.ViewMode;
  FSortMode = static_cast<std::uint32_t>(Info.SortMode);
  FPanelType = static_cast<std::uint32_t>(Info.PanelType);
  // Without LoadItems, FItems stays empty: ItemCount is 0 and Items throws for any index, while
  // ItemsNumber still holds the host's count.
  if (LoadItems) {
    FItemsLoaded = true;
    for (std::size_t I = 0; I < Info.ItemsNumber; ++I)
      FItems.push_back(std::make_unique<TItem>(*this, static_cast<int>(I)));
  }
  // Runs only after FHandle is set, since LoadDirectory asks the host about that handle.
  LoadDirectory();
}

void TFarPanel::LoadDirectory() {
  const std::intptr_t Needed =
      StartupInfo().PanelControl(FHandle, FCTL_GETPANELDIRECTORY, 0, nullptr);
  if (Needed <= 0)
    return;
  std::size_t Size = static_cast<std::size_t>(Needed);
  const auto Buffer = HostBuffer(Size, sizeof(FarPanelDirectory));
  auto* Directory = reinterpret_cast<FarPanelDirectory*>(Buffer.get());
  // The buffer is zeroed, so StructSize is set before the second call. Unlike items, the buffer
  // size goes as Param1 rather than inside a request record.
  Directory->StructSize = sizeof(FarPanelDirectory);
  StartupInfo().PanelControl(FHandle, FCTL_GETPANELDIRECTORY, static_cast<std::intptr_t>(Size),
                             Directory);
  FDirectory = FromHostString(Directory->Name);
  FDirectoryParam = FromHostString(Directory->Param);
  FDirectoryPluginId = Directory->PluginId;
  FDirectoryFile = FromHostString(Directory->File);
}

const TFarPanel::TItem& TFarPanel::Items(int Index) const {
  // Checked against the loaded items, not ItemsNumber.
  if (Index < 0 || Index >= ItemCount())
    throw EListError(FormatText(L"List index out of bounds (%d)", Index));
  return *FItems[static_cast<std::size_t>(Index)];
}

std::unique_ptr<TFarPanel::TItem> TFarPanel::LoadItem(std::size_t Index) const {
  if (FHandle == nullptr || Index >= FItemsNumber)
    return nullptr;
  return std::make_unique<TItem>(*this, static_cast<int>(Index));
}

std::vector<std::unique_ptr<TFarPanel::TItem>> TFarPanel::LoadSelectedItems() const {
  std::vector<std::unique_ptr<TItem>> Selected;
  if (FHandle == nullptr)
    return Selected;
  // Bounded by both counts. A panel reporting 3 selected among 2 items fetches 2.
  for (std::size_t I = 0; I < FSelectedItemsNumber && I < FItemsNumber; ++I)
    Selected.push_back(
        std::make_unique<TItem>(*this, static_cast<int>(I), FCTL_GETSELECTEDPANELITEM));
  return Selected;
}

// Static and independent of any snapshot: existing TFarPanel objects keep their old data.
void TFarPanel::Update(bool Active, bool KeepSelection) {
  const HANDLE Panel = Active ? PANEL_ACTIVE : PANEL_PASSIVE;
  // Rereads first, then redraws.
  StartupInfo().PanelControl(Panel, FCTL_UPDATEPANEL, KeepSelection ? 1 : 0, nullptr);
  StartupInfo().PanelControl(Panel, FCTL_REDRAWPANEL, 0, nullptr);
}
