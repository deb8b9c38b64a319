// The report dialog: sorted engine rows with a summary, filtering, the text view and rescans.
#include "plugin/ui/uReportUI.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <unordered_map>

#include "framework/FarClipboard.h"
#include "framework/FarControls.h"
#include "framework/FarEditor.h"
#include "framework/FarListbox.h"
#include "framework/FarScreen.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "platform/Locale.h"
#include "platform/Path.h"
#include "platform/Sha256.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "plugin/uHelpTopics.h"
#include "plugin/uMessages.h"
#include "plugin/ui/uDisplayText.h"
#include "plugin/ui/uFitText.h"

namespace {

// {df362fa1-f47e-41b0-931d-66785ca0fe2d}
constexpr GUID ReportDialogGuid = {
    0xdf362fa1, 0xf47e, 0x41b0, {0x93, 0x1d, 0x66, 0x78, 0x5c, 0xa0, 0xfe, 0x2d}};

constexpr DWORD ModifierKeys =
    RIGHT_ALT_PRESSED | LEFT_ALT_PRESSED | RIGHT_CTRL_PRESSED | LEFT_CTRL_PRESSED | SHIFT_PRESSED;

// The host's list box gives a row no colour of its own (a list item has flags and a text, and
// the list's colours are the same for every row), so a detection is marked in the row's text,
// and a suspicious verdict with a mark of its own: it is not a detection.
constexpr wchar_t DetectedMark[] = L"! ";
constexpr wchar_t SuspiciousMark[] = L"? ";
constexpr wchar_t PlainMark[] = L"  ";

const wchar_t* MarkOf(TVerdict Verdict) {
  if (Verdict == TVerdict::Detected)
    return DetectedMark;
  return Verdict == TVerdict::Suspicious ? SuspiciousMark : PlainMark;
}

// Where a verdict's rows stand: detections, then suspicious verdicts, then the rest.
int VerdictRank(TVerdict Verdict) {
  if (Verdict == TVerdict::Detected)
    return 0;
  return Verdict == TVerdict::Suspicious ? 1 : 2;
}

constexpr wchar_t FilePageAddress[] = L"https://www.virustotal.com/gui/file/";

// The last part of a path, as the user knows the file.
std::wstring NameOfFile(const std::wstring& FileName) {
  const std::wstring Name = PathFileName(FileName);
  return Name.empty() ? FileName : Name;
}

// "%-*.*s" with Width and Width: cut to Width and padded to it. A negative width (before the
// first layout) cuts nothing and pads to its magnitude, as printf does.
std::wstring PadCaption(const std::wstring& Caption, long long Width) {
  std::wstring Result = Caption;
  const size_t Columns = static_cast<size_t>(Width < 0 ? -Width : Width);
  if (Width >= 0 && Result.size() > Columns)
    Result.resize(Columns);
  if (Result.size() < Columns)
    Result.append(Columns - Result.size(), L' ');
  return Result;
}

// The width of the widest engine caption, to which the text document pads its detections.
long long WidestCaption(const IVirusTotalReport& Report) {
  long long Width = 0;
  for (int32_t i = 0; i < Report.GetCount(); ++i)
    Width = std::max<long long>(Width, ReportItemCaption(*Report.GetItem(i)).size());
  return Width;
}

// Puts the report in CompareReportItems' order with each engine's sort key made once: the
// locale's comparison of two names costs more than the rest of a row, and a sort compares every
// name some log2(n) times.
void SortReportItems(IVirusTotalReport& Report) {
  struct TEntry {
    IVirusTotalReportItem* Item;
    int Rank;
    std::string Key;
  };
  const int32_t Count = Report.GetCount();
  std::vector<TEntry> Entries;
  Entries.reserve(static_cast<size_t>(Count));
  for (int32_t i = 0; i < Count; ++i) {
    IVirusTotalReportItem* Item = Report.GetItem(i);
    Entries.push_back({Item, VerdictRank(Item->GetVerdict()), LocaleSortKey(Item->GetEngine())});
  }
  const auto Before = [](const TEntry& Left, const TEntry& Right) {
    if (Left.Rank != Right.Rank)
      return Left.Rank < Right.Rank;
    return Left.Key < Right.Key;
  };
  if (std::is_sorted(Entries.begin(), Entries.end(), Before))
    return;
  std::stable_sort(Entries.begin(), Entries.end(), Before);
  std::unordered_map<const IVirusTotalReportItem*, int32_t> Place;
  Place.reserve(Entries.size());
  for (size_t i = 0; i < Entries.size(); ++i)
    Place.emplace(Entries[i].Item, static_cast<int32_t>(i));
  Report.Sort([&Place](IVirusTotalReportItem* Left, IVirusTotalReportItem* Right) {
    return Place.at(Left) - Place.at(Right);
  });
}

// The words a verdict is shown with where the engine names none, read from the language file
// once for all the rows of a report.
struct TVerdictWords {
  std::wstring Detected = TFarModule::GetMessageText(MVerdictDetected);
  std::wstring Suspicious = TFarModule::GetMessageText(MVerdictSuspicious);
  std::wstring Clean = TFarModule::GetMessageText(MVerdictClean);
  std::wstring None = TFarModule::GetMessageText(MVerdictNone);
};

// Appends Text as DisplayText shows it.
void AppendShown(std::wstring& Out, const std::wstring& Text) {
  const size_t From = Out.size();
  Out += Text;
  DisplayTextInPlace(Out.data() + From, Text.size());
}

void AppendCaption(std::wstring& Out, const IVirusTotalReportItem& Item) {
  const std::wstring& Engine = Item.GetEngine();
  AppendShown(Out, Engine);
  if (!Engine.empty()) {
    const std::wstring& Version = Item.GetVersion();
    if (!Version.empty()) {
      Out += L' ';
      AppendShown(Out, Version);
    }
  }
}

// The word of a verdict the engine did not name.
const std::wstring& VerdictWord(TVerdict Verdict, const TVerdictWords& Words) {
  if (Verdict == TVerdict::Detected)
    return Words.Detected;
  return Verdict == TVerdict::Suspicious ? Words.Suspicious : Words.Clean;
}

void AppendVerdict(std::wstring& Out, const IVirusTotalReportItem& Item,
                   const TVerdictWords& Words) {
  if (IsNoVerdict(Item.GetVerdict())) {
    // The service's category says why ("timeout", "type-unsupported").
    Out += Words.None;
    const std::wstring& Why = Item.GetCategory();
    if (!Why.empty()) {
      Out += L" (";
      AppendShown(Out, Why);
      Out += L')';
    }
    return;
  }
  const std::wstring& Result = Item.GetResult();
  if (!Result.empty())
    AppendShown(Out, Result);
  else
    Out += VerdictWord(Item.GetVerdict(), Words);
}

// The length of what AppendVerdict appends.
size_t VerdictLength(const IVirusTotalReportItem& Item, const TVerdictWords& Words) {
  if (IsNoVerdict(Item.GetVerdict()))
    return Words.None.size() + (Item.GetCategory().empty() ? 0 : Item.GetCategory().size() + 3);
  if (!Item.GetResult().empty())
    return Item.GetResult().size();
  return VerdictWord(Item.GetVerdict(), Words).size();
}

} // namespace

std::wstring ReportItemCaption(const IVirusTotalReportItem& Item) {
  std::wstring Caption;
  AppendCaption(Caption, Item);
  return Caption;
}

std::wstring ReportItemVerdict(const IVirusTotalReportItem& Item) {
  std::wstring Verdict;
  AppendVerdict(Verdict, Item, TVerdictWords());
  return Verdict;
}

std::wstring ReportSha256(const IVirusTotalReport& Report) {
  for (const std::wstring& Candidate : {Report.GetSHA256(), Report.GetResource()})
    if (TSha256::IsHex(Candidate))
      return TSha256::LowerHex(Candidate);
  return std::wstring();
}

std::wstring ReportWebAddress(const IVirusTotalReport& Report) {
  const std::wstring Sha256 = ReportSha256(Report);
  return Sha256.empty() ? std::wstring() : FilePageAddress + Sha256;
}

int32_t CompareReportItems(IVirusTotalReportItem* Left, IVirusTotalReportItem* Right) {
  const int LeftRank = VerdictRank(Left->GetVerdict());
  const int RightRank = VerdictRank(Right->GetVerdict());
  if (LeftRank != RightRank)
    return LeftRank < RightRank ? -1 : 1;
  return LocaleCompareText(Left->GetEngine(), Right->GetEngine());
}

std::wstring ReportDocumentName(const std::wstring& TempName, const std::wstring& CheckedFile) {
  constexpr size_t MaxNameLength = 64;
  // Every character a file name cannot hold, or that would make it look like something else on
  // the screen (controls, direction overrides), becomes "_".
  std::wstring Name;
  for (const wchar_t Ch : NameOfFile(CheckedFile)) {
    const bool Reserved = Ch < L' ' || Ch == 0x7F || std::wcschr(L"<>:\"/\\|?*", Ch) != nullptr ||
                          (Ch >= 0x200E && Ch <= 0x200F) || (Ch >= 0x202A && Ch <= 0x202E) ||
                          (Ch >= 0x2066 && Ch <= 0x2069) || (Ch >= 0xD800 && Ch <= 0xDFFF);
    Name.push_back(Reserved ? L'_' : Ch);
    if (Name.size() == MaxNameLength)
      break;
  }
  // Windows drops trailing dots and blanks from a name.
  while (!Name.empty() && (Name.back() == L'.' || Name.back() == L' '))
    Name.pop_back();
  if (Name.empty())
    Name = L"report";
  const std::wstring Temp = PathFileName(TempName);
  const std::wstring Folder = TempName.substr(0, TempName.size() - Temp.size());
  const size_t Dot = Temp.rfind(L'.');
  const std::wstring Unique = Dot == std::wstring::npos || Dot == 0 ? Temp : Temp.substr(0, Dot);
  return Folder + Name + L" (" + Unique + L").txt";
}

std::wstring ReportSummaryText(const TVerdictTally& Tally, const std::wstring& Date, size_t Width) {
  struct TPart {
    std::wstring Text;
    int GivesWay; // 0 stays; otherwise the order in which parts are dropped to fit
  };
  const auto Count = [](int Number, int32_t Value) {
    return FormatText(TFarModule::GetMessageText(Number), Value);
  };
  std::vector<TPart> Parts;
  Parts.push_back({Count(MSummary, Tally.Detected), 0});
  if (Tally.Suspicious > 0)
    Parts.push_back({Count(MSummarySuspicious, Tally.Suspicious), 0});
  Parts.push_back({Count(MSummaryClean, Tally.Clean), 4});
  if (Tally.NoVerdict > 0)
    Parts.push_back({Count(MSummaryNoVerdictCount, Tally.NoVerdict), 2});
  // The title keeps the ratio to all the engines.
  Parts.push_back({Count(MSummaryEngines, Tally.Engines), 3});
  if (!Date.empty())
    Parts.push_back({FormatText(TFarModule::GetMessageText(MSummaryScanned), Date), 1});
  const auto Joined = [&Parts] {
    std::wstring Text;
    for (const TPart& Part : Parts) {
      if (!Text.empty())
        Text += L", ";
      Text += Part.Text;
    }
    return Text;
  };
  std::wstring Text = Joined();
  for (int Drop = 1; Drop <= 4 && Text.size() > Width; ++Drop) {
    std::erase_if(Parts, [Drop](const TPart& Part) { return Part.GivesWay == Drop; });
    Text = Joined();
  }
  return Text;
}

std::wstring ReportDateText(double Date, int NoDateMsg) {
  if (!(Date > 0))
    return TFarModule::GetMessageText(NoDateMsg);
  std::wstring Text = LocaleShortDate(Date);
  double Whole = 0;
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
  List()->SetText(GetMessageText(MReportListTitle));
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
  FKeysLabel = AddLabel(0, 0, 0, GetMessageText(MReportKeys), laCenter);
}

void TReportDialog::Clear() {
  TSearchDialog::Clear();
  FRescanButton = nullptr;
  FTextButton = nullptr;
  FSummaryLabel = nullptr;
  FKeysLabel = nullptr;
  FRowsShown = false;
}

void TReportDialog::SetSize(int32_t Width, int32_t Height) {
  TSearchDialog::SetSize(Width, Height);
  GrowList(-2);
  // The whole width under the list: at 80 columns the counts and a long date and time need it,
  // and the key line below takes the same.
  for (TLabel* Line : {FSummaryLabel, FKeysLabel}) {
    PlaceControl(Line);
    Line->SetLeft(List()->Left());
    Line->SetWidth(List()->Width());
  }
  FRescanButton->SetTop(OkButton()->Top());
  FTextButton->SetTop(OkButton()->Top());
  RefreshDialogFromReport();
}

bool TReportDialog::Execute() {
  // Building the host dialog lays it out, and the layout fills the rows; a dialog already shown
  // is not built again.
  if (Active())
    RefreshDialogFromReport();
  FRescanButton->SetEnabled(static_cast<bool>(OnRescan));
  // The console shows the dialog's title while it runs, and what it showed before afterwards,
  // however the dialog ends.
  struct TTitleKeeper {
    std::optional<std::wstring>& Saved;
    ~TTitleKeeper() {
      if (Saved)
        TFarScreen::SetConsoleTitle(*Saved);
      Saved.reset();
    }
  } Keeper{FSavedConsoleTitle};
  FSavedConsoleTitle = TFarScreen::GetConsoleTitle();
  ShowConsoleTitle();
  return TSearchDialog::Execute();
}

std::wstring TReportDialog::TitleText() const {
  if (!Report)
    return GetMessageText(MTitle);
  return TitleWithName(DisplayText(NameOfFile(FileName)));
}

std::wstring TReportDialog::TitleWithName(const std::wstring& Name) const {
  // "0/0" would read as a clean file: a report without a verdict says it has none.
  const TVerdictTally& Tally = Report->GetTally();
  if (!Tally.HasVerdict())
    return FormatText(GetMessageText(MReportDialogTitleNoVerdict), GetMessageText(MTitle), Name);
  return FormatText(GetMessageText(MReportDialogTitle), GetMessageText(MTitle), Name,
                    Tally.Detected, Tally.Engines);
}

void TReportDialog::ShowConsoleTitle() const {
  if (FSavedConsoleTitle)
    TFarScreen::SetConsoleTitle(TitleText());
}

void TReportDialog::KeepingConsoleTitle(const std::function<void()>& Action) {
  try {
    Action();
  } catch (...) {
    ShowConsoleTitle();
    throw;
  }
  ShowConsoleTitle();
}

void TReportDialog::PrepareRows() {
  if (FRowsReport == Report)
    return;
  SortReportItems(*Report);
  const int32_t Count = Report->GetCount();
  std::vector<const IVirusTotalReportItem*> Items(static_cast<size_t>(Count));
  const TVerdictWords Words;
  // The block for every row's texts is taken once, from what the engine's texts add up to: the
  // name three times (itself, in the caption, upper-cased), the version, the verdict twice.
  size_t Room = 0;
  for (int32_t i = 0; i < Count; ++i) {
    Items[static_cast<size_t>(i)] = Report->GetItem(i);
    const IVirusTotalReportItem& Item = *Items[static_cast<size_t>(i)];
    Room += 3 * Item.GetEngine().size() + Item.GetVersion().size() + 1 +
            2 * VerdictLength(Item, Words);
  }
  std::wstring Text;
  Text.reserve(Room);
  std::vector<TRow> Rows(static_cast<size_t>(Count));
  // The span of what Write appends to the block.
  const auto Written = [&Text](const auto& Write) {
    const size_t Start = Text.size();
    Write();
    if (Text.size() > UINT32_MAX)
      throw EListError(L"The report's rows are too long to show");
    return TSpan{static_cast<uint32_t>(Start), static_cast<uint32_t>(Text.size() - Start)};
  };
  long long CaptionWidth = 0;
  for (int32_t i = 0; i < Count; ++i) {
    const IVirusTotalReportItem& Item = *Items[static_cast<size_t>(i)];
    TRow& Row = Rows[static_cast<size_t>(i)];
    const std::wstring& Engine = Item.GetEngine();
    Row.Engine = Written([&] { Text += Engine; });
    Row.Verdict = Written([&] { AppendVerdict(Text, Item, Words); });
    Row.Caption = Written([&] { AppendCaption(Text, Item); });
    Row.EngineKey = Written([&] { Text += LocaleUpperCase(Engine); });
    Row.VerdictKey = Written([&] {
      std::wstring Key(Text, Row.Verdict.At, Row.Verdict.Size);
      // A suspicious row is found by the word even where the engine names its finding.
      if (Item.GetVerdict() == TVerdict::Suspicious && !Item.GetResult().empty())
        Key += L' ' + Words.Suspicious;
      Text += LocaleUpperCase(Key);
    });
    Row.Kind = Item.GetVerdict();
    CaptionWidth = std::max<long long>(CaptionWidth, Row.Caption.Size);
  }
  FRows = std::move(Rows);
  FRowText = std::move(Text);
  FRowsShown = false;
  FRowsReport = Report;
  FCaptionWidth = CaptionWidth;
}

void TReportDialog::RefreshDialogFromReport() {
  // The layout refreshes too, and it runs before the workflow has handed over a report.
  if (!Report)
    return;
  // The cursor's engine, to be found again among the new rows (a rescan reorders them).
  TListbox& Rows = *List();
  const int64_t Current = Rows.ItemIndex();
  const bool HadCurrent =
      FRowsShown && Current >= 0 && Current < static_cast<int64_t>(FRows.size());
  const std::wstring CurrentEngine =
      HadCurrent ? std::wstring(RowText(FRows[static_cast<size_t>(Current)].Engine)) : L"";

  PrepareRows();
  const int32_t Count = static_cast<int32_t>(FRows.size());
  const long long Available = static_cast<long long>(List()->Width()) - 7;
  // As PadCaption: a negative width (before the first layout) cuts nothing and pads to its
  // magnitude.
  const long long Width = std::min(FCaptionWidth, Available / 2);
  const size_t CaptionWidth = static_cast<size_t>(Width < 0 ? -Width : Width);
  const size_t CaptionCut = Width < 0 ? std::wstring::npos : CaptionWidth;

  // The rows come back filtered by what the search line holds: a resize, a rescan or the text
  // view must not show rows the user has filtered out.
  const std::wstring Filter = SearchEdit()->Text();
  int64_t FirstShown = -1;
  int64_t SameEngine = -1;
  FRowsShown = false;
  Rows.BeginUpdate();
  try {
    Rows.Items().Clear();
    Rows.Items().Reserve(Count);
    std::wstring Text;
    for (int32_t i = 0; i < Count; ++i) {
      const TRow& Row = FRows[static_cast<size_t>(i)];
      // The mark, the caption cut or padded to the column, and the verdict.
      Text.assign(MarkOf(Row.Kind));
      Text.append(RowText(Row.Caption).substr(0, CaptionCut));
      Text.append(CaptionWidth - std::min(CaptionWidth, Text.size() - 2), L' ');
      Text.append(L"  |  ");
      Text.append(RowText(Row.Verdict));
      TListItem& Item = Rows.Items().Add(Text);
      if (!ItemMatches(i, Filter)) {
        Item.SetVisible(false);
        continue;
      }
      if (FirstShown < 0)
        FirstShown = i;
      if (SameEngine < 0 && HadCurrent && RowText(Row.Engine) == CurrentEngine)
        SameEngine = i;
    }
    FRowsShown = true;
  } catch (...) {
    Rows.EndUpdate();
    throw;
  }
  Rows.EndUpdate();
  const int64_t NewCurrent = SameEngine >= 0 ? SameEngine : FirstShown;
  if (Active() && NewCurrent >= 0 && NewCurrent != Rows.ItemIndex())
    Rows.SetItemIndex(NewCurrent);

  const std::wstring Date = ReportDateText(Report->GetScanDate(), MNoScanDate);
  const TVerdictTally& Tally = Report->GetTally();
  const long long SummaryWidth = FSummaryLabel->Width();
  FSummaryLabel->SetText(
      Tally.HasVerdict() ? ReportSummaryText(Tally, Date,
                                             SummaryWidth > 0 ? static_cast<size_t>(SummaryWidth)
                                                              : std::wstring::npos)
                         : FormatText(GetMessageText(MSummaryNoVerdict), Date));
  // A report reused from an earlier run says how old it is; on a narrow frame that note gives
  // way before the name does.
  Frame()->SetText(FitTitle([this](const std::wstring& Name) { return TitleWithName(Name); },
                            DisplayText(NameOfFile(FileName)), Note,
                            static_cast<long long>(Frame()->Width()) - 4));
  ShowConsoleTitle();
}

void TReportDialog::RescanClick(TButton&, bool& Handled) {
  Handled = true;
  FocusControl(SearchEdit());
  // The progress boxes of the rescan put back the console title they found before the dialog.
  KeepingConsoleTitle([this] { RescanReport(); });
}

void TReportDialog::TextClick(TButton&, bool& Handled) {
  Handled = true;
  FocusControl(SearchEdit());
  // The editor window shows a title of its own while it is open.
  KeepingConsoleTitle([this] { OpenAsText(); });
}

void TReportDialog::SearchKeyDown(TControl& Sender, WORD Key, DWORD ControlState, bool& Handled) {
  if (!Handled && ReportKeyDown(Key, ControlState)) {
    Handled = true;
    return;
  }
  TSearchDialog::SearchKeyDown(Sender, Key, ControlState, Handled);
}

bool TReportDialog::DoControlInput(intptr_t Param1, void* Param2, intptr_t& Result) {
  const auto* Record = static_cast<const INPUT_RECORD*>(Param2);
  // The search line has its own handler (it also moves the list); every other item, the list
  // above all, gets the report's keys here.
  if (Record != nullptr && Record->EventType == KEY_EVENT && Record->Event.KeyEvent.bKeyDown &&
      Param1 != SearchEdit()->Index()) {
    try {
      if (ReportKeyDown(Record->Event.KeyEvent.wVirtualKeyCode,
                        Record->Event.KeyEvent.dwControlKeyState)) {
        Result = 1;
        return true;
      }
    } catch (const ESilentAbort&) {
      Result = 1;
      return true;
    }
  }
  return TSearchDialog::DoControlInput(Param1, Param2, Result);
}

bool TReportDialog::ReportKeyDown(WORD Key, DWORD ControlState) {
  bool Handled = false;
  if ((ControlState & ModifierKeys) == 0) {
    switch (Key) {
    case VK_F5:
      if (!FRescanButton->Enabled()) {
        // A report without its file (looked up by hash) says why F5 does nothing.
        if (!OnRescan && !NoRescanNote.empty()) {
          ShowMessage(NoRescanNote);
          return true;
        }
        return false;
      }
      RescanClick(*FRescanButton, Handled);
      return Handled;
    case VK_F4:
      if (FTextButton->Enabled())
        TextClick(*FTextButton, Handled);
      return Handled;
    case VK_F3:
      OpenWebPage();
      return true;
    case VK_F6:
      CopySha256();
      return true;
    case VK_F7:
      CopyWebAddress();
      return true;
    default:
      return false;
    }
  }
  // Ctrl+Ins copies, as everywhere in the host; either Ctrl key will do.
  const DWORD Modifiers = ControlState & ModifierKeys;
  if (Key == VK_INSERT && (Modifiers & ~(LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) == 0) {
    CopySelectedRow();
    return true;
  }
  return false;
}

bool TReportDialog::ItemMatches(int64_t Index, const std::wstring& Filter) {
  if (Filter.empty())
    return true;
  if (!Report || Index < 0 || Index >= Report->GetCount() ||
      Index >= static_cast<int64_t>(FRows.size()))
    return false;
  // Every row is asked with the same filter in turn: it is upper-cased once, not once per row.
  if (Filter != FFilter) {
    FFilter = Filter;
    FFilterKey = LocaleUpperCase(Filter);
  }
  const TRow& Row = FRows[static_cast<size_t>(Index)];
  return RowText(Row.EngineKey).find(FFilterKey) != std::wstring_view::npos ||
         RowText(Row.VerdictKey).find(FFilterKey) != std::wstring_view::npos;
}

std::wstring TReportDialog::RequireSha256() const {
  const std::wstring Sha256 = Report ? ReportSha256(*Report) : std::wstring();
  if (Sha256.empty())
    ShowError(GetMessageText(MNoSha256));
  return Sha256;
}

void TReportDialog::OpenWebPage() {
  if (!RequireSha256().empty())
    ShellOpenUrl(ReportWebAddress(*Report));
}

void TReportDialog::CopySha256() {
  const std::wstring Sha256 = RequireSha256();
  if (!Sha256.empty())
    TFarClipboard::Copy(Sha256);
}

void TReportDialog::CopyWebAddress() {
  if (!RequireSha256().empty())
    TFarClipboard::Copy(ReportWebAddress(*Report));
}

void TReportDialog::CopySelectedRow() {
  if (!Report)
    return;
  const int64_t Current = List()->ItemIndex();
  if (Current < 0 || Current >= Report->GetCount() || Current >= List()->Items().Count() ||
      !List()->Items().GetItem(Current).Visible())
    return;
  const IVirusTotalReportItem& Item = *Report->GetItem(static_cast<int32_t>(Current));
  TFarClipboard::Copy(ReportItemCaption(Item) + L" | " + ReportItemVerdict(Item));
}

void TReportDialog::RescanReport() {
  if (!OnRescan)
    return;
  std::shared_ptr<IVirusTotalReport> NewReport;
  try {
    OnRescan(*this, NewReport);
  } catch (const ESilentAbort&) {
    // The workflow has told the user already (or the user cancelled): keep the report shown.
    return;
  }
  if (!NewReport)
    return;
  // The old report stays alive until the rows that show it are rebuilt.
  std::shared_ptr<IVirusTotalReport> OldReport = std::move(Report);
  Report = std::move(NewReport);
  RefreshDialogFromReport();
}

std::string TReportDialog::ReportText() const {
  const int32_t Count = Report->GetCount();
  const TVerdictTally& Tally = Report->GetTally();
  const long long CaptionWidth = WidestCaption(*Report);

  const std::wstring Separator(60, L'-');
  std::wstring Text;
  const auto Line = [&Text](const std::wstring& Value) { Text += Value + L"\r\n"; };
  Line(GetMessageText(MTitle));
  Line(Separator);
  Line(GetMessageText(MReportFileName) + DisplayText(FileName));
  Line(GetMessageText(MReportScanDate) + ReportDateText(Report->GetScanDate(), MReportNoScanDate));
  Line(GetMessageText(MReportScanId) + DisplayText(Report->GetScanId()));
  Line(GetMessageText(MReportResource) + DisplayText(Report->GetResource()));
  Line(GetMessageText(MReportPermalink) + DisplayText(Report->GetPermalink()));
  Line(Tally.HasVerdict()
           ? FormatText(GetMessageText(MReportDetections), Tally.Detected, Tally.Engines)
           : GetMessageText(MNoEngineVerdict));
  // Lines added later follow the first eight, which readers of the text find where they were.
  Line(GetMessageText(MReportSha256) + DisplayText(Report->GetSHA256()));
  Line(GetMessageText(MReportSha1) + DisplayText(Report->GetSHA1()));
  Line(GetMessageText(MReportMd5) + DisplayText(Report->GetMD5()));
  Line(GetMessageText(MReportWebPage) + ReportWebAddress(*Report));
  // Every count, none given way to a narrow window.
  if (Tally.HasVerdict())
    Line(GetMessageText(MReportVerdicts) + ReportSummaryText(Tally, L"", std::wstring::npos));
  Line(Separator);
  const auto VerdictRows = [&](TVerdict Verdict) {
    for (int32_t i = 0; i < Count; ++i) {
      const IVirusTotalReportItem* Item = Report->GetItem(i);
      if (Item->GetVerdict() == Verdict)
        Line(PadCaption(ReportItemCaption(*Item), CaptionWidth) + L" | " +
             ReportItemVerdict(*Item));
    }
  };
  VerdictRows(TVerdict::Detected);
  Line(Separator);
  // Suspicious verdicts are not detections: a section of their own, when there are any.
  if (Tally.Suspicious > 0) {
    Line(GetMessageText(MReportSuspiciousRows));
    VerdictRows(TVerdict::Suspicious);
    Line(Separator);
  }
  // Clean engines by their caption alone; one that gave no verdict says so.
  for (int32_t i = 0; i < Count; ++i) {
    const IVirusTotalReportItem* Item = Report->GetItem(i);
    if (IsNoVerdict(Item->GetVerdict()))
      Line(ReportItemCaption(*Item) + L" | " + ReportItemVerdict(*Item));
    else if (Item->GetVerdict() == TVerdict::Clean)
      Line(ReportItemCaption(*Item));
  }
  return "\xEF\xBB\xBF" + WideToUtf8(Text);
}

void TReportDialog::OpenAsText() {
  const std::string Bytes = ReportText();
  // Named after the checked file, so that the editor's title (the host's "edit NAME") says
  // which report it shows; in the host's temporary folder, made unique by the host's name.
  const std::wstring TempName = TempFileName();
  const std::wstring Name = TempName.empty() ? TempName : ReportDocumentName(TempName, FileName);
  WriteWholeFile(Name, Bytes);
  // From a dialog the host opens the editor modal (the call returns when it is closed); the
  // temporary file must leave nothing in the user's edit history or position cache.
  intptr_t EditorId = -1;
  TFarEditor::Open(EditorId, Name, GetMessageText(MTitle), 0, 0, -1, -1,
                   EF_NONMODAL | EF_IMMEDIATERETURN | EF_DELETEONLYFILEONCLOSE | EF_DISABLEHISTORY |
                       EF_DISABLESAVEPOS,
                   0, 1, 65001);
}
