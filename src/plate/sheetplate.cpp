/*
 * Opening sorts the wells of one plate by kind into sheet rows, calculator entries or a hidden
 * list, and stores the originals in the PlateKeep. Saving walks the rows and entries again, finds
 * the kept well whose texts in the window's form equal the trimmed ones shown, and builds the new
 * well on a copy of it. The panel takes a separate path: settings become panel inputs with
 * PanelFor and come back through WindowSettings. Problems are reported as false plus a text in
 * Problem, and WindowToPlateText writes its result only when both the settings and the wells have
 * passed.
 */
#include "plate/sheetplate.h"

#include <algorithm>
#include <filesystem>

#include "assay/numtext.h"
#include "assay/sheet.h"
#include "models/texts.h"

namespace quorvel {

namespace {

std::string FileStem(const std::string& Path) { return std::filesystem::path(Path).stem().string(); }

// Takes the first kept well not used yet whose texts (in the window's form) match, or null.
const PlateWell* TakeKept(const std::vector<PlateWell>& Kept, std::vector<bool>& Used, const std::string* Dose,
                          const std::string* Response) {
  for (std::size_t I = 0; I < Kept.size(); ++I) {
    if (Used[I]) continue;
    // A null Dose or Response leaves that text out of the comparison. With two kept wells of dose
    // 10 and response 0.5, the first matching row takes the first and the next row takes the
    // second, because Used outlives the call.
    if (Dose && WindowNumberText(Kept[I].DoseText) != *Dose) continue;
    if (Response && WindowNumberText(Kept[I].ResponseText) != *Response) continue;
    Used[I] = true;
    return &Kept[I];
  }
  return nullptr;
}

// A well with the kept one's names and dilution (and its other cells where the window has none).
PlateWell NewWell(WellKind Kind, const PlateWell* Kept) {
  PlateWell Well;
  if (Kept) Well = *Kept;
  Well.Kind = Kind;
  // Cleared because the sheet's mark decides for standards, and an excluded unknown or prediction
  // never gets here: it stays in Hidden.
  Well.Excluded = false;
  return Well;
}

std::string BadNumber(char Column, int Row) {
  return Args(Tr("Plate", "错误: 您输入的不是有效的数字格式 (%1), 文件没有保存."), {Column + std::to_string(Row)});
}

}  // namespace

bool PlateToWindow(const PlateFile& File, std::size_t Index, WindowPlate& Out, std::string& Problem) {
  Out = WindowPlate{};
  PlateKeep& Keep = Out.Keep;
  const std::string Stem = FileStem(File.Path);
  const Plate Empty{Stem, {}};
  // A reference, so Empty has to live as long as Source. Index must be below the number of plates
  // unless there are none, as at() throws otherwise.
  const Plate& Source = File.Plates.empty() ? Empty : File.Plates.at(Index);
  Keep.PlateName = Source.Name;
  // A single plate "run1" opened from run1.csv and saved as run2.csv becomes "run2"; in a file of
  // two plates the name stays "run1".
  Keep.NamedByFile = File.Plates.size() <= 1 && Source.Name == Stem;
  Keep.Position = File.Plates.empty() ? 0 : Index;
  for (std::size_t I = 0; I < File.Plates.size(); ++I)
    if (I != Index) Keep.Others.push_back(File.Plates[I]);

  PlateSettings Settings;
  for (std::size_t I = 0; I < File.Settings.size(); ++I) {
    const auto& [Key, Value] = File.Settings[I];
    const std::string Why = ApplySetting(Settings, Key, Value);
    if (!Why.empty()) {
      const SettingPlace Place = I < File.SettingPlaces.size() ? File.SettingPlaces[I] : SettingPlace{};
      Problem = (Place.Line > 0 ? PlateReadError(File.Path, Place.Line, Place.ValueColumn, Why)
                                : PlateReadError(File.Path, 0, 0, "# " + Key + ": " + Why))
                    .Text();
      return false;
    }
    // Panel keys are not kept, since WindowSettings writes them anew from the panel and they would
    // appear twice.
    if (!IsPanelKey(Key)) Keep.OtherSettings.emplace_back(Key, Value);
  }
  double BlankMean = 0;
  if (Settings.BackgroundKind == PlateSettings::Background::Blank) {
    // The mean has to be known before PanelFor, which turns it into the background box's text.
    if (BlankWellMean(Source, BlankMean) != BlankMeanResult::Found) {
      Problem = PlateReadError(File.Path, 0, 0, "# background: blank: " + Tr("Plate", NoBlankWellsMessage)).Text();
      return false;
    }
  }
  Out.Inputs = PanelFor(Settings, BlankMean);
  // Taken exactly as PanelFor made it, so that WindowSettings can tell an untouched box from an
  // edited one by comparing texts.
  if (Settings.BackgroundKind == PlateSettings::Background::Blank) Keep.BlankBackground = Out.Inputs.BackgroundText;

  int Standards = 0;
  // Excluded standards count too, as they also take a row. Checking before the grid is filled
  // keeps Row within SheetLastRow below.
  for (const PlateWell& Well : Source.Wells) Standards += IsCurveStandard(Well.Kind);
  if (Standards > SheetLastRow) {
    Problem = Args(Tr("Plate", "板 %1 有 %2 个标准孔, 数据表最多只能容纳 %3 个. 文件没有打开."),
                   {Source.Name, std::to_string(Standards), std::to_string(SheetLastRow)});
    return false;
  }
  int Row = 0;
  for (const PlateWell& Well : Source.Wells) {
    switch (Well.Kind) {
      case WellKind::Standard:
      case WellKind::Anchor:  // fitted like a standard; the kept well remembers its kind
        ++Row;
        Out.Grid.Cell(1, Row) = WindowNumberText(Well.DoseText);
        Out.Grid.Cell(2, Row) = WindowNumberText(Well.ResponseText);
        // The grid was reset at the start, so one toggle sets the mark.
        if (Well.Excluded) ToggleExclusion(Out.Grid, Row);
        Keep.Standards.push_back(Well);
        break;
      case WellKind::Unknown:
        // An entry has no exclusion mark and would be saved as included, so an excluded unknown is
        // kept out of the calculator.
        if (Well.Excluded || !Well.HasResponse) {
          Keep.Hidden.push_back(Well);
        } else {
          Out.XFromYEntries.push_back(WindowNumberText(Well.ResponseText));
          // Pushed together with the entry, so both lists share one index; WindowToPlate reads
          // them that way.
          Out.XFromYDilutions.push_back(Well.Dilution);
          Keep.Unknowns.push_back(Well);
        }
        break;
      case WellKind::Predict:
        if (Well.Excluded || !Well.HasDose) {
          Keep.Hidden.push_back(Well);
        } else {
          Out.YFromXEntries.push_back(WindowNumberText(Well.DoseText));
          Keep.Predicts.push_back(Well);
        }
        break;
      case WellKind::Blank:
      case WellKind::Qc:
      case WellKind::Test:
        Keep.Hidden.push_back(Well);
        break;
    }
  }
  return true;
}

bool WindowSettings(const PanelInputs& Inputs, const PlateKeep& Keep, SettingLines& Out, std::string& Problem) {
  Out.clear();
  PlateSettings Settings;
  // The blank wells' mean, as opened and not edited since, is saved as what it stands for.
  const bool Blank = Inputs.SubtractBackground && !Keep.BlankBackground.empty() &&
                     TrimControl(Inputs.BackgroundText) == Keep.BlankBackground;
  // The panel is read first in either case, so the other settings are filled even when the box
  // holds the blank mean; only then may a failure be passed over.
  if (!SettingsFromPanel(Inputs, Settings) && !Blank) {
    Problem = Tr("Plate", "错误: 本底输入框中的内容不是有效的数字格式 (扣除本底), 文件没有保存.");
    return false;
  }
  if (Blank) Settings.BackgroundKind = PlateSettings::Background::Blank;
  Out = PanelSettingLines(Settings);
  for (const auto& Setting : Keep.OtherSettings)
    if (!IsPanelKey(Setting.first)) Out.push_back(Setting);
  return true;
}

std::vector<const PlateWell*> KeptStandardsOfRows(const Sheet& Grid, const PlateKeep& Keep) {
  const int Last = LastUsedRow(Grid);
  // One more than the last row, so that the row number is the index: three used rows give four
  // elements, the first one null.
  std::vector<const PlateWell*> Wells(static_cast<std::size_t>(Last) + 1, nullptr);
  std::vector<bool> Used(Keep.Standards.size());
  for (int Row = 1; Row <= Last; ++Row) {
    const std::string Dose(TrimControl(Grid.Cell(1, Row))), Response(TrimControl(Grid.Cell(2, Row)));
    if (Dose.empty() && Response.empty()) continue;
    Wells[static_cast<std::size_t>(Row)] = TakeKept(Keep.Standards, Used, &Dose, &Response);
  }
  return Wells;
}

std::vector<const PlateWell*> KeptUnknownsOfEntries(const std::vector<std::string>& Entries, const PlateKeep& Keep) {
  std::vector<const PlateWell*> Wells(Entries.size(), nullptr);
  std::vector<bool> Used(Keep.Unknowns.size());
  for (std::size_t I = 0; I < Entries.size(); ++I) {
    std::string Response;
    // Only the check matters here, and Response is dropped. Text that is no number uses up no kept
    // well, just as WindowToPlate skips it.
    if (!FileNumberText(Entries[I], Response)) continue;
    const std::string Shown(TrimControl(Entries[I]));
    Wells[I] = TakeKept(Keep.Unknowns, Used, nullptr, &Shown);
  }
  return Wells;
}

bool WindowToPlate(const Workspace& W, const PlateKeep& Keep, const std::string& Stem, Plate& Out,
                   std::string& Problem, std::vector<std::string>& Skipped) {
  Out = Plate{};
  Skipped.clear();
  Out.Name = Keep.PlateName.empty() || Keep.NamedByFile ? Stem : Keep.PlateName;
  std::vector<bool> PredictUsed(Keep.Predicts.size());
  const std::vector<const PlateWell*> RowWells = KeptStandardsOfRows(W.Grid, Keep);
  const int Last = LastUsedRow(W.Grid);
  for (int Row = 1; Row <= Last; ++Row) {
    const std::string& X = W.Grid.Cell(1, Row);
    const std::string& Y = W.Grid.Cell(2, Row);
    if (TrimControl(X).empty() && TrimControl(Y).empty()) continue;
    std::string Dose, Response;
    // The comma sets Problem and then returns false. Out already holds the earlier rows at that
    // point, so a caller must discard it on failure.
    if (!FileNumberText(X, Dose)) return Problem = BadNumber('X', Row), false;
    if (!FileNumberText(Y, Response)) return Problem = BadNumber('Y', Row), false;
    const PlateWell* Kept = RowWells[static_cast<std::size_t>(Row)];
    PlateWell Well = NewWell(Kept && Kept->Kind == WellKind::Anchor ? WellKind::Anchor : WellKind::Standard, Kept);
    Well.HasDose = Well.HasResponse = true;
    Well.DoseText = Dose;
    Well.ResponseText = Response;
    // Parsed from the file's form with ".", so the number agrees with the text that is saved,
    // whatever separator the window uses.
    ParseNumber(Dose, Well.Dose, ".");
    ParseNumber(Response, Well.Response, ".");
    Well.Excluded = IsExcluded(W.Grid, Row);
    Out.Wells.push_back(std::move(Well));
  }
  // Saved wells are grouped, not in their file order: standards, hidden wells, unknowns,
  // predictions.
  Out.Wells.insert(Out.Wells.end(), Keep.Hidden.begin(), Keep.Hidden.end());
  const std::vector<const PlateWell*> EntryWells = KeptUnknownsOfEntries(W.XFromYEntries, Keep);
  for (std::size_t I = 0; I < W.XFromYEntries.size(); ++I) {
    const std::string& Entry = W.XFromYEntries[I];
    std::string Response;
    if (!FileNumberText(Entry, Response)) {
      Skipped.push_back(Entry);
      continue;
    }
    PlateWell Well = NewWell(WellKind::Unknown, EntryWells[I]);
    // The entry's own dilution; an entry stored without one keeps the kept well's.
    if (I < W.XFromYDilutions.size()) Well.Dilution = W.XFromYDilutions[I];
    // A kept unknown may carry a dose, which the copy brought along; it is dropped here. A
    // prediction below keeps its response cells.
    Well.HasDose = false;
    Well.DoseText.clear();
    Well.HasResponse = true;
    Well.ResponseText = Response;
    ParseNumber(Response, Well.Response, ".");
    Out.Wells.push_back(std::move(Well));
  }
  for (const std::string& Entry : W.YFromXEntries) {
    std::string Dose;
    if (!FileNumberText(Entry, Dose)) {
      Skipped.push_back(Entry);
      continue;
    }
    const std::string Shown(TrimControl(Entry));
    PlateWell Well = NewWell(WellKind::Predict, TakeKept(Keep.Predicts, PredictUsed, &Shown, nullptr));
    Well.HasDose = true;
    Well.DoseText = Dose;
    ParseNumber(Dose, Well.Dose, ".");
    Out.Wells.push_back(std::move(Well));
  }
  return true;
}

bool WindowToPlateText(const Workspace& W, const PanelInputs& Inputs, const PlateKeep& Keep,
                       const std::string& Stem, std::string& Text, std::string& Problem,
                       std::vector<std::string>& Skipped) {
  SettingLines Settings;
  if (!WindowSettings(Inputs, Keep, Settings, Problem)) return false;
  Plate This;
  if (!WindowToPlate(W, Keep, Stem, This, Problem, Skipped)) return false;
  std::vector<Plate> Plates = Keep.Others;
  // Others lacks this plate, so its old index is the place to insert: position 1 between A and C
  // gives A, this, C. The min keeps the iterator within the list when Position is larger.
  Plates.insert(Plates.begin() + static_cast<std::ptrdiff_t>(std::min(Keep.Position, Plates.size())), std::move(This));
  Text = WritePlateText(Settings, Plates);
  return true;
}

}  // namespace quorvel
