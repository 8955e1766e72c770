/*
 * Fits a linear model by least squares, even when design columns depend on each other. FitDesign
 * scales the columns, decomposes the scaled copy, drops negligible singular values, solves, and
 * then undoes the scaling. The zeroed singular values drive the rank, the condition and the
 * optional inverse alike. InverseForm later reads that inverse, so it needs a fit made with
 * WithInverse.
 */
#include "regress/designfit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "numeric/fpguard.h"

namespace quorvel {

namespace {

std::size_t At(int I) { return static_cast<std::size_t>(I); }

}  // namespace

DesignFit FitDesign(const TMatrix& X, const TVector& Y, int Rows, int Cols, bool WithInverse) {
  DesignFit Fit;
  // Zero rows below the data leave X^T X as it is and give the decomposition its rows >= columns.
  const int Height = std::max(Rows, Cols);
  TMatrix A, V;
  TVector Scale, S, Coef;
  AllocMatrix(A, Height - 1, Cols - 1);
  AllocMatrix(V, Cols - 1, Cols - 1);
  AllocVector(Scale, Cols - 1);
  AllocVector(S, Cols - 1);
  AllocVector(Coef, Cols - 1);
  for (int J = 0; J < Cols; ++J) {
    double Sum = 0;
    for (int I = 0; I < Rows; ++I) Sum += X[At(I)][At(J)] * X[At(I)][At(J)];
    // A column (3, 4) gets scale 5 and becomes (0.6, 0.8). An all-zero column takes 1, since its
    // own length would give 0/0 below.
    Scale[At(J)] = Sum > 0 ? std::sqrt(Sum) : 1;
  }
  TVector B;
  AllocVector(B, Height - 1);
  for (int I = 0; I < Rows; ++I) {
    B[At(I)] = Y[At(I)];
    for (int J = 0; J < Cols; ++J) A[At(I)][At(J)] = X[At(I)][At(J)] / Scale[At(J)];
  }
  CheckArithmetic();
  Fit.Code = SingularValueDecompose(A, 0, Height - 1, Cols - 1, S, V);
  CheckArithmetic();
  if (Fit.Code != 0) return Fit;
  ZeroSmallSingularValues(S, 0, Cols - 1, DesignRankTolerance);
  double Largest = 0, Smallest = 0;
  for (int J = 0; J < Cols; ++J) {
    // Smallest stays 0 until the first positive value: S of 2, 0, 0.5 gives rank 2 and condition
    // 4.
    if (!(S[At(J)] > 0)) continue;
    ++Fit.Rank;
    Largest = std::max(Largest, S[At(J)]);
    Smallest = Smallest > 0 ? std::min(Smallest, S[At(J)]) : S[At(J)];
  }
  Fit.Condition = Smallest > 0 ? Largest / Smallest : 0;
  SingularValueSolve(A, S, V, B, 0, Height - 1, Cols - 1, Coef);
  AllocVector(Fit.Coef, Cols - 1);
  // The solution belongs to X D^-1, so dividing by the scales gives coefficients for X itself.
  for (int J = 0; J < Cols; ++J) Fit.Coef[At(J)] = Coef[At(J)] / Scale[At(J)];
  for (int I = 0; I < Rows; ++I) {
    double Fitted = 0;
    for (int J = 0; J < Cols; ++J) Fitted += X[At(I)][At(J)] * Fit.Coef[At(J)];
    const double R = Y[At(I)] - Fitted;
    Fit.Rss += R * R;
  }
  if (WithInverse) {
    // (X^T X)^- = D^-1 V S^-2 V^T D^-1 with D the column scales.
    AllocMatrix(Fit.Inverse, Cols - 1, Cols - 1);
    for (int J = 0; J < Cols; ++J)
      for (int K = 0; K < Cols; ++K) {
        double Sum = 0;
        // Dropped directions are skipped, as their zero singular value would be a divisor.
        for (int L = 0; L < Cols; ++L)
          if (S[At(L)] > 0) Sum += V[At(J)][At(L)] * V[At(K)][At(L)] / (S[At(L)] * S[At(L)]);
        Fit.Inverse[At(J)][At(K)] = Sum / (Scale[At(J)] * Scale[At(K)]);
      }
  }
  CheckArithmetic();
  return Fit;
}

double InverseForm(const DesignFit& Fit, const TVector& C, const TVector& D) {
  double Sum = 0;
  // C and D need at least this many elements; an empty Inverse gives 0.
  const std::size_t Cols = Fit.Inverse.size();
  for (std::size_t J = 0; J < Cols; ++J)
    for (std::size_t K = 0; K < Cols; ++K) Sum += C[J] * Fit.Inverse[J][K] * D[K];
  return Sum;
}

}  // namespace quorvel
