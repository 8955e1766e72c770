#include "plate/sheetplate.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "assay/numtext.h"
#include "assay/sheet.h"

namespace quorvel {

namespace {

// The settings the window shows in its left panel; everything else is kept for the next save.
constexpr const char* PanelKeys[] = {"model",      "const-term", "general", "x-transform",
                                     "y-transform", "background", "x-title", "y-title"};
// The batch tool fits a file without a model line with the four-parameter logistic: so does the window.
constexpr int FileDefaultModelItem = 5;

bool IsPanelKey(const std::string& Key) {
  for (const char* K : PanelKeys)
    if (Key == K) return true;
  return false;
}

std::string Lower(std::string_view Text) {
  std::string Out(TrimControl(Text));
  for (char& C : Out)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return Out;
}

bool ParseSwitch(const std::string& Value, bool& Result) {
  const std::string V = Lower(Value);
  if (V == "yes" || V == "true" || V == "1" || V == "on" || V == "是") return Result = true, true;
  if (V == "no" || V == "false" || V == "0" || V == "off" || V == "否") return Result = false, true;
  return false;
}

std::string ReplaceAll(std::string_view Text, std::string_view From, std::string_view To) {
  std::string Out;
  if (From.empty()) return std::string(Text);
  std::size_t P = 0;
  for (std::size_t Hit; (Hit = Text.find(From, P)) != std::string_view::npos; P = Hit + From.size()) {
    Out.append(Text.substr(P, Hit - P));
    Out.append(To);
  }
  Out.append(Text.substr(P));
  return Out;
}

// The shortest text that reads back as V.
std::string ShortestText(double V) {
  char Buffer[64];
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, V);
  return std::string(Buffer, Result.ptr);
}

// A setting value on one line: a line break would end the line and lose the rest.
std::string OneLine(std::string Value) {
  for (char& C : Value)
    if (C == '\r' || C == '\n') C = ' ';
  return std::string(TrimControl(Value));
}

enum class BackgroundSetting { None, Value, Blank };

// One "# key: value" line applied to the panel, with the values the batch tool accepts; the reason when
// the tool would refuse the value.
std::string ApplySetting(const std::string& Key, const std::string& Value, PanelInputs& In,
                         BackgroundSetting& Background, std::string& BackgroundText, PlateKeep& Keep) {
  const std::string V(TrimControl(Value));
  const std::string L = Lower(V);
  if (Key == "model") {
    const int Item = ModelItemByName(L);
    if (Item < 0) return "unknown model '" + V + "'";
    In.ModelItem = Item;
  } else if (Key == "const-term") {
    if (!ParseSwitch(V, In.ConstTerm)) return "const-term must be yes or no, not '" + V + "'";
  } else if (Key == "general") {
    if (!ParseSwitch(V, In.GeneralForm)) return "general must be yes or no, not '" + V + "'";
  } else if (Key == "x-transform" || Key == "y-transform") {
    const int Code = TransformByName(L);
    if (Code < 0) return "unknown transform '" + V + "'";
    (Key == "x-transform" ? In.XTransform : In.YTransform) = Code;
  } else if (Key == "background") {
    double Number = 0;
    if (L.empty() || L == "none") {
      Background = BackgroundSetting::None;
    } else if (L == "blank") {
      Background = BackgroundSetting::Blank;
    } else if (ParseNumber(V, Number, ".")) {
      Background = BackgroundSetting::Value;
      BackgroundText = WindowNumberText(TrimControl(V));
    } else {
      return "background must be a number, 'blank' or 'none', not '" + V + "'";
    }
  } else if (Key == "x-title") {
    In.XTitle = V;
  } else if (Key == "y-title") {
    In.YTitle = V;
  } else {
    if (Key == "engine" && L != "precise" && L != "window") return "engine must be precise or window, not '" + V + "'";
    if (Key == "weights" && L != "none" && L != "1/y" && L != "1/y2" && L != "1/y^2")
      return "weights must be none, 1/y or 1/y2, not '" + V + "'";
    Keep.OtherSettings.emplace_back(Key, Value);
  }
  return {};
}

// The mean response of the plate's blank wells, summed in file order as the batch tool sums them.
bool BlankMean(const Plate& P, double& Mean) {
  double Sum = 0;
  int Count = 0;
  for (const PlateWell& Well : P.Wells)
    if (Well.Kind == WellKind::Blank && !Well.Excluded && Well.HasResponse) {
      Sum += Well.Response;
      ++Count;
    }
  Mean = Count > 0 ? Sum / Count : 0;
  return Count > 0 && std::isfinite(Mean);
}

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

bool FileNumberText(std::string_view WindowText, std::string& FileText) {
  const std::string_view Text = TrimControl(WindowText);
  double Value = 0;
  if (!ParseNumber(Text, Value)) return false;
  FileText = DecimalSeparator() == "." ? std::string(Text) : ReplaceAll(Text, DecimalSeparator(), ".");
  return true;
}

std::string WindowNumberText(std::string_view FileText) {
  return DecimalSeparator() == "." ? std::string(FileText) : ReplaceAll(FileText, ".", DecimalSeparator());
}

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

  PanelInputs& In = Out.Inputs;
  In.ModelItem = FileDefaultModelItem;
  BackgroundSetting Background = BackgroundSetting::None;
  std::string BackgroundText;
  for (const auto& [Key, Value] : File.Settings) {
    const std::string Why = ApplySetting(Key, Value, In, Background, BackgroundText, Keep);
    if (!Why.empty()) {
      Problem = PlateReadError(File.Path, 0, 0, "# " + Key + ": " + Why).Text();
      return false;
    }
  }
  if (Background == BackgroundSetting::Blank) {
    double Mean = 0;
    if (!BlankMean(Source, Mean)) {
      Problem = PlateReadError(File.Path, 0, 0, "# background: blank: 没有空白孔, 不能扣除本底").Text();
      return false;
    }
    BackgroundText = Keep.BlankBackground = WindowNumberText(ShortestText(Mean));
  }
  In.SubtractBackground = Background != BackgroundSetting::None;
  if (In.SubtractBackground) In.BackgroundText = BackgroundText;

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
        Keep.Hidden.push_back(Well);
        break;
    }
  }
  return true;
}

bool WindowSettings(const PanelInputs& Inputs, const PlateKeep& Keep, SettingLines& Out, std::string& Problem) {
  Out.clear();
  std::string Background = "none";
  if (Inputs.SubtractBackground) {
    const std::string_view Text = TrimControl(Inputs.BackgroundText);
    // The fit subtracts nothing for an empty box or its prompt.
    if (!Keep.BlankBackground.empty() && Text == Keep.BlankBackground) {
      Background = "blank";
    } else if (!Text.empty() && Text != "请输入本底" && !FileNumberText(Text, Background)) {
      Problem = "错误: 本底输入框中的内容不是有效的数字格式 (扣除本底), 文件没有保存.";
      return false;
    }
  }
  Out.emplace_back("model", ModelItemName(Inputs.ModelItem));
  Out.emplace_back("const-term", Inputs.ConstTerm ? "yes" : "no");
  Out.emplace_back("general", Inputs.GeneralForm ? "yes" : "no");
  Out.emplace_back("x-transform", TransformName(Inputs.XTransform));
  Out.emplace_back("y-transform", TransformName(Inputs.YTransform));
  Out.emplace_back("background", Background);
  Out.emplace_back("x-title", OneLine(Inputs.XTitle));
  Out.emplace_back("y-title", OneLine(Inputs.YTitle));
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
  for (const std::string& Entry : W.XFromYEntries) {
    std::string Response;
    if (!FileNumberText(Entry, Response)) {
      Skipped.push_back(Entry);
      continue;
    }
    const std::string Shown(TrimControl(Entry));
    PlateWell Well = NewWell(WellKind::Unknown, TakeKept(Keep.Unknowns, UnkUsed, nullptr, &Shown));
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
