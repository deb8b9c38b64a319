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

HANDLE TPlugin::OpenMacroCall(const OpenMacroInfo* Info) {
  const std::vector<TFarVariant> Values = TFarMacro::GetArguments(Info);
  Outcomes.Clear();
  LastShownReport.reset();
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
  // A request that ended before any file's check began (no file named, a run the user called
  // off before it started) checked nothing.
  if (Outcomes.Empty() && Values.size() == 1) {
    TCheckOutcome Outcome = OutcomeOf(TCheckOutcome::NotChecked, L"");
    Outcome.Path = Values[0].ToText();
    Outcomes.Add(std::move(Outcome));
  }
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
      Outcome.Kind = !Item.Report                           ? TCheckOutcome::NotChecked
                     : Item.Report->GetTally().HasVerdict() ? TCheckOutcome::Reported
                                                            : TCheckOutcome::NoVerdict;
      break;
    case TBatchItem::NotKnown:
      Outcome.Kind = TCheckOutcome::NotKnown;
      break;
    case TBatchItem::NotUploaded:
      Outcome.Kind = TCheckOutcome::NotUploaded;
      break;
    case TBatchItem::NothingToCheck:
      Outcome.Kind = TCheckOutcome::NothingToCheck;
      break;
    case TBatchItem::Failed:
      Outcome.Kind = Item.FailedAs;
      break;
    default:
      Outcome.Kind = TCheckOutcome::NotChecked;
      break;
    }
    Outcome.Message =
        Item.State == TBatchItem::Failed ? Item.Error : TResultsDialog::StatusText(Item);
    if (Item.State == TBatchItem::NotChecked && !Item.StoppedAt.empty()) {
      Outcome.Kind = TCheckOutcome::Stopped;
      Outcome.Stage = Item.Stage;
      Outcome.Message = Item.StoppedAt;
    }
    Outcomes.Add(std::move(Outcome));
  }
}
