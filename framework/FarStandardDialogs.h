// The standard dialog shapes: a framed dialog with a button row, OK/Cancel, and a search line
// over a list.
#pragma once

#include <cstdint>
#include <string>

#include "framework/FarListbox.h"

// A double frame with the plugin's title around the dialog, a separator near the bottom and a
// row of buttons below it; the dialog's own controls are stacked top-down above the separator.
class TButtonsDialog : public TFarDialog {
public:
  explicit TButtonsDialog(const GUID& Guid);

  TDoubleBox* Frame() const { return FFrame; }
  TSeparator* ButtonSeparator() const { return FButtonSeparator; }
  int32_t RowsUsed() const { return FRowsUsed; }

  virtual void BuildDialog();
  virtual void CreateControls();
  virtual void CreateButtons();
  virtual void ResetLayout();
  using TFarDialog::Columnize;
  virtual void Columnize(const TColumnWidths& Widths, const TControlList& Controls);
  void Columnize(const TColumnWidths& Widths, const TControlList& Controls, int32_t Left,
                 int32_t Top) override;

  void Clear() override;
  void GetClientBounds(int32_t& Left, int32_t& Top, int32_t& Width, int32_t& Height) override;
  void SetSize(int32_t Width, int32_t Height) override;

  // The rectangle still free for stacked controls.
  void GetLayoutArea(int32_t& Left, int32_t& Top, int32_t& Width, int32_t& Height);
  void PlaceControl(TControl* Control, int32_t IndentLeft = 0, int32_t IndentRight = 0,
                    int32_t Gap = 0, bool EvenIfHidden = false);
  void SkipRows(int32_t Count) { FRowsUsed += Count; }

protected:
  void AfterConstruction() override;

  TDoubleBox* FFrame = nullptr;
  TSeparator* FButtonSeparator = nullptr;
  int32_t FRowsUsed = 0;
};

// A buttons dialog whose row is OK (the default button) and Cancel.
class TOkCancelDialog : public TButtonsDialog {
public:
  explicit TOkCancelDialog(const GUID& Guid);

  TButton* OkButton() const { return FOkButton; }
  TButton* CancelButton() const { return FCancelButton; }

  // True exactly when the dialog was closed with the OK button.
  virtual bool Execute();

  void Clear() override;
  void SetSize(int32_t Width, int32_t Height) override;
  void CreateButtons() override;

protected:
  TButton* FOkButton = nullptr;
  TButton* FCancelButton = nullptr;
};

// An OK/Cancel dialog whose body is a search line over a list: typing filters the list, the
// arrow and page keys in the search line move through it.
class TSearchDialog : public TOkCancelDialog {
public:
  explicit TSearchDialog(const GUID& Guid);

  TLabel* SearchLabel() const { return FSearchLabel; }
  TEdit* SearchEdit() const { return FSearchEdit; }
  TListbox* List() const { return FList; }
  // The list position kept from one run to the next (-1: none yet).
  int32_t SavedItemIndex() const { return FSavedItemIndex; }

  bool Execute() override;
  void GrowList(int32_t Rows);
  void SetSearchLabelText(const std::wstring& Text);

  virtual void SearchKeyDown(TControl& Sender, WORD Key, DWORD ControlState, bool& Handled);
  virtual void ApplyFilter(const std::wstring& Filter);
  virtual bool ItemMatches(int64_t Index, const std::wstring& Filter);
  virtual void SelectionChanged(int64_t Index);

  void Clear() override;
  void SetSize(int32_t Width, int32_t Height) override;
  void CreateControls() override;

protected:
  bool DoInitDialog(intptr_t Param1, void* Param2, intptr_t& Result) override;

  TLabel* FSearchLabel = nullptr;
  TEdit* FSearchEdit = nullptr;
  TListbox* FList = nullptr;
  int32_t FSavedItemIndex = -1;
};
