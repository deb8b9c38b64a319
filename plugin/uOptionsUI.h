// TOptionsDialog: the settings in one column of labelled edit lines, with the sign-up button.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "framework/FarStandardDialogs.h"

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
  void AdjustSize(int32_t& Width, int32_t& Height) override;
  void CreateControls() override;
  virtual void SignUpClick(TButton& Sender, bool& Handled);

  TLabel* ApiKeyLabel = nullptr;
  TButton* SignUpButton = nullptr;
  // The key is a secret: the host shows it masked.
  TPasswordEdit* ApiKeyEdit = nullptr;
  TLabel* MaxFileSizeLabel = nullptr;
  TEdit* MaxFileSizeEdit = nullptr;
  TLabel* InitialScanTimeLabel = nullptr;
  TEdit* InitialScanTimeEdit = nullptr;
  TLabel* DelayLabel = nullptr;
  TEdit* DelayEdit = nullptr;
  TLabel* CommandLinePrefixLabel = nullptr;
  TEdit* CommandLinePrefixEdit = nullptr;
  TCheckbox* UseRescanAPICheckbox = nullptr;
};

// The service's page where a user signs up for an API key.
extern const wchar_t* const SignUpUrl;

// A 32-bit integer as the options dialog accepts it: leading blanks, then a signed decimal
// number or a hexadecimal one introduced by "$", "x", "X", "0x" or "0X", and nothing after it.
std::optional<int32_t> ParseDialogInteger(const std::wstring& Text);
