// comparison: which curve model the standards support. The extra-sum-of-squares F test of nested models (the
// 4PL within the 5PL, at n = 1), AICc with its differences and Akaike weights, lack of fit against the pure
// error of replicated levels, and the rule that picks the 4PL or the 5PL for "auto".
//
// Plain functions of fit summaries (points, parameters, weighted RSS, converged or not) and of the standards
// as fitted, so any engine's fits can be compared. A number that cannot be computed is NaN with its reason.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "assay/stats.h"

namespace quorvel {

struct FitSummary {
  int Model = 0;           // ModelNumber
  bool Converged = false;  // the fit succeeded
  int N = 0;               // points fitted
  int P = 0;               // fitted parameters
  double Rss = std::numeric_limits<double>::quiet_NaN();  // sum w_i r_i^2
};

// A fit's summary from its statistics (N, P, Rss) and whether the fit succeeded.
FitSummary SummaryOf(const CurveStats& Stats, bool Converged);

// The reasons of this module; acceptancetext words them in Chinese.
namespace CompareReason {
inline constexpr const char* NotConverged = "fit did not converge";
inline constexpr const char* NotNested = "models not nested (complex model has no more parameters)";
inline constexpr const char* DifferentData = "fits of different points";
inline constexpr const char* FewDegrees = "complex model leaves nu < 1";
inline constexpr const char* ZeroRss = "complex model fits exactly (RSS 0)";
inline constexpr const char* AiccPoints = "N - K - 1 < 1";
inline constexpr const char* NoReplicates = "no replicated level";
inline constexpr const char* FewLevels = "levels - p < 1";
inline constexpr const char* ZeroPureError = "pure error 0";
}  // namespace CompareReason

struct FTest {
  double F = std::numeric_limits<double>::quiet_NaN();
  double P = std::numeric_limits<double>::quiet_NaN();  // P(F(nu1, nu2) >= F)
  int Nu1 = 0, Nu2 = 0;  // nu_simple - nu_complex, nu_complex
  std::string Reason;    // why undefined; empty when given
};

// F = ((RSS_s - RSS_c) / (nu_s - nu_c)) / (RSS_c / nu_c). Both fits must have converged on the same N points.
// A complex fit worse than the simple one gives F < 0 and p = 1.
FTest ExtraSumOfSquares(const FitSummary& Simple, const FitSummary& Complex);

struct InformationCriterion {
  double Aicc = std::numeric_limits<double>::quiet_NaN();    // N ln(RSS/N) + 2K + 2K(K+1)/(N-K-1), K = p + 1
  double Delta = std::numeric_limits<double>::quiet_NaN();   // Aicc - the smallest Aicc
  double Weight = std::numeric_limits<double>::quiet_NaN();  // e^(-Delta/2) / sum e^(-Delta/2)
  std::string Reason;
};

// One entry per fit; Delta and Weight over the fits whose AICc is defined (fits of other points than the first
// defined one get no Delta or Weight: their criteria are not comparable).
std::vector<InformationCriterion> AkaikeWeights(const std::vector<FitSummary>& Fits);

struct LackOfFit {
  int Levels = 0;                    // L: distinct doses
  double PureError = std::numeric_limits<double>::quiet_NaN();  // sum over levels of sum w (y - weighted mean)^2
  int NuPure = 0;                    // N - L
  double LackSs = std::numeric_limits<double>::quiet_NaN();     // RSS - pure error (>= 0)
  int NuLack = 0;                    // L - p
  double F = std::numeric_limits<double>::quiet_NaN();
  double P = std::numeric_limits<double>::quiet_NaN();
  std::string Reason;
};

// The fit's RSS split into pure error and lack of fit. X, Y: the standards as fitted (any order; exactly equal
// X form a level); Weights: empty for all 1, else one per point, the fit's weights (so that the pure error is
// the same kind of sum as the RSS). Needs a replicated level, L - p >= 1 and a non-zero pure error.
LackOfFit LackOfFitTest(const std::vector<double>& X, const std::vector<double>& Y, const std::vector<double>& Weights,
                        const FitSummary& Fit);

// Why "auto" kept the model it kept.
namespace AutoReason {
inline constexpr const char* Significant = "5pl-significant";          // 5PL converged, p < alpha
inline constexpr const char* NotSignificant = "5pl-not-significant";   // p >= alpha (or F < 0)
inline constexpr const char* FiveFailed = "5pl-not-converged";
inline constexpr const char* TestUndefined = "f-test-undefined";
inline constexpr const char* FourFailed = "4pl-not-converged";         // 5PL kept: the only fit there is
inline constexpr const char* NoneConverged = "none-converged";
}  // namespace AutoReason

struct AutoChoice {
  int Model = 0;       // Logistic4Model or Logistic5Model; 0 when neither converged
  std::string Reason;  // an AutoReason key
  FTest Test;          // the F test it rests on
  double Alpha = 0.05;
};

// "auto": keep the 5PL only when it converged and the F test against the 4PL gives p < Alpha; the 4PL
// otherwise. When only the 5PL converged it is kept (there is nothing else to keep).
AutoChoice ChooseFourOrFive(const FitSummary& Four, const FitSummary& Five, double Alpha = 0.05);

// Everything "--compare" reports about a list of fits of the same standards.
struct ModelComparison {
  std::vector<FitSummary> Fits;
  std::vector<InformationCriterion> Information;  // one per fit
  std::vector<LackOfFit> Lack;                    // one per fit
  bool HasNested = false;  // a 4PL and a 5PL among the fits: their F test
  FTest Nested;
};

ModelComparison CompareFits(const std::vector<FitSummary>& Fits, const std::vector<double>& X,
                            const std::vector<double>& Y, const std::vector<double>& Weights);

}  // namespace quorvel
