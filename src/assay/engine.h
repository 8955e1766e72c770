// engine: the fit of the standards, one dispatch for every model and engine. The window's fit (its own
// Marquardt minimizer, tolerance 0.001, no weights) is RunFit; the batch tool chooses beside it a precise
// engine, MINPACK's Levenberg-Marquardt with the model's analytic Jacobian, and weights on the responses.
#pragma once

#include <string>

#include "assay/platform.h"
#include "assay/workspace.h"
#include "regress/minpack.h"

namespace quorvel {

inline constexpr const char* WeightsRefusedMessage = "加权拟合不适用于样条曲线和Logit-log直线";
inline constexpr const char* ZeroResponseWeightMessage = "加权拟合时反应值不能为0";
inline constexpr const char* NotConvergedMessage = "程序计算时没有敛到预定的范围";
inline constexpr const char* TinyDoseMessage = "错误: 剂量太小 (小于1E-7), 会被当作零剂量. 请改用较大的单位输入剂量.";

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
// set) and runs lmder with the model's one-pass value and gradient, its converged point refined with the
// model's values in extended precision; a run that does not converge (info outside 1..4), meets a
// non-finite value or ends outside the window's bounds falls back to the window engine from the prefit and
// then runs lmder from the window's result. The fit is lmder's when that run converges, else the window's
// when it succeeded; otherwise the "Info" message NotConvergedMessage and false. Arithmetic faults of the
// prefit and of the window engine leave as ArithmeticFault as in RunFit; faults inside lmder's evaluations
// only stop that run.
bool RunFitWith(Workspace& W, const PanelInputs& Inputs, MessageSink& Messages, FitEngine Engine,
                WeightRule Weights, FitPath& Path);
// The same with the precise engine's lmder settings (tolerances, evaluation limit) given.
bool RunFitWith(Workspace& W, const PanelInputs& Inputs, MessageSink& Messages, FitEngine Engine,
                WeightRule Weights, FitPath& Path, const LmderSettings& Settings);

}  // namespace quorvel
