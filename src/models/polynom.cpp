/*
 * Evaluates a polynomial by nested multiplication, needing no explicit powers.
 */
#include "models/polynom.h"

namespace quorvel {

double PolyEval(const TVector& Coef, int Deg, double X) {
  double P = Coef[Deg];
  for (int k = Deg - 1; k >= 0; --k) P = P * X + Coef[k];
  return P;
}

}  // namespace quorvel
