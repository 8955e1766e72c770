// risingexp: the increasing exponential (RisingExpModel), y = Ymin + A (1 - e^(-K x)) with the constant term,
// y = A (1 - e^(-K x)) without. B[0] = Ymin (only with the constant term), B[1] = A, B[2] = K.
#pragma once

#include "models/curvemodel.h"

namespace quorvel {

class RisingExpCurve final : public CurveModel {
 public:
  // ConstTerm := (Options[0] = 1.0); only exactly 1.0 switches the term on.
  void SetOptions(const TVector& Options) override;
  int ParamLow() const override { return ConstTerm ? 0 : 1; }
  int ParamHigh() const override { return 2; }
  double Value(const TVector& B, double X) const override;
  // Writes D[0..2] (D[0] = 1 also without the constant term); Y is not used.
  void Gradient(const TVector& B, TVector& D, double X, double Y) const override;
  // The exponential computed once for value and gradient; the same numbers as Value and Gradient.
  long double ValueAndGradient(const TVector& B, TVector& D, double X, bool Extended) const override;
  // ValueAndGradient at every point, called directly.
  void Evaluate(const TVector& B, const DoseSet& Points, const EvaluationBlock& Out) const override;
  // Ymin := 0.9 min Y (with the constant term), A := 1.1 max Y; K from the weighted line
  // ln(1 - (Y - Ymin) / A) = -K x through every standard. Returns the line's code (K unchanged on
  // failure); -1 whenever fewer than two distinct doses carry weight, whatever the rounding. With
  // ReviewInitialParams the reviewer sees the asymptotes first, then all estimates. A = 0 divides by zero.
  int Prefit(const PrefitContext& Context, TVector& X, TVector& Y, int N, TVector& B) override;

 private:
  bool ConstTerm = false;
};

}  // namespace quorvel
