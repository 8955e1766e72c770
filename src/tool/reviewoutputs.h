// reviewoutputs: a plate's quality review (tool/review.h) in each output: the text's sections in the report's
// style (assay/acceptancetext), the JSON member "quality", the CSV's and the wells sheet's quality columns, the
// rows of the workbook's sheet "acceptance". The outputs call these only for a plate that was reviewed, so a
// run without a review writes exactly what it wrote before there was one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tool/jsonwriter.h"
#include "tool/platefit.h"

namespace quorvel {

// --- Text ---

// The review's sections after the statistics (the run's verdict, the model comparison, the outliers with the
// exclusions), or after the failure of a plate that failed (its verdict); "" for a plate not reviewed.
std::string QualityText(const PlateOutcome& P);
// The line between a refit's first fit and the refit itself, naming the wells left out; "" unless P is a refit.
std::string RefitHeading(const PlateOutcome& P);

// --- JSON ---

// The value of the plate's member "quality" (P reviewed).
void JsonQuality(JsonWriter& J, const PlateOutcome& P);

// --- The CSV's rows and the wells sheet ---

// The columns after "reason" when the run reviews some plate.
extern const std::vector<const char*> QualityColumns;

struct QualityWellCells {
  double QcRecovery = NotANumber, QcLimit = NotANumber;
  std::string QcVerdict;  // "accepted", "rejected"; "" for other wells
  std::string OutlierTest;  // the test that flags the well (or left it out of the refit); ""
  double OutlierValue = NotANumber, OutlierCritical = NotANumber;
  std::string RunVerdict;  // "accepted", "rejected", "undecided"; "" when the plate was not reviewed
  std::string Fit;         // "first" (the plate's first or only fit), "refit" (without the flagged standards)
};
QualityWellCells QualityCellsOf(const PlateOutcome& P, std::size_t Well);

// A QC well's concentration (x dilution) with its intervals, for the concentration columns; null for other wells
// and excluded ones.
const UnknownStat* QcStatOfWell(const PlateOutcome& P, std::size_t Well);
// The review's flags of a well (StatFlag bits): its own outlier flags, the plate's hook, the outlier flag that
// left it out of a refit.
unsigned ReviewFlagsOfWell(const PlateOutcome& P, std::size_t Well);

// --- The sheet "acceptance" ---

extern const std::vector<const char*> AcceptanceColumns;

struct SheetCell {
  bool IsNumber = false;
  double Number = NotANumber;  // NaN: an empty cell
  std::string Text;
};
// One row per item of the review: the verdict and each reason, each standard level, each QC well and level,
// each fit compared, the F test, the auto choice, each flagged well, each exclusion.
std::vector<std::vector<SheetCell>> AcceptanceRows(const PlateOutcome& P);

}  // namespace quorvel
