// logistic5: the five-parameter logistic (Logistic5Model), y = D + (A - D) / (1 + (x/C)^B)^n.
// B[0..3] as in the four-parameter logistic, B[4] = n (asymmetry).
#pragma once

#include "models/curvemodel.h"

namespace quorvel {

class Logistic5Curve final : public CurveModel {
 public:
  int ParamLow() const override { return 0; }
  int ParamHigh() const override { return 4; }
  // |x| < 1E-7 counts as zero dose: A when B > 0, else D.
  double Value(const TVector& B, double X) const override;
  // Writes D[0..4]; Y is not used. Below x = 1E-7 (signed) the zero-dose limit, (1, 0, 0, 0, 0) when
  // B > 0, else (0, 0, 0, 1, 0). ln(x/C) and ln q are plain.
  void Gradient(const TVector& B, TVector& D, double X, double Y) const override;
  // Two logarithms and two exponentials for value and gradient at a dose >= 1E-7 with x/C > 0;
  // elsewhere Value and Gradient themselves.
  long double ValueAndGradient(const TVector& B, TVector& D, double X, bool Extended) const override;
  // From the points' ln x: one logarithm and two exponentials per point (q^(n+1) as q^n q); doses below
  // 1E-7 and a centre C <= 0 as ValueAndGradient takes them.
  void Evaluate(const TVector& B, const DoseSet& Points, const EvaluationBlock& Out) const override;
  // As the four-parameter prefit with the linearisation of the curve for n = 0.5, then n := 0.5. Always 0;
  // the same inputs end with ArithmeticFault.
  int Prefit(const PrefitContext& Context, TVector& X, TVector& Y, int N, TVector& B) override;
};

}  // namespace quorvel
