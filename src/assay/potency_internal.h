// potency_internal: what the potency files share and nobody else needs — the wells as analysed and the
// steps of the two models.
#pragma once

#include <string>
#include <vector>

#include "assay/potency.h"

namespace quorvel::potency_detail {

struct AnalysedWell {
  int Prep = 0;       // 0 the standard, 1..k the tests
  int DoseRank = 0;   // 0-based among the preparation's distinct doses, ascending
  double Z = 0;       // the dose in units (multiplied by the assigned potency for dilutions)
  double X = 0;       // ln Z
  double Y = 0;       // the response as analysed
  bool Used = true;   // in the linear part of the parallel line
  int Block = -1, Row = -1, Column = -1;  // design labels as indices; -1 when the design has none
};

struct AssayData {
  int Preps = 0;
  std::vector<AnalysedWell> Wells;
  std::vector<std::string> Names;
  std::vector<double> Assumed;  // of each preparation, 1 when not given
  int Blocks = 0, Rows = 0, Columns = 0;  // label counts
};

// The two-sided t of the level, NaN for Nu < 1.
double TwoSidedT(int Nu, double Level);

// Fills R, the potency, the relative values and the interval's percentages from M, MLo, MHi (the interval
// only when both ends are finite).
void CompleteEstimate(PotencyEstimate& E);

// An equivalence ratio judged against its margin.
EquivalenceRatio JudgeRatio(const std::string& Name, double Ratio, double Lo, double Hi, const Margin& Limits,
                            const std::string& Reason);
// The test's overall verdict from its ratios; sets FlagNotEquivalent in E.Flags when a ratio fails.
void ConcludeEquivalence(PotencyEstimate& E);

// The models. Each fills Result.Line or Result.Curve, Result.Tests and the flags; false with
// Result.Message when the data cannot be analysed by the model.
bool AnalyseParallelLine(const AssayData& Data, const PotencyOptions& Options, PotencyResult& Result);
bool AnalyseParallelCurves(const AssayData& Data, const PotencyOptions& Options, PotencyResult& Result);

}  // namespace quorvel::potency_detail
