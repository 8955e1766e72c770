#include "assay/curve.h"

#include <cmath>

#include "assay/spline.h"
#include "numeric/fpguard.h"

namespace quorvel {

bool EvaluateCurve(const Workspace& W, double& Y, double X) {
  const TVector& B = W.FitParams;
  double Value = 0;
  const bool Ok = RunGuarded([&] {
    switch (W.CurrentModel) {
      case 0:
      case 101: Value = B[0] + B[1] * X; break;
      case 2:
        Value = W.ModelOptions[0] == 2 ? B[0] + X * (B[1] + X * B[2]) : B[0] + X * (B[1] + X * (B[2] + X * B[3]));
        break;
      // The nonlinear models through the functions they were fitted with, so the curve shown is the one
      // fitted (a steep logistic stays at its asymptote instead of overflowing a plain exponential).
      case 5:
      case 10:
      case 11:
      case 13:
      case 14: Value = W.Catalogue.ModelValue(B, X); break;
      case 100: Value = SplineValue(W, X); break;
      default: Value = Y; return true;  // no curve: Y unchanged
    }
    return std::isfinite(Value);
  });
  if (Ok) Y = Value;
  return Ok;
}

}  // namespace quorvel
