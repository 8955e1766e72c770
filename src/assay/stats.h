// stats: how far a fitted standard curve can be trusted. Parameter standard errors and intervals, goodness
// of fit, recovery of the standards, the quantification range, the precision profile, and the
// concentration of an unknown with its confidence and prediction intervals.
//
// Plain functions of a fitted Workspace (the standards as fitted in StdX/StdY/StdCount, CurrentModel,
// FitParams, ModelOptions, ZeroDoseMean, the catalogue's active model): the window and the batch tool
// share them. Everything is computed in the fitted coordinates (background subtracted, transforms applied;
// for the logit-log line, log10 dose against logit response); doses are mapped back to dose units with
// the inverse X transform only at the end. A quantity that cannot be computed is NaN with a reason.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assay/engine.h"
#include "assay/workspace.h"
#include "numeric/matrices.h"

namespace quorvel {

struct StatOptions {
  double Level = 0.95;        // two-sided confidence level of every interval
  double InnerRecovery = 20;  // acceptance: |recovery - 100| <= R and CV <= C; inner levels
  double InnerCv = 20;
  double EdgeRecovery = 25;   // the lowest and the highest non-zero level
  double EdgeCv = 25;
  // Weighs the residuals and the Jacobian of the fit as it was made; the fit itself stays unweighted.
  WeightRule Weights = WeightRule::None;
};

// The reasons a quantity is undefined (CurveStats::ParamReason and GoodnessReason, LevelStat::Reason and
// CvReason, ProfilePoint::Reason, RootStat::Reason, UnknownStat::Reason and CvReason); statstext words them
// in Chinese.
namespace StatReason {
inline constexpr const char* Spline = "spline: curve uncertainty not modelled";
inline constexpr const char* FewPoints = "nu < 1";
inline constexpr const char* IllConditioned = "ill-conditioned";
inline constexpr const char* NoConvergence = "singular values did not converge";
inline constexpr const char* ZeroSlope = "zero slope";
inline constexpr const char* NoRoot = "no root";
inline constexpr const char* Fault = "arithmetic fault";
inline constexpr const char* NoWeight = "weight undefined (response 0)";
inline constexpr const char* NotFitted = "no fitted model";
inline constexpr const char* NoWells = "no wells";
inline constexpr const char* ZeroDose = "zero dose";
inline constexpr const char* NoBackCalculation = "back-calculated dose undefined";
inline constexpr const char* Recovery = "recovery outside limits";
inline constexpr const char* HighCv = "cv above limit";
inline constexpr const char* NoCv = "cv undefined";
inline constexpr const char* Anchor = "anchor: fitted, not judged";
inline constexpr const char* OneWell = "single well";
inline constexpr const char* ZeroMean = "mean response 0";
inline constexpr const char* NoScatter = "responses all equal";
inline constexpr const char* FewDoses = "fewer than two positive doses";
// The concentration CV divides by the dose in the fitted coordinates (after the X transform).
inline constexpr const char* NonPositiveDose = "fitted dose not positive";
inline constexpr const char* NoDoseUnits = "inverse x transform undefined";
}  // namespace StatReason

// Caveats on quantities that are given (CurveStats::ParamNote); statstext words them in Chinese too.
namespace StatNote {
inline constexpr const char* LogitLog = "logit-log: uncertainty of OD0 not propagated";
}  // namespace StatNote

// Flags of an unknown (a bit set); the fit's own flag is IllConditioned. The last three come from the outlier
// tests (outliers.h): a standard off the curve, a well off its replicates, the plate's high-dose hook.
enum StatFlag : unsigned {
  FlagBelowRange = 1u << 0,
  FlagAboveRange = 1u << 1,
  FlagNoRange = 1u << 2,
  FlagNoResult = 1u << 3,
  FlagHighCv = 1u << 4,
  FlagIllConditioned = 1u << 5,
  FlagOutlier = 1u << 6,
  FlagReplicateOutlier = 1u << 7,
  FlagHook = 1u << 8,
  FlagNotFitted = 1u << 9,  // the plate's curve could not be fitted
};
// "below-range", "above-range", "no-range", "no-result", "high-cv", "ill-conditioned", "outlier",
// "replicate-outlier", "hook", "fit-failed", in that order.
std::vector<std::string> FlagKeys(unsigned Flags);
// The same in Chinese: 低于定量下限, 高于定量上限, 无定量范围, 无结果, CV过高, 拟合病态, 离群值, 重复孔离群值,
// 钩状效应, 拟合失败; joined by "、".
std::string FlagTextChinese(unsigned Flags);

// The limits, one rule wherever a recovery or a CV is judged (the levels here, the run's acceptance): a value
// is judged as the report prints it, rounded to two decimals, so 100 * 2.4 / 3 (79.99999999999999 in binary)
// is the 80.00 printed and lies on a 20 % limit; on the limit counts as within.
// V in hundredths as FormatFixed prints it with two decimals; beyond 1E12 saturated. V must not be NaN.
std::int64_t PrintedHundredths(double V);
// |Recovery - 100| <= Limit, both rounded to two decimals as printed; false for NaN.
bool RecoveryWithin(double Recovery, double Limit);
// Cv <= Limit, both rounded to two decimals as printed; false for NaN.
bool CvWithin(double Cv, double Limit);
// A and B agree to nine significant digits (or are equal): the same dose typed in a file and come back
// through a transform and its inverse.
bool SameDose(double A, double B);

struct ParamStat {
  std::string Name;     // "B[0]" ... as the report names them
  std::string Label;    // the report's letter for it ("a", "ymax", "C")
  double Estimate = 0;
  double Se = 0;        // NaN when undefined (see CurveStats::ParamReason)
  double Lo = 0, Hi = 0;  // Estimate -+ t SE
};

struct LevelStat {
  double Dose = 0;          // dose units (the inverse X transform of the fitted X)
  int Wells = 0;
  double MeanResponse = 0;  // as the calculator takes responses (the logit-log line: OD, not its logit)
  double Cv = 0;            // 100 sd / mean of the responses; NaN for one well or a zero mean
  std::string CvReason;     // why Cv is NaN (StatReason::OneWell, ZeroMean, Fault); empty when given
  double BackCalculated = 0;  // dose units; NaN when the inversion is undefined
  double Recovery = 0;        // 100 b / d; NaN for d = 0 or b undefined
  bool Edge = false;          // the lowest or the highest judged level (non-zero, not an anchor)
  bool Anchor = false;        // an anchor point: fitted and back-calculated, not judged (Reason Anchor)
  bool Accepted = false;
  std::string Reason;         // why not accepted or why undefined; empty when accepted
};

struct ProfilePoint {
  double Dose = 0;  // dose units
  double Cv = 0;    // concentration CV (prediction) in percent; NaN when undefined
  std::string Reason;  // why Cv is NaN; empty when given
};

struct CurveStats {
  int Model = 0;  // ModelNumber
  int N = 0;      // standards used in the fit
  int P = 0;      // fitted parameters (0 for the spline)
  int Nu = 0;     // n - p
  double T = 0;   // t(nu, 1 - alpha/2); NaN when nu < 1

  double Rss = 0;           // sum w_i r_i^2
  double S = 0;             // sqrt(Rss / nu); NaN when nu < 1
  double RSquared = 0;      // 1 - Rss / sum w_i (y_i - weighted mean)^2
  double WindowRatio = 0;   // the report's r^2: the ratio of scatters
  double Condition = 0;     // sigma_max / sigma_min of the scaled Jacobian; NaN for the spline
  bool IllConditioned = false;
  // Why T, Rss, S, RSquared, WindowRatio or Condition is NaN or infinite: the reasons of each, in that order,
  // joined by "; "; empty when all are given.
  std::string GoodnessReason;

  std::vector<ParamStat> Params;
  TMatrix Covariance;   // P x P, indices 0..P-1 over ModelParamLow..High; empty when undefined
  TMatrix Correlation;  // the same shape
  std::string ParamReason;  // why SE are undefined ("" when given)
  std::string ParamNote;    // a caveat on SE that are given (StatNote); "" when none

  std::vector<LevelStat> Levels;  // ascending dose
  bool HasAnchors = false;        // some level is an anchor
  bool HasRange = false;
  double Lloq = 0, Uloq = 0;      // dose units
  int ProfileReplicates = 1;      // the most common replicate count of the standards
  std::vector<ProfilePoint> Profile;
  std::string ProfileReason;      // why Profile is empty (StatReason::FewDoses, NotFitted)
};

// What the outputs write beside the parameters: ParamReason, else ParamNote.
const std::string& ParamRemark(const CurveStats& Stats);

// Statistics of W's fit (call after a successful RunFit). Never throws ArithmeticFault: faults inside make
// the affected quantity undefined. Needs W.StdX/StdY in the order the fit left them or any other order.
// The levels are grouped in n log n.
CurveStats ComputeCurveStats(const Workspace& W, int XTransform, const StatOptions& Options);
// The same with anchor points: the levels whose dose is one of AnchorDoses (dose units, SameDose) are
// fitted and back-calculated but not judged; the edges, the acceptance and the quantification range are
// those of the other non-zero levels.
CurveStats ComputeCurveStats(const Workspace& W, int XTransform, const StatOptions& Options,
                             const std::vector<double>& AnchorDoses);

struct RootStat {
  double Concentration = 0;  // dose units times the dilution; NaN when undefined
  double CiLo = 0, CiHi = 0;  // confidence interval (curve variance)
  double PiLo = 0, PiHi = 0;  // prediction interval
  double Cv = 0;              // concentration CV in percent (prediction)
  std::string Reason;         // why the intervals (or the concentration) are undefined; empty when given
  std::string CvReason;       // why Cv is undefined when the intervals are given (StatReason::NonPositiveDose)
};

struct UnknownStat {
  int Wells = 0;
  double MeanResponse = 0;  // the mean of the Responses as given
  double Cv = 0;            // NaN for one well
  std::string CvReason;     // why Cv is NaN (StatReason::OneWell, ZeroMean, Fault)
  std::vector<RootStat> Roots;  // one per root (the polynomials may give several); empty: no result
  unsigned Flags = 0;
  std::string Reason;  // why there is no root
};

// An unknown sample: Responses are its wells after the background and the Y transform, exactly as the
// calculator applies them. Dilution multiplies every dose.
UnknownStat EstimateConcentration(const Workspace& W, int XTransform, const CurveStats& Stats,
                                  const StatOptions& Options, const std::vector<double>& Responses,
                                  double Dilution = 1);

// The back-calculated dose of one response as the calculator takes it (background subtracted, Y transform
// applied), in dose units: of several roots (the polynomials) the one nearest the dose Near. NaN when no dose
// gives that response; false when the inversion faulted.
bool BackCalculatedDose(const Workspace& W, int XTransform, double Response, double Near, double& Dose);

// An unknown of a plate whose curve could not be fitted: its wells, mean response and CV, FlagNotFitted and
// Reason (the plate's) as the reason of its missing result.
UnknownStat UnfittedUnknown(const std::vector<double>& Responses, const std::string& Reason);

}  // namespace quorvel
