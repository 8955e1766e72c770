/*
 * Describes where a workspace's fitted parameters lie and evaluates the fitted curve at one X.
 * Both functions switch on CurrentModel: the lines and polynomials are computed here from
 * FitParams, while the nonlinear models go to the catalogue and the spline to its own evaluator.
 */
#include "assay/curve.h"

#include <cmath>

#include <algorithm>

#include "assay/spline.h"
#include "models/modeltable.h"
#include "numeric/fpguard.h"

namespace quorvel {

ParamRange FittedParamRange(const Workspace& W) {
  ParamRange R;
  switch (W.CurrentModel) {
    case LineModel:
    case LogitLogModel: R = {0, 1, 2, true, true}; break;
    case PolynomialModel:
      R.P = W.ModelOptions.size() > 0 && W.ModelOptions[0] == 2 ? 3 : 4;
      R.Linear = true;
      R.Defined = !W.ModelOptions.empty();
      break;
    case SplineModel:
      // n nodes need n - 1 cubics; the 1 is added on the left so that no unsigned size is
      // subtracted.
      R.Defined = W.SplineNodes.size() >= 2 && W.SplineCoeffs.size() + 1 >= W.SplineNodes.size();
      return R;
    case RisingExpModel:
    case HillModel:
    case LogisticModel:
    case Logistic4Model:
    case Logistic5Model:
      R.Low = W.Catalogue.ModelParamLow();
      R.P = std::max(W.Catalogue.ModelParamHigh() - R.Low + 1, 0);
      R.Defined = W.Catalogue.ActiveModel() == W.CurrentModel && R.P > 0;
      break;
    default: return R;
  }
  R.High = R.Low + R.P - 1;
  // FitParams is indexed from 0, so a range 1..4 needs 5 elements, not 4.
  if (static_cast<int>(W.FitParams.size()) < R.Low + R.P) R.Defined = false;
  return R;
}

bool EvaluateCurve(const Workspace& W, double& Y, double X) {
  const TVector& B = W.FitParams;
  // Computed apart from Y, so a fault or a non-finite value leaves the caller's Y as it was.
  double Value = 0;
  const bool Ok = RunGuarded([&] {
    switch (W.CurrentModel) {
      case LineModel:
      case LogitLogModel: Value = B[0] + B[1] * X; break;
      case PolynomialModel:
        Value = W.ModelOptions[0] == 2 ? B[0] + X * (B[1] + X * B[2]) : B[0] + X * (B[1] + X * (B[2] + X * B[3]));
        break;
      // The nonlinear models through the functions they were fitted with, so the curve shown is the one
      // fitted (a steep logistic stays at its asymptote instead of overflowing a plain exponential).
      case RisingExpModel:
      case HillModel:
      case LogisticModel:
      case Logistic4Model:
      case Logistic5Model: Value = W.Catalogue.ModelValue(B, X); break;
      case SplineModel: Value = SplineValue(W, X); break;
      default: Value = Y; return true;  // no curve: Y unchanged
    }
    return std::isfinite(Value);
  });
  if (Ok) Y = Value;
  return Ok;
}

}  // namespace quorvel
