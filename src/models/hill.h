// hill: the Hill curve (HillModel), y = Ymax / (1 + (K/x)^n). B[0] = Ymax, B[1] = K, B[2] = n.
#pragma once

#include "models/curvemodel.h"

namespace quorvel {

class HillCurve final : public CurveModel {
 public:
  int ParamLow() const override { return 0; }
  int ParamHigh() const override { return 2; }
  // At x = 0 exactly: 0 when n > 0, else Ymax.
  double Value(const TVector& B, double X) const override;
  // Writes D[0..2]. Y must be the model value at X for this B (the driver's cached value); at x = 0
  // exactly the limit (0 or 1, 0, 0). K = 0 at a nonzero dose divides by zero.
  void Gradient(const TVector& B, TVector& D, double X, double Y) const override;
  // The power term computed once for value and gradient; the same numbers as Value and Gradient.
  long double ValueAndGradient(const TVector& B, TVector& D, double X, bool Extended) const override;
  // (K/x)^n as e^(n (ln K - ln x)) from the points' ln x; doses <= 0 and K <= 0 as ValueAndGradient takes
  // them.
  void Evaluate(const TVector& B, const DoseSet& Points, const EvaluationBlock& Out) const override;
  // Ymax := max Y (1 + UpperAsymptoteMargin); K and n from the weighted line ln(Ymax/y - 1) = n ln K - n ln x
  // through the standards with x > 0 and 0 < y < Ymax. Returns the line's code (B unchanged on failure);
  // -1 whenever fewer than two distinct doses carry weight, whatever the rounding. With
  // ReviewInitialParams the reviewer sees Ymax first, then all estimates.
  int Prefit(const PrefitContext& Context, TVector& X, TVector& Y, int N, TVector& B) override;
};

}  // namespace quorvel
