// A scripted host for the framework's host services.
#include "FakeServicesHost.h"

#include <cstring>

namespace {

// The single fake that every host function below reads its answers from and writes its records
// into; TFakeServicesHost::Get hands out this same object and Reset overwrites it.
TFakeServicesHost Host;

// Puts a text after the record at Offset in Buffer, as the host packs its answers, and gives the
// pointer to it; Offset moves past the text and its null.
const wchar_t* PackText(std::byte* Buffer, std::size_t& Offset, const std::wstring& Text) {
  // The caller must already have checked that the buffer holds Needed bytes, because this writes
  // with no bounds check; the text and its terminating null are copied together.
  auto* Target = reinterpret_cast<wchar_t*>(Buffer + Offset);
  std::memcpy(Target, Text.c_str(), (Text.size() + 1) * sizeof(wchar_t));
  Offset += (Text.size() + 1) * sizeof(wchar_t);
  return Target;
}

// Bytes a packed text takes, null included: "installer" has 9 characters and takes (9 + 1) *
// sizeof(wchar_t) bytes.
std::size_t TextBytes(const std::wstring& Text) {
  return (Text.size() + 1) * sizeof(wchar_t);
}

// Every call is kept as a TFakeBox in Host.Boxes, in call order. A box with buttons answers the
// scripted MessageAnswer; a box with none answers -1.
intptr_t WINAPI FakeMessage(const GUID*, const GUID*, FARMESSAGEFLAGS Flags, const wchar_t*,
                            const wchar_t* const* Items, size_t ItemsNumber,
                            intptr_t ButtonsNumber) {
  TFakeBox Box;
  for (size_t I = 0; I < ItemsNumber; ++I)
    Box.Lines.emplace_back(Items[I]);
  Box.Flags = Flags;
  Box.Buttons = ButtonsNumber;
  Host.Boxes.push_back(Box);
  return ButtonsNumber > 0 ? Host.MessageAnswer : -1;
}

intptr_t WINAPI FakeAdvControl(const GUID*, ADVANCED_CONTROL_COMMANDS Command, intptr_t,
                               void* Param2) {
  // Only ACTL_GETFARRECT and ACTL_REDRAWALL are served; any other command gives 0. With
  // RectRefused the rectangle is left unwritten. Otherwise it is Host.Rect, which defaults to
  // 0,0,79,24, an 80 x 25 screen.
  if (Command == ACTL_GETFARRECT) {
    if (Host.RectRefused)
      return 0;
    *static_cast<SMALL_RECT*>(Param2) = Host.Rect;
    return 1;
  }
  if (Command == ACTL_REDRAWALL) {
    ++Host.Redraws;
    return 1;
  }
  return 0;
}

HANDLE WINAPI FakeSaveScreen(intptr_t X1, intptr_t Y1, intptr_t X2, intptr_t Y2) {
  // Only a whole-screen save, with 0, 0, -1, -1, gets a handle. The handles count up from
  // Host.NextScreen (100 after Reset), so a test can match each restore to its save.
  if (X1 != 0 || Y1 != 0 || X2 != -1 || Y2 != -1)
    return nullptr;
  HANDLE Screen = reinterpret_cast<HANDLE>(Host.NextScreen++);
  Host.SavedScreens.push_back(Screen);
  return Screen;
}

void WINAPI FakeRestoreScreen(HANDLE Screen) {
  Host.RestoredScreens.push_back(Screen);
}

intptr_t PanelItemBytes(const TFakePanelItem& Item) {
  return static_cast<intptr_t>(sizeof(PluginPanelItem) + TextBytes(Item.FileName) +
                               TextBytes(Item.Description));
}

intptr_t WINAPI FakePanelControl(HANDLE Handle, FILE_CONTROL_COMMANDS Command, intptr_t Param1,
                                 void* Param2) {
  // Any handle other than PANEL_ACTIVE or PANEL_PASSIVE, and a panel marked Refused, gives 0 for
  // every command.
  TFakePanel* Panel = Handle == PANEL_ACTIVE    ? &Host.Active
                      : Handle == PANEL_PASSIVE ? &Host.Passive
                                                : nullptr;
  if (Panel == nullptr || Panel->Refused)
    return 0;
  switch (Command) {
  case FCTL_GETPANELINFO: {
    auto* Info = static_cast<PanelInfo*>(Param2);
    // A null record or one smaller than PanelInfo is refused. Otherwise the record is cleared and
    // filled, with a fixed panel rectangle whose right edge is 39.
    if (Info == nullptr || Info->StructSize < sizeof(PanelInfo))
      return 0;
    *Info = PanelInfo{};
    Info->StructSize = sizeof(PanelInfo);
    Info->Flags = Panel->Flags;
    Info->ItemsNumber = Panel->Items.size();
    Info->CurrentItem = Panel->CurrentItem;
    Info->PanelRect = RECT{0, 1, 39, 20};
    Info->PanelType = PTYPE_FILEPANEL;
    return 1;
  }
  case FCTL_GETPANELITEM: {
    // An index outside the item list gives 0. A null request asks only for the size and gets
    // Needed back. A request too small for Needed also gets Needed back, with nothing written.
    if (Param1 < 0 || static_cast<size_t>(Param1) >= Panel->Items.size())
      return 0;
    const TFakePanelItem& Item = Panel->Items[static_cast<size_t>(Param1)];
    const intptr_t Needed = PanelItemBytes(Item);
    auto* Request = static_cast<FarGetPluginPanelItem*>(Param2);
    if (Request == nullptr)
      return Needed;
    if (Request->StructSize < sizeof(FarGetPluginPanelItem) ||
        Request->Size < static_cast<size_t>(Needed))
      return Needed;
    auto* Buffer = reinterpret_cast<std::byte*>(Request->Item);
    PluginPanelItem* Out = Request->Item;
    *Out = PluginPanelItem{};
    // The item's texts are packed straight after the PluginPanelItem, in the caller's buffer, in
    // the order that PanelItemBytes counts them.
    std::size_t Offset = sizeof(PluginPanelItem);
    Out->FileName = PackText(Buffer, Offset, Item.FileName);
    Out->Description = PackText(Buffer, Offset, Item.Description);
    Out->FileSize = Item.FileSize;
    Out->AllocationSize = Item.FileSize;
    Out->Flags = Item.Flags;
    Out->FileAttributes = Item.FileAttributes;
    Out->LastWriteTime = Item.LastWriteTime;
    // NumberOfLinks is always 1 and AllocationSize always equals FileSize. AlternateFileName stays
    // null from the cleared record.
    Out->NumberOfLinks = 1;
    return Needed;
  }
  case FCTL_GETPANELDIRECTORY: {
    // A refused directory answers 0 bytes, not a size.
    if (Panel->DirectoryRefused)
      return 0;
    const intptr_t Needed =
        static_cast<intptr_t>(sizeof(FarPanelDirectory) + TextBytes(Panel->Directory) +
                              TextBytes(Panel->DirectoryParam) + TextBytes(Panel->DirectoryFile));
    auto* Out = static_cast<FarPanelDirectory*>(Param2);
    // Here Param1 is the buffer size in bytes. A null buffer, a buffer smaller than Needed, or a
    // short StructSize gets only the needed size back.
    if (Out == nullptr || Param1 < Needed || Out->StructSize < sizeof(FarPanelDirectory))
      return Needed;
    auto* Buffer = reinterpret_cast<std::byte*>(Out);
    std::size_t Offset = sizeof(FarPanelDirectory);
    Out->Name = PackText(Buffer, Offset, Panel->Directory);
    Out->Param = PackText(Buffer, Offset, Panel->DirectoryParam);
    Out->File = PackText(Buffer, Offset, Panel->DirectoryFile);
    Out->PluginId = Panel->DirectoryPluginId;
    return Needed;
  }
  default:
    return 0;
  }
}

intptr_t WINAPI FakeEditor(const wchar_t* FileName, const wchar_t* Title, intptr_t, intptr_t,
                           intptr_t, intptr_t, EDITOR_FLAGS Flags, intptr_t, intptr_t,
                           uintptr_t CodePage) {
  // A null file name or title is recorded as an empty text. The answer is the scripted
  // EditorExitCode.
  Host.EditorFileName = FileName ? FileName : L"";
  Host.EditorTitle = Title ? Title : L"";
  Host.EditorFlags = Flags;
  Host.EditorCodePage = CodePage;
  return Host.EditorExitCode;
}

intptr_t WINAPI FakeEditorControl(intptr_t EditorId, EDITOR_CONTROL_COMMANDS Command, intptr_t,
                                  void* Param2) {
  // The id asked for is recorded before anything else, even when the command is refused.
  Host.InfoAskedFor = EditorId;
  // Only ECTL_GETINFO is answered. On success the editor id comes from Host.EditorId (7 after
  // Reset) and the code page is fixed at 65001.
  if (Command != ECTL_GETINFO || Host.EditorInfoRefused)
    return 0;
  auto* Info = static_cast<EditorInfo*>(Param2);
  if (Info->StructSize < sizeof(EditorInfo))
    return 0;
  Info->EditorID = Host.EditorId;
  Info->CodePage = 65001;
  return 1;
}

} // namespace

TFakeServicesHost& TFakeServicesHost::Get() {
  return Host;
}

void TFakeServicesHost::Reset() {
  // Assigns a default-built object, so every record is emptied and every answer goes back to its
  // default.
  Host = TFakeServicesHost{};
}

PluginStartupInfo TFakeServicesHost::StartupInfo() {
  // Value-initialising the table leaves null every entry that the seven assignments below do not
  // set.
  PluginStartupInfo Info{};
  Info.StructSize = sizeof(PluginStartupInfo);
  Info.Message = FakeMessage;
  Info.PanelControl = FakePanelControl;
  Info.SaveScreen = FakeSaveScreen;
  Info.RestoreScreen = FakeRestoreScreen;
  Info.Editor = FakeEditor;
  Info.EditorControl = FakeEditorControl;
  Info.AdvControl = FakeAdvControl;
  return Info;
}
