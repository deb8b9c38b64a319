// The options dialog, its layout and checks, and the plugin's configure request.
#include "plugin/ui/uOptionsUI.h"

#include <algorithm>

#include "framework/FarControls.h"
#include "platform/Format.h"
#include "platform/Shell.h"
#include "plugin/uHelpTopics.h"
#include "plugin/uMessages.h"
#include "plugin/uOptions.h"
#include "plugin/uPlugin.h"

namespace {

// {2b5ffebf-8cd0-4e2b-9113-c48510ea080a}
constexpr GUID OptionsDialogGuid = {
    0x2b5ffebf, 0x8cd0, 0x4e2b, {0x91, 0x13, 0xc4, 0x85, 0x10, 0xea, 0x08, 0x0a}};

// The dialog's width at most: wider windows would only spread a label and its line apart.
constexpr int32_t MaxDialogWidth = 76;
// Columns of the dialog outside its client area: the margin, the frame and a blank each side.
constexpr int32_t OuterColumns = 10;
// Rows outside the layout area: margin and frame above and below, the separator, the buttons.
constexpr int32_t OuterRows = 6;
// The edit lines of the numbers and the prefix, at the right end of their label's row.
constexpr int32_t ShortEditWidth = 8;
// The API key and proxy lines take what their row leaves, but never less than this.
constexpr int32_t MinLongEditWidth = 10;
constexpr int32_t RadioGap = 2;
constexpr size_t PrivacyLines = 3;

// The columns the host draws for a control: its text less the hotkey marker, and for buttons,
// check boxes and radio buttons the brackets or marks before it.
int32_t FaceWidth(const TFarDialog::TControl& Control) {
  const std::wstring Text = Control.Text();
  int32_t Width = static_cast<int32_t>(Text.size());
  if ((Control.Flags() & DIF_SHOWAMPERSAND) == 0 && Text.find(L'&') != std::wstring::npos)
    --Width;
  const FARDIALOGITEMTYPES Type = Control.ItemType();
  if (Type == DI_BUTTON || Type == DI_CHECKBOX || Type == DI_RADIOBUTTON)
    Width += 4;
  return Width;
}

void SetHidden(TFarDialog::TControl& Control, bool Hidden) {
  Control.SetFlags(TFarDialog::TControl::ChangeFlags(Control.Flags(), DIF_HIDDEN, Hidden, 0));
}

// Text cut at blanks into lines of at most Width columns; a longer word stands alone.
std::vector<std::wstring> WrapWords(const std::wstring& Text, int32_t Width) {
  std::vector<std::wstring> Lines;
  std::wstring Line;
  size_t i = 0;
  while (i < Text.size()) {
    while (i < Text.size() && Text[i] == L' ')
      ++i;
    const size_t End = std::min(Text.find(L' ', i), Text.size());
    if (End == i)
      break;
    const std::wstring Word = Text.substr(i, End - i);
    i = End;
    if (!Line.empty() && static_cast<int32_t>(Line.size() + 1 + Word.size()) > Width) {
      Lines.push_back(Line);
      Line.clear();
    }
    Line += (Line.empty() ? L"" : L" ") + Word;
  }
  if (!Line.empty())
    Lines.push_back(Line);
  return Lines;
}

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

const wchar_t* const SignUpUrl = L"https://www.virustotal.com/gui/join-us";

std::optional<int32_t> ParseDialogInteger(const std::wstring& Text) {
  size_t i = 0;
  while (i < Text.size() && (Text[i] == L' ' || Text[i] == L'\t'))
    ++i;
  const std::wstring Rest = Text.substr(i);
  size_t Digits = 0;
  bool Hex = false;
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
      if (Value > 0xFFFFFFFFull)
        return std::nullopt;
    }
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
    if (Value > 2147483648ll)
      return std::nullopt;
  }
  if (Negative)
    Value = -Value;
  if (Value > INT32_MAX)
    return std::nullopt;
  return static_cast<int32_t>(Value);
}

TOptionsDialog::TOptionsDialog() : TOkCancelDialog(OptionsDialogGuid) {
  HelpTopic = HelpConfig;
}

void TOptionsDialog::CreateControls() {
  TOkCancelDialog::CreateControls();
  // Made in the order Tab visits them: row by row, left to right.
  ApiKeyLabel = AddLabel(0, 0, 0, GetMessageText(MOptApiKey), laLeft);
  ApiKeyEdit = AddPasswordEdit(0, 0, 0, L"");
  SignUpButton = AddButton(0, 0, GetMessageText(MOptSignUp));
  SignUpButton->SetCenterGroup(false);
  SignUpButton->SetNoClose(true);
  SignUpButton->OnClick = [this](TButton& Sender, bool& Handled) { SignUpClick(Sender, Handled); };
  MaxFileSizeLabel = AddLabel(0, 0, 0, GetMessageText(MOptMaxFileSize), laLeft);
  MaxFileSizeEdit = AddEdit(0, 0, 0, L"");
  InitialScanTimeLabel = AddLabel(0, 0, 0, GetMessageText(MOptInitialScanTime), laLeft);
  InitialScanTimeEdit = AddEdit(0, 0, 0, L"");
  DelayLabel = AddLabel(0, 0, 0, GetMessageText(MOptDelayBetweenChecks), laLeft);
  DelayEdit = AddEdit(0, 0, 0, L"");
  RequestsPerMinuteLabel = AddLabel(0, 0, 0, GetMessageText(MOptRequestsPerMinute), laLeft);
  RequestsPerMinuteEdit = AddEdit(0, 0, 0, L"");
  CacheHoursLabel = AddLabel(0, 0, 0, GetMessageText(MOptCacheHours), laLeft);
  CacheHoursEdit = AddEdit(0, 0, 0, L"");
  MaxWaitMinutesLabel = AddLabel(0, 0, 0, GetMessageText(MOptMaxWaitMinutes), laLeft);
  MaxWaitMinutesEdit = AddEdit(0, 0, 0, L"");
  CommandLinePrefixLabel = AddLabel(0, 0, 0, GetMessageText(MOptCommandLinePrefix), laLeft);
  CommandLinePrefixEdit = AddEdit(0, 0, 0, L"");
  ProxyLabel = AddLabel(0, 0, 0, GetMessageText(MOptProxy), laLeft);
  ProxyEdit = AddEdit(0, 0, 0, L"");
  UseRescanAPICheckbox = AddCheckbox(0, 0, GetMessageText(MOptUseRescanApi), false);
  ApiVersionLabel = AddLabel(0, 0, 0, GetMessageText(MOptApiVersion), laLeft);
  ApiVersion2Radio = AddRadioButton(0, 0, GetMessageText(MOptApiVersion2), true);
  ApiVersion2Radio->SetFlags(ApiVersion2Radio->Flags() | DIF_GROUP);
  ApiVersion3Radio = AddRadioButton(0, 0, GetMessageText(MOptApiVersion3), false);
  UploadPolicyLabel = AddLabel(0, 0, 0, GetMessageText(MOptUploadPolicy), laLeft);
  UploadAutomaticRadio = AddRadioButton(0, 0, GetMessageText(MOptUploadAutomatic), true);
  UploadAutomaticRadio->SetFlags(UploadAutomaticRadio->Flags() | DIF_GROUP);
  UploadAskRadio = AddRadioButton(0, 0, GetMessageText(MOptUploadAsk), false);
  UploadNeverRadio = AddRadioButton(0, 0, GetMessageText(MOptUploadNever), false);
  PrivacyLabels.clear();
  for (size_t i = 0; i < PrivacyLines; ++i)
    PrivacyLabels.push_back(AddLabel(0, 0, 0, L"", laLeft));
}

int32_t TOptionsDialog::RequiredClientWidth() const {
  int32_t Width = FaceWidth(*ApiKeyLabel) + 1 + MinLongEditWidth + 1 + FaceWidth(*SignUpButton);
  for (const TLabel* Label :
       {MaxFileSizeLabel, InitialScanTimeLabel, DelayLabel, RequestsPerMinuteLabel, CacheHoursLabel,
        MaxWaitMinutesLabel, CommandLinePrefixLabel})
    Width = std::max(Width, FaceWidth(*Label) + 1 + ShortEditWidth);
  Width = std::max(Width, FaceWidth(*ProxyLabel) + 1 + MinLongEditWidth);
  Width = std::max(Width, FaceWidth(*UseRescanAPICheckbox));
  Width = std::max(Width, FaceWidth(*ApiVersionLabel) + RadioGap + FaceWidth(*ApiVersion2Radio) +
                              RadioGap + FaceWidth(*ApiVersion3Radio));
  Width = std::max(Width, FaceWidth(*UploadPolicyLabel));
  Width = std::max(Width, FaceWidth(*UploadAutomaticRadio) + RadioGap + FaceWidth(*UploadAskRadio) +
                              RadioGap + FaceWidth(*UploadNeverRadio));
  return Width;
}

int32_t TOptionsDialog::Arrange(int32_t Left, int32_t Top, int32_t Width, bool Place) {
  int32_t Row = Top;
  const auto Put = [Place](TControl* Control, int32_t X, int32_t Y, int32_t W) {
    if (Place)
      Control->SetBounds(X, Y, W, 1);
  };
  // Controls side by side from the left, each as wide as the host draws it.
  const auto Line = [&](std::initializer_list<TControl*> Controls) {
    int32_t X = Left;
    for (TControl* Control : Controls) {
      Put(Control, X, Row, FaceWidth(*Control));
      X += FaceWidth(*Control) + RadioGap;
    }
    ++Row;
  };
  // A label and its short edit line at the row's right end.
  const auto Labelled = [&](TLabel* Label, TEdit* Edit) {
    Put(Label, Left, Row, Width - ShortEditWidth - 1);
    Put(Edit, Left + Width - ShortEditWidth, Row, ShortEditWidth);
    ++Row;
  };

  const int32_t KeyLabelWidth = FaceWidth(*ApiKeyLabel);
  const int32_t ButtonWidth = FaceWidth(*SignUpButton);
  Put(ApiKeyLabel, Left, Row, KeyLabelWidth);
  Put(ApiKeyEdit, Left + KeyLabelWidth + 1, Row, Width - KeyLabelWidth - ButtonWidth - 2);
  Put(SignUpButton, Left + Width - ButtonWidth, Row, ButtonWidth);
  ++Row;
  Labelled(MaxFileSizeLabel, MaxFileSizeEdit);
  Labelled(InitialScanTimeLabel, InitialScanTimeEdit);
  Labelled(DelayLabel, DelayEdit);
  Labelled(RequestsPerMinuteLabel, RequestsPerMinuteEdit);
  Labelled(CacheHoursLabel, CacheHoursEdit);
  Labelled(MaxWaitMinutesLabel, MaxWaitMinutesEdit);
  Labelled(CommandLinePrefixLabel, CommandLinePrefixEdit);
  const int32_t ProxyLabelWidth = FaceWidth(*ProxyLabel);
  Put(ProxyLabel, Left, Row, ProxyLabelWidth);
  Put(ProxyEdit, Left + ProxyLabelWidth + 1, Row, Width - ProxyLabelWidth - 1);
  ++Row;
  Line({UseRescanAPICheckbox});
  Line({ApiVersionLabel, ApiVersion2Radio, ApiVersion3Radio});
  Line({UploadPolicyLabel});
  Line({UploadAutomaticRadio, UploadAskRadio, UploadNeverRadio});

  std::vector<std::wstring> Privacy = WrapWords(GetMessageText(MOptUploadPrivacy), Width);
  // More lines than labels (a window too narrow for any layout): the last label takes the rest.
  while (Privacy.size() > PrivacyLabels.size()) {
    Privacy[Privacy.size() - 2] += L" " + Privacy.back();
    Privacy.pop_back();
  }
  for (size_t i = 0; i < PrivacyLabels.size(); ++i) {
    TLabel* Label = PrivacyLabels[i];
    const bool Used = i < Privacy.size();
    if (Place) {
      Label->SetText(Used ? Privacy[i] : std::wstring());
      SetHidden(*Label, !Used);
      Put(Label, Left, Used ? Row : Top, Width);
    }
    if (Used)
      ++Row;
  }
  return Row - Top;
}

void TOptionsDialog::AdjustSize(int32_t& Width, int32_t& Height) {
  const int32_t WindowWidth = Width;
  TOkCancelDialog::AdjustSize(Width, Height);
  Width = std::min(Width, MaxDialogWidth);
  const int32_t Needed = RequiredClientWidth() + OuterColumns;
  if (Width < Needed)
    Width = std::min(Needed, WindowWidth);
  Height = Arrange(0, 0, Width - OuterColumns, false) + OuterRows;
}

void TOptionsDialog::SetSize(int32_t Width, int32_t Height) {
  TOkCancelDialog::SetSize(Width, Height);
  int32_t Left = 0, Top = 0, ClientWidth = 0, ClientHeight = 0;
  GetLayoutArea(Left, Top, ClientWidth, ClientHeight);
  SkipRows(Arrange(Left, Top, ClientWidth, true));
}

void TOptionsDialog::Clear() {
  TOkCancelDialog::Clear();
  ApiKeyLabel = nullptr;
  ApiKeyEdit = nullptr;
  SignUpButton = nullptr;
  MaxFileSizeLabel = nullptr;
  MaxFileSizeEdit = nullptr;
  InitialScanTimeLabel = nullptr;
  InitialScanTimeEdit = nullptr;
  DelayLabel = nullptr;
  DelayEdit = nullptr;
  RequestsPerMinuteLabel = nullptr;
  RequestsPerMinuteEdit = nullptr;
  CacheHoursLabel = nullptr;
  CacheHoursEdit = nullptr;
  MaxWaitMinutesLabel = nullptr;
  MaxWaitMinutesEdit = nullptr;
  CommandLinePrefixLabel = nullptr;
  CommandLinePrefixEdit = nullptr;
  ProxyLabel = nullptr;
  ProxyEdit = nullptr;
  UseRescanAPICheckbox = nullptr;
  ApiVersionLabel = nullptr;
  ApiVersion2Radio = nullptr;
  ApiVersion3Radio = nullptr;
  UploadPolicyLabel = nullptr;
  UploadAutomaticRadio = nullptr;
  UploadAskRadio = nullptr;
  UploadNeverRadio = nullptr;
  PrivacyLabels.clear();
}

TFarDialog::TControl* TOptionsDialog::Validate() {
  // The box is titled with the field's label, so the user knows which line to correct.
  const auto Refuse = [](TLabel* Label, TControl* Control, std::vector<std::wstring> Lines) {
    Lines.insert(Lines.begin(), SettingName(Label->Text()));
    Lines.push_back(GetMessageText(MOK));
    Message(Lines, FMSG_WARNING, 1, HelpConfig);
    return Control;
  };
  TOptions::TSizeError SizeError;
  TOptions::ParseFileSize(MaxFileSizeEdit->Text(), SizeError);
  if (SizeError.Message >= 0)
    return Refuse(MaxFileSizeLabel, MaxFileSizeEdit, TOptions::SizeErrorLines(SizeError));

  struct TRange {
    TLabel* Label;
    TEdit* Edit;
    int32_t Low, High;
  };
  for (const TRange& Range : {
           TRange{InitialScanTimeLabel, InitialScanTimeEdit, TOptions::MinInitialScanSeconds,
                  TOptions::MaxWaitSeconds},
           TRange{DelayLabel, DelayEdit, TOptions::MinWaitSeconds, TOptions::MaxWaitSeconds},
           TRange{RequestsPerMinuteLabel, RequestsPerMinuteEdit, 0, TOptions::MaxRequestsPerMinute},
           TRange{CacheHoursLabel, CacheHoursEdit, 0, TOptions::MaxCacheHours},
           TRange{MaxWaitMinutesLabel, MaxWaitMinutesEdit, 0, TOptions::MaxMaxWaitMinutes},
       }) {
    const std::optional<int32_t> Value = ParseDialogInteger(Range.Edit->Text());
    if (!Value || *Value < Range.Low || *Value > Range.High)
      return Refuse(Range.Label, Range.Edit,
                    {FormatText(GetMessageText(MOptNumberRange), Range.Low, Range.High)});
  }
  if (!TOptions::ValidCommandLinePrefix(CommandLinePrefixEdit->Text()))
    return Refuse(CommandLinePrefixLabel, CommandLinePrefixEdit, {GetMessageText(MOptBadPrefix)});
  if (!TOptions::ValidProxy(ProxyEdit->Text()))
    return Refuse(ProxyLabel, ProxyEdit, {GetMessageText(MOptBadProxy)});
  return nullptr;
}

bool TOptionsDialog::DialogProc(intptr_t Msg, intptr_t Param1, void* Param2, intptr_t& Result) {
  // Only OK is checked: Cancel and Esc leave with nothing saved, whatever was typed.
  if (Msg == DN_CLOSE && OkButton() != nullptr && Param1 == OkButton()->Index()) {
    if (TControl* Wrong = Validate()) {
      // Focus alone, not the item rewritten: the host would reset the line's caret.
      SendMessage(DM_SETFOCUS, Wrong->Index(), nullptr);
      Result = 0;
      return true;
    }
  }
  return TOkCancelDialog::DialogProc(Msg, Param1, Param2, Result);
}

bool TOptionsDialog::Execute() {
  ApiKeyEdit->SetText(Options->GetApiKey());
  MaxFileSizeEdit->SetText(Options->GetMaxFileSizeStr());
  InitialScanTimeEdit->SetText(std::to_wstring(Options->GetInitialScanTime()));
  DelayEdit->SetText(std::to_wstring(Options->GetDelayBetweenReportChecks()));
  RequestsPerMinuteEdit->SetText(std::to_wstring(Options->GetRequestsPerMinute()));
  CacheHoursEdit->SetText(std::to_wstring(Options->GetCacheHours()));
  MaxWaitMinutesEdit->SetText(std::to_wstring(Options->GetMaxWaitMinutes()));
  CommandLinePrefixEdit->SetText(Options->GetCommandLinePrefix());
  ProxyEdit->SetText(Options->GetProxy());
  UseRescanAPICheckbox->SetChecked(Options->GetUseRescanAPI());
  ApiVersion2Radio->SetChecked(Options->GetApiVersion() != 3);
  ApiVersion3Radio->SetChecked(Options->GetApiVersion() == 3);
  const int32_t Policy = Options->GetUploadPolicy();
  UploadAutomaticRadio->SetChecked(Policy != TOptions::upAsk && Policy != TOptions::upNever);
  UploadAskRadio->SetChecked(Policy == TOptions::upAsk);
  UploadNeverRadio->SetChecked(Policy == TOptions::upNever);
  FocusControl(ApiKeyEdit);

  if (!TOkCancelDialog::Execute())
    return false;

  // OK closes only once Validate has accepted every line, so each parses here.
  Options->SetApiKey(ApiKeyEdit->Text());
  Options->SetMaxFileSizeStr(MaxFileSizeEdit->Text());
  Options->SetInitialScanTime(
      ParseDialogInteger(InitialScanTimeEdit->Text()).value_or(Options->GetInitialScanTime()));
  Options->SetDelayBetweenReportChecks(
      ParseDialogInteger(DelayEdit->Text()).value_or(Options->GetDelayBetweenReportChecks()));
  Options->SetRequestsPerMinute(
      ParseDialogInteger(RequestsPerMinuteEdit->Text()).value_or(Options->GetRequestsPerMinute()));
  Options->SetCacheHours(
      ParseDialogInteger(CacheHoursEdit->Text()).value_or(Options->GetCacheHours()));
  Options->SetMaxWaitMinutes(
      ParseDialogInteger(MaxWaitMinutesEdit->Text()).value_or(Options->GetMaxWaitMinutes()));
  Options->SetCommandLinePrefix(CommandLinePrefixEdit->Text());
  Options->SetProxy(ProxyEdit->Text());
  Options->SetUseRescanAPI(UseRescanAPICheckbox->Checked());
  Options->SetApiVersion(ApiVersion3Radio->Checked() ? 3 : 2);
  Options->SetUploadPolicy(UploadNeverRadio->Checked() ? TOptions::upNever
                           : UploadAskRadio->Checked() ? TOptions::upAsk
                                                       : TOptions::upAutomatic);
  return true;
}

void TOptionsDialog::SignUpClick(TButton&, bool& Handled) {
  ShellOpenUrl(SignUpUrl);
  Handled = true;
}

bool TPlugin::Configure(const GUID*) {
  LoadOptions();
  auto Dialog = TFarDialog::Create<TOptionsDialog>();
  Dialog->Options = &Options();
  if (!Dialog->Execute())
    return false;
  Options().Save(false);
  return true;
}
