// The fake host's panels: panel information, items and directory, packed as the host packs them.
#include "tests/support/FakeHost.h"

#include <cstddef>
#include <cstring>

namespace vt::test {

namespace {

// Bytes for a text with its terminating null; for example, L"ab" takes 3 * sizeof(wchar_t), which
// is 12 bytes with a 4-byte wchar_t.
std::size_t TextBytes(const std::wstring& Text) {
  return (Text.size() + 1) * sizeof(wchar_t);
}

// Puts a text after the record at Offset in Buffer, as the host packs its answers, and gives the
// pointer to it; Offset moves past the text and its null.
const wchar_t* PackText(std::byte* Buffer, std::size_t& Offset, const std::wstring& Text) {
  // The buffer must have room at Offset; the callers check their Needed size before packing
  // anything.
  auto* Target = reinterpret_cast<wchar_t*>(Buffer + Offset);
  std::memcpy(Target, Text.c_str(), TextBytes(Text));
  Offset += TextBytes(Text);
  return Target;
}

// The size a GETPANELITEM answer needs: the record followed by the file name and the description,
// each with its null.
intptr_t PanelItemBytes(const FakeHost::PanelItem& Item) {
  return static_cast<intptr_t>(sizeof(PluginPanelItem) + TextBytes(Item.FileName) +
                               TextBytes(Item.Description));
}

} // namespace

intptr_t WINAPI FakeHost::DoPanelControl(HANDLE Handle, FILE_CONTROL_COMMANDS Command,
                                         intptr_t Param1, void* Param2) {
  FakeHost& Host = Current();
  // Only PANEL_ACTIVE and PANEL_PASSIVE resolve; any other handle, or a panel marked Refused,
  // answers 0 to every command.
  Panel* Target = Handle == PANEL_ACTIVE    ? &Host.Active
                  : Handle == PANEL_PASSIVE ? &Host.Passive
                                            : nullptr;
  if (Target == nullptr || Target->Refused)
    return 0;
  switch (Command) {
  case FCTL_GETPANELINFO: {
    auto* Info = static_cast<PanelInfo*>(Param2);
    // The caller's StructSize must cover this PanelInfo; the record is then reset, so any field
    // not set below reads as zero.
    if (Info == nullptr || Info->StructSize < sizeof(PanelInfo))
      return 0;
    *Info = PanelInfo{};
    Info->StructSize = sizeof(PanelInfo);
    Info->Flags = Target->Flags;
    Info->ItemsNumber = Target->Items.size();
    Info->CurrentItem = Target->CurrentItem;
    Info->PanelRect = RECT{0, 1, 39, 20};
    Info->PanelType = PTYPE_FILEPANEL;
    return 1;
  }
  case FCTL_GETPANELITEM: {
    // An index out of range answers 0, not a size, so the caller can tell it apart from a size
    // query.
    if (Param1 < 0 || static_cast<size_t>(Param1) >= Target->Items.size())
      return 0;
    const PanelItem& Item = Target->Items[static_cast<size_t>(Param1)];
    const intptr_t Needed = PanelItemBytes(Item);
    auto* Request = static_cast<FarGetPluginPanelItem*>(Param2);
    // A null request is the size query; a buffer that is too small also gets Needed with nothing
    // written, so the host's two-step call works (ask for the size, allocate, ask again).
    if (Request == nullptr)
      return Needed;
    if (Request->StructSize < sizeof(FarGetPluginPanelItem) ||
        Request->Size < static_cast<size_t>(Needed))
      return Needed;
    auto* Buffer = reinterpret_cast<std::byte*>(Request->Item);
    PluginPanelItem* Out = Request->Item;
    *Out = PluginPanelItem{};
    // The texts are packed right after the record, file name first, and the item's pointers point
    // into the caller's own buffer.
    std::size_t Offset = sizeof(PluginPanelItem);
    Out->FileName = PackText(Buffer, Offset, Item.FileName);
    Out->Description = PackText(Buffer, Offset, Item.Description);
    Out->FileSize = Item.FileSize;
    Out->AllocationSize = Item.FileSize;
    Out->Flags = Item.Flags;
    Out->FileAttributes = Item.FileAttributes;
    Out->LastWriteTime = Item.LastWriteTime;
    Out->NumberOfLinks = 1;
    return Needed;
  }
  case FCTL_GETPANELDIRECTORY: {
    if (Target->DirectoryRefused)
      return 0;
    // The record plus the three texts, each with its null.
    const intptr_t Needed =
        static_cast<intptr_t>(sizeof(FarPanelDirectory) + TextBytes(Target->Directory) +
                              TextBytes(Target->DirectoryParam) + TextBytes(Target->DirectoryFile));
    auto* Out = static_cast<FarPanelDirectory*>(Param2);
    // Here Param1 carries the buffer size; a buffer that is too small, or no buffer, gets Needed
    // with nothing written.
    if (Out == nullptr || Param1 < Needed || Out->StructSize < sizeof(FarPanelDirectory))
      return Needed;
    auto* Buffer = reinterpret_cast<std::byte*>(Out);
    std::size_t Offset = sizeof(FarPanelDirectory);
    Out->Name = PackText(Buffer, Offset, Target->Directory);
    Out->Param = PackText(Buffer, Offset, Target->DirectoryParam);
    Out->File = PackText(Buffer, Offset, Target->DirectoryFile);
    Out->PluginId = Target->DirectoryPluginId;
    // Success also answers Needed, not 1, as the size query does.
    return Needed;
  }
  default:
    return 0;
  }
}

} // namespace vt::test
