// Compile-time proof that our host-interface declarations match the 64-bit host byte for byte.
#pragma once

#include <cstddef>

#include "framework/far3/Far3.h"

// Each use expands to two static_asserts. The message is built by stringizing the type name, so a
// failed build names the type whose size or alignment changed. No trailing semicolon is included,
// so each use supplies its own.
#define VT_FAR3_SIZE(T, size, align)                                                               \
  static_assert(sizeof(T) == (size), "size of " #T);                                               \
  static_assert(alignof(T) == (align), "alignment of " #T)
// offsetof takes a member designator, so nested members such as Binary.Data or Data.Size can be
// checked. The message is built by pasting the stringized type and field, giving text such as
// "COORD.X".
#define VT_FAR3_AT(T, field, offset) static_assert(offsetof(T, field) == (offset), #T "." #field)

// Every offset below assumes these base widths. For example, 8-byte HANDLE and intptr_t values put
// pointer-sized fields on 8-byte steps, and a 2-byte wchar_t matches the string fields the
// structures point to.
static_assert(sizeof(wchar_t) == 2 && sizeof(BOOL) == 4 && sizeof(DWORD) == 4 &&
              sizeof(HANDLE) == 8 && sizeof(intptr_t) == 8 && sizeof(COLORREF) == 4);
// GUID has 4-byte alignment, so a GUID member never forces 8-byte padding by itself. In
// GlobalInfo, Guid follows Version directly at 48.
VT_FAR3_SIZE(GUID, 16, 4);
VT_FAR3_SIZE(COORD, 4, 2);
VT_FAR3_AT(COORD, X, 0);
VT_FAR3_AT(COORD, Y, 2);
VT_FAR3_SIZE(SMALL_RECT, 8, 2);
VT_FAR3_AT(SMALL_RECT, Left, 0);
VT_FAR3_AT(SMALL_RECT, Top, 2);
VT_FAR3_AT(SMALL_RECT, Right, 4);
VT_FAR3_AT(SMALL_RECT, Bottom, 6);
VT_FAR3_SIZE(RECT, 16, 4);
VT_FAR3_AT(RECT, left, 0);
VT_FAR3_AT(RECT, top, 4);
VT_FAR3_AT(RECT, right, 8);
VT_FAR3_AT(RECT, bottom, 12);
VT_FAR3_SIZE(FILETIME, 8, 4);
VT_FAR3_AT(FILETIME, dwLowDateTime, 0);
VT_FAR3_AT(FILETIME, dwHighDateTime, 4);
// The Windows console key record layout. The asserted offsets leave the first 4 bytes, before
// wRepeatCount, to a 4-byte field.
VT_FAR3_SIZE(KEY_EVENT_RECORD, 16, 4);
VT_FAR3_AT(KEY_EVENT_RECORD, wRepeatCount, 4);
VT_FAR3_AT(KEY_EVENT_RECORD, wVirtualKeyCode, 6);
VT_FAR3_AT(KEY_EVENT_RECORD, wVirtualScanCode, 8);
// uChar sits at 10, between the two 2-byte codes and the 4-byte dwControlKeyState at 12.
VT_FAR3_AT(KEY_EVENT_RECORD, uChar, 10);
VT_FAR3_AT(KEY_EVENT_RECORD, dwControlKeyState, 12);
VT_FAR3_SIZE(MOUSE_EVENT_RECORD, 16, 4);
// INPUT_RECORD is 20 bytes. Event is a 4-aligned 16-byte union, so it starts at 4, and the field
// before it is padded out to that offset.
VT_FAR3_SIZE(INPUT_RECORD, 20, 4);
VT_FAR3_AT(INPUT_RECORD, Event, 4);

// Entry-point structures
VT_FAR3_SIZE(VersionInfo, 20, 4);
// VersionInfo is five 4-byte slots: Build at 12, Stage at 16, total 20.
VT_FAR3_AT(VersionInfo, Build, 12);
VT_FAR3_AT(VersionInfo, Stage, 16);
// GlobalInfo embeds two 20-byte VersionInfo values. MinFarVersion occupies 8 to 28 and Version 28
// to 48, then the 16-byte Guid runs to 64, where the 8-byte Title pointer starts.
VT_FAR3_SIZE(GlobalInfo, 96, 8);
VT_FAR3_AT(GlobalInfo, MinFarVersion, 8);
VT_FAR3_AT(GlobalInfo, Version, 28);
VT_FAR3_AT(GlobalInfo, Guid, 48);
VT_FAR3_AT(GlobalInfo, Title, 64);
VT_FAR3_AT(GlobalInfo, Description, 72);
VT_FAR3_AT(GlobalInfo, Author, 80);
VT_FAR3_AT(GlobalInfo, Instance, 88);
// PluginMenuItem is three 8-byte slots: a pointer at 0, Strings at 8 and Count at 16.
VT_FAR3_SIZE(PluginMenuItem, 24, 8);
VT_FAR3_AT(PluginMenuItem, Strings, 8);
VT_FAR3_AT(PluginMenuItem, Count, 16);
// PluginInfo holds three 24-byte PluginMenuItem blocks back to back. DiskMenu is at 16, PluginMenu
// at 16+24=40 and PluginConfig at 64, so CommandPrefix lands at 64+24=88.
VT_FAR3_SIZE(PluginInfo, 104, 8);
VT_FAR3_AT(PluginInfo, Flags, 8);
VT_FAR3_AT(PluginInfo, DiskMenu, 16);
VT_FAR3_AT(PluginInfo, PluginMenu, 40);
VT_FAR3_AT(PluginInfo, PluginConfig, 64);
VT_FAR3_AT(PluginInfo, CommandPrefix, 88);
VT_FAR3_AT(PluginInfo, Instance, 96);
// OpenInfo has OpenFrom at 8, while OPENFROM is 4 bytes, so 4 bytes of padding come before the
// 8-byte Guid slot at 16.
VT_FAR3_SIZE(OpenInfo, 40, 8);
VT_FAR3_AT(OpenInfo, OpenFrom, 8);
VT_FAR3_AT(OpenInfo, Guid, 16);
VT_FAR3_AT(OpenInfo, Data, 24);
VT_FAR3_AT(OpenInfo, Instance, 32);
VT_FAR3_SIZE(OpenCommandLineInfo, 16, 8);
VT_FAR3_AT(OpenCommandLineInfo, CommandLine, 8);
VT_FAR3_SIZE(OpenMacroInfo, 24, 8);
VT_FAR3_AT(OpenMacroInfo, Count, 8);
VT_FAR3_AT(OpenMacroInfo, Values, 16);
// FarMacroValue is a 24-byte tagged value. Type is at 0, and the union starts at 8 because its
// members need 8-byte alignment.
VT_FAR3_SIZE(FarMacroValue, 24, 8);
VT_FAR3_AT(FarMacroValue, Type, 0);
VT_FAR3_AT(FarMacroValue, Integer, 8);
// Every scalar alternative shares offset 8, so whichever member is read must match Type.
VT_FAR3_AT(FarMacroValue, Boolean, 8);
VT_FAR3_AT(FarMacroValue, String, 8);
VT_FAR3_AT(FarMacroValue, MBString, 8);
VT_FAR3_AT(FarMacroValue, Double, 8);
VT_FAR3_AT(FarMacroValue, Pointer, 8);
// The two-part alternatives, Binary and Array, use a pointer at 8 and a count or size at 16, which
// fixes the union at 16 bytes and the total at 24.
VT_FAR3_AT(FarMacroValue, Binary.Data, 8);
VT_FAR3_AT(FarMacroValue, Binary.Size, 16);
VT_FAR3_AT(FarMacroValue, Array.Values, 8);
VT_FAR3_AT(FarMacroValue, Array.Count, 16);
// FarMacroCall pairs a value array at 16 with a callback at 24 and its data at 32.
VT_FAR3_SIZE(FarMacroCall, 40, 8);
VT_FAR3_AT(FarMacroCall, Values, 16);
VT_FAR3_AT(FarMacroCall, Callback, 24);
VT_FAR3_AT(FarMacroCall, CallbackData, 32);
VT_FAR3_SIZE(ConfigureInfo, 24, 8);
VT_FAR3_AT(ConfigureInfo, Guid, 8);
VT_FAR3_AT(ConfigureInfo, Instance, 16);
VT_FAR3_SIZE(ExitInfo, 16, 8);
VT_FAR3_AT(ExitInfo, Instance, 8);
VT_FAR3_SIZE(ProcessSynchroEventInfo, 32, 8);
VT_FAR3_AT(ProcessSynchroEventInfo, Event, 8);
VT_FAR3_AT(ProcessSynchroEventInfo, Param, 16);
VT_FAR3_AT(ProcessSynchroEventInfo, Instance, 24);
VT_FAR3_SIZE(GetContentFieldsInfo, 32, 8);
VT_FAR3_AT(GetContentFieldsInfo, Count, 8);
VT_FAR3_AT(GetContentFieldsInfo, Names, 16);
VT_FAR3_AT(GetContentFieldsInfo, Instance, 24);
VT_FAR3_SIZE(GetContentDataInfo, 48, 8);
VT_FAR3_AT(GetContentDataInfo, FilePath, 8);
VT_FAR3_AT(GetContentDataInfo, Count, 16);
VT_FAR3_AT(GetContentDataInfo, Names, 24);
VT_FAR3_AT(GetContentDataInfo, Values, 32);
VT_FAR3_AT(GetContentDataInfo, Instance, 40);

// PluginStartupInfo, every member
VT_FAR3_SIZE(PluginStartupInfo, 280, 8);
// All 34 slots of PluginStartupInfo are checked at 8-byte steps from ModuleName at 8 up to
// FreeScreen at 272. Inserting or dropping any entry moves every later offset and fails the build.
VT_FAR3_AT(PluginStartupInfo, ModuleName, 8);
VT_FAR3_AT(PluginStartupInfo, Menu, 16);
VT_FAR3_AT(PluginStartupInfo, Message, 24);
VT_FAR3_AT(PluginStartupInfo, GetMsg, 32);
VT_FAR3_AT(PluginStartupInfo, PanelControl, 40);
VT_FAR3_AT(PluginStartupInfo, SaveScreen, 48);
VT_FAR3_AT(PluginStartupInfo, RestoreScreen, 56);
VT_FAR3_AT(PluginStartupInfo, GetDirList, 64);
VT_FAR3_AT(PluginStartupInfo, GetPluginDirList, 72);
VT_FAR3_AT(PluginStartupInfo, FreeDirList, 80);
VT_FAR3_AT(PluginStartupInfo, FreePluginDirList, 88);
VT_FAR3_AT(PluginStartupInfo, Viewer, 96);
VT_FAR3_AT(PluginStartupInfo, Editor, 104);
VT_FAR3_AT(PluginStartupInfo, Text, 112);
VT_FAR3_AT(PluginStartupInfo, EditorControl, 120);
// FSF is a single pointer slot, while the FarStandardFunctions table it refers to is checked
// separately further down.
VT_FAR3_AT(PluginStartupInfo, FSF, 128);
VT_FAR3_AT(PluginStartupInfo, ShowHelp, 136);
VT_FAR3_AT(PluginStartupInfo, AdvControl, 144);
VT_FAR3_AT(PluginStartupInfo, InputBox, 152);
VT_FAR3_AT(PluginStartupInfo, ColorDialog, 160);
VT_FAR3_AT(PluginStartupInfo, DialogInit, 168);
VT_FAR3_AT(PluginStartupInfo, DialogRun, 176);
VT_FAR3_AT(PluginStartupInfo, DialogFree, 184);
VT_FAR3_AT(PluginStartupInfo, SendDlgMessage, 192);
VT_FAR3_AT(PluginStartupInfo, DefDlgProc, 200);
VT_FAR3_AT(PluginStartupInfo, ViewerControl, 208);
VT_FAR3_AT(PluginStartupInfo, PluginsControl, 216);
VT_FAR3_AT(PluginStartupInfo, FileFilterControl, 224);
VT_FAR3_AT(PluginStartupInfo, RegExpControl, 232);
VT_FAR3_AT(PluginStartupInfo, MacroControl, 240);
VT_FAR3_AT(PluginStartupInfo, SettingsControl, 248);
VT_FAR3_AT(PluginStartupInfo, Private, 256);
VT_FAR3_AT(PluginStartupInfo, Instance, 264);
// FreeScreen is the last slot: 272+8 equals the asserted size of 280.
VT_FAR3_AT(PluginStartupInfo, FreeScreen, 272);

// FarStandardFunctions: the members the plugin may call, and the end of the table
VT_FAR3_SIZE(FarStandardFunctions, 400, 8);
// Only the entries listed here are pinned by offset. For the rest, the gaps between anchors, such
// as the 32 bytes between atoi at 8 and sprintf at 40, are held only by the neighbouring asserts
// and the 400-byte total.
VT_FAR3_AT(FarStandardFunctions, atoi, 8);
VT_FAR3_AT(FarStandardFunctions, sprintf, 40);
VT_FAR3_AT(FarStandardFunctions, snprintf, 72);
VT_FAR3_AT(FarStandardFunctions, LUpper, 112);
VT_FAR3_AT(FarStandardFunctions, LStricmp, 160);
VT_FAR3_AT(FarStandardFunctions, PointToName, 232);
VT_FAR3_AT(FarStandardFunctions, AddEndSlash, 248);
VT_FAR3_AT(FarStandardFunctions, FarInputRecordToName, 272);
VT_FAR3_AT(FarStandardFunctions, FarRecursiveSearch, 312);
VT_FAR3_AT(FarStandardFunctions, MkTemp, 320);
VT_FAR3_AT(FarStandardFunctions, ProcessName, 328);
VT_FAR3_AT(FarStandardFunctions, FormatFileSize, 368);
VT_FAR3_AT(FarStandardFunctions, FarClock, 376);
VT_FAR3_AT(FarStandardFunctions, CompareStrings, 384);
// DetectCodePage occupies the last 8 bytes, 392 to 400, so the table ends exactly there.
VT_FAR3_AT(FarStandardFunctions, DetectCodePage, 392);

// Panels
VT_FAR3_SIZE(PanelInfo, 104, 8);
// PanelInfo has OwnerGuid at 16, whose 16 bytes end at 32 where Flags starts.
VT_FAR3_AT(PanelInfo, PluginHandle, 8);
VT_FAR3_AT(PanelInfo, OwnerGuid, 16);
VT_FAR3_AT(PanelInfo, Flags, 32);
VT_FAR3_AT(PanelInfo, ItemsNumber, 40);
VT_FAR3_AT(PanelInfo, SelectedItemsNumber, 48);
// PanelRect is a 16-byte RECT from 56 to 72, where CurrentItem starts.
VT_FAR3_AT(PanelInfo, PanelRect, 56);
VT_FAR3_AT(PanelInfo, CurrentItem, 72);
VT_FAR3_AT(PanelInfo, TopPanelItem, 80);
// ViewMode at 88 is followed by two 4-byte fields, PanelType at 96 and SortMode at 100, which end
// the structure at 104.
VT_FAR3_AT(PanelInfo, ViewMode, 88);
VT_FAR3_AT(PanelInfo, PanelType, 96);
VT_FAR3_AT(PanelInfo, SortMode, 100);
VT_FAR3_SIZE(PluginPanelItem, 160, 8);
// The four FILETIME stamps take 8 bytes each at 0, 8, 16 and 24, so FileSize starts at 32.
VT_FAR3_AT(PluginPanelItem, CreationTime, 0);
VT_FAR3_AT(PluginPanelItem, LastAccessTime, 8);
VT_FAR3_AT(PluginPanelItem, LastWriteTime, 16);
VT_FAR3_AT(PluginPanelItem, ChangeTime, 24);
VT_FAR3_AT(PluginPanelItem, FileSize, 32);
VT_FAR3_AT(PluginPanelItem, AllocationSize, 40);
VT_FAR3_AT(PluginPanelItem, FileName, 48);
VT_FAR3_AT(PluginPanelItem, AlternateFileName, 56);
VT_FAR3_AT(PluginPanelItem, Description, 64);
VT_FAR3_AT(PluginPanelItem, Owner, 72);
VT_FAR3_AT(PluginPanelItem, CustomColumnData, 80);
VT_FAR3_AT(PluginPanelItem, CustomColumnNumber, 88);
VT_FAR3_AT(PluginPanelItem, Flags, 96);
// UserData is the 16-byte UserDataItem, from 104 to 120, where FileAttributes starts.
VT_FAR3_AT(PluginPanelItem, UserData, 104);
VT_FAR3_AT(PluginPanelItem, FileAttributes, 120);
VT_FAR3_AT(PluginPanelItem, NumberOfLinks, 128);
VT_FAR3_AT(PluginPanelItem, CRC32, 136);
// Reserved starts at 144 and runs to the 160-byte end, so it covers 16 bytes.
VT_FAR3_AT(PluginPanelItem, Reserved, 144);
// UserDataItem is two 8-byte slots, with FreeData in the second.
VT_FAR3_SIZE(UserDataItem, 16, 8);
VT_FAR3_AT(UserDataItem, FreeData, 8);
VT_FAR3_SIZE(FarGetPluginPanelItem, 24, 8);
VT_FAR3_AT(FarGetPluginPanelItem, Size, 8);
VT_FAR3_AT(FarGetPluginPanelItem, Item, 16);
// FarPanelDirectory has PluginId at 24, a 16-byte GUID running to 40, where File starts.
VT_FAR3_SIZE(FarPanelDirectory, 48, 8);
VT_FAR3_AT(FarPanelDirectory, Name, 8);
VT_FAR3_AT(FarPanelDirectory, Param, 16);
VT_FAR3_AT(FarPanelDirectory, PluginId, 24);
VT_FAR3_AT(FarPanelDirectory, File, 40);

// Dialogs, lists, menus, colours
VT_FAR3_SIZE(FarDialogItem, 112, 8);
// The four coordinates are 8 bytes each, at 8, 16, 24 and 32.
VT_FAR3_AT(FarDialogItem, X1, 8);
VT_FAR3_AT(FarDialogItem, Y1, 16);
VT_FAR3_AT(FarDialogItem, X2, 24);
VT_FAR3_AT(FarDialogItem, Y2, 32);
// Selected, ListItems and VBuf all sit at 40, so they share storage. Only the one matching the
// item's type holds a meaningful value.
VT_FAR3_AT(FarDialogItem, Selected, 40);
VT_FAR3_AT(FarDialogItem, ListItems, 40);
VT_FAR3_AT(FarDialogItem, VBuf, 40);
VT_FAR3_AT(FarDialogItem, History, 48);
VT_FAR3_AT(FarDialogItem, Mask, 56);
VT_FAR3_AT(FarDialogItem, Flags, 64);
VT_FAR3_AT(FarDialogItem, Data, 72);
VT_FAR3_AT(FarDialogItem, MaxLength, 80);
VT_FAR3_AT(FarDialogItem, UserData, 88);
// Reserved runs from 96 to the 112-byte end, so it covers 16 bytes.
VT_FAR3_AT(FarDialogItem, Reserved, 96);
VT_FAR3_SIZE(FarDialogItemData, 24, 8);
VT_FAR3_AT(FarDialogItemData, PtrLength, 8);
VT_FAR3_AT(FarDialogItemData, PtrData, 16);
VT_FAR3_SIZE(FarGetDialogItem, 24, 8);
VT_FAR3_AT(FarGetDialogItem, Size, 8);
VT_FAR3_AT(FarGetDialogItem, Item, 16);
VT_FAR3_SIZE(FarList, 24, 8);
VT_FAR3_AT(FarList, ItemsNumber, 8);
VT_FAR3_AT(FarList, Items, 16);
// FarListItem has Text at 8, UserData at 16 and Reserved at 24, giving four 8-byte slots and 32
// bytes in all.
VT_FAR3_SIZE(FarListItem, 32, 8);
VT_FAR3_AT(FarListItem, Text, 8);
VT_FAR3_AT(FarListItem, UserData, 16);
VT_FAR3_AT(FarListItem, Reserved, 24);
VT_FAR3_SIZE(FarListPos, 24, 8);
VT_FAR3_AT(FarListPos, SelectPos, 8);
VT_FAR3_AT(FarListPos, TopPos, 16);
VT_FAR3_SIZE(FarListUpdate, 48, 8);
VT_FAR3_AT(FarListUpdate, Index, 8);
VT_FAR3_AT(FarListUpdate, Item, 16);
// FarListInsert, FarListGetItem and FarListUpdate each embed a 32-byte FarListItem at 16, which
// gives each of them the same 48-byte size.
VT_FAR3_SIZE(FarListInsert, 48, 8);
VT_FAR3_AT(FarListInsert, Item, 16);
VT_FAR3_SIZE(FarListGetItem, 48, 8);
VT_FAR3_AT(FarListGetItem, Item, 16);
VT_FAR3_SIZE(FarListDelete, 24, 8);
VT_FAR3_AT(FarListDelete, Count, 16);
VT_FAR3_SIZE(FarListFind, 32, 8);
VT_FAR3_AT(FarListFind, Pattern, 16);
VT_FAR3_AT(FarListFind, Flags, 24);
// FarListInfo checks only ItemsNumber at 16 and MaxLength at 48, with 56 bytes in total.
VT_FAR3_SIZE(FarListInfo, 56, 8);
VT_FAR3_AT(FarListInfo, ItemsNumber, 16);
VT_FAR3_AT(FarListInfo, MaxLength, 48);
VT_FAR3_SIZE(FarListTitles, 40, 8);
VT_FAR3_AT(FarListTitles, Title, 16);
VT_FAR3_AT(FarListTitles, Bottom, 32);
VT_FAR3_SIZE(FarDialogEvent, 48, 8);
VT_FAR3_AT(FarDialogEvent, Param2, 32);
VT_FAR3_AT(FarDialogEvent, Result, 40);
VT_FAR3_SIZE(ProcessDialogEventInfo, 32, 8);
// FarKey is the only entry-point structure here with 4-byte alignment: two 4-byte fields with
// ControlKeyState at 4.
VT_FAR3_SIZE(FarKey, 8, 4);
VT_FAR3_AT(FarKey, ControlKeyState, 4);
VT_FAR3_SIZE(FarMenuItem, 48, 8);
VT_FAR3_AT(FarMenuItem, AccelKey, 16);
VT_FAR3_AT(FarMenuItem, UserData, 24);
VT_FAR3_AT(FarMenuItem, Reserved, 32);
// FarColor starts with 8 bytes before the three 4-byte colour fields at 8, 12 and 16. A 4-byte
// Reserved at 20 ends it at 24.
VT_FAR3_SIZE(FarColor, 24, 8);
VT_FAR3_AT(FarColor, ForegroundColor, 8);
VT_FAR3_AT(FarColor, BackgroundColor, 12);
VT_FAR3_AT(FarColor, UnderlineColor, 16);
VT_FAR3_AT(FarColor, Reserved, 20);
// FAR_CHAR_INFO embeds the 24-byte FarColor at 8, so 8+24 gives its 32-byte size.
VT_FAR3_SIZE(FAR_CHAR_INFO, 32, 8);
VT_FAR3_AT(FAR_CHAR_INFO, Attributes, 8);

// Settings
VT_FAR3_SIZE(FarSettingsCreate, 32, 8);
// FarSettingsCreate has a 16-byte Guid from 8 to 24, followed by the 8-byte Handle at 24.
VT_FAR3_AT(FarSettingsCreate, Guid, 8);
VT_FAR3_AT(FarSettingsCreate, Handle, 24);
VT_FAR3_SIZE(FarSettingsItem, 48, 8);
VT_FAR3_AT(FarSettingsItem, Root, 8);
VT_FAR3_AT(FarSettingsItem, Name, 16);
VT_FAR3_AT(FarSettingsItem, Type, 24);
// Number, String and Data.Size all sit at 32 as one union. Which one is valid is chosen by Type at
// 24.
VT_FAR3_AT(FarSettingsItem, Number, 32);
VT_FAR3_AT(FarSettingsItem, String, 32);
// The Data alternative needs both slots: Size at 32 and Data.Data at 40.
VT_FAR3_AT(FarSettingsItem, Data.Size, 32);
VT_FAR3_AT(FarSettingsItem, Data.Data, 40);
VT_FAR3_SIZE(FarSettingsValue, 24, 8);
VT_FAR3_AT(FarSettingsValue, Root, 8);
VT_FAR3_AT(FarSettingsValue, Value, 16);
VT_FAR3_SIZE(FarSettingsEnum, 32, 8);
VT_FAR3_AT(FarSettingsEnum, Items, 24);
VT_FAR3_SIZE(FarSettingsName, 16, 8);

// Editor and windows
VT_FAR3_SIZE(EditorInfo, 184, 8);
// EditorInfo is only pinned at a few points. Fields between TotalLines at 32 and CurState at 136
// are held in place by the neighbouring asserts and the 184-byte total.
VT_FAR3_AT(EditorInfo, EditorID, 8);
VT_FAR3_AT(EditorInfo, WindowSizeX, 16);
VT_FAR3_AT(EditorInfo, WindowSizeY, 24);
VT_FAR3_AT(EditorInfo, TotalLines, 32);
VT_FAR3_AT(EditorInfo, CurState, 136);
VT_FAR3_AT(EditorInfo, CodePage, 144);
// WindowArea and ClientArea are 16 bytes apart, at 152 and 168, and the second ends the structure
// at 184.
VT_FAR3_AT(EditorInfo, WindowArea, 152);
VT_FAR3_AT(EditorInfo, ClientArea, 168);
VT_FAR3_SIZE(WindowType, 16, 8);
VT_FAR3_AT(WindowType, Type, 8);

// Enumerations are 4 bytes, flag sets 8.
static_assert(sizeof(OPENFROM) == 4 && sizeof(FARMESSAGE) == 4 && sizeof(WINDOWINFO_TYPE) == 4);
// Flag sets are 8 bytes wide, which is why flag values such as DIF_DISABLE or LIF_DELETEUSERDATA
// below need the ULL suffix to reach bit 31 and above.
static_assert(sizeof(FARDIALOGITEMFLAGS) == 8 && sizeof(FARMESSAGEFLAGS) == 8);

// Constant values the host gives them
static_assert(OPEN_PLUGINSMENU == 1 && OPEN_COMMANDLINE == 4 && OPEN_FILEPANEL == 7 &&
              OPEN_FROMMACRO == 11 && OPEN_LUAMACRO == 100);
// The numbering has gaps, so release is 0 but private is 5, not 1.
static_assert(VS_RELEASE == 0 && VS_PRIVATE == 5);
// Dialog item type values are not contiguous, and DI_USERCONTROL is 255.
static_assert(DI_TEXT == 0 && DI_DOUBLEBOX == 3 && DI_EDIT == 4 && DI_PSWEDIT == 5 &&
              DI_BUTTON == 7 && DI_CHECKBOX == 8 && DI_COMBOBOX == 10 && DI_LISTBOX == 11 &&
              DI_USERCONTROL == 255);
// Message values are pinned one by one because the numbering has gaps, for example DM_SETTEXTPTR
// at 22 after DM_SETTEXT at 15. DM_USER at 0x4000 sits above all of them.
static_assert(DM_CLOSE == 1 && DM_ENABLE == 2 && DM_ENABLEREDRAW == 3 && DM_GETDLGITEM == 5 &&
              DM_GETDLGRECT == 6 && DM_GETTEXT == 7 && DM_KEY == 9 && DM_MOVEDIALOG == 10 &&
              DM_SETDLGITEM == 12 && DM_SETFOCUS == 13 && DM_REDRAW == 14 && DM_SETTEXT == 15 &&
              DM_GETFOCUS == 18 && DM_SETTEXTPTR == 22 && DM_SHOWITEM == 23 && DM_GETCHECK == 25 &&
              DM_SETCHECK == 26 && DM_LISTGETCURPOS == 30 && DM_LISTSETCURPOS == 31 &&
              DM_LISTUPDATE == 35 && DM_LISTINFO == 38 && DM_RESIZEDIALOG == 43 &&
              DM_SETITEMPOSITION == 44 && DM_GETITEMPOSITION == 48 && DM_SETINPUTNOTIFY == 49 &&
              DM_EDITUNCHANGEDFLAG == 50 && DM_LISTSET == 53 && DM_GETDIALOGTITLE == 67 &&
              DM_USER == 0x4000);
// Notifications count up from DN_FIRST at 4096 (0x1000), so DN_BTNCLICK is DN_FIRST+1 and
// DN_INITDIALOG is DN_FIRST+12.
static_assert(DN_FIRST == 4096 && DN_BTNCLICK == 4097 && DN_DRAWDIALOG == 4101 &&
              DN_EDITCHANGE == 4103 && DN_GOTFOCUS == 4105 && DN_INITDIALOG == 4108 &&
              DN_KILLFOCUS == 4109 && DN_LISTCHANGE == 4110 && DN_RESIZECONSOLE == 4112 &&
              DN_DRAWDIALOGDONE == 4113 && DN_INPUT == 4115 && DN_CONTROLINPUT == 4116 &&
              DN_CLOSE == 4117 && DN_DRAWDLGITEMDONE == 4120);
static_assert(BSTATE_UNCHECKED == 0 && BSTATE_CHECKED == 1 && BSTATE_3STATE == 2 &&
              BSTATE_TOGGLE == 3);
static_assert(FCTL_GETPANELINFO == 1 && FCTL_UPDATEPANEL == 2 && FCTL_REDRAWPANEL == 3 &&
              FCTL_GETPANELITEM == 21 && FCTL_GETSELECTEDPANELITEM == 22 &&
              FCTL_GETCURRENTPANELITEM == 23 && FCTL_GETPANELDIRECTORY == 24 &&
              FCTL_SETACTIVEPANEL == 35);
static_assert(ACTL_GETFARMANAGERVERSION == 0 && ACTL_GETWINDOWINFO == 6 && ACTL_REDRAWALL == 19 &&
              ACTL_SYNCHRO == 20 && ACTL_SETPROGRESSSTATE == 21 && ACTL_SETPROGRESSVALUE == 22 &&
              ACTL_GETFARRECT == 24 && ACTL_PROGRESSNOTIFY == 27 && ACTL_GETWINDOWTYPE == 28);
// WTYPE_UNKNOWN is -1, so the enumeration must be able to hold a negative value.
static_assert(WTYPE_UNKNOWN == -1 && WTYPE_PANELS == 1 && WTYPE_EDITOR == 3 && WTYPE_DIALOG == 4 &&
              WTYPE_HMENU == 9);
static_assert(SCTL_CREATE == 0 && SCTL_FREE == 1 && SCTL_SET == 2 && SCTL_GET == 3 &&
              SCTL_ENUM == 4 && SCTL_DELETE == 5 && SCTL_CREATESUBKEY == 6 && SCTL_OPENSUBKEY == 7);
static_assert(FST_UNKNOWN == 0 && FST_SUBKEY == 1 && FST_QWORD == 2 && FST_STRING == 3 &&
              FST_DATA == 4);
// FSSF_ROOT and PSL_ROAMING are both 0, so a zero-initialised field selects them.
static_assert(FSSF_ROOT == 0 && PSL_ROAMING == 0 && PSL_LOCAL == 1);
static_assert(EEC_OPEN_ERROR == 0 && EEC_MODIFIED == 1 && EEC_NOT_MODIFIED == 2 &&
              EEC_LOADING_INTERRUPTED == 3);
static_assert(ECTL_GETSTRING == 0 && ECTL_GETINFO == 6 && ECTL_SETPOSITION == 7 &&
              ECTL_REDRAW == 9 && ECTL_SETTITLE == 13 && ECTL_QUIT == 19 &&
              ECTL_GETFILENAME == 33 && ECTL_GETTITLE == 38);
static_assert(FMVT_UNKNOWN == 0 && FMVT_INTEGER == 1 && FMVT_STRING == 2 && FMVT_DOUBLE == 3 &&
              FMVT_BOOLEAN == 4 && FMVT_BINARY == 5 && FMVT_POINTER == 6 && FMVT_NIL == 7 &&
              FMVT_ARRAY == 8 && FMVT_PANEL == 9 && FMVT_ERROR == 10 && FMVT_MBSTRING == 11 &&
              FMVT_NEXT == 21);
// DIF_LISTNOBOX, DIF_BTNNOCLOSE and DIF_CENTERTEXT share bit 0x40000, so a set bit cannot tell
// them apart without knowing the item type. Flags from DIF_DISABLE upward lie at bit 31 or above.
static_assert(DIF_BOXCOLOR == 0x200 && DIF_GROUP == 0x400 && DIF_LEFTTEXT == 0x800 &&
              DIF_SHOWAMPERSAND == 0x2000 && DIF_CENTERGROUP == 0x4000 &&
              DIF_NOBRACKETS == 0x8000 && DIF_SEPARATOR == 0x10000 &&
              DIF_LISTNOAMPERSAND == 0x20000 && DIF_LISTNOBOX == 0x40000 &&
              DIF_BTNNOCLOSE == 0x40000 && DIF_CENTERTEXT == 0x40000 &&
              DIF_DROPDOWNLIST == 0x100000 && DIF_LISTWRAPMODE == 0x1000000 &&
              DIF_HIDDEN == 0x10000000 && DIF_READONLY == 0x20000000 && DIF_NOFOCUS == 0x40000000 &&
              DIF_DISABLE == 0x80000000ULL && DIF_DEFAULTBUTTON == 0x100000000ULL &&
              DIF_FOCUS == 0x200000000ULL && DIF_RIGHTTEXT == 0x400000000ULL &&
              DIF_WORDWRAP == 0x800000000ULL && DIF_HOMEITEM == 0x2000000000ULL);
// The MB_ values form a field rather than separate bits. RETRYCANCEL 0x60000 equals OKCANCEL
// 0x20000 | YESNO 0x40000, so testing a single bit of them matches RETRYCANCEL as well.
static_assert(FMSG_WARNING == 1 && FMSG_ERRORTYPE == 2 && FMSG_KEEPBACKGROUND == 4 &&
              FMSG_LEFTALIGN == 8 && FMSG_ALLINONE == 0x10 && FMSG_MB_OK == 0x10000 &&
              FMSG_MB_OKCANCEL == 0x20000 && FMSG_MB_YESNO == 0x40000 &&
              FMSG_MB_RETRYCANCEL == 0x60000);
static_assert(PF_PRELOAD == 1 && PF_DISABLEPANELS == 2 && PF_EDITOR == 4 && PF_VIEWER == 8 &&
              PF_FULLCMDLINE == 0x10 && PF_DIALOG == 0x20);
static_assert(PFLAGS_REALNAMES == 0x20 && PFLAGS_PANELLEFT == 0x80 && PFLAGS_PLUGIN == 0x800 &&
              PFLAGS_VISIBLE == 0x1000 && PFLAGS_FOCUS == 0x2000 && PFLAGS_SHORTCUT == 0x8000);
static_assert(PPIF_SELECTED == 0x40000000 && PPIF_PROCESSDESCR == 0x80000000ULL);
// EF_OPENMODE_MASK selects the top four bits of the low 32. EF_OPENMODE_RELOADIFOPEN (0x40000000)
// is a value inside that field, not a free-standing flag.
static_assert(EF_NONMODAL == 1 && EF_CREATENEW == 2 && EF_ENABLE_F6 == 4 &&
              EF_DISABLEHISTORY == 8 && EF_DELETEONCLOSE == 0x10 && EF_IMMEDIATERETURN == 0x100 &&
              EF_DELETEONLYFILEONCLOSE == 0x200 && EF_LOCKED == 0x400 &&
              EF_DISABLESAVEPOS == 0x800 && EF_OPENMODE_MASK == 0xF0000000ULL &&
              EF_OPENMODE_RELOADIFOPEN == 0x40000000);
static_assert(FDLG_WARNING == 1 && FDLG_SMALLDIALOG == 2 && FDLG_NODRAWSHADOW == 4 &&
              FDLG_NODRAWPANEL == 8 && FDLG_KEEPCONSOLETITLE == 0x10 && FDLG_NONMODAL == 0x20);
static_assert(LIF_SELECTED == 0x10000 && LIF_CHECKED == 0x20000 && LIF_SEPARATOR == 0x40000 &&
              LIF_DISABLE == 0x80000 && LIF_GRAYED == 0x100000 && LIF_HIDDEN == 0x200000 &&
              LIF_DELETEUSERDATA == 0x80000000ULL);
// CP_DEFAULT is all bits set in a uintptr_t, while the named code pages use their standard Windows
// numbers.
static_assert(CP_DEFAULT == static_cast<uintptr_t>(-1) && CP_UTF16LE == 1200 && CP_UTF8 == 65001);
static_assert(KEY_EVENT == 1 && MOUSE_EVENT == 2 && WINDOW_BUFFER_SIZE_EVENT == 4 &&
              MENU_EVENT == 8 && FOCUS_EVENT == 16);
// These are the Windows console control-key state bits that KEY_EVENT_RECORD.dwControlKeyState
// carries.
static_assert(RIGHT_ALT_PRESSED == 1 && LEFT_ALT_PRESSED == 2 && RIGHT_CTRL_PRESSED == 4 &&
              LEFT_CTRL_PRESSED == 8 && SHIFT_PRESSED == 0x10 && NUMLOCK_ON == 0x20 &&
              SCROLLLOCK_ON == 0x40 && CAPSLOCK_ON == 0x80 && ENHANCED_KEY == 0x100);
// The standard Windows virtual-key codes, plus MAX_PATH 260 for fixed-size path buffers.
static_assert(VK_BACK == 8 && VK_TAB == 9 && VK_RETURN == 13 && VK_ESCAPE == 27 && VK_SPACE == 32 &&
              VK_PRIOR == 33 && VK_NEXT == 34 && VK_END == 35 && VK_HOME == 36 && VK_LEFT == 37 &&
              VK_UP == 38 && VK_RIGHT == 39 && VK_DOWN == 40 && VK_INSERT == 45 &&
              VK_DELETE == 46 && VK_F1 == 112 && VK_F12 == 123 && MAX_PATH == 260);

#undef VT_FAR3_SIZE
#undef VT_FAR3_AT
