/*
 * Passes the standards to FitLine unchanged; the context's settings and reviewer play no part.
 */
#include "models/line.h"

#include "regress/regress.h"

namespace quorvel {

int LineCurve::Prefit(const PrefitContext& /*Context*/, TVector& X, TVector& Y, int N, TVector& B) {
  return FitLine(X, Y, N, B);
}

}  // namespace quorvel
