// minpack: least squares by MINPACK's Levenberg-Marquardt (lmder, through cminpack) with an analytic
// Jacobian. A second, reference-grade engine beside the window's Marquardt minimizer; it knows no model,
// only a callback that gives the value and the gradient of one point together.
//
// Data vectors X, Y, W use elements 1..N; element 0 is never read. Parameters are B[Lb..Ub].
#pragma once

#include <functional>

#include "numeric/matrices.h"

namespace quorvel {

// Model value at X for parameters B; writes dy/dB[j] for j = Lb..Ub into D at the same time. The value
// is taken in extended precision: the residual is formed in that precision and rounded to double once,
// since its rounding noise decides the last digits of the solution (those of the gradient hardly do).
using TModelValueGradientFunc = std::function<long double(const TVector& B, TVector& D, double X)>;

// The model of a whole fit at once, one call per evaluation: at B the values of points 1..N into
// Values[0..N-1] and the Jacobian column by column (dy_i/dB[Lb + j] at Jacobian[i + j N]). Extended and
// ExtendedJacobian, both null or both not, receive the values and the Jacobian again in extended
// precision (the refinement forms its residuals and its gradient from them).
using TModelBlockFunc = std::function<void(const TVector& B, double* Values, double* Jacobian, long double* Extended,
                                           long double* ExtendedJacobian)>;

// lmder's tolerances and its limit of function evaluations (nfev).
struct LmderSettings {
  double Ftol = 1E-10;
  double Xtol = 1E-15;
  double Gtol = 0;
  int MaxEvaluations = 20000;
};

// lmder's info (1..4 converged; 0 improper input such as fewer points than parameters; 5 the evaluation
// limit; 6..8 tolerances too small to improve further; -1 a non-finite value met, the run stopped there),
// its counts of function and Jacobian evaluations, and the weighted sum of squares at the final point.
struct LmderOutcome {
  int Info = 0;
  int Nfev = 0;
  int Njev = 0;
  double Rss = 0;
};

// True for the infos of a converged run.
inline bool LmderConverged(int Info) { return Info >= 1 && Info <= 4; }

// Minimizes sum W[i] (Y[i] - f(B, X[i]))^2 over B[Lb..Ub] from the estimates in B (W empty: all 1; else
// W[1..N], each finite and non-negative). Each evaluation is one call of Model for every point, filling
// the residuals and the Jacobian rows scaled by sqrt(W[i]); lmder's Jacobian requests are answered from the
// evaluation at the same point. No allocation per evaluation. A converged run is then refined to the
// point where the gradient of the sum of squares, formed in extended precision, vanishes: Newton steps
// from lmder's point with its Hessian (J^T J and the residuals' curvature, the latter by differences of
// the Jacobian along each parameter, one evaluation each, skipped when the Gauss-Newton step already
// changes nothing in double or only a few units in the last place), until a step no longer changes the
// parameters or stops shrinking, at most 16; each step kept only when its sum of squares does not grow
// beyond the rounding of lmder's (the refinement's evaluations are counted in Nfev and Njev). B receives
// the final point when it and its residuals are finite; when lmder stops on a non-finite value (info -1) that
// is its last finite point, if the start was finite (Rss then its sum of squares; otherwise B stays as it
// was and Rss is NaN). A pending arithmetic fault of the caller throws ArithmeticFault at entry; faults
// inside the evaluations (raised flags or a thrown ArithmeticFault) end the run as a non-finite value
// (info -1), and the flags are clear on return. Any other exception the model throws ends the run and
// leaves LmderFit once lmder has returned.
LmderOutcome LmderFit(const TModelBlockFunc& Model, const TVector& Y, const TVector& W, int N, int Lb, int Ub,
                      TVector& B, const LmderSettings& Settings = {});

// The same for a model given point by point (ExtendedModel, when given, is the same model with its value in
// extended precision, used for the refinement only: the fast form serves lmder's iterations, where the
// last digits of the residuals do not matter).
LmderOutcome LmderFit(const TModelValueGradientFunc& Model, const TVector& X, const TVector& Y, const TVector& W,
                      int N, int Lb, int Ub, TVector& B, const LmderSettings& Settings = {},
                      const TModelValueGradientFunc& ExtendedModel = nullptr);

}  // namespace quorvel
