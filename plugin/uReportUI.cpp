// The report dialog: sorted engine rows with a summary, filtering, the text view and rescans.
#include "plugin/uReportUI.h"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "framework/FarControls.h"
#include "framework/FarEditor.h"
#include "framework/FarListbox.h"
#include "platform/Format.h"
#include "platform/Locale.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "plugin/uHelpTopics.h"
#include "plugin/uMessages.h"

namespace {

// {df362fa1-f47e-41b0-931d-66785ca0fe2d}
constexpr GUID ReportDialogGuid = {
    0xdf362fa1, 0xf47e, 0x41b0, {0x93, 0x1d, 0x66, 0x78, 0x5c, 0xa0, 0xfe, 0x2d}};

// F5 and F4 act as dialog shortcuts only when none of these modifiers is held.
constexpr DWORD ModifierKeys =
    RIGHT_ALT_PRESSED | LEFT_ALT_PRESSED | RIGHT_CTRL_PRESSED | LEFT_CTRL_PRESSED | SHIFT_PRESSED;

// "%-*.*s" with Width and Width: cut to Width and padded to it. A negative width (before the
// first layout) cuts nothing and pads to its magnitude, as printf does.
std::wstring PadCaption(const std::wstring& Caption, long long Width) {
  std::wstring Result = Caption;
  // Example: width 5 turns "ABCDEFG" into "ABCDE"; width -10 keeps it whole and pads it to 10
  // characters.
  const size_t Columns = static_cast<size_t>(Width < 0 ? -Width : Width);
  if (Width >= 0 && Result.size() > Columns)
    Result.resize(Columns);
  if (Result.size() < Columns)
    Result.append(Columns - Result.size(), L' ');
  return Result;
}

// What both views of a report need before they list it: how many engines detected something,
// and the width of the widest engine caption.
struct TReportTally {
  int32_t Detected = 0;
  long long CaptionWidth = 0;
};

TReportTally TallyReport(const IVirusTotalReport& Report) {
  TReportTally Tally;
  for (int32_t i = 0; i < Report.GetCount(); ++i) {
    const IVirusTotalReportItem* Item = Report.GetItem(i);
    if (Item->GetDetected())
      ++Tally.Detected;
    // Width in characters (wstring size) of the caption that ReportItemCaption builds.
    Tally.CaptionWidth = std::max<long long>(Tally.CaptionWidth, ReportItemCaption(*Item).size());
  }
  return Tally;
}

} // namespace

std::wstring ReportItemCaption(const IVirusTotalReportItem& Item) {
  std::wstring Caption = Item.GetEngine();
  // The version is appended only to a non-empty engine name, so an item without an engine gets an
  // empty caption even when it has a version.
  if (!Caption.empty()) {
    const std::wstring Version = Item.GetVersion();
    if (!Version.empty())
      Caption += L" " + Version;
  }
  return Caption;
}

int32_t CompareReportItems(IVirusTotalReportItem* Left, IVirusTotalReportItem* Right) {
  // Detected items sort before undetected ones, then by engine name in locale order.
  if (Left->GetDetected() != Right->GetDetected())
    return Left->GetDetected() ? -1 : 1;
  return LocaleCompareText(Left->GetEngine(), Right->GetEngine());
}

std::wstring ReportDateText(double Date, int NoDateMsg) {
  // Written as !(Date > 0) so that a NaN date also counts as no date.
  if (!(Date > 0))
    return TFarModule::GetMessageText(NoDateMsg);
  std::wstring Text = LocaleShortDate(Date);
  double Whole = 0;
  // The time of day is added only when the date has a fractional part; a whole-day value shows the
  // date alone.
  if (std::modf(Date, &Whole) != 0)
    Text += L" " + LocaleLongTime(Date);
  return Text;
}

TReportDialog::TReportDialog() : TSearchDialog(ReportDialogGuid) {
  HelpTopic = HelpReport;
}

void TReportDialog::AfterConstruction() {
  TSearchDialog::AfterConstruction();
  SetSearchLabelText(GetMessageText(MSearch));
}

void TReportDialog::BuildDialog() {
  TSearchDialog::BuildDialog();
  FRescanButton = AddButton(0, 0, GetMessageText(MRescan));
  FRescanButton->SetNoClose(true);
  FRescanButton->OnClick = [this](TButton& Sender, bool& Handled) { RescanClick(Sender, Handled); };
  FTextButton = AddButton(0, 0, GetMessageText(MOpenReport));
  FTextButton->SetNoClose(true);
  FTextButton->OnClick = [this](TButton& Sender, bool& Handled) { TextClick(Sender, Handled); };
  FSummaryLabel = AddLabel(0, 0, 0, GetMessageText(MSummaryInitial), laCenter);
}

void TReportDialog::Clear() {
  TSearchDialog::Clear();
  FRescanButton = nullptr;
  FTextButton = nullptr;
  FSummaryLabel = nullptr;
}

void TReportDialog::SetSize(int32_t Width, int32_t Height) {
  TSearchDialog::SetSize(Width, Height);
  GrowList(-1);
  PlaceControl(FSummaryLabel);
  // The whole width under the list: at 80 columns the counts and a long date and time need it.
  FSummaryLabel->SetLeft(List()->Left());
  FSummaryLabel->SetWidth(List()->Width());
  FRescanButton->SetTop(OkButton()->Top());
  FTextButton->SetTop(OkButton()->Top());
  // Rows are rebuilt on each resize because the caption column's width depends on the list's
  // width.
  RefreshDialogFromReport();
}

bool TReportDialog::Execute() {
  RefreshDialogFromReport();
  // Without an OnRescan handler the button is disabled, and F5 then falls through to the search
  // dialog's own handling.
  FRescanButton->SetEnabled(static_cast<bool>(OnRescan));
  return TSearchDialog::Execute();
}

void TReportDialog::RefreshDialogFromReport() {
  // The layout refreshes too, and it runs before the workflow has handed over a report.
  if (!Report)
    return;
  const int32_t Count = Report->GetCount();
  // Seven columns are held back from the list width, and the caption column gets at most half of
  // the rest: a list 67 columns wide leaves 60, so captions are cut to 30.
  const long long Available = static_cast<long long>(List()->Width()) - 7;
  const auto [Detected, WidestCaption] = TallyReport(*Report);
  const long long CaptionWidth = std::min(WidestCaption, Available / 2);

  // Sorted in place before the rows are built, so row i shows item i; ItemMatches relies on this
  // when it looks up a row's item by index.
  Report->Sort(CompareReportItems);

  TListbox& Rows = *List();
  Rows.BeginUpdate();
  // BeginUpdate is matched by exactly one EndUpdate whether building the rows succeeds or throws.
  try {
    Rows.Items().Clear();
    for (int32_t i = 0; i < Count; ++i) {
      const IVirusTotalReportItem* Item = Report->GetItem(i);
      Rows.Items().Add(PadCaption(ReportItemCaption(*Item), CaptionWidth) + L"  |  " +
                       Item->GetResult());
    }
  } catch (...) {
    Rows.EndUpdate();
    throw;
  }
  Rows.EndUpdate();

  FSummaryLabel->SetText(FormatText(GetMessageText(MSummary), Detected, Count - Detected, Count,
                                    ReportDateText(Report->GetScanDate(), MNoScanDate)));
  // The frame may be absent. The title gets the note in parentheses when one is set; a rescan of a
  // remembered report clears it.
  if (Frame())
    Frame()->SetText(Note.empty() ? GetMessageText(MTitle)
                                  : GetMessageText(MTitle) + L" (" + Note + L")");
}

void TReportDialog::RescanClick(TButton&, bool& Handled) {
  // Marked handled; the buttons were made not to close the dialog, and focus returns to the search
  // field.
  Handled = true;
  FocusControl(SearchEdit());
  RescanReport();
}

void TReportDialog::TextClick(TButton&, bool& Handled) {
  Handled = true;
  FocusControl(SearchEdit());
  OpenAsText();
}

void TReportDialog::SearchKeyDown(TControl& Sender, WORD Key, DWORD ControlState, bool& Handled) {
  // Only unmodified F5 and F4, and only while the matching button is enabled; any other key, or a
  // disabled button, goes to the base handling.
  if (!Handled && (ControlState & ModifierKeys) == 0) {
    if (Key == VK_F5 && FRescanButton->Enabled()) {
      RescanClick(*FRescanButton, Handled);
      return;
    }
    if (Key == VK_F4 && FTextButton->Enabled()) {
      TextClick(*FTextButton, Handled);
      return;
    }
  }
  TSearchDialog::SearchKeyDown(Sender, Key, ControlState, Handled);
}

bool TReportDialog::ItemMatches(int64_t Index, const std::wstring& Filter) {
  // An empty filter matches every row, even before a report exists.
  if (Filter.empty())
    return true;
  if (!Report || Index < 0 || Index >= Report->GetCount())
    return false;
  const IVirusTotalReportItem* Item = Report->GetItem(static_cast<int32_t>(Index));
  // Case-insensitive substring match in locale upper case against the engine name or the result;
  // the version is not searched.
  const std::wstring Wanted = LocaleUpperCase(Filter);
  return LocaleUpperCase(Item->GetEngine()).find(Wanted) != std::wstring::npos ||
         LocaleUpperCase(Item->GetResult()).find(Wanted) != std::wstring::npos;
}

void TReportDialog::RescanReport() {
  if (!OnRescan)
    return;
  std::shared_ptr<IVirusTotalReport> NewReport;
  // Only ESilentAbort is caught here; any other exception leaves this method with the old report
  // still shown.
  try {
    OnRescan(*this, NewReport);
  } catch (const ESilentAbort&) {
    // The workflow has told the user already (or the user cancelled): keep the report shown.
    return;
  }
  // No new report (the handler set none) keeps the current one.
  if (!NewReport)
    return;
  // The old report stays alive until the rows that show it are rebuilt.
  std::shared_ptr<IVirusTotalReport> OldReport = std::move(Report);
  Report = std::move(NewReport);
  RefreshDialogFromReport();
}

std::string TReportDialog::ReportText() const {
  const int32_t Count = Report->GetCount();
  // Here the caption width is the widest caption, not capped, since the text does not depend on
  // the list's width.
  const auto [Detected, CaptionWidth] = TallyReport(*Report);

  const std::wstring Separator(60, L'-');
  std::wstring Text;
  const auto Line = [&Text](const std::wstring& Value) { Text += Value + L"\r\n"; };
  Line(GetMessageText(MTitle));
  Line(Separator);
  Line(GetMessageText(MReportFileName) + FileName);
  Line(GetMessageText(MReportScanDate) + ReportDateText(Report->GetScanDate(), MReportNoScanDate));
  Line(GetMessageText(MReportScanId) + Report->GetScanId());
  Line(GetMessageText(MReportResource) + Report->GetResource());
  Line(GetMessageText(MReportPermalink) + Report->GetPermalink());
  Line(FormatText(GetMessageText(MReportDetections), Detected, Count));
  Line(Separator);
  // Detected engines come first, each with its result, then the undetected ones as captions only;
  // both loops follow the report's current sorted order.
  for (int32_t i = 0; i < Count; ++i) {
    const IVirusTotalReportItem* Item = Report->GetItem(i);
    if (Item->GetDetected())
      Line(PadCaption(ReportItemCaption(*Item), CaptionWidth) + L" | " + Item->GetResult());
  }
  Line(Separator);
  for (int32_t i = 0; i < Count; ++i) {
    const IVirusTotalReportItem* Item = Report->GetItem(i);
    if (!Item->GetDetected())
      Line(ReportItemCaption(*Item));
  }
  // UTF-8 with a byte order mark, lines ending in CR LF.
  return "\xEF\xBB\xBF" + WideToUtf8(Text);
}

void TReportDialog::OpenAsText() {
  const std::string Bytes = ReportText();
  const std::wstring Name = TempFileName();
  {
    // errno is reset so that the message gives the cause from this write rather than a leftover
    // value.
    errno = 0;
    std::ofstream File(PathFromText(Name), std::ios::binary | std::ios::trunc);
    if (File)
      File.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    // Checked after the flush, so a failed write raises before the editor opens the file.
    if (!File || !File.flush())
      throw EOSError(L"Cannot write file \"" + Name + L"\". " +
                     Utf8ToWide(std::generic_category().message(errno)));
  }
  intptr_t EditorId = -1;
  // Opened non-modal with immediate return, in code page 65001 (UTF-8); the editor deletes the
  // temporary file when it closes.
  TFarEditor::Open(EditorId, Name, GetMessageText(MTitle), 0, 0, -1, -1,
                   EF_NONMODAL | EF_IMMEDIATERETURN | EF_DELETEONLYFILEONCLOSE, 0, 1, 65001);
}
