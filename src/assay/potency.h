// potency: the relative potency of test preparations against a reference standard — the parallel-line
// model with its analysis of variance and Fieller intervals, the parallel 4PL/5PL curves fitted jointly
// by the precise engine, the parallelism and equivalence tests, and the combination of independent assays.
//
// Plain functions of the wells (no widget, no file format), shared by the window's potency dialog and the
// batch tool. A quantity that cannot be computed is NaN with a reason (PotencyReason keys, worded in
// Chinese by potencytext); an input that cannot be analysed at all is refused with a message in Chinese.
#pragma once

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "numeric/matrices.h"

namespace quorvel {

inline constexpr double PotencyNaN = std::numeric_limits<double>::quiet_NaN();

// --- Input ---

struct PotencyWell {
  std::string Well;     // "B7": named in messages, and a Latin square's row letter and column number
  double Dose = 0;      // > 0, in the preparation's own units
  double Response = 0;  // as measured; the transform of the options is applied to it
  std::string Block;    // randomised blocks: the block's label
  std::string Row, Column;  // Latin square; when empty, taken from Well
};

struct Preparation {
  std::string Name;
  // The standard's assigned potency, a test's assumed potency (标示效价); NaN when not given (then 1).
  double Assigned = PotencyNaN;
  std::vector<PotencyWell> Wells;
};

enum class PotencyModel { ParallelLine, Logistic4, Logistic5 };
enum class AssayDesign { CompletelyRandomised, RandomisedBlocks, LatinSquare };

// The doses of the linear part: ranks among a preparation's distinct doses in ascending order, 1-based;
// Last 0 means the highest.
struct DoseRanks {
  int First = 1;
  int Last = 0;
};

// An equivalence margin on a ratio of the test's curve to the standard's: equivalent when the whole
// (1 - 2 * 0.05) interval lies within [Lo, Hi]. Not given (NaN): that ratio is not tested.
struct Margin {
  double Lo = PotencyNaN, Hi = PotencyNaN;
  bool Given() const { return Lo == Lo && Hi == Hi && Lo < Hi; }
};
struct EquivalenceMargins {
  Margin Slope, Range, Asymmetry;
  bool Any() const { return Slope.Given() || Range.Given() || Asymmetry.Given(); }
};

struct PotencyOptions {
  PotencyModel Model = PotencyModel::ParallelLine;
  AssayDesign Design = AssayDesign::CompletelyRandomised;
  int Transform = 0;  // the window's Y transform codes (ApplyTransform): 0 none .. 6 reciprocal
  // False: the doses are in units (the standard's assigned, a test's assumed units), as given.
  // True: the doses are amounts of each preparation (dilutions, volumes) and are multiplied by its
  // assigned or assumed potency, which must then be given for every preparation.
  bool DosesAreDilutions = false;
  DoseRanks Doses;                           // the linear part of the parallel line, every preparation
  std::map<std::string, DoseRanks> DosesOf;  // per preparation, by name, instead
  double Level = 0.95;                       // two-sided level of the potency intervals
  EquivalenceMargins Margins;
};

// --- Reasons and flags ---

namespace PotencyReason {
inline constexpr const char* NoResidual = "no residual degrees of freedom";
inline constexpr const char* NoDf = "no degrees of freedom";
inline constexpr const char* ZeroResidual = "residual variance zero";
inline constexpr const char* ZeroSlope = "slope zero";
inline constexpr const char* Unbounded = "g >= 1: interval unbounded";
inline constexpr const char* OneDose = "one dose: slope not estimable";
inline constexpr const char* FitFailed = "fit did not converge";
inline constexpr const char* TooFewPoints = "fewer points than parameters";
inline constexpr const char* IllConditioned = "ill-conditioned";
inline constexpr const char* Fault = "arithmetic fault";
inline constexpr const char* NoMargins = "no margins";
inline constexpr const char* ZeroDenominator = "denominator zero";
inline constexpr const char* FewAssays = "fewer than two assays";
inline constexpr const char* AssumedDiffer = "assumed potencies differ";
inline constexpr const char* NoInterval = "interval undefined";
inline constexpr const char* NoSpread = "all estimates equal";
inline constexpr const char* OutOfRange = "ln R out of range";
}  // namespace PotencyReason

// Flags of an assay or of one test's estimate (a bit set).
enum PotencyFlag : unsigned {
  FlagRegressionNotSignificant = 1u << 0,  // regression p >= 0.05
  FlagNonParallel = 1u << 1,               // non-parallelism p < 0.05
  FlagNonLinear = 1u << 2,                 // non-linearity p < 0.05
  FlagUnbounded = 1u << 3,                 // g >= 1
  FlagOneDose = 1u << 4,                   // a preparation with a single dose: its parallelism is not tested
  FlagNoReplicates = 1u << 5,              // a preparation without replicates
  FlagIncompleteDesign = 1u << 6,          // blocks or Latin square not complete (analysed all the same)
  FlagNotEquivalent = 1u << 7,             // an equivalence interval outside its margins
  FlagFitFailed = 1u << 8,                 // a curve fit did not converge
  FlagNoValidityTest = 1u << 9,            // a validity condition could not be tested
};
// "regression-not-significant", "non-parallel", "non-linear", "unbounded", "one-dose", "no-replicates",
// "incomplete-design", "not-equivalent", "fit-failed", "validity-not-tested", in that order.
std::vector<std::string> PotencyFlagKeys(unsigned Flags);

// --- Results ---

struct DoseGroup {
  double Dose = 0;  // in the preparation's own units, as given
  int Wells = 0;
  double MeanResponse = 0;  // as measured
  double Cv = 0;            // 100 sd / |mean| of the measured responses; NaN for one well or a zero mean
  double MeanY = 0;         // of the responses as analysed (after the transform)
  bool Used = false;        // in the linear part (always for the curves)
};

struct PreparationSummary {
  std::string Name;
  bool Standard = false;
  double Assigned = PotencyNaN;
  int Wells = 0;  // analysed
  int Doses = 0;  // distinct analysed doses
  std::vector<DoseGroup> Groups;  // ascending dose
  unsigned Flags = 0;             // FlagOneDose, FlagNoReplicates
};

// One line of the analysis of variance. Source: "preparations", "regression", "non-parallelism",
// "non-linearity", "treatments", "blocks", "rows", "columns", "residual", "total".
struct AnovaRow {
  std::string Source;
  int Df = 0;
  double Ss = 0;
  double Ms = PotencyNaN;  // NaN for df 0
  double F = PotencyNaN;   // NaN for the residual and the total, and with Reason
  double P = PotencyNaN;
  std::string Reason;  // why F is undefined (not set for the residual and the total)
};

// A ratio a / b with its Fieller interval: the roots of (a - rho b)^2 = t^2 s^2 (v11 - 2 rho v12 + rho^2 v22).
struct FiellerInterval {
  double Ratio = PotencyNaN;
  double Lo = PotencyNaN, Hi = PotencyNaN;
  double G = PotencyNaN;  // t^2 s^2 v22 / b^2
  std::string Reason;     // why Ratio or the interval is undefined
};
// Ratio, g and interval from a, b, the variance factors, s and t (Reason as given above).
FiellerInterval Fieller(double A, double B, double V11, double V22, double V12, double S, double T);

// One ratio of the equivalence test: its (1 - 2 * 0.05) interval against its margin.
struct EquivalenceRatio {
  std::string Name;  // "slope", "range", "asymmetry"
  double Ratio = PotencyNaN;
  double Lo = PotencyNaN, Hi = PotencyNaN;
  Margin Limits;
  bool Tested = false;      // margins given and interval defined
  bool Equivalent = false;  // Tested and Limits.Lo <= Lo, Hi <= Limits.Hi
  std::string Reason;       // why not tested
};
struct EquivalenceTest {
  bool Run = false;  // margins were given
  std::vector<EquivalenceRatio> Ratios;
  bool Equivalent = false;  // every tested ratio within its margins, at least one tested
};

struct PotencyEstimate {
  std::string Test;
  double Assumed = 1;  // the assumed potency the result is scaled by (1 when not given)
  double M = PotencyNaN;  // ln R
  double Se = PotencyNaN;  // of M: the delta method for the curves; for the parallel line s sqrt(v) / |b| at M
  double MLo = PotencyNaN, MHi = PotencyNaN;
  double T = PotencyNaN;
  int Nu = 0;
  double G = PotencyNaN;  // the parallel line's g
  double R = PotencyNaN, RLo = PotencyNaN, RHi = PotencyNaN;
  double Potency = PotencyNaN, PotencyLo = PotencyNaN, PotencyHi = PotencyNaN;  // R x Assumed
  double Relative = PotencyNaN, RelativeLo = PotencyNaN, RelativeHi = PotencyNaN;  // 100 R, 100 R_L, 100 R_U (%)
  double OfEstimateLo = PotencyNaN, OfEstimateHi = PotencyNaN;  // 100 R_L / R, 100 R_U / R (%)
  // The pharmacopoeia's limit rate FL% = 100 (R_U - R_L) / (2 R).
  double LimitRate = PotencyNaN;
  std::string Reason;  // why M or the interval is undefined
  unsigned Flags = 0;  // of this test: FlagUnbounded, FlagOneDose, FlagNoReplicates, FlagNotEquivalent
  EquivalenceTest Equivalence;
};

// The parallel-line analysis.
struct LineAnalysis {
  std::vector<AnovaRow> Anova;  // in the order of AnovaRow::Source, the design's rows only where used
  double Slope = PotencyNaN;    // the common slope b (response per unit of ln dose)
  double SlopeSe = PotencyNaN;
  double AbsR = PotencyNaN;     // |r| = sqrt(regression / (regression + RSS of fit (3))), within preparations
  double S2 = PotencyNaN;       // the residual error's mean square
  int Nu = 0;                   // its degrees of freedom
  // Preparation p's line y = Intercepts[p] + b ln z (z in units): through its mean response at its mean ln dose
  // (the linear part), with the common slope; fit (3)'s intercept in a completely randomised design.
  std::vector<double> Intercepts;
  std::vector<double> Slopes;   // each preparation's own slope, fit (4); NaN for one dose
};

struct CurveParameter {
  std::string Name;  // "A", "B", "C", "D", "n"
  double Estimate = PotencyNaN;
  double Se = PotencyNaN;
};

// One preparation fitted alone (for the parallelism F test and the equivalence ratios).
struct SeparateFit {
  std::string Name;
  bool Converged = false;
  int N = 0;
  double Rss = PotencyNaN;
  TVector Params;      // A, B, C, D[, n]; C in the dose units of the analysis (times the assigned potency
                       // for dilutions)
  TMatrix Inverse;     // (J^T J)^-1, empty when undefined
  std::string Reason;  // why not converged or Inverse undefined
};

// The parallel 4PL/5PL analysis.
struct CurveAnalysis {
  bool Converged = false;
  std::string Reason;  // why the joint fit gave no result
  std::vector<CurveParameter> Shape;  // the standard's curve; C in the standard's dose units
  int N = 0;
  double Rss = PotencyNaN;
  double S2 = PotencyNaN;
  int Nu = 0;  // N - p - k
  std::vector<SeparateFit> Separate;  // the standard first
  // The parallelism F test: separate fits (full) against the joint fit (reduced).
  double RssFull = PotencyNaN;
  int NuFull = 0;
  double F = PotencyNaN, P = PotencyNaN;
  std::string FReason;
};

struct PotencyResult {
  bool Ok = false;
  std::string Message;  // why the data cannot be analysed (Chinese); empty when Ok
  PotencyOptions Options;
  std::vector<PreparationSummary> Preparations;  // the standard first
  LineAnalysis Line;    // the parallel-line model
  CurveAnalysis Curve;  // the 4PL / 5PL models
  std::vector<PotencyEstimate> Tests;
  unsigned Flags = 0;  // of the assay: the validity flags and every test's flags
};

// Analyses one assay: Preparations[0] is the standard, the others the tests (at least one). Refuses, with
// Ok false and the Message, what cannot be analysed: no test, two preparations of one name, doses chosen for a
// name that is not there, a preparation without wells, a dose that is
// not positive, a response its transform cannot take, a dose selection that leaves a preparation empty,
// a missing block / row / column label, a design that confounds preparations with blocks, rows or columns,
// a single dose in every preparation. Never throws ArithmeticFault: a fault is a reason.
PotencyResult AnalysePotency(const std::vector<Preparation>& Preparations, const PotencyOptions& Options);

// --- Combination of independent assays ---

struct AssayLogPotency {
  std::string Label;  // the plate or file the assay came from
  double M = PotencyNaN;                       // ln R
  double Lo = PotencyNaN, Hi = PotencyNaN;     // its interval on the log scale
  double T = PotencyNaN;                       // the t its interval was made with
  int Nu = 0;
  double Assumed = 1;
};
// The test's estimate of one assay, ready to be combined.
AssayLogPotency LogPotencyOf(const PotencyEstimate& Estimate, const std::string& Label);

struct CombinedEstimate {
  double M = PotencyNaN;  // the combined ln R (ln potency when the assumed potencies differ)
  double Variance = PotencyNaN;
  double T = PotencyNaN;
  int Nu = 0;
  double Lo = PotencyNaN, Hi = PotencyNaN;  // M -+ t sqrt(Variance)
  double R = PotencyNaN, RLo = PotencyNaN, RHi = PotencyNaN;
  double Potency = PotencyNaN, PotencyLo = PotencyNaN, PotencyHi = PotencyNaN;
  std::string Reason;
};

struct Combination {
  std::vector<AssayLogPotency> Used;  // the assays with an interval
  std::vector<std::string> Left;      // the labels of those without one
  std::vector<double> Variances, Weights, SemiWeights;  // V_i, w_i, w_i' of Used
  double ChiSquare = PotencyNaN;
  int ChiDf = 0;
  double ChiP = PotencyNaN;
  bool Homogeneous = false;  // p >= 0.05
  double SStar2 = PotencyNaN;
  bool SameAssumed = true;   // every assay with the same assumed potency (R is then combined too)
  CombinedEstimate Weighted, SemiWeighted, Unweighted;
  std::string Reason;  // why nothing could be combined
};

// Weighted, semi-weighted and unweighted combination with the homogeneity chi-square; Level sets the
// intervals' t.
Combination CombineAssays(const std::vector<AssayLogPotency>& Assays, double Level = 0.95);

}  // namespace quorvel
