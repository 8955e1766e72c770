// optim: the Marquardt minimizer with its golden-section line search.
//
// Not re-entrant in spirit: an objective or curvature routine must not start another minimization.
// Every objective and curvature call, and the end of the minimization, is followed by CheckArithmetic():
// a fault ends the minimization with ArithmeticFault (one exception: the evaluation after the final
// undamped step, see below).
#pragma once

#include <functional>

#include "numeric/matrices.h"

namespace quorvel {

inline constexpr int MinimizeOk = 0;
inline constexpr int MinimizeSingular = -1;
inline constexpr int MinimizeLambdaLimit = -2;
inline constexpr int MinimizeIterationLimit = -3;

// The value to be minimized at X (non-negative in this system).
using TObjectiveFunc = std::function<double(const TVector& X)>;
// Fills G[Lb..Ub] and the symmetric block H[Lb..Ub][Lb..Ub] at X: gradient and Hessian of the objective
// up to one common positive factor.
using TCurvatureProc =
    std::function<void(const TObjectiveFunc& Objective, const TVector& X, int Lb, int Ub, TVector& G, TMatrix& H)>;
// A function of one real, searched by the line search.
using TLineFunc = std::function<double(double T)>;

// Minimizes Objective over X[Lb..Ub] from the given X (other elements untouched). Damped passes solve
// (H + lambda diag H) dX = -G (lambda starts at 0.01, x0.1 per accepted pass, x10 per rejected try, never
// below 1E-10 after a rejection) and search along dX; a try is accepted when Fmin - F < 1E-10 * F. Once
// StepConverged holds, one undamped Gauss-Newton step follows; it is kept only when the objective there is
// finite, free of faults and passes the same acceptance test, else X returns to that pass's start.
// F = 0 at the start of a pass ends at once with MinimizeOk and X unchanged.
// The objective is evaluated once at the start and then only inside line searches (plus the one check
// after the final step); the curvature routine exactly once per pass, at the pass's start.
// Returns MinimizeOk, MinimizeSingular (a singular damped or undamped system), MinimizeLambdaLimit
// (lambda > 1000), or MinimizeIterationLimit (a line search ran out of steps, or the pass count exceeded
// MaxIter, which replaces the code of the pass that exceeded it).
int MarquardtMinimize(const TObjectiveFunc& Objective, const TCurvatureProc& Curvature, TVector& X, int Lb, int Ub,
                      int MaxIter, double Tol);

// Searches Objective along X + t Dir (bracket from 0 and 1). On success moves X to the best point, sets
// Fmin and returns 0; returns -3 with X unchanged when the golden-section search runs out of steps.
int LineMinimize(const TObjectiveFunc& Objective, TVector& X, const TVector& Dir, int Lb, int Ub, int MaxIter,
                 double Tol, double& Fmin);

// Golden-section search for a minimum of f starting from the bracket found from A and B. Xmin and Ymin are
// set on both outcomes. Returns 0, or -3 after MaxIter + 1 steps without meeting Tol (raised to at least
// sqrt(RealEpsilon)) relative to |x1| + |x2|.
int GoldenSectionSearch(const TLineFunc& f, double A, double B, int MaxIter, double Tol, double& Xmin,
                        double& Ymin);

// From A and B finds a triple A < B < C (after the final exchange) with f(B) <= f(A), f(B) < f(C).
// The expansion by the golden ratio stops when the value stops decreasing (a non-finite value included)
// or after 1000 steps, so from 0 and 1 an objective without a penalty region cannot run it to an overflow.
void BracketMinimum(const TLineFunc& f, double& A, double& B, double& C, double& Fa, double& Fb, double& Fc);

// True when |X[i] - X0[i]| < MaxReal(Tol |X0[i]|, Tol) for every i = Lb..Ub.
bool StepConverged(const TVector& X0, const TVector& X, int Lb, int Ub, double Tol);

}  // namespace quorvel
