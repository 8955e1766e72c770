/*
 * Collects linearised points and fits a weighted line once they are known to determine one. Add
 * fills elements from 1 upwards without a bound check, so a caller may add at most Capacity
 * points.
 */
#include "models/linearise.h"

#include "regress/regress.h"

namespace quorvel {

bool AbscissasSpread(const TVector& U, const TVector& W, int M) {
  bool Seen = false;
  double First = 0;
  for (int k = 1; k <= M; ++k) {
    // A point of zero weight cannot pin the line: abscissas 1 and 2 with weights 0 and 1 count as
    // one.
    if (W[k] == 0) continue;
    if (!Seen) {
      First = U[k];
      Seen = true;
    } else if (U[k] != First) {
      return true;
    }
  }
  return false;
}

int FitLinearised(const TVector& U, const TVector& V, const TVector& W, int M, TVector& C) {
  AllocVector(C, 1);
  if (!AbscissasSpread(U, W, M)) return LineWithoutSolution;
  return FitLineWeighted(U, V, W, M, C);
}

LinearisedPoints::LinearisedPoints(int Capacity) {
  AllocVector(U, Capacity);
  AllocVector(V, Capacity);
  AllocVector(W, Capacity);
}

void LinearisedPoints::Add(double Abscissa, double Ordinate, double Weight) {
  ++Count;
  U[Count] = Abscissa;
  V[Count] = Ordinate;
  W[Count] = Weight;
}

}  // namespace quorvel
