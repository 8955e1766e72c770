// engine: the fit of the standards, one dispatch for every model and engine. The window's fit (its own
// Marquardt minimizer, tolerance 0.001, no weights) is RunFit; the batch tool chooses beside it a precise
// engine, MINPACK's Levenberg-Marquardt with the model's analytic Jacobian, and weights on the responses.
#pragma once

#include <string>

#include "assay/platform.h"
#include "assay/workspace.h"
#include "models/texts.h"
#include "regress/minpack.h"

namespace quorvel {

inline constexpr const char* WeightsRefusedMessage = QUORVEL_TRANSLATE_NOOP("Fit", "加权拟合不适用于样条曲线和Logit-log直线");
inline constexpr const char* ZeroResponseWeightMessage = QUORVEL_TRANSLATE_NOOP("Fit", "加权拟合时反应值不能为0");
inline constexpr const char* NotConvergedMessage = QUORVEL_TRANSLATE_NOOP("Fit", "程序计算时没有敛到预定的范围");
inline constexpr const char* TinyDoseMessage =
    QUORVEL_TRANSLATE_NOOP("Fit", "错误: 剂量太小 (小于1E-7), 会被当作零剂量. 请改用较大的单位输入剂量.");

enum class FitEngine { Window, Precise };

// Weight rules on the responses as fitted: 1, 1/|y|, 1/y^2.
enum class WeightRule { None, InverseY, InverseY2 };
// w(y) under the rule; NaN when y is 0 under a rule that divides by it, or when the weight would overflow.
double WeightOf(WeightRule Rule, double Y);

// Which way a fit went.
struct FitPath {
  std::string Route;    // "window", "lmder", "window+lmder" (fallback), "linear", "spline", "logit-log"
  int LmderInfo = 0;    // lmder's info of its last run (0 when not run)
  int Evaluations = 0;  // function evaluations (nfev) plus Jacobian evaluations (njev) of lmder, or 0
  int WindowCode = 0;   // the window engine's code when it ran (for "linear": the linear solution's code)
};

// FitPath::WindowCode when the window engine, run by the precise engine as a start for lmder, met an
// arithmetic fault (the precise engine goes on with its further starts).
inline constexpr int WindowFaultCode = -100;

// Why B is a degenerate curve of W.CurrentModel (a catalogue model chosen in W.Catalogue) over W's
// standards, in words ("C = 4E-22 far outside the doses 0.02 to 1.1"), or empty when it is none: a
// parameter beyond the bounds +-1E6; the centre (4PL, 5PL, Hill on log doses, the logistic's b/a on
// doses) more than 1000 times beyond the doses; an asymptote more than 1000 response ranges beyond the
// responses; or a curve that varies over the standards by less than 1/1000 of their response range.
// Such a point is no fit, even where lmder converged to it.
std::string DegenerateCurve(const Workspace& W, const TVector& B);

// The four- and five-parameter curves take |x| < 1E-7 as a zero dose: such standards are refused with the
// error message TinyDoseMessage (true) before anything is fitted.
bool RefusesTinyDoses(const Workspace& W, MessageSink& Messages);

// Fits W's standards with W.CurrentModel: the spline, the logit-log line, or the catalogue with
// ModelOptions built from the inputs, 4000 iterations, tolerance 0.001, bounds +-1E6.
// A failed catalogue fit shows the "Info" message NotConvergedMessage and gives false. Arithmetic faults
// leave as ArithmeticFault. The flags are taken as the caller left them (the fit button's command clears
// them once for the whole command). RunFitWith with FitEngine::Window and WeightRule::None.
bool RunFit(Workspace& W, const PanelInputs& Inputs, MessageSink& Messages);

// Fits W's standards like RunFit (same ModelOptions, same catalogue set-up, same messages and codes) with
// the chosen engine and weights (on the responses as fitted), from cleared flags. FitEngine::Window with
// WeightRule::None is RunFit exactly. Weights with the spline or the logit-log line: the error message
// WeightsRefusedMessage and false; a response that makes its weight non-finite (0, or so small that 1/|y|
// or 1/y^2 overflows): the error message ZeroResponseWeightMessage and false, nothing fitted. Weighted
// straight line: the closed-form weighted line; weighted polynomials: the SVD of the sqrt(w)-scaled
// design. Weighted window engine: the window's minimizer on residuals and gradient rows scaled by sqrt(w).
// The precise engine starts from the catalogue's prefit (no review dialog unless W.Catalogue.Reviewer is
// set) and runs lmder with the module's evaluation of all standards at once, its converged point refined
// with the model's values in extended precision. The fit is a converged lmder point (info 1..4) that is
// no degenerate curve (DegenerateCurve): from the prefit (route "lmder"); failing that, from the window
// engine's result after at most 100 of its iterations ("window+lmder"); failing that, the best of
// further starts (the prefit's asymptotes set wider apart, a grid of slopes and centres over the doses;
// 4PL, 5PL and Hill only: "starts+lmder"). The work is bounded: each run from the prefit or the window's
// result at most 600 evaluations, each further start 150, all further starts together 1500. Otherwise
// the plate fails with an "Info" message that says why: fewer standards than parameters; the data do not
// determine the curve (the lowest sum of squares any run reached lies on a degenerate curve, named); or
// lmder did not converge. The window engine's own success is no fit. Arithmetic faults of the prefit
// leave as ArithmeticFault as in RunFit, one of the window engine ends that start only (WindowCode
// WindowFaultCode), faults inside lmder's evaluations only stop that run.
bool RunFitWith(Workspace& W, const PanelInputs& Inputs, MessageSink& Messages, FitEngine Engine,
                WeightRule Weights, FitPath& Path);
// The same with the precise engine's lmder settings (tolerances, evaluation limit) given.
bool RunFitWith(Workspace& W, const PanelInputs& Inputs, MessageSink& Messages, FitEngine Engine,
                WeightRule Weights, FitPath& Path, const LmderSettings& Settings);

}  // namespace quorvel
