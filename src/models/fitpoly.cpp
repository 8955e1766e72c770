#include "models/fitpoly.h"

#include <cmath>

#include "models/polynom.h"
#include "regress/regress.h"

namespace quorvel {

void FitPoly::SetOptions(const TVector& Options) {
  if (Options.empty()) return;
  // nearbyint rounds half to even in the default rounding mode; the upper limit keeps the conversion
  // defined (the main window passes 2 or 3).
  const double D = std::nearbyint(Options[0]);
  if (D > 1 && D <= 1000) PolyDegree = static_cast<int>(D);
}

double FitPoly::Value(const TVector& B, double X) const { return PolyEval(B, PolyDegree, X); }

int FitPoly::Prefit(const PrefitContext& /*Context*/, TVector& X, TVector& Y, int N, TVector& B) {
  return FitPolynomial(X, Y, N, PolyDegree, B);
}

}  // namespace quorvel
