// settings: the fit settings of a plate, wherever they are written: a plate file's "# key: value" lines, the
// batch tool's command line, the window's left panel. One routine reads a setting and says what is wrong with
// it, one writes the panel's lines; the names of the transforms, well kinds, engines and weights are one table
// each (the models' names are the model table's keys, models/modeltable.h).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "assay/engine.h"
#include "assay/potency.h"
#include "assay/workspace.h"
#include "models/modeltable.h"
#include "models/texts.h"
#include "plate/plate.h"

namespace quorvel {

// A plate without a model line is fitted with the four-parameter logistic, by the tool and in the window.
inline constexpr std::string_view DefaultModelKey = "4pl";

struct PlateSettings {
  int ModelItem = ModelByKey(DefaultModelKey)->Item;  // the window's model list
  // The rest as the window starts.
  bool ConstTerm = PanelInputs().ConstTerm;
  bool GeneralForm = PanelInputs().GeneralForm;
  int XTransform = 0;  // transform codes 0..6, as the window's lists
  int YTransform = 0;
  // The background: none, a number, or the mean response of the plate's blank wells.
  enum class Background { None, Value, Blank } BackgroundKind = Background::None;
  double BackgroundValue = 0;  // Value: the number
  std::string BackgroundText;  // Value: the number as written, "." its decimal separator ("": its shortest text)
  std::string XTitle = PanelInputs().XTitle;
  std::string YTitle = PanelInputs().YTitle;
  FitEngine Engine = FitEngine::Precise;
  WeightRule Weights = WeightRule::None;
  // The relative-potency analysis (quorvel-fit --potency): model, design, the doses of the linear part and
  // the equivalence margins. Its response transform is YTransform; its level the run's.
  PotencyOptions Potency;
};

// The keys: the window's panel shows the first PanelKeyCount, in the order their lines are written.
inline constexpr std::array<std::string_view, 10> SettingKeys = {
    "model", "const-term", "general", "x-transform", "y-transform", "background", "x-title", "y-title", "engine",
    "weights"};
inline constexpr std::size_t PanelKeyCount = 8;
bool IsPanelKey(std::string_view Key);

// Beside the settings, a reader's export and its layout name the layout file and the reference block.
inline constexpr std::array<std::string_view, 2> ExportKeys = {"layout", "reference"};

// The quality review's keys (their values: plateacceptance's ApplyQualitySetting).
inline constexpr std::array<std::string_view, 7> QualityKeys = {
    "guideline", "qc", "qc-fraction", "recovery", "cv", "compare", "exclude-outliers"};

// The relative-potency keys (their values: platepotency's ApplyPotencySetting).
inline constexpr std::array<std::string_view, 4> PotencyKeys = {"potency-model", "design", "doses", "equivalence"};

// A "# key: value" line: '#' first (blanks before it allowed), then a key without blanks, a colon and the
// value. Key (lower case) and Value are trimmed; KeyAt and ValueAt are their byte offsets in the line (the
// value's where it would start when it is empty).
struct SettingText {
  std::string Key, Value;
  std::size_t KeyAt = 0, ValueAt = 0;
};
// False for a line that is no setting: a comment (no colon, or blanks before it, as in "# note: ...").
bool ParseSettingLine(std::string_view Line, SettingText& Out);

// What is wrong with a setting line: "" when nothing. An unknown key ("unknown setting 'modle' (did you mean
// 'model'?)"; Export: the export keys are known too) sets KeyAtFault; a value that ApplySetting refuses clears it.
std::string SettingProblem(std::string_view Key, std::string_view Value, bool Export, bool& KeyAtFault);

// Applies one setting: Key lower case (as the reader gives it), Value trimmed here. Returns "" when applied,
// else why the value is refused ("unknown model '6pl'"), S then unchanged. Keys of other programs (or of
// later versions) are left alone: "" and S unchanged. Model names are the model table's keys or the item's
// digit; switches yes/true/1/on/是 and no/false/0/off/否; names in any case.
std::string ApplySetting(PlateSettings& S, std::string_view Key, std::string_view Value);

// What the model of S cannot take in W's dose: "" when it can. The four-parameter and five-parameter logistic
// and the Hill curve raise the dose to a power, the logit-log line takes its logarithm: a negative dose
// wrecks their curves (zero is their limit at no dose, and the logit-log line's reference). Only the doses
// the curve meets count: standards, anchors and doses to predict that are not excluded, as the model sees
// them (after the X transform; a dose the transform cannot take is the fit's to report).
std::string DoseProblem(const PlateSettings& S, const PlateWell& W);

// A check of each well while a plate file is read (PlateReadOptions::CheckWell).
using WellCheck = std::function<std::string(const SettingLines& FileSettings, const PlateWell& Well)>;
// DoseProblem under the settings of the file's lines, then of Overrides (the command line's, as lines), which
// win. Lines the settings refuse are left out here (the reader refuses them at their place).
WellCheck ModelDoseCheck(SettingLines Overrides);

// The lines of the panel's eight settings for S, each value on one line (a line break would end the line
// and lose the rest).
SettingLines PanelSettingLines(const PlateSettings& S);

// The window's left panel showing S. A background of the blank wells shows BlankMean, their mean.
PanelInputs PanelFor(const PlateSettings& S, double BlankMean = 0);
// The settings of the window's panel into S (engine and weights left as they are): a checked background
// box that is empty or holds its prompt subtracts nothing, as the fit reads it. False when the checked box
// holds something else than a number.
bool SettingsFromPanel(const PanelInputs& Inputs, PlateSettings& S);

// The window's number text (the system's decimal separator, blanks around allowed) as a file's number
// text ("."); false when it is not a number.
bool FileNumberText(std::string_view WindowText, std::string& FileText);
// A file's number text as the window shows it.
std::string WindowNumberText(std::string_view FileText);

// The mean response of P's blank wells that have a response and are not excluded, summed in file order.
enum class BlankMeanResult { Found, NoBlankWells, NotFinite };
BlankMeanResult BlankWellMean(const Plate& P, double& Mean);  // Mean 0 when there are none
inline constexpr const char* NoBlankWellsMessage = QUORVEL_TRANSLATE_NOOP("Plate", "没有空白孔, 不能扣除本底");

// Names. Transforms (codes 0..6): none log2 log10 square sqrt exp reciprocal, or the code's digit; -1 when
// unknown, "" for a code out of range.
inline constexpr int TransformCount = 7;
int TransformByName(std::string_view Name);
const char* TransformName(int Code);
// Well kinds: the key a file is written with ("std", "unk", "blank", "predict"), the word messages use
// ("standard", "unknown", "blank", "predict"), and the names read: either of those or 标准, 样品, 空白, 预测.
const char* WellKindKey(WellKind Kind);
const char* WellKindWord(WellKind Kind);
bool WellKindByName(std::string_view Name, WellKind& Kind);
// "precise", "window"; "none", "1/y", "1/y2" (also read as "1/y^2").
const char* EngineName(FitEngine Engine);
const char* WeightsName(WeightRule Rule);

// Text with its ASCII letters in lower case: names are matched in any case.
std::string LowerAscii(std::string_view Text);

}  // namespace quorvel
