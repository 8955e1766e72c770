// polynomial: the polynomial of degree PolyDegree (PolynomialModel; the quadratic and the cubic), fitted
// directly by linear least squares, and the evaluation of a polynomial. B[k] is the coefficient of x^k.
#pragma once

#include "models/curvemodel.h"

namespace quorvel {

// Coef[0] + Coef[1] x + ... + Coef[Deg] x^Deg by Horner's rule, each intermediate rounded to double.
// Deg 0 gives Coef[0]. Example: coefficients (1, 2, 3) at x = 2 give 17.
double PolyEval(const TVector& Coef, int Deg, double X);

class PolynomialCurve final : public CurveModel {
 public:
  // Options[0] rounded to the nearest integer (a half to the even neighbour) becomes PolyDegree when it
  // is above 1 (and at most 1000, far beyond any real use); otherwise the degree chosen last stays.
  void SetOptions(const TVector& Options) override;
  int ParamLow() const override { return 0; }
  int ParamHigh() const override { return PolyDegree; }
  double Value(const TVector& B, double X) const override;
  // The complete fit: FitPolynomial's code.
  int Prefit(const PrefitContext& Context, TVector& X, TVector& Y, int N, TVector& B) override;

 private:
  int PolyDegree = 2;
};

}  // namespace quorvel
