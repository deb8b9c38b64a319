// TOptionsDialog: the settings table as labelled lines and radio rows, checked before the dialog
// closes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/FarStandardDialogs.h"
#include "plugin/uSettingTable.h"

class TOptions;

class TOptionsDialog : public TOkCancelDialog {
public:
  TOptionsDialog();

  // The settings being edited; set by the caller before Execute, not owned.
  TOptions* Options = nullptr;

  // Fills the controls from Options, runs the dialog and, on OK, copies them back.
  bool Execute() override;

  void Clear() override;
  void SetSize(int32_t Width, int32_t Height) override;
  // As wide as the host window less 4 (at most the 76 columns of an 80-column window, at least
  // what the longest row needs, up to the whole window) and as high as its rows.
  void AdjustSize(int32_t& Width, int32_t& Height) override;
  void CreateControls() override;
  bool DialogProc(intptr_t Msg, intptr_t Param1, void* Param2, intptr_t& Result) override;
  virtual void SignUpClick(TButton& Sender, bool& Handled);
  // The first control whose value cannot be saved, once the user has been told why; none when
  // every value is acceptable.
  TControl* Validate();

  // One row of the dialog per row of the settings table, in its order (Tab visits them so).
  struct TRow {
    const TSettingDef* Setting = nullptr;
    // The label before the control; none for a check box, which carries its own text.
    TLabel* Label = nullptr;
    // The edit line (masked for a secret) or the check box; none for a choice.
    TControl* Control = nullptr;
    std::vector<TRadioButton*> Radios;
    TButton* Button = nullptr;
    // The row's note, one label per line at the dialog's width.
    std::vector<TLabel*> NoteLabels;
  };
  std::vector<TRow> Rows;

private:
  // Lays the rows out from Top in a client area Width columns wide (only counts them when
  // Place is false) and returns the rows used.
  int32_t Arrange(int32_t Left, int32_t Top, int32_t Width, bool Place);
  // The client width below which some row would not fit.
  int32_t RequiredClientWidth() const;
};

// The service's page where a user signs up for an API key.
extern const wchar_t* const SignUpUrl;

// A 32-bit integer as the options dialog accepts it: leading blanks, then a signed decimal
// number or a hexadecimal one introduced by "$", "x", "X", "0x" or "0X", and nothing after it.
std::optional<int32_t> ParseDialogInteger(const std::wstring& Text);
