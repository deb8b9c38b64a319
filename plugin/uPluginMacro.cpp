// A macro call: the check its arguments ask for, and what became of each file as the macro's
// result, so that a script reads the report shown last rather than what the screen showed.
#include <vector>

#include "framework/FarMacro.h"
#include "platform/Text.h"
#include "plugin/check/uBatchScan.h"
#include "plugin/uMessages.h"
#include "plugin/uPlugin.h"
#include "plugin/ui/uReportUI.h"
#include "plugin/ui/uResultsUI.h"

namespace {

// The last box that waited for an answer during the call: how a check that showed no report
// ended (an error, a question answered with giving up, or a note).
struct TLastBox {
  bool Seen = false;
  bool Warning = false;
  intptr_t Buttons = 0;
  std::wstring Text;
};
TLastBox LastBox;

void KeepBox(const std::vector<std::wstring>& Lines, FARMESSAGEFLAGS Flags, intptr_t Buttons,
             intptr_t) {
  LastBox = TLastBox{true, (Flags & FMSG_WARNING) != 0, Buttons, {}};
  const size_t End = Lines.size() > static_cast<size_t>(Buttons) ? Lines.size() - Buttons : 0;
  for (size_t i = 1; i < End; ++i) {
    const std::wstring& Line = Lines[i];
    // Separator lines draw a rule, not text.
    if (Line.empty() || Line[0] == L'\x01' || Line[0] == L'\x02')
      continue;
    LastBox.Text += (LastBox.Text.empty() ? L"" : L" ") + Line;
  }
}

// Watches the boxes for the length of one call, the previous watcher put back on every way out.
class TBoxWatch {
public:
  TBoxWatch() : FPrevious(TFarModule::OnBoxAnswered) {
    LastBox = TLastBox{};
    TFarModule::OnBoxAnswered = &KeepBox;
  }
  ~TBoxWatch() { TFarModule::OnBoxAnswered = FPrevious; }
  TBoxWatch(const TBoxWatch&) = delete;
  TBoxWatch& operator=(const TBoxWatch&) = delete;

private:
  decltype(TFarModule::OnBoxAnswered) FPrevious;
};

bool StartsWith(const std::wstring& Text, const std::wstring& Start) {
  return !Start.empty() && Text.compare(0, Start.size(), Start) == 0;
}

// A check that recorded no outcome of its own ended at its last box, or before any.
TCheckOutcome OutcomeOfLastBox(const std::wstring& Name) {
  TCheckOutcome Outcome;
  Outcome.Path = Name;
  Outcome.Message = LastBox.Text;
  if (!LastBox.Seen)
    Outcome.Kind = TCheckOutcome::NotChecked;
  else if (LastBox.Warning)
    Outcome.Kind = LastBox.Buttons > 1 ? TCheckOutcome::Stopped : TCheckOutcome::Failed;
  else if (StartsWith(LastBox.Text, TFarModule::GetMessageText(MFileIsEmpty)) ||
           StartsWith(LastBox.Text, TFarModule::GetMessageText(MNotAFile)))
    Outcome.Kind = TCheckOutcome::NothingToCheck;
  else
    Outcome.Kind = TCheckOutcome::NotKnown;
  return Outcome;
}

} // namespace

HANDLE TPlugin::OpenMacroCall(const OpenMacroInfo* Info) {
  const std::vector<TFarVariant> Values = TFarMacro::GetArguments(Info);
  Outcomes.Clear();
  LastShownReport.reset();
  TBoxWatch Watch;
  bool Reached = false;
  try {
    Reached = OpenFromMacro(Values);
  } catch (const ESilentAbort&) {
    // The user has been told (or gave up).
  } catch (const Exception& E) {
    // Shown here rather than by the export's guard, so that the macro still gets its result.
    ShowError(E.Message());
  } catch (const std::exception& E) {
    ShowError(Utf8ToWide(E.what()));
  }
  if (Outcomes.Empty() && Values.size() == 1)
    Outcomes.Add(OutcomeOfLastBox(Values[0].ToText()));
  // The values: whether the check reached its report (one file) or its results (several); for one
  // file whose report was shown, the engines that detected something and all its engines (nil
  // otherwise); and what became of each file as one JSON text.
  TFarVariant Detected{TFarNull{}}, Engines{TFarNull{}};
  if (Reached && LastShownReport) {
    Detected = TFarVariant(static_cast<std::int64_t>(LastShownReport->GetTally().Detections()));
    Engines = TFarVariant(static_cast<std::int64_t>(LastShownReport->GetCount()));
  }
  LastShownReport.reset();
  return TFarMacro::ReturnValues(
      {TFarVariant(Reached), Detected, Engines, TFarVariant(Utf8ToWide(Outcomes.ToJson()))});
}

void TPlugin::AddReportOutcome(const std::wstring& Path, const std::wstring& Hash,
                               std::shared_ptr<IVirusTotalReport> Report) {
  TCheckOutcome Outcome;
  Outcome.Path = Path;
  Outcome.Hash = Hash;
  Outcome.Kind = TCheckOutcome::Reported;
  if (Report)
    Outcome.Link = ReportWebAddress(*Report);
  Outcome.Report = std::move(Report);
  Outcomes.Add(std::move(Outcome));
}

void TPlugin::AddRunOutcomes(const std::vector<TBatchItem>& Items) {
  for (const TBatchItem& Item : Items) {
    TCheckOutcome Outcome;
    Outcome.Path = Item.Path;
    Outcome.Sha256 = Item.Sha256;
    Outcome.Report = Item.State == TBatchItem::Reported ? Item.Report : nullptr;
    if (Outcome.Report)
      Outcome.Link = ReportWebAddress(*Outcome.Report);
    switch (Item.State) {
    case TBatchItem::Reported:
      Outcome.Kind = Item.Report ? TCheckOutcome::Reported : TCheckOutcome::NotChecked;
      break;
    case TBatchItem::NotKnown:
    case TBatchItem::NotUploaded:
      Outcome.Kind = TCheckOutcome::NotKnown;
      break;
    case TBatchItem::NothingToCheck:
      Outcome.Kind = TCheckOutcome::NothingToCheck;
      break;
    case TBatchItem::Failed:
      Outcome.Kind = TCheckOutcome::Failed;
      break;
    default:
      Outcome.Kind = TCheckOutcome::NotChecked;
      break;
    }
    Outcome.Message =
        Item.State == TBatchItem::Failed ? Item.Error : TResultsDialog::StatusText(Item);
    Outcomes.Add(std::move(Outcome));
  }
}
