// nonlinear: the least-squares problem FitNonlinear hands to the minimizer. One object lives inside one
// FitNonlinear call; it is declared here so that tests can reach its objective and curvature routines.
#pragma once

#include "numeric/matrices.h"
#include "regress/regress.h"

namespace quorvel {

class NonlinearProblem {
 public:
  // Keeps references to every argument (they must outlive the object); FittedCache gets 1..N, all 0.
  NonlinearProblem(const TModelValueFunc& ModelValue, const TModelGradientProc& ModelGradient, const TVector& X,
                   const TVector& Y, int N, int Lb, int Ub, const TVector& Bmin, const TVector& Bmax);

  // True as soon as some B[i], i = Lb..Ub, lies below Bmin[i] or above Bmax[i]; a bound itself is inside.
  bool OutsideBounds(const TVector& B) const;
  // BoundPenalty outside the bounds (no model value computed). Otherwise the sum of squared residuals,
  // caching each model value; it stops after the point that takes the sum above BoundPenalty (later
  // cache entries keep older values) and returns at most BoundPenalty.
  double SumOfSquares(const TVector& B);
  // G := -sum D r and H := sum D D^T over the points (half the gradient and the Gauss-Newton Hessian),
  // with D the model gradient at B and r = Y - cached value: the cache is that of the most recent
  // SumOfSquares that passed the bound test, which may belong to a neighbouring point.
  void GaussNewtonTerms(const TVector& B, int Lb, int Ub, TVector& G, TMatrix& H);

  const TVector& FittedCache() const { return Fitted; }

 private:
  const TModelValueFunc& ModelValue;
  const TModelGradientProc& ModelGradient;
  const TVector& DataX;
  const TVector& DataY;
  int N;
  int Lb;
  int Ub;
  const TVector& LowerBounds;
  const TVector& UpperBounds;
  TVector Fitted;
  TVector D;
};

}  // namespace quorvel
