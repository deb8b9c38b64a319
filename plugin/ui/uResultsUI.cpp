// TResultsDialog: the rows of a run, its summary, and the whole run as a text document.
#include "plugin/ui/uResultsUI.h"

#include <algorithm>

#include "framework/FarControls.h"
#include "framework/FarEditor.h"
#include "framework/FarListbox.h"
#include "platform/FileStore.h"
#include "platform/Format.h"
#include "platform/Locale.h"
#include "platform/Text.h"
#include "plugin/service/uVerdict.h"
#include "plugin/uHelpTopics.h"
#include "plugin/uMessages.h"
#include "plugin/ui/uDisplayText.h"
#include "plugin/ui/uFitText.h"
#include "plugin/ui/uReportUI.h"

namespace {

// {5b0d7e5c-2a8f-4b61-9d3e-71c4f0a2b9e6}
constexpr GUID ResultsDialogGuid = {
    0x5b0d7e5c, 0x2a8f, 0x4b61, {0x9d, 0x3e, 0x71, 0xc4, 0xf0, 0xa2, 0xb9, 0xe6}};

constexpr DWORD ModifierKeys =
    RIGHT_ALT_PRESSED | LEFT_ALT_PRESSED | RIGHT_CTRL_PRESSED | LEFT_CTRL_PRESSED | SHIFT_PRESSED;

// Text cut to Width as the host cuts what does not fit, and padded to it.
std::wstring Padded(const std::wstring& Text, size_t Width) {
  std::wstring Result = CutEnd(Text, Width);
  Result.append(Width - Result.size(), L' ');
  return Result;
}

// What the file's report says of it as a whole; no verdict without a report.
TReportVerdict VerdictOf(const TBatchItem& Item) {
  if (Item.State != TBatchItem::Reported || !Item.Report)
    return TReportVerdict::NoVerdict;
  return ReportVerdictOf(Item.Report->GetTally());
}

int32_t Suspicious(const TBatchItem& Item) {
  return Item.Report ? Item.Report->GetTally().Suspicious : 0;
}

// Files are marked as the report marks its rows (detections "!", suspicious verdicts "?"): the
// host's list gives a row no colour of its own.
std::wstring Mark(const TBatchItem& Item) {
  switch (VerdictOf(Item)) {
  case TReportVerdict::Detected:
    return L"! ";
  case TReportVerdict::Suspicious:
    return L"? ";
  default:
    return L"  ";
  }
}

// A report without a verdict says no more of its file than an error does.
bool HasVerdict(const TBatchItem& Item) {
  return Item.Report && Item.Report->GetTally().HasVerdict();
}

int Rank(const TBatchItem& Item) {
  if (Item.State == TBatchItem::Reported && HasVerdict(Item)) {
    const TReportVerdict Verdict = VerdictOf(Item);
    return Verdict == TReportVerdict::Detected ? 0 : Verdict == TReportVerdict::Suspicious ? 1 : 3;
  }
  if (Item.State == TBatchItem::Reported)
    return 2;
  return Item.State == TBatchItem::Failed || Item.State == TBatchItem::NotFound ? 2 : 4;
}

// A row of the list. A name (or an error naming it) may hold what would change how the row
// reads: a right-to-left override shows "exe.txt" for "txt.exe".
std::wstring RowText(const TBatchItem& Item, size_t NameWidth) {
  return DisplayText(Mark(Item) + Padded(DisplayText(Item.Name), NameWidth) + L"  |  " +
                     TResultsDialog::StatusText(Item));
}

} // namespace

TResultsDialog::TResultsDialog() : TSearchDialog(ResultsDialogGuid) {
  HelpTopic = HelpResults;
}

void TResultsDialog::AfterConstruction() {
  TSearchDialog::AfterConstruction();
  SetSearchLabelText(GetMessageText(MSearch));
  List()->SetText(GetMessageText(MResultsListTitle));
}

void TResultsDialog::BuildDialog() {
  TSearchDialog::BuildDialog();
  FSummaryLabel = AddLabel(0, 0, 0, L"", laCenter);
}

void TResultsDialog::Clear() {
  TSearchDialog::Clear();
  FSummaryLabel = nullptr;
}

void TResultsDialog::SetSize(int32_t Width, int32_t Height) {
  TSearchDialog::SetSize(Width, Height);
  GrowList(-1);
  PlaceControl(FSummaryLabel);
  FSummaryLabel->SetLeft(List()->Left() + 1);
  FSummaryLabel->SetWidth(List()->Width() - 2);
  Refresh();
}

std::wstring TResultsDialog::StatusText(const TBatchItem& Item) {
  switch (Item.State) {
  case TBatchItem::Reported:
    if (!HasVerdict(Item))
      return GetMessageText(MVerdictNone);
    // The word is in the row, so that the filter finds it ("susp").
    if (Suspicious(Item) > 0)
      return FormatText(GetMessageText(MResultSuspicious), static_cast<int>(Item.Detected()),
                        static_cast<int>(Item.Report->GetTally().Engines),
                        static_cast<int>(Suspicious(Item)));
    return FormatText(L"%d/%d", static_cast<int>(Item.Detected()),
                      static_cast<int>(Item.Report->GetTally().Engines));
  case TBatchItem::NotKnown:
    return GetMessageText(MResultNotKnown);
  case TBatchItem::NotUploaded:
    return GetMessageText(MResultNotUploaded);
  case TBatchItem::NothingToCheck:
    return GetMessageText(MResultNothing);
  case TBatchItem::Failed:
    return FormatText(GetMessageText(MResultError), Item.Error);
  case TBatchItem::NotFound:
    return GetMessageText(MResultNotFound);
  case TBatchItem::Pending:
  case TBatchItem::NotChecked:
    break;
  }
  return GetMessageText(MResultNotChecked);
}

std::vector<size_t> TResultsDialog::DisplayOrder(const std::vector<TBatchItem>& Items) {
  std::vector<size_t> Order(Items.size());
  for (size_t i = 0; i < Order.size(); ++i)
    Order[i] = i;
  std::stable_sort(Order.begin(), Order.end(), [&Items](size_t L, size_t R) {
    const TBatchItem &Left = Items[L], &Right = Items[R];
    if (Rank(Left) != Rank(Right))
      return Rank(Left) < Rank(Right);
    if (Left.Detected() != Right.Detected())
      return Left.Detected() > Right.Detected();
    if (Suspicious(Left) != Suspicious(Right))
      return Suspicious(Left) > Suspicious(Right);
    return LocaleCompareText(Left.Name, Right.Name) < 0;
  });
  return Order;
}

void TResultsDialog::Refresh() {
  if (!Items)
    return;
  // The file under the cursor (while the list is up: a resize) or the one chosen last, to be
  // found again among the new rows.
  std::optional<size_t> Current = FChosen;
  if (Active()) {
    const int64_t Row = List()->ItemIndex();
    if (Row >= 0 && static_cast<size_t>(Row) < FOrder.size())
      Current = FOrder[static_cast<size_t>(Row)];
  }
  FOrder = DisplayOrder(*Items);
  size_t NameWidth = 0;
  for (const TBatchItem& Item : *Items)
    NameWidth = std::max(NameWidth, Item.Name.size());
  // The list's frame and inner columns, the detection mark and the separator take 9 columns.
  const long long Available = static_cast<long long>(List()->Width()) - 9;
  NameWidth = std::min<size_t>(NameWidth, static_cast<size_t>(std::max(Available / 2, 1LL)));

  // The rows come back filtered by what the search line holds: a resize or a report opened and
  // closed must not show rows the user has filtered out.
  const std::wstring Filter = SearchEdit()->Text();
  int64_t CurrentRow = -1;
  int Detected = 0, SuspiciousFiles = 0, Clean = 0, Other = 0;
  TListbox& Rows = *List();
  Rows.BeginUpdate();
  try {
    Rows.Items().Clear();
    Rows.Items().Reserve(static_cast<int64_t>(FOrder.size()));
    for (size_t Row = 0; Row < FOrder.size(); ++Row) {
      const TBatchItem& Item = (*Items)[FOrder[Row]];
      TListItem& Shown = Rows.Items().Add(RowText(Item, NameWidth));
      const bool Visible = ItemMatches(static_cast<int64_t>(Row), Filter);
      if (!Visible)
        Shown.SetVisible(false);
      else if (Current && FOrder[Row] == *Current) {
        // The host puts its cursor on the row marked so when the list is made, whatever a
        // position set while the dialog starts becomes.
        CurrentRow = static_cast<int64_t>(Row);
        Shown.SetFlag(LIF_SELECTED, true);
      }
      switch (VerdictOf(Item)) {
      case TReportVerdict::Detected:
        ++Detected;
        break;
      case TReportVerdict::Suspicious:
        ++SuspiciousFiles;
        break;
      case TReportVerdict::Clean:
        ++Clean;
        break;
      default:
        ++Other;
        break;
      }
    }
  } catch (...) {
    Rows.EndUpdate();
    throw;
  }
  Rows.EndUpdate();
  // The next start of the dialog puts the cursor there; a list already up is told now.
  FSavedItemIndex = static_cast<int32_t>(CurrentRow);
  if (Active() && CurrentRow >= 0 && CurrentRow != Rows.ItemIndex())
    Rows.SetItemIndex(CurrentRow);
  const int Files = static_cast<int>(Items->size());
  FSummaryLabel->SetText(
      SuspiciousFiles > 0
          ? FormatText(GetMessageText(MResultsSummarySuspicious), Files, Detected, SuspiciousFiles,
                       Clean, Other)
          : FormatText(GetMessageText(MResultsSummary), Files, Detected, Clean, Other));
}

bool TResultsDialog::Execute() {
  Refresh();
  const bool Chosen = TSearchDialog::Execute();
  const int32_t Row = SavedItemIndex();
  if (Chosen && Row >= 0 && static_cast<size_t>(Row) < FOrder.size())
    FChosen = FOrder[static_cast<size_t>(Row)];
  else
    FChosen.reset();
  return Chosen;
}

TBatchItem* TResultsDialog::ChosenItem() const {
  if (!Items || !FChosen || *FChosen >= Items->size())
    return nullptr;
  return &(*Items)[*FChosen];
}

std::vector<std::wstring> TResultsDialog::OutcomeLines(const TBatchItem& Item) {
  std::vector<std::wstring> Lines = {GetMessageText(MTitle), DisplayText(StatusText(Item))};
  if (Item.State == TBatchItem::NotChecked && !Item.StoppedAt.empty())
    Lines.push_back(DisplayText(Item.StoppedAt));
  Lines.push_back(GetMessageText(MReportFileName) + DisplayText(Item.Path));
  Lines.push_back(GetMessageText(MOK));
  return Lines;
}

void TResultsDialog::ShowOutcome(const TBatchItem& Item) {
  const bool Failed = Item.State == TBatchItem::Failed || Item.State == TBatchItem::NotFound;
  Message(OutcomeLines(Item), Failed ? FMSG_WARNING : FMSG_NONE, 1, HelpResults);
}

void TResultsDialog::SearchKeyDown(TControl& Sender, WORD Key, DWORD ControlState,
                                   bool& Handled) {
  if (!Handled && ResultsKeyDown(Key, ControlState)) {
    Handled = true;
    return;
  }
  TSearchDialog::SearchKeyDown(Sender, Key, ControlState, Handled);
}

bool TResultsDialog::DoControlInput(intptr_t Param1, void* Param2, intptr_t& Result) {
  const auto* Record = static_cast<const INPUT_RECORD*>(Param2);
  // The search line has its own handler; every other item, the list above all, gets the keys
  // here.
  if (Record != nullptr && Record->EventType == KEY_EVENT && Record->Event.KeyEvent.bKeyDown &&
      Param1 != SearchEdit()->Index() &&
      ResultsKeyDown(Record->Event.KeyEvent.wVirtualKeyCode,
                     Record->Event.KeyEvent.dwControlKeyState)) {
    Result = 1;
    return true;
  }
  return TSearchDialog::DoControlInput(Param1, Param2, Result);
}

bool TResultsDialog::ResultsKeyDown(WORD Key, DWORD ControlState) {
  if ((ControlState & ModifierKeys) != 0 || Key != VK_F4)
    return false;
  OpenAsText();
  return true;
}

std::string TResultsDialog::ResultsText() const {
  std::wstring Text;
  const auto Line = [&Text](const std::wstring& Value) { Text += Value + L"\r\n"; };
  Line(GetMessageText(MTitle));
  Line(std::wstring(60, L'-'));
  if (Items) {
    // Every column as wide as its widest entry, so that the hashes line up too.
    size_t NameWidth = 0, StatusWidth = 0;
    for (const TBatchItem& Item : *Items) {
      NameWidth = std::max(NameWidth, Item.Name.size());
      StatusWidth = std::max(StatusWidth, StatusText(Item).size());
    }
    for (const size_t Index : DisplayOrder(*Items)) {
      const TBatchItem& Item = (*Items)[Index];
      Line(DisplayText(Mark(Item) + Padded(Item.Name, NameWidth) + L" | " +
                       (Item.Sha256.empty()
                            ? StatusText(Item)
                            : Padded(StatusText(Item), StatusWidth) + L" | " + Item.Sha256)));
    }
  }
  return "\xEF\xBB\xBF" + WideToUtf8(Text);
}

void TResultsDialog::OpenAsText() {
  // Named as a report's text is, so that a start after a killed host can tell it for the
  // plugin's own and remove it.
  const std::wstring TempName = TempFileName();
  const std::wstring Name =
      TempName.empty() ? TempName : ReportDocumentName(TempName, L"VirusTotal results");
  WriteFileAtomically(Name, ResultsText());
  intptr_t EditorId = -1;
  TFarEditor::Open(EditorId, Name, GetMessageText(MTitle), 0, 0, -1, -1,
                   EF_NONMODAL | EF_IMMEDIATERETURN | EF_DELETEONLYFILEONCLOSE |
                       EF_DISABLEHISTORY | EF_DISABLESAVEPOS,
                   0, 1, 65001);
}
