// The standard dialog shapes and their layout rule.
#include "framework/FarStandardDialogs.h"

#include "platform/Locale.h"

// ---------------------------------------------------------------------------------------------
// TButtonsDialog

TButtonsDialog::TButtonsDialog(const GUID& Guid) : TFarDialog(Guid) {}

// The controls are built here rather than in the constructor, where virtual calls would not reach
// a derived CreateControls or CreateButtons.
void TButtonsDialog::AfterConstruction() {
  BuildDialog();
  TFarDialog::AfterConstruction();
}

// Clear comes first so that a rebuild does not add a second set of controls. The frame and
// separator start at zero bounds, and SetSize places them. The separator is created after the body
// controls and before the buttons.
void TButtonsDialog::BuildDialog() {
  Clear();
  FFrame = AddDoubleBox(0, 0, 0, 0, StandardMessage(fsmTitle));
  CreateControls();
  FButtonSeparator = AddSeparator(0);
  CreateButtons();
}

void TButtonsDialog::CreateControls() {}

void TButtonsDialog::CreateButtons() {}

void TButtonsDialog::ResetLayout() {
  FRowsUsed = 0;
}

void TButtonsDialog::Clear() {
  TFarDialog::Clear();
  FFrame = nullptr;
  FButtonSeparator = nullptr;
}

// The client area sits inside the frame: 2 columns in on each side and 1 row down from the top and
// up from the bottom. A frame at 3,1 of width 54 and height 18 gives 5,2 with width 50 and height
// 16.
void TButtonsDialog::GetClientBounds(int32_t& Left, int32_t& Top, int32_t& Width, int32_t& Height) {
  TFarDialog::GetClientBounds(Left, Top, Width, Height);
  if (FFrame != nullptr) {
    FFrame->GetBounds(Left, Top, Width, Height);
    Left += 2;
    Top += 1;
    Width -= 4;
    Height -= 2;
  }
}

// For a dialog 60 by 20, the frame spans 3 to 56 and rows 1 to 18. The separator goes to row
// 1+20-2-3 = 16, which leaves row 17 for the buttons. ResetLayout then restarts stacking, so
// controls are placed after this call.
void TButtonsDialog::SetSize(int32_t Width, int32_t Height) {
  TFarDialog::SetSize(Width, Height);
  if (FFrame != nullptr) {
    FFrame->SetLeft(3);
    FFrame->SetWidth(Width - 6);
    FFrame->SetTop(1);
    FFrame->SetHeight(Height - 2);
    if (FButtonSeparator != nullptr)
      FButtonSeparator->SetTop(FFrame->Top() + FFrame->Height() - 3);
  }
  ResetLayout();
}

// With the frame at height 18 and the separator at row 16, the client rows 2 to 17 lose 2 rows.
// The area then ends at row 15, just above the separator.
void TButtonsDialog::GetLayoutArea(int32_t& Left, int32_t& Top, int32_t& Width, int32_t& Height) {
  GetClientBounds(Left, Top, Width, Height);
  Top += FRowsUsed;
  Height -= FRowsUsed;
  // The rows from the separator down to the frame's bottom belong to the button row.
  if (FFrame != nullptr && FButtonSeparator != nullptr)
    Height -= FFrame->Height() - FButtonSeparator->Top();
}

// The control is offered the whole remaining area less Gap, and the rows consumed are whatever
// height it then reports. A hidden control is positioned but takes no rows unless EvenIfHidden is
// set.
void TButtonsDialog::PlaceControl(TControl* Control, int32_t IndentLeft, int32_t IndentRight,
                                  int32_t Gap, bool EvenIfHidden) {
  int32_t left = 0, top = 0, width = 0, height = 0;
  GetLayoutArea(left, top, width, height);
  Control->SetBounds(left + IndentLeft, top, width - IndentLeft - IndentRight, height - Gap);
  if (!EvenIfHidden && !Control->Visible())
    return;
  FRowsUsed += Control->Height() + Gap;
}

void TButtonsDialog::Columnize(const TColumnWidths& Widths, const TControlList& Controls) {
  int32_t left = 0, top = 0, width = 0, height = 0;
  GetLayoutArea(left, top, width, height);
  TFarDialog::Columnize(Widths, Controls, left);
}

// Entries past the number of controls are ignored. Take an area from 5 with width 50, Left 5 and
// widths {10,-1,-1}: free is 40, so each automatic column gets 20. The division truncates, so a
// free width of 41 leaves one column unused. When every width is fixed, no division happens.
void TButtonsDialog::Columnize(const TColumnWidths& Widths, const TControlList& Controls,
                               int32_t Left, int32_t Top) {
  if (Widths.size() < Controls.size())
    throw EFarError(L"Invalid TFarDialog.Columnize call");
  int32_t areaLeft = 0, areaTop = 0, areaWidth = 0, areaHeight = 0;
  GetLayoutArea(areaLeft, areaTop, areaWidth, areaHeight);
  // Automatic columns share what is left of the row from Left to the area's right edge.
  int32_t free = areaLeft + areaWidth - Left;
  int32_t automatic = 0;
  TColumnWidths widths(Widths.begin(), Widths.begin() + static_cast<ptrdiff_t>(Controls.size()));
  for (int32_t w : widths) {
    if (w >= 0)
      free -= w;
    else
      ++automatic;
  }
  for (int32_t& w : widths)
    if (w < 0)
      w = free / automatic;
  TFarDialog::Columnize(widths, Controls, Left, Top);
}

// ---------------------------------------------------------------------------------------------
// TOkCancelDialog

TOkCancelDialog::TOkCancelDialog(const GUID& Guid) : TButtonsDialog(Guid) {}

// Run's own answer must be true, and the button it reports must be the OK button; Esc or Cancel
// gives false.
bool TOkCancelDialog::Execute() {
  TButton* button = nullptr;
  return Run(button) && button != nullptr && button == FOkButton;
}

void TOkCancelDialog::Clear() {
  TButtonsDialog::Clear();
  FOkButton = nullptr;
  FCancelButton = nullptr;
}

void TOkCancelDialog::SetSize(int32_t Width, int32_t Height) {
  TButtonsDialog::SetSize(Width, Height);
  // The buttons go on the row just below the separator, and Cancel shares OK's row. Their columns
  // are not set here.
  if (FOkButton != nullptr && FButtonSeparator != nullptr) {
    FOkButton->SetTop(FButtonSeparator->Top() + 1);
    if (FCancelButton != nullptr)
      FCancelButton->SetTop(FOkButton->Top());
  }
}

void TOkCancelDialog::CreateButtons() {
  TButtonsDialog::CreateButtons();
  FOkButton = AddButton(0, 0, StandardMessage(fsmOK));
  FOkButton->SetDefault(true);
  FCancelButton = AddButton(0, 0, StandardMessage(fsmCancel));
}

// ---------------------------------------------------------------------------------------------
// TSearchDialog

TSearchDialog::TSearchDialog(const GUID& Guid) : TOkCancelDialog(Guid) {}

void TSearchDialog::CreateControls() {
  TOkCancelDialog::CreateControls();
  // The filter is applied again on every change to the search line, and the handlers capture this,
  // so they assume the dialog outlives its controls.
  FSearchLabel = AddLabel(0, 0, 0, L"Search text:", laLeft);
  FSearchEdit = AddEdit(0, 0, 0, std::wstring());
  FSearchEdit->OnChange = [this](TCustomEdit&, bool&) { ApplyFilter(FSearchEdit->Text()); };
  FSearchEdit->OnKeyDown = [this](TControl& Sender, WORD Key, DWORD ControlState, bool& Handled) {
    SearchKeyDown(Sender, Key, ControlState, Handled);
  };
  FList = AddListbox(0, 0, 0, 0, L"Values");
  FList->OnChange = [this](TListbox&, int64_t NewIndex, bool&) { SelectionChanged(NewIndex); };
}

void TSearchDialog::Clear() {
  TOkCancelDialog::Clear();
  FSearchLabel = nullptr;
  FSearchEdit = nullptr;
  FList = nullptr;
}

void TSearchDialog::SetSize(int32_t Width, int32_t Height) {
  TOkCancelDialog::SetSize(Width, Height);
  // This order stacks the label, the edit and the list top-down, starting from the row count that
  // the base SetSize just reset.
  PlaceControl(FSearchLabel);
  PlaceControl(FSearchEdit);
  PlaceControl(FList);
}

bool TSearchDialog::DoInitDialog(intptr_t Param1, void* Param2, intptr_t& Result) {
  TOkCancelDialog::DoInitDialog(Param1, Param2, Result);
  // A dialog shown again keeps what its search line holds: the rows it shows must agree. The
  // cursor goes on after the filter, as hiding the current row would move it.
  ApplyFilter(FSearchEdit->Text());
  const TListItems& Items = FList->Items();
  // The saved position is restored when it is -1, or when it is still in range and its row
  // survived the filter. Otherwise the list keeps the position that filtering left.
  if (FSavedItemIndex < 0 ||
      (FSavedItemIndex < Items.Count() && Items.GetItem(FSavedItemIndex).Visible()))
    FList->SetItemIndex(FSavedItemIndex);
  SelectionChanged(FList->ItemIndex());
  return true;
}

bool TSearchDialog::Execute() {
  if (!TOkCancelDialog::Execute())
    return false;
  // The position is kept only on OK, so a cancelled run leaves the previous saved index.
  FSavedItemIndex = static_cast<int32_t>(FList->ItemIndex());
  return true;
}

void TSearchDialog::GrowList(int32_t Rows) {
  FList->SetHeight(FList->Height() + Rows);
  // Advancing the rows keeps later placed controls below the grown list.
  SkipRows(Rows);
}

void TSearchDialog::SetSearchLabelText(const std::wstring& Text) {
  FSearchLabel->SetText(Text);
}

void TSearchDialog::SearchKeyDown(TControl&, WORD Key, DWORD ControlState, bool& Handled) {
  constexpr DWORD modifiers =
      RIGHT_ALT_PRESSED | LEFT_ALT_PRESSED | RIGHT_CTRL_PRESSED | LEFT_CTRL_PRESSED | SHIFT_PRESSED;
  // Keys with any modifier, or keys another handler already took, stay with the edit.
  if (Handled || (ControlState & modifiers) != 0)
    return;
  // A page is the list's height less its two frame rows and one row of overlap.
  switch (Key) {
  case VK_PRIOR:
    // For a list of height 12 this moves 9 rows up.
    FList->MoveSelection(3 - FList->Height(), true);
    break;
  case VK_NEXT:
    FList->MoveSelection(FList->Height() - 3, true);
    break;
  case VK_UP:
    FList->MoveSelection(-1, true);
    break;
  case VK_DOWN:
    FList->MoveSelection(1, true);
    break;
  default:
    return;
  }
  Handled = true;
}

void TSearchDialog::ApplyFilter(const std::wstring& Filter) {
  FList->BeginUpdate();
  // EndUpdate is called on both paths, so an exception from ItemMatches cannot leave the list
  // stuck in an update.
  try {
    TListItems& items = FList->Items();
    // Only the items whose visibility changes are written: the list then tells the host about
    // those alone.
    for (int64_t i = 0; i < items.Count(); ++i) {
      TListItem& item = items.GetItem(i);
      const bool visible = ItemMatches(i, Filter);
      if (item.Visible() != visible)
        item.SetVisible(visible);
    }
  } catch (...) {
    FList->EndUpdate();
    throw;
  }
  FList->EndUpdate();
}

bool TSearchDialog::ItemMatches(int64_t Index, const std::wstring& Filter) {
  if (Filter.empty())
    return true;
  // The match is a case-insensitive substring test through the locale's upper case, and an empty
  // filter matches every item.
  const std::wstring text = LocaleUpperCase(FList->Items().GetItem(Index).Text());
  return text.find(LocaleUpperCase(Filter)) != std::wstring::npos;
}

// This is an empty hook called on init and on each list change, for derived dialogs to override.
void TSearchDialog::SelectionChanged(int64_t) {}
