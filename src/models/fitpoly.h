// fitpoly: the polynomial of degree PolyDegree (model 2; the quadratic and the cubic), fitted directly by
// linear least squares. B[k] is the coefficient of x^k.
#pragma once

#include "models/curvemodel.h"

namespace quorvel {

class FitPoly final : public CurveModel {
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
