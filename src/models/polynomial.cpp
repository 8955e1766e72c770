#include "models/polynomial.h"

#include <cmath>

#include "regress/regress.h"

namespace quorvel {

double PolyEval(const TVector& Coef, int Deg, double X) {
  double P = Coef[Deg];
  for (int k = Deg - 1; k >= 0; --k) P = P * X + Coef[k];
  return P;
}

void PolynomialCurve::SetOptions(const TVector& Options) {
  if (Options.empty()) return;
  // nearbyint rounds half to even in the default rounding mode; the upper limit keeps the conversion
  // defined (the main window passes 2 or 3).
  const double D = std::nearbyint(Options[0]);
  if (D > 1 && D <= 1000) PolyDegree = static_cast<int>(D);
}

double PolynomialCurve::Value(const TVector& B, double X) const { return PolyEval(B, PolyDegree, X); }

int PolynomialCurve::Prefit(const PrefitContext& /*Context*/, TVector& X, TVector& Y, int N, TVector& B) {
  return FitPolynomial(X, Y, N, PolyDegree, B);
}

}  // namespace quorvel
