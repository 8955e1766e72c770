// polynom: evaluation of a polynomial.
#pragma once

#include "numeric/matrices.h"

namespace quorvel {

// Coef[0] + Coef[1] x + ... + Coef[Deg] x^Deg by Horner's rule, each intermediate rounded to double.
// Deg 0 gives Coef[0]. Example: coefficients (1, 2, 3) at x = 2 give 17.
double PolyEval(const TVector& Coef, int Deg, double X);

}  // namespace quorvel
