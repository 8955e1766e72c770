// engine: the fit of the standards with a chosen engine and weights, for the batch tool. The window's own
// fit (its Marquardt minimizer, tolerance 0.001) stays RunFit; beside it a precise engine, MINPACK's
// Levenberg-Marquardt with the model's analytic Jacobian, and weighted fitting in both.
#pragma once

#include <string>

#include "assay/platform.h"
#include "assay/stats.h"
#include "assay/workspace.h"
#include "regress/minpack.h"

namespace quorvel {

inline constexpr const char* WeightsRefusedMessage = "加权拟合不适用于样条曲线和Logit-log直线";
inline constexpr const char* ZeroResponseWeightMessage = "加权拟合时反应值不能为0";
inline constexpr const char* NotConvergedMessage = "程序计算时没有敛到预定的范围";

enum class FitEngine { Window, Precise };

// Which way a fit went.
struct FitPath {
  std::string Route;    // "window", "lmder", "window+lmder" (fallback), "linear", "spline", "logit-log"
  int LmderInfo = 0;    // lmder's info of its last run (0 when not run)
  int Evaluations = 0;  // function evaluations (nfev) plus Jacobian evaluations (njev) of lmder, or 0
  int WindowCode = 0;   // the window engine's code when it ran (for "linear": the linear solution's code)
};

// Fits W's standards like RunFit (same ModelOptions, same catalogue set-up, same messages and codes) with
// the chosen engine and weights (on the responses as fitted). FitEngine::Window with WeightRule::None is
// RunFit exactly. Weights with the spline or the logit-log line: the error message WeightsRefusedMessage
// and false; a response that makes its weight non-finite (0, or so small that 1/|y| or 1/y^2 overflows):
// the error message ZeroResponseWeightMessage and false, nothing fitted. Weighted straight line: the
// closed-form weighted line; weighted polynomials: the SVD of the sqrt(w)-scaled design. Weighted window
// engine: the window's minimizer on residuals and gradient rows scaled by sqrt(w).
// The precise engine starts from the catalogue's prefit (no review dialog unless W.Catalogue.Reviewer is
// set) and runs lmder with the model's one-pass value and gradient, its converged point refined with the
// model's values in extended precision; a run that does not converge (info outside 1..4), meets a non-finite value or ends
// outside the window's bounds +-1E6 falls back to the window engine from the prefit and then runs lmder
// from the window's result. The fit is lmder's when that run converges, else the window's when it
// succeeded; otherwise the "Info" message NotConvergedMessage and false. Arithmetic faults of the prefit
// and of the window engine leave as ArithmeticFault as in RunFit; faults inside lmder's evaluations only
// stop that run.
bool RunFitWith(Workspace& W, const PanelInputs& Inputs, MessageSink& Messages, FitEngine Engine,
                WeightRule Weights, FitPath& Path);
// The same with the precise engine's lmder settings (tolerances, evaluation limit) given.
bool RunFitWith(Workspace& W, const PanelInputs& Inputs, MessageSink& Messages, FitEngine Engine,
                WeightRule Weights, FitPath& Path, const LmderSettings& Settings);

}  // namespace quorvel
