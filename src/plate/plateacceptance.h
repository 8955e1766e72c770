// plateacceptance: plate wells as the quality review takes them (assay/quality.h), for the batch tool (a plate
// read from a file) and the window (its sheet, its calculator's entries and the wells it keeps from the opened
// file), and the quality settings a plate file's "# key: value" lines and the tool's options share.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assay/acceptance.h"
#include "assay/quality.h"
#include "assay/workspace.h"
#include "plate/plate.h"
#include "plate/sheetplate.h"

namespace quorvel {

// The wells the curve is fitted to, in file order: standards and anchors, the excluded ones among them.
std::vector<const PlateWell*> PlateCurveStandards(const Plate& Source);

// A well's name in reports: its well column, else "第N行" after its line in the file.
std::string PlateWellName(const PlateWell& Well);

// Where each well of the review's inputs stands on its plate (indices into Plate::Wells).
struct QualityWellPlaces {
  std::vector<std::size_t> Standards, Qcs, Unknowns;
};

// The plate's wells for the review: the curve's standards (anchors marked) in file order, the QC wells and the
// unknowns, each named by PlateWellName, excluded wells marked; the background subtracted from every response
// and the transforms as given. Places, when given, gets where each of them stands on the plate.
QualityInputs PlateQualityInputs(const Plate& Source, double Background, int XTransform, int YTransform,
                                 QualityWellPlaces* Places = nullptr);

// --- Quality settings ---

// What a plate file's setting lines (and, later, the tool's options of the same names) say about the quality
// review; an unset field leaves the preset's value.
struct QualitySettings {
  std::optional<Guideline> Preset;                  // "guideline: lba|chromatography"
  std::optional<std::pair<double, double>> QcLimits;  // "qc: 20,25": inner and edge limit in percent
  std::optional<std::pair<Share, Share>> QcShares;    // "qc-fraction: 67,50": of all QC wells, of each level
  std::optional<std::pair<double, double>> Recovery;  // "recovery: 20,25": the standards' levels
  std::optional<std::pair<double, double>> Cv;        // "cv: 20,25"
  std::vector<int> Compare;                           // "compare: 4pl,5pl": ModelNumbers
  bool ExcludeOutliers = false;                       // "exclude-outliers: yes"
};

// The keys above ("guideline", "qc", "qc-fraction", "recovery", "cv", "compare", "exclude-outliers").
bool IsQualityKey(std::string_view Key);

// Applies one setting (Key lower case, Value trimmed here): "" when applied or when Key is not a quality key,
// else why the value is refused (S then unchanged). Limits and fractions: one number (both) or two separated
// by a comma, each 0..100; fractions as guidelines print them ("67" is two thirds). Compare: two or more
// models by their keys, of the line, logistic, 4pl, 5pl, hill and exp (the others have no comparable RSS).
// Switches: yes/no, true/false, on/off, 1/0, 是/否.
std::string ApplyQualitySetting(QualitySettings& S, std::string_view Key, std::string_view Value);

// The rules: the preset's (the ligand-binding rules without one), then the limits and fractions given.
AcceptanceRules RulesOf(const QualitySettings& S);
// The review's options: the rules, the comparison's models and the refit.
QualityOptions QualityOptionsOf(const QualitySettings& S);

// --- The window ---

struct WindowQuality {
  QualityInputs Inputs;
  std::vector<int> StandardRows;    // per input standard: its sheet row
  std::vector<int> UnknownEntries;  // per input unknown: its index among the X-from-Y entries
  QualitySettings Settings;         // from the opened file's setting lines the window keeps
  std::string Problem;              // a kept setting line refused, or a background that is no number
};

// The quality settings of the opened file's lines the window keeps; Problem the first line refused ("" when
// none; the lines after it still apply).
QualitySettings KeptQualitySettings(const PlateKeep& Keep, std::string& Problem);

// The window's work for the review: the sheet's used rows as the standards (a row that is not a pair of
// numbers is left out; names, anchors from the opened file's kept wells, else "第N行" after the row), the
// kept QC wells, the X-from-Y entries that are numbers as the unknowns (names, samples and dilutions from the
// kept wells; an entry without one stands alone), the panel's background and transforms.
WindowQuality WindowQualityInputs(const Workspace& W, const PanelInputs& Panel, const PlateKeep& Keep);

}  // namespace quorvel
