// calcstats: the statistics columns of the X-from-Y calculator. For each entry, taken as one well of an
// unknown: the prediction interval of its concentration and its flags, both as the list shows them.
#pragma once

#include <string>
#include <vector>

#include "assay/stats.h"
#include "assay/workspace.h"
#include "models/texts.h"

namespace quorvel {

// Captions of the two columns that follow the calculator's own two.
inline constexpr const char* PredictionIntervalCaption = QUORVEL_TRANSLATE_NOOP("Calculator", "95%预测区间");
inline constexpr const char* FlagsCaption = QUORVEL_TRANSLATE_NOOP("Calculator", "标记");

struct CalcStatColumns {
  std::string Interval;  // "low ~ high" per root (joined like the calculator's roots), or why there is none
  std::string Flags;     // the flags in Chinese; empty when there are none
  friend bool operator==(const CalcStatColumns&, const CalcStatColumns&) = default;
};

// One entry in the X-from-Y state against the curve statistics Stats (ComputeCurveStats of W's fit with
// the X transform of Inputs): the text parsed and the background and Y transform applied as the calculator
// applies them, then its concentration estimated from that one response, the interval multiplied by
// Dilution. An entry that is not a number, or whose transform is undefined, has no result. An interval that
// faulted is undefined ("------"); the flags say where the response lies. ExtraFlags (the outlier tests' flags
// of the entry's well and of the plate) join the entry's own.
CalcStatColumns CalculatorStats(const Workspace& W, const PanelInputs& Inputs, const CurveStats& Stats,
                                const std::string& Text, double Dilution = 1, unsigned ExtraFlags = 0);

// The columns of every row of W.CalcRows (in the X-from-Y state; empty in any other), each with its
// dilution, the curve's statistics computed once.
std::vector<CalcStatColumns> CalculatorStatsRows(const Workspace& W, const PanelInputs& Inputs);
// The same against Stats (the statistics of W's fit as the report has them, its anchors known) with each
// row's ExtraFlags (none where the list is shorter).
std::vector<CalcStatColumns> CalculatorStatsRows(const Workspace& W, const PanelInputs& Inputs, const CurveStats& Stats,
                                                 const std::vector<unsigned>& ExtraFlags);

}  // namespace quorvel
