// quality: what a fitted plate's report says about its quality, computed in one place for the window and the
// batch tool. From the fitted workspace and the wells as loaded (standards with their anchors, QC wells,
// unknowns): the statistics with the anchors known and the rules' limits, each QC's concentration and the
// run's verdict, the model comparison (the fitted 4PL or 5PL against the other, fitted again by the caller's
// own route), the outlier tests with every flagged well, and on request the refit without the flagged
// standards. The caller's workspace is never touched: other fits happen in workspaces of their own.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assay/acceptance.h"
#include "assay/comparison.h"
#include "assay/engine.h"
#include "assay/outliers.h"
#include "assay/stats.h"
#include "assay/workspace.h"

namespace quorvel {

// A well as loaded: the numbers as measured and typed, before the background and the transforms.
struct QualityWell {
  std::string Well;      // its name in reports and flags; "" when unknown
  std::string Sample;    // QCs and unknowns: the replicate group's name ("" for a well on its own)
  double Dose = 0;       // standards and anchors: the dose; QCs: the nominal concentration (dose units)
  double Response = 0;   // as measured
  double Dilution = 1;   // QCs and unknowns: multiplies the concentration
  bool Anchor = false;   // standards: an anchor point, fitted but not judged
  bool Excluded = false; // left out: not fitted, judged nor tested
};

struct QualityInputs {
  // In the order the fit loaded them (the sheet's rows, the plate file's rows), anchors among them.
  std::vector<QualityWell> Standards;
  std::vector<QualityWell> Qcs;
  std::vector<QualityWell> Unknowns;
  double Background = 0;  // subtracted from every response
  int XTransform = 0, YTransform = 0;
};

struct QualityOptions {
  AcceptanceRules Rules;  // the standards' limits also set those of the statistics' level table
  double Level = 0.95;    // of every interval
  WeightRule Weights = WeightRule::None;  // of the fit as it was made
  double Alpha = 0.05;    // of the outlier tests
  // The models to compare (ModelNumbers: the line and the nonlinear catalogue models, each fitted with the
  // caller's panel); empty: the 4PL and the 5PL when the fitted model is one of them, else no comparison.
  std::vector<int> Compare;
  bool CompareModels = true;  // false: no comparison at all (nothing fitted again)
  std::optional<AutoChoice> Auto;  // how "auto" chose the fitted model, shown with the comparison
  bool ExcludeOutliers = false;    // refit once without the flagged standards
};

// The caller's fit of a workspace that holds a model and standards (StdX/StdY), by the route its own fit took
// (the window: RunFit; the tool: RunFitWith with its engine and weights) and without showing any message: true
// when it succeeded. An ArithmeticFault or any other exception counts as a failure.
using QualityFit = std::function<bool(Workspace&)>;
// The usual one: RunFitWith with the panel, engine and weights given, its messages kept from the user; true
// when it succeeded without a message. The window's RunFit is the window engine without weights.
QualityFit SilentFit(const PanelInputs& Panel, FitEngine Engine = FitEngine::Window,
                     WeightRule Weights = WeightRule::None);

// Why there is no review, or a part of it is missing (beside the reasons of stats.h, acceptance.h, outliers.h).
namespace QualityReason {
inline constexpr const char* NotFitted = StatReason::NotFitted;
inline constexpr const char* OtherStandards = "standards differ from the fit";
inline constexpr const char* NoTransform = "response cannot be transformed";
}  // namespace QualityReason

struct QualityReview {
  std::string Problem;  // not empty: no review at all (a QualityReason); the rest is empty
  CurveStats Stats;     // of the fit, anchors known, levels judged with the rules' limits
  StatOptions Options;  // the options Stats and every concentration were computed with
  std::vector<double> AnchorDoses;

  RunVerdict Verdict;
  std::vector<UnknownStat> QcStats;  // one per input QC (an excluded one: no wells, Reason NoWells)
  std::vector<int> QcOfVerdict;      // Verdict.Qcs.Wells[k] is input QC QcOfVerdict[k]

  bool Compared = false;
  ModelComparison Comparison;
  std::optional<AutoChoice> Auto;

  OutlierReport Outliers;
  bool TriedRefit = false;
  OutlierRefit Refit;
  std::shared_ptr<Workspace> Refitted;  // the second fit when Refit.Refitted

  // The flags of each input well (FlagOutlier, FlagReplicateOutlier) and of the plate (FlagHook).
  std::vector<unsigned> StandardFlags, QcFlags, UnknownFlags;
  unsigned PlateFlags = 0;
};

// The review of W's fit (Converged: that fit succeeded; a failed one rejects the run). Never throws but
// std::bad_alloc; leaves the arithmetic flags clean. Fit is needed for the comparison and the refit only.
QualityReview ReviewRun(const Workspace& W, bool Converged, const QualityInputs& Inputs, const QualityOptions& Options,
                        const QualityFit& Fit);

// The verdict of a run whose fit failed (ReviewRun's when not Converged, and the batch tool's for a plate it
// could not fit): its QCs without concentrations (StatReason::NotFitted; an excluded one without wells) in
// QcStats and QcOfVerdict, no standard level judged, the run rejected for the failure alone.
void JudgeFailedRun(const QualityInputs& Inputs, const QualityOptions& Options, QualityReview& Review);

// The verdict's section when there is no review, saying why in Text.
std::string BuildQualityProblemSection(const std::string& Text);
// The report's sections: the run's verdict ("运行判定"), the model comparison when made ("模型比较") and the
// outliers ("离群值"), or the reason there is no review.
std::string BuildQualitySections(const QualityReview& Review, const QualityOptions& Options);

// The standards of the inputs as the fit took them (not excluded; background and transforms applied), in
// order, each with its index among Inputs.Standards; false with QualityReason::OtherStandards when a transform
// is undefined.
bool FittedStandards(const QualityInputs& Inputs, std::vector<StandardPoint>& Points, std::vector<int>& Index);

}  // namespace quorvel
