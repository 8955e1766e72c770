// linearise: what the prefits of the nonlinear models share about their straight-line fits.
#pragma once

#include "numeric/matrices.h"

namespace quorvel {

// True when the points 1..M that carry a nonzero weight W have at least two distinct abscissas U. Fewer
// leave the line undetermined, although the normal determinant may round to a small positive number.
bool AbscissasSpread(const TVector& U, const TVector& W, int M);

// The linear engine's code for a line without solution.
inline constexpr int LineWithoutSolution = -1;

// The weighted line V = C[0] + C[1] U through the points 1..M into C (allocated here): FitLineWeighted's
// code when the abscissas spread, else LineWithoutSolution with C zero.
int FitLinearised(const TVector& U, const TVector& V, const TVector& W, int M, TVector& C);

// The points of a linearised curve that a prefit keeps, in the order added (elements 1..Count).
struct LinearisedPoints {
  explicit LinearisedPoints(int Capacity);
  void Add(double Abscissa, double Ordinate, double Weight);
  int Fit(TVector& C) const { return FitLinearised(U, V, W, Count, C); }

  TVector U, V, W;
  int Count = 0;
};

}  // namespace quorvel
