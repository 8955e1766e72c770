#include "plate/sheetplate.h"

#include <algorithm>
#include <filesystem>

#include "assay/numtext.h"
#include "assay/sheet.h"

namespace quorvel {

namespace {

std::string FileStem(const std::string& Path) { return std::filesystem::path(Path).stem().string(); }

// Takes the first kept well not used yet whose texts (in the window's form) match, or null.
const PlateWell* TakeKept(const std::vector<PlateWell>& Kept, std::vector<bool>& Used, const std::string* Dose,
                          const std::string* Response) {
  for (std::size_t I = 0; I < Kept.size(); ++I) {
    if (Used[I]) continue;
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
  Well.Excluded = false;
  return Well;
}

std::string BadNumber(char Column, int Row) {
  return "错误: 您输入的不是有效的数字格式 (" + std::string(1, Column) + std::to_string(Row) + "), 文件没有保存.";
}

}  // namespace

bool PlateToWindow(const PlateFile& File, std::size_t Index, WindowPlate& Out, std::string& Problem) {
  Out = WindowPlate{};
  PlateKeep& Keep = Out.Keep;
  const std::string Stem = FileStem(File.Path);
  const Plate Empty{Stem, {}};
  const Plate& Source = File.Plates.empty() ? Empty : File.Plates.at(Index);
  Keep.PlateName = Source.Name;
  Keep.NamedByFile = File.Plates.size() <= 1 && Source.Name == Stem;
  Keep.Position = File.Plates.empty() ? 0 : Index;
  for (std::size_t I = 0; I < File.Plates.size(); ++I)
    if (I != Index) Keep.Others.push_back(File.Plates[I]);

  PlateSettings Settings;
  for (const auto& [Key, Value] : File.Settings) {
    const std::string Why = ApplySetting(Settings, Key, Value);
    if (!Why.empty()) {
      Problem = PlateReadError(File.Path, 0, 0, "# " + Key + ": " + Why).Text();
      return false;
    }
    if (!IsPanelKey(Key)) Keep.OtherSettings.emplace_back(Key, Value);
  }
  double BlankMean = 0;
  if (Settings.BackgroundKind == PlateSettings::Background::Blank) {
    if (BlankWellMean(Source, BlankMean) != BlankMeanResult::Found) {
      Problem = PlateReadError(File.Path, 0, 0, std::string("# background: blank: ") + NoBlankWellsMessage).Text();
      return false;
    }
  }
  Out.Inputs = PanelFor(Settings, BlankMean);
  if (Settings.BackgroundKind == PlateSettings::Background::Blank) Keep.BlankBackground = Out.Inputs.BackgroundText;

  int Standards = 0;
  for (const PlateWell& Well : Source.Wells) Standards += Well.Kind == WellKind::Standard;
  if (Standards > SheetLastRow) {
    Problem = "板 " + Source.Name + " 有 " + std::to_string(Standards) + " 个标准孔, 数据表最多只能容纳 " +
              std::to_string(SheetLastRow) + " 个. 文件没有打开.";
    return false;
  }
  int Row = 0;
  for (const PlateWell& Well : Source.Wells) {
    switch (Well.Kind) {
      case WellKind::Standard:
        ++Row;
        Out.Grid.Cell(1, Row) = WindowNumberText(Well.DoseText);
        Out.Grid.Cell(2, Row) = WindowNumberText(Well.ResponseText);
        if (Well.Excluded) ToggleExclusion(Out.Grid, Row);
        Keep.Standards.push_back(Well);
        break;
      case WellKind::Unknown:
        if (Well.Excluded || !Well.HasResponse) {
          Keep.Hidden.push_back(Well);
        } else {
          Out.XFromYEntries.push_back(WindowNumberText(Well.ResponseText));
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
      case WellKind::Anchor:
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
  if (!SettingsFromPanel(Inputs, Settings) && !Blank) {
    Problem = "错误: 本底输入框中的内容不是有效的数字格式 (扣除本底), 文件没有保存.";
    return false;
  }
  if (Blank) Settings.BackgroundKind = PlateSettings::Background::Blank;
  Out = PanelSettingLines(Settings);
  for (const auto& Setting : Keep.OtherSettings)
    if (!IsPanelKey(Setting.first)) Out.push_back(Setting);
  return true;
}

bool WindowToPlate(const Workspace& W, const PlateKeep& Keep, const std::string& Stem, Plate& Out,
                   std::string& Problem, std::vector<std::string>& Skipped) {
  Out = Plate{};
  Skipped.clear();
  Out.Name = Keep.PlateName.empty() || Keep.NamedByFile ? Stem : Keep.PlateName;
  std::vector<bool> StdUsed(Keep.Standards.size()), UnkUsed(Keep.Unknowns.size()),
      PredictUsed(Keep.Predicts.size());
  const int Last = LastUsedRow(W.Grid);
  for (int Row = 1; Row <= Last; ++Row) {
    const std::string& X = W.Grid.Cell(1, Row);
    const std::string& Y = W.Grid.Cell(2, Row);
    if (TrimControl(X).empty() && TrimControl(Y).empty()) continue;
    std::string Dose, Response;
    if (!FileNumberText(X, Dose)) return Problem = BadNumber('X', Row), false;
    if (!FileNumberText(Y, Response)) return Problem = BadNumber('Y', Row), false;
    const std::string WindowDose(TrimControl(X)), WindowResponse(TrimControl(Y));
    PlateWell Well = NewWell(WellKind::Standard, TakeKept(Keep.Standards, StdUsed, &WindowDose, &WindowResponse));
    Well.HasDose = Well.HasResponse = true;
    Well.DoseText = Dose;
    Well.ResponseText = Response;
    ParseNumber(Dose, Well.Dose, ".");
    ParseNumber(Response, Well.Response, ".");
    Well.Excluded = IsExcluded(W.Grid, Row);
    Out.Wells.push_back(std::move(Well));
  }
  Out.Wells.insert(Out.Wells.end(), Keep.Hidden.begin(), Keep.Hidden.end());
  for (std::size_t I = 0; I < W.XFromYEntries.size(); ++I) {
    const std::string& Entry = W.XFromYEntries[I];
    std::string Response;
    if (!FileNumberText(Entry, Response)) {
      Skipped.push_back(Entry);
      continue;
    }
    const std::string Shown(TrimControl(Entry));
    PlateWell Well = NewWell(WellKind::Unknown, TakeKept(Keep.Unknowns, UnkUsed, nullptr, &Shown));
    // The entry's own dilution; an entry stored without one keeps the kept well's.
    if (I < W.XFromYDilutions.size()) Well.Dilution = W.XFromYDilutions[I];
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
  Plates.insert(Plates.begin() + static_cast<std::ptrdiff_t>(std::min(Keep.Position, Plates.size())), std::move(This));
  Text = WritePlateText(Settings, Plates);
  return true;
}

}  // namespace quorvel
