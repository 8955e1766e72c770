// outliers: wells that do not sit with the rest. The curve outliers (externally studentized residuals
// against a Bonferroni critical t), the replicate outliers (Grubbs' test for three or more wells), the hook
// effect of the highest standard, and the refit once without the flagged standards.
//
// Nothing is excluded unless the caller asks for the refit; a flagged well carries its test, its value and
// the critical value it exceeded.
#pragma once

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "assay/stats.h"
#include "assay/workspace.h"
#include "numeric/matrices.h"

namespace quorvel {

// The reasons of this module; acceptancetext words them in Chinese.
namespace OutlierReason {
inline constexpr const char* FewDegrees = "nu - 1 < 1";
inline constexpr const char* Leverage = "leverage 1";
inline constexpr const char* NoScatter = "deleted residual variance not positive";
inline constexpr const char* FewWells = "fewer than 3 wells";
inline constexpr const char* NoSpread = "all responses equal";
inline constexpr const char* FewLevels = "fewer than 2 levels";
inline constexpr const char* NotIncreasing = "curve not increasing with dose";
inline constexpr const char* NoReplicates = "no replicated level: no pooled SD";
}  // namespace OutlierReason

// Tests and flags by their keys (files) and the flags of wells.
inline constexpr const char* StudentizedTest = "studentized-residual";
inline constexpr const char* GrubbsTestKey = "grubbs";
inline constexpr const char* OutlierFlagKey = "outlier";
inline constexpr const char* ReplicateOutlierFlagKey = "replicate-outlier";
inline constexpr const char* HookFlagKey = "hook";

// The fitted standards as the curve outlier test sees them (0-based, one per point).
struct CurvePoints {
  std::vector<std::string> Wells;  // the points' well names ("" when not known)
  std::vector<double> X, Y;        // on the curve's own axes
  std::vector<double> Residuals;   // y_i - f(x_i)
  std::vector<double> Weights;     // w_i; empty: all 1
  TMatrix Jacobian;                // row i: df/dtheta_j at x_i, unscaled
};

// A standard well as the fit read it: dose and response after the background and the transforms, as
// ReadSheet or the tool's loading puts them in StdX / StdY before the fit.
struct StandardPoint {
  std::string Well;
  double X = 0, Y = 0;
};

// The curve outlier test's points of W's fit (after RunFit/RunFitWith) at the given standards, in their order:
// residuals from the fitted curve, the Jacobian from the model's analytic gradient (the lines and polynomials:
// 1, x, x^2, x^3), weights by Rule. For the logit-log line the points are mapped to its axes (log10 dose,
// logit of response / OD0) and zero-dose standards are left out (they set OD0). False with a StatReason when
// the fit has no parameters (the spline), no usable fit, or a point cannot be evaluated.
bool CurvePointsOf(const Workspace& W, const std::vector<StandardPoint>& Standards, WeightRule Rule,
                   CurvePoints& Points, std::string& Reason);

struct StudentizedResidual {
  double Leverage = std::numeric_limits<double>::quiet_NaN();   // h_ii
  double Deleted = std::numeric_limits<double>::quiet_NaN();    // s_(i)
  double Value = std::numeric_limits<double>::quiet_NaN();      // t_i
  bool Flagged = false;
  std::string Reason;  // why Value is undefined
};

struct CurveOutlierTest {
  int N = 0, P = 0, Nu = 0;
  double S = std::numeric_limits<double>::quiet_NaN();         // sqrt(sum w r^2 / nu)
  double Alpha = 0.05;
  double Critical = std::numeric_limits<double>::quiet_NaN();  // t(nu - 1, 1 - alpha / (2n))
  std::vector<StudentizedResidual> Points;  // one per point
  std::string Reason;  // why the whole test is undefined
};

// t_i = sqrt(w_i) r_i / (s_(i) sqrt(1 - h_ii)), h_ii the diagonal of J (J^T J)^-1 J^T of the sqrt(w)-scaled
// Jacobian (from its SVD), s_(i)^2 = (nu s^2 - w_i r_i^2 / (1 - h_ii)) / (nu - 1); flagged when |t_i| > Critical.
// Undefined when nu < 2 or the scaled Jacobian is ill-conditioned (as the parameter statistics define it).
CurveOutlierTest StudentizedResiduals(const CurvePoints& Points, double Alpha = 0.05);

// Grubbs' two-sided critical value ((m - 1) / sqrt m) sqrt(t^2 / (m - 2 + t^2)), t = t(m - 2, 1 - alpha / (2m));
// NaN for m < 3.
double GrubbsCritical(int M, double Alpha = 0.05);

struct GrubbsTest {
  std::string Group;  // the level or sample
  int M = 0;
  double Mean = std::numeric_limits<double>::quiet_NaN(), Sd = std::numeric_limits<double>::quiet_NaN();
  double G = std::numeric_limits<double>::quiet_NaN();  // max |y - mean| / sd
  double Critical = std::numeric_limits<double>::quiet_NaN();
  int Suspect = -1;   // index of the farthest response (the first of equals)
  bool Flagged = false;
  std::string Reason;  // why undefined
};

// Grubbs' test of one group of replicate responses (m >= 3).
GrubbsTest Grubbs(const std::vector<double>& Responses, double Alpha = 0.05);

struct HookLevel {
  double Dose = 0;
  std::vector<double> Responses;
};

struct HookTest {
  bool Flagged = false;
  double HighestMean = std::numeric_limits<double>::quiet_NaN();
  double NextMean = std::numeric_limits<double>::quiet_NaN();   // the next lower level's mean
  double PooledSd = std::numeric_limits<double>::quiet_NaN();   // over levels with 2 or more wells
  double Drop = std::numeric_limits<double>::quiet_NaN();       // NextMean - HighestMean
  double Threshold = std::numeric_limits<double>::quiet_NaN();  // 2 PooledSd
  std::string Reason;  // why undefined
};

// For a curve increasing with dose: the highest level's mean below the next lower level's by more than twice
// the pooled replicate SD. Levels in any order (exactly equal doses are one level).
HookTest HookEffect(const std::vector<HookLevel>& Levels, bool Increasing);
// The fitted curve rises from the lowest to the highest of W's fitted standards.
bool CurveIncreasing(const Workspace& W);

// One flagged well.
struct OutlierFlag {
  std::string Well;
  std::string Group;  // the replicate group (Grubbs), else empty
  std::string Test;   // StudentizedTest or GrubbsTestKey
  std::string Flag;   // OutlierFlagKey or ReplicateOutlierFlagKey
  double Value = 0, Critical = 0;
};

struct ReplicateGroup {
  std::string Name;
  std::vector<std::string> Wells;
  std::vector<double> Responses;
};

struct OutlierReport {
  CurveOutlierTest Curve;
  std::vector<GrubbsTest> Replicates;  // one per group of 3 or more wells
  HookTest Hook;
  std::vector<OutlierFlag> Flags;      // every flagged well: the curve's in point order, then Grubbs' by group
};

// The three tests together; the flags listed with their test, value and critical value.
OutlierReport FindOutliers(const CurvePoints& Points, const std::vector<ReplicateGroup>& Groups,
                           const std::vector<HookLevel>& Levels, bool Increasing, double Alpha = 0.05);

// Second set up to fit Standards (in their order, as StdX/StdY) with Model, taking First's fit settings and
// reviewer; nothing fitted yet.
void PrepareRefit(const Workspace& First, int Model, const std::vector<StandardPoint>& Standards, Workspace& Second);
// Fit(Second) from clean arithmetic flags: false when it says so, raises a fault or throws (ArithmeticFault,
// std::bad_alloc and the like). The flags are left clean.
bool GuardedRefit(const std::function<bool(Workspace&)>& Fit, Workspace& Second);

struct Exclusion {
  StandardPoint Standard;
  OutlierFlag Why;
};

struct OutlierRefit {
  bool Refitted = false;
  std::vector<Exclusion> Exclusions;  // the standards left out, each with the flag that left it out
  std::string Reason;                 // why there is no refit
};

namespace RefitReason {
inline constexpr const char* NothingFlagged = "no flagged standard";
inline constexpr const char* TooFew = "too few standards would remain";
inline constexpr const char* Failed = "refit failed";
}  // namespace RefitReason

// Fits once more without the standards whose well is flagged (by either test; a flagged well that is not among
// Standards, an unknown's, is not touched). First: the fitted workspace; Standards: its standards before the fit (StdX/StdY as loaded), in
// any order; Fit: the caller's fit of a workspace (RunFitWith with its engine, weights and panel; true when it
// succeeded; an ArithmeticFault counts as failure). Second gets First's model and fit settings and the kept
// standards, then the fit; First is not touched, so the first fit's results stay. Needs more standards left
// than First's parameters (and two at least).
OutlierRefit RefitWithoutFlagged(const Workspace& First, const std::vector<StandardPoint>& Standards,
                                 const std::vector<OutlierFlag>& Flags, const std::function<bool(Workspace&)>& Fit,
                                 Workspace& Second);

}  // namespace quorvel
