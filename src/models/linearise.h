// linearise: what the prefits of the nonlinear models share about their straight-line fits.
#pragma once

#include "numeric/matrices.h"

namespace quorvel {

// True when the points 1..M that carry a nonzero weight W have at least two distinct abscissas U. Fewer
// leave the line undetermined, although the normal determinant may round to a small positive number.
bool AbscissasSpread(const TVector& U, const TVector& W, int M);

// The linear engine's code for a line without solution.
inline constexpr int LineWithoutSolution = -1;

}  // namespace quorvel
