// The options dialog and the plugin's configure request.
#include "plugin/uOptionsUI.h"

#include "framework/FarControls.h"
#include "platform/Shell.h"
#include "plugin/uHelpTopics.h"
#include "plugin/uMessages.h"
#include "plugin/uOptions.h"
#include "plugin/uPlugin.h"

namespace {

// {2b5ffebf-8cd0-4e2b-9113-c48510ea080a}
constexpr GUID OptionsDialogGuid = {
    0x2b5ffebf, 0x8cd0, 0x4e2b, {0x91, 0x13, 0xc4, 0x85, 0x10, 0xea, 0x08, 0x0a}};

// The layout rows the controls fill, between the frame's top and the separator.
constexpr int32_t DialogHeight = 17;

// The value of one hexadecimal digit of either case, or -1 for any other character, which
// ParseDialogInteger takes as a refusal of the whole text.
int HexDigit(wchar_t C) {
  if (C >= L'0' && C <= L'9')
    return C - L'0';
  if (C >= L'a' && C <= L'f')
    return C - L'a' + 10;
  if (C >= L'A' && C <= L'F')
    return C - L'A' + 10;
  return -1;
}

} // namespace

// Opened through the shell by SignUpClick, while the dialog stays open.
const wchar_t* const SignUpUrl = L"https://www.virustotal.com/gui/join-us";

// Only spaces and tabs are skipped, and only in front: a trailing blank fails the digit test, so
// "12 " gives none.
std::optional<int32_t> ParseDialogInteger(const std::wstring& Text) {
  size_t i = 0;
  while (i < Text.size() && (Text[i] == L' ' || Text[i] == L'\t'))
    ++i;
  const std::wstring Rest = Text.substr(i);
  size_t Digits = 0;
  bool Hex = false;
  // The prefix is set aside before any digit is read, so a bare "$" or "0x" is refused at the
  // check that follows.
  if (Rest.starts_with(L"0x") || Rest.starts_with(L"0X")) {
    Hex = true;
    Digits = 2;
  } else if (!Rest.empty() && (Rest[0] == L'$' || Rest[0] == L'x' || Rest[0] == L'X')) {
    Hex = true;
    Digits = 1;
  }
  if (Hex) {
    if (Digits == Rest.size())
      return std::nullopt;
    uint64_t Value = 0;
    for (size_t k = Digits; k < Rest.size(); ++k) {
      const int D = HexDigit(Rest[k]);
      if (D < 0)
        return std::nullopt;
      Value = Value * 16 + static_cast<uint64_t>(D);
      // The bound is checked after each digit, so Value never goes past 0xFFFFFFFF*16+15 and the
      // uint64_t cannot overflow.
      if (Value > 0xFFFFFFFFull)
        return std::nullopt;
    }
    // Hexadecimal spans all 32 bits, and values above 0x7FFFFFFF wrap: "0xFFFFFFFF" gives -1 and
    // "$80000000" gives INT32_MIN.
    return static_cast<int32_t>(static_cast<uint32_t>(Value));
  }
  bool Negative = false;
  size_t k = 0;
  if (!Rest.empty() && (Rest[0] == L'+' || Rest[0] == L'-')) {
    Negative = Rest[0] == L'-';
    k = 1;
  }
  if (k == Rest.size())
    return std::nullopt;
  int64_t Value = 0;
  for (; k < Rest.size(); ++k) {
    if (Rest[k] < L'0' || Rest[k] > L'9')
      return std::nullopt;
    Value = Value * 10 + (Rest[k] - L'0');
    // The bound is 2^31 rather than INT32_MAX so that "-2147483648" survives to be negated;
    // "2147483649" stops here.
    if (Value > 2147483648ll)
      return std::nullopt;
  }
  if (Negative)
    Value = -Value;
  // "2147483648" passes the loop but not this check, since only its negative fits.
  if (Value > INT32_MAX)
    return std::nullopt;
  return static_cast<int32_t>(Value);
}

TOptionsDialog::TOptionsDialog() : TOkCancelDialog(OptionsDialogGuid) {
  HelpTopic = HelpConfig;
}

// The base class's width stands, but the height is always DialogHeight.
void TOptionsDialog::AdjustSize(int32_t& Width, int32_t& Height) {
  TOkCancelDialog::AdjustSize(Width, Height);
  Height = DialogHeight;
}

void TOptionsDialog::CreateControls() {
  TOkCancelDialog::CreateControls();
  ApiKeyLabel = AddLabel(0, 0, 0, GetMessageText(MOptApiKey), laLeft);
  SignUpButton = AddButton(0, 0, GetMessageText(MOptSignUp));
  // The button is kept out of the centred button group and marked not to close the dialog.
  SignUpButton->SetCenterGroup(false);
  SignUpButton->SetNoClose(true);
  SignUpButton->OnClick = [this](TButton& Sender, bool& Handled) { SignUpClick(Sender, Handled); };
  ApiKeyEdit = AddPasswordEdit(0, 0, 0, L"");
  MaxFileSizeLabel = AddLabel(0, 0, 0, GetMessageText(MOptMaxFileSize), laLeft);
  MaxFileSizeEdit = AddEdit(0, 0, 0, L"");
  InitialScanTimeLabel = AddLabel(0, 0, 0, GetMessageText(MOptInitialScanTime), laLeft);
  InitialScanTimeEdit = AddEdit(0, 0, 0, L"");
  DelayLabel = AddLabel(0, 0, 0, GetMessageText(MOptDelayBetweenChecks), laLeft);
  DelayEdit = AddEdit(0, 0, 0, L"");
  CommandLinePrefixLabel = AddLabel(0, 0, 0, GetMessageText(MOptCommandLinePrefix), laLeft);
  CommandLinePrefixEdit = AddEdit(0, 0, 0, L"");
  UseRescanAPICheckbox = AddCheckbox(0, 0, GetMessageText(MOptUseRescanApi), false);
}

void TOptionsDialog::SetSize(int32_t Width, int32_t Height) {
  TOkCancelDialog::SetSize(Width, Height);
  PlaceControl(ApiKeyLabel);
  // The button ends where the label's row ends: "[ text ]" takes the text's length plus 4.
  const int32_t ButtonWidth = static_cast<int32_t>(SignUpButton->Text().size()) + 4;
  SignUpButton->SetBounds(ApiKeyLabel->Left() + ApiKeyLabel->Width() - ButtonWidth,
                          ApiKeyLabel->Top(), ButtonWidth, 1);
  for (TControl* Control :
       TControlList{ApiKeyEdit, MaxFileSizeLabel, MaxFileSizeEdit, InitialScanTimeLabel,
                    InitialScanTimeEdit, DelayLabel, DelayEdit, CommandLinePrefixLabel,
                    CommandLinePrefixEdit, UseRescanAPICheckbox})
    PlaceControl(Control);
}

void TOptionsDialog::Clear() {
  // The pointers are cleared once the base has dropped its controls, so none is left pointing at a
  // control that was removed.
  TOkCancelDialog::Clear();
  ApiKeyLabel = nullptr;
  SignUpButton = nullptr;
  ApiKeyEdit = nullptr;
  MaxFileSizeLabel = nullptr;
  MaxFileSizeEdit = nullptr;
  InitialScanTimeLabel = nullptr;
  InitialScanTimeEdit = nullptr;
  DelayLabel = nullptr;
  DelayEdit = nullptr;
  CommandLinePrefixLabel = nullptr;
  CommandLinePrefixEdit = nullptr;
  UseRescanAPICheckbox = nullptr;
}

// Options must have been set by the caller: it is dereferenced here without a check.
bool TOptionsDialog::Execute() {
  ApiKeyEdit->SetText(Options->GetApiKey());
  MaxFileSizeEdit->SetText(Options->GetMaxFileSizeStr());
  InitialScanTimeEdit->SetText(std::to_wstring(Options->GetInitialScanTime()));
  DelayEdit->SetText(std::to_wstring(Options->GetDelayBetweenReportChecks()));
  CommandLinePrefixEdit->SetText(Options->GetCommandLinePrefix());
  UseRescanAPICheckbox->SetChecked(Options->GetUseRescanAPI());
  FocusControl(ApiKeyEdit);

  // On Cancel nothing is copied back and Options keeps its values.
  if (!TOkCancelDialog::Execute())
    return false;

  Options->SetApiKey(ApiKeyEdit->Text());
  Options->SetMaxFileSizeStr(MaxFileSizeEdit->Text());
  // A number the dialog cannot read, such as "abc" or "1.5", leaves the current value unchanged
  // instead of failing the dialog.
  Options->SetInitialScanTime(
      ParseDialogInteger(InitialScanTimeEdit->Text()).value_or(Options->GetInitialScanTime()));
  Options->SetDelayBetweenReportChecks(
      ParseDialogInteger(DelayEdit->Text()).value_or(Options->GetDelayBetweenReportChecks()));
  // Texts are copied as typed; ValidCommandLinePrefix and ValidProxy are not consulted here.
  Options->SetCommandLinePrefix(CommandLinePrefixEdit->Text());
  Options->SetUseRescanAPI(UseRescanAPICheckbox->Checked());
  return true;
}

void TOptionsDialog::SignUpClick(TButton&, bool& Handled) {
  ShellOpenUrl(SignUpUrl);
  // Handled is set so that the click counts as dealt with here.
  Handled = true;
}

bool TPlugin::Configure(const GUID*) {
  // Reloading first makes the dialog show what the store holds now, including changes another host
  // made.
  LoadOptions();
  auto Dialog = TFarDialog::Create<TOptionsDialog>();
  Dialog->Options = &Options();
  if (!Dialog->Execute())
    return false;
  // Save writes only what changed. A value it could not store is named in its own box, and the
  // request still reports success.
  Options().Save(false);
  return true;
}
