// One dialog of the stand-in host: its items as the host keeps them, its messages, its keys and
// its picture on the cell screen.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/far3/Far3.h"
#include "standin/host/CellScreen.h"

// What a dialog needs from the host around it.
struct DialogServices {
  // The screen dialogs draw into.
  std::function<CellScreen&()> Screen;
  // The next key of the current key source; false when it has run out.
  std::function<bool(INPUT_RECORD&)> NextKey;
  // A transcript step: the screen as it is now, with what happened.
  std::function<void(const std::wstring& What)> Step;
  // F1: the help topic (the plugin's own, or ":Topic" of the host) until the user closes it.
  std::function<void(const std::wstring& Topic)> ShowHelp;
  // The dialog has been drawn in its own loop: the console title shows its title text.
  std::function<void(const std::wstring& Text)> ShowTitle;
};

struct DialogListEntry {
  LISTITEMFLAGS Flags = 0;
  std::wstring Text;
  intptr_t UserData = 0;
};

// An item as the host keeps it: copied from the plugin's array at DialogInit, texts included.
struct DialogItemState {
  FARDIALOGITEMTYPES Type = DI_TEXT;
  intptr_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  intptr_t Selected = 0;
  FARDIALOGITEMFLAGS Flags = 0;
  std::wstring Data;
  size_t MaxLength = 0;
  intptr_t UserData = 0;
  // The plugin's list record as given to DialogInit; its items are copied when the dialog
  // first runs.
  const FarList* InitialList = nullptr;
  std::vector<DialogListEntry> List;
  intptr_t ListPos = -1;
  intptr_t ListTop = 0;
  bool Unchanged = true;
  size_t Cursor = 0;

  bool Hidden() const { return (Flags & DIF_HIDDEN) != 0; }
  bool Disabled() const { return (Flags & DIF_DISABLE) != 0; }
};

class HostDialog {
public:
  HostDialog(DialogServices Services, intptr_t X1, intptr_t Y1, intptr_t X2, intptr_t Y2,
             const FarDialogItem* Items, size_t ItemsNumber, FARWINDOWPROC Proc, void* Param);

  // Runs the dialog until it closes; the item number that closed it, or -1.
  intptr_t Run();
  intptr_t SendMessage(intptr_t Msg, intptr_t Param1, void* Param2);
  intptr_t DefaultProc(intptr_t Msg, intptr_t Param1, void* Param2);
  // The console got a new size: the dialog hears of it and is drawn again.
  void ConsoleResized(int Width, int Height);
  // The HelpTopic of DialogInit, offered to the dialog procedure (DN_HELP) on F1.
  void SetHelpTopic(std::wstring Topic) { FHelpTopic = std::move(Topic); }

  // For tests and the transcript: state as the host holds it.
  const std::vector<DialogItemState>& Items() const { return FItems; }
  intptr_t Focus() const { return FFocus; }
  bool Running() const { return FRunning; }
  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // Draws the dialog on the screen (unless redraw is locked).
  void Draw();
  // The text the host puts in the console title for this dialog: the first label or frame
  // title that is not blank (far/dialog.cpp).
  std::wstring TitleText() const;

private:
  intptr_t Notify(intptr_t Msg, intptr_t Param1, void* Param2);
  bool ValidItem(intptr_t Index) const;
  bool Focusable(intptr_t Index) const;
  void CopyLists();
  // Replaces an item's entries with a copy of the plugin's list, the position on the first
  // selected entry that can hold it.
  void FillList(DialogItemState& Item, const FarList& List);
  void ChooseInitialFocus();
  void Place(intptr_t X1, intptr_t Y1, intptr_t X2, intptr_t Y2);
  void Center();
  bool ChangeFocus(intptr_t NewFocus);
  void MoveFocus(int Step);
  bool TryClose(intptr_t ItemId);
  void Click(intptr_t Index);
  void ToggleCheck(intptr_t Index);
  void HandleKey(const INPUT_RECORD& Record);
  void Help();
  bool HandleEditKey(intptr_t Index, const KEY_EVENT_RECORD& Key);
  bool HandleListKey(intptr_t Index, const KEY_EVENT_RECORD& Key);
  bool HandleHotkey(wchar_t Char);
  void EditChanged(intptr_t Index);
  intptr_t DefaultButton() const;
  intptr_t VisibleRows(const DialogItemState& Item) const;
  // A list position moved to a selectable entry (visible and enabled) near Position.
  intptr_t NearestSelectable(const DialogItemState& Item, intptr_t Position, int Direction) const;
  intptr_t SetListPos(intptr_t Index, intptr_t Position, bool Notify);
  void ScrollToPos(DialogItemState& Item);
  void LayoutCenterGroups();
  intptr_t GetItemData(intptr_t Index, FarGetDialogItem* Request) const;
  intptr_t SetItemData(intptr_t Index, const FarDialogItem* Item);
  // DM_ENABLE and DM_SHOWITEM: Wanted 1 switches the item on (clears OffFlag), 0 off, anything
  // else only asks. The answer is whether it was on; focus leaves an item that can't hold it.
  intptr_t SwitchItem(intptr_t Index, FARDIALOGITEMFLAGS OffFlag, intptr_t Wanted);
  void DrawItem(intptr_t Index);
  // Draws the dialog in its own loop, and shows its title as the host does after each draw.
  void DrawAndShowTitle();

  DialogServices FServices;
  std::vector<DialogItemState> FItems;
  FARWINDOWPROC FProc;
  void* FParam;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  bool FCentered = false;
  bool FListsCopied = false;
  bool FRunning = false;
  bool FClosing = false;
  intptr_t FExitCode = -1;
  intptr_t FFocus = -1;
  int FRedrawLock = 0;
  std::wstring FHelpTopic;
};
