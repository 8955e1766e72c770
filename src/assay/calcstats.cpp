/*
 * Takes a calculator entry from typed text to an interval and a flag text. The response is parsed,
 * reduced by the background, transformed and handed to EstimateConcentration as a single well, and
 * each root found adds one interval. Failures along the way become an undefined interval with the
 * no-result flag, so a bad entry still fills its row. The row functions repeat this for all
 * entries against one set of curve statistics.
 */
#include "assay/calcstats.h"

#include <cmath>

#include "assay/numtext.h"
#include "assay/sheet.h"
#include "assay/statstext.h"
#include "numeric/fpguard.h"

namespace quorvel {

namespace {

constexpr const char* RootSeparator = ",  ";  // as the calculator joins the roots of a polynomial

CalcStatColumns NoResultColumns(unsigned ExtraFlags) {
  return {IntervalText(NAN, NAN), FlagTextChinese(FlagNoResult | ExtraFlags)};
}

}  // namespace

CalcStatColumns CalculatorStats(const Workspace& W, const PanelInputs& Inputs, const CurveStats& Stats,
                                const std::string& Text, double Dilution, unsigned ExtraFlags) {
  double Response, Background;
  if (!ParseNumber(TrimControl(Text), Response) || !BackgroundValue(Inputs, Background)) return NoResultColumns(ExtraFlags);
  // The background comes off before the transform, in raw response units; under a logarithm the
  // reverse order would divide instead of subtract.
  Response -= Background;
  if (!ApplyTransform(Response, Inputs.YTransform)) return NoResultColumns(ExtraFlags);

  UnknownStat Unknown;
  try {
    Unknown = EstimateConcentration(W, Inputs.XTransform, Stats, StatOptions{}, {Response}, Dilution);
  } catch (const ArithmeticFault&) {
    // Cleared before returning, so this entry's fault is not left raised for the next row.
    ClearArithmeticFlags();
    return NoResultColumns(ExtraFlags);
  }
  CalcStatColumns Columns{{}, FlagTextChinese(Unknown.Flags | ExtraFlags)};
  if (Unknown.Roots.empty()) {
    Columns.Interval = IntervalText(NAN, NAN);
    return Columns;
  }
  // Two roots give "a ~ b,  c ~ d"; the flags belong to the entry as a whole and are not repeated
  // per root.
  for (std::size_t I = 0; I < Unknown.Roots.size(); ++I) {
    const RootStat& Root = Unknown.Roots[I];
    if (I > 0) Columns.Interval += RootSeparator;
    // A fault says nothing the user can act on: its interval shows as undefined, its ends being NaN.
    const bool Worded = !Root.Reason.empty() && Root.Reason != StatReason::Fault;
    Columns.Interval += Worded ? ReasonTextChinese(Root.Reason) : IntervalText(Root.PiLo, Root.PiHi);
  }
  return Columns;
}

std::vector<CalcStatColumns> CalculatorStatsRows(const Workspace& W, const PanelInputs& Inputs) {
  if (W.ViewState != 2) return {};
  return CalculatorStatsRows(W, Inputs, ComputeCurveStats(W, Inputs.XTransform, StatOptions{}), {});
}

std::vector<CalcStatColumns> CalculatorStatsRows(const Workspace& W, const PanelInputs& Inputs, const CurveStats& Stats,
                                                 const std::vector<unsigned>& ExtraFlags) {
  std::vector<CalcStatColumns> Rows;
  if (W.ViewState != 2) return Rows;
  Rows.reserve(W.CalcRows.size());
  for (std::size_t I = 0; I < W.CalcRows.size(); ++I)
    Rows.push_back(CalculatorStats(W, Inputs, Stats, W.CalcRows[I].Input, W.CalcRows[I].Dilution,
                                   I < ExtraFlags.size() ? ExtraFlags[I] : 0));
  return Rows;
}

}  // namespace quorvel
