#include "regress/regress.h"

#include <cmath>

#include "numeric/fmath.h"
#include "numeric/fpguard.h"
#include "regress/nonlinear.h"
#include "regress/optim.h"

namespace quorvel {

namespace {

// B from the five sums of the normal equations; -1 when their determinant is not positive.
int SolveLine(double Sw, double Sx, double Sy, double Sxx, double Sxy, TVector& B) {
  const double D = Sw * Sxx - Sx * Sx;
  // Sums of data near 1E154 overflow, and a NaN raises FE_INVALID in the comparison: a fault, never a
  // line or a code.
  CheckArithmetic();
  if (!(D > 0)) {
    CheckArithmetic();
    return -1;
  }
  const double c00 = Sxx / D;
  const double c01 = -Sx / D;
  const double c11 = Sw / D;
  const double B0 = c00 * Sy + c01 * Sxy;
  const double B1 = c01 * Sy + c11 * Sxy;
  CheckArithmetic();
  B[0] = B0;
  B[1] = B1;
  return 0;
}

}  // namespace

int FitLine(const TVector& X, const TVector& Y, int N, TVector& B) {
  double Sx = 0, Sy = 0, Sxx = 0, Sxy = 0;
  for (int k = 1; k <= N; ++k) {
    Sx = Sx + X[k];
    Sy = Sy + Y[k];
    Sxx = Sxx + X[k] * X[k];
    Sxy = Sxy + X[k] * Y[k];
  }
  return SolveLine(N, Sx, Sy, Sxx, Sxy, B);
}

int FitLineWeighted(const TVector& X, const TVector& Y, const TVector& W, int N, TVector& B) {
  double Sw = 0, Sx = 0, Sy = 0, Sxx = 0, Sxy = 0;
  for (int k = 1; k <= N; ++k) {
    const double wx = W[k] * X[k];
    Sw = Sw + W[k];
    Sx = Sx + wx;
    Sy = Sy + W[k] * Y[k];
    Sxx = Sxx + wx * X[k];
    Sxy = Sxy + wx * Y[k];
  }
  return SolveLine(Sw, Sx, Sy, Sxx, Sxy, B);
}

namespace {

// Least squares through the SVD of the design matrix of raw powers; Scale[k] (or 1 when empty) multiplies
// row k and its response.
int SolvePolynomial(const TVector& X, const TVector& Y, const TVector& Scale, int N, int Deg, TVector& B) {
  if (Deg < 0) return 0;  // no coefficient to write
  // Design matrix of raw powers, row r for point r + 1; each power is the previous one times x.
  TMatrix A, V;
  TVector b, S, Coef;
  AllocMatrix(A, N - 1, Deg);
  AllocVector(b, N - 1);
  AllocVector(S, Deg);
  AllocMatrix(V, Deg, Deg);
  AllocVector(Coef, Deg);
  for (int r = 0; r < N; ++r) {
    const int k = r + 1;
    b[r] = Y[k];
    A[r][0] = 1;
    for (int j = 1; j <= Deg; ++j) A[r][j] = A[r][j - 1] * X[k];
    if (!Scale.empty()) {
      b[r] = Scale[k] * b[r];
      for (int j = 0; j <= Deg; ++j) A[r][j] = Scale[k] * A[r][j];
    }
  }
  const int code = SingularValueDecompose(A, 0, N - 1, Deg, S, V);
  // Powers of data near 1E154 overflow; the decomposition of such a design is no answer.
  CheckArithmetic();
  if (code != 0) return code;
  // The cutoff grows with the number of points, not with the number of coefficients.
  ZeroSmallSingularValues(S, 0, Deg, N * RealEpsilon);
  SingularValueSolve(A, S, V, b, 0, N - 1, Deg, Coef);
  CheckArithmetic();
  CopyVectorRange(B, Coef, 0, Deg);
  return 0;
}

}  // namespace

int FitPolynomial(const TVector& X, const TVector& Y, int N, int Deg, TVector& B) {
  return SolvePolynomial(X, Y, TVector(), N, Deg, B);
}

int FitPolynomialWeighted(const TVector& X, const TVector& Y, const TVector& W, int N, int Deg, TVector& B) {
  TVector Scale;
  AllocVector(Scale, N);
  for (int k = 1; k <= N; ++k) Scale[k] = std::sqrt(W[k]);
  return SolvePolynomial(X, Y, Scale, N, Deg, B);
}

NonlinearProblem::NonlinearProblem(const TModelValueFunc& ModelValue, const TModelGradientProc& ModelGradient,
                                   const TVector& X, const TVector& Y, int N, int Lb, int Ub, const TVector& Bmin,
                                   const TVector& Bmax)
    : ModelValue(ModelValue),
      ModelGradient(ModelGradient),
      DataX(X),
      DataY(Y),
      N(N),
      Lb(Lb),
      Ub(Ub),
      LowerBounds(Bmin),
      UpperBounds(Bmax) {
  AllocVector(Fitted, N);
  AllocVector(D, Ub);
}

bool NonlinearProblem::OutsideBounds(const TVector& B) const {
  for (int i = Lb; i <= Ub; ++i) {
    if (B[i] < LowerBounds[i] || B[i] > UpperBounds[i]) return true;
  }
  return false;
}

double NonlinearProblem::SumOfSquares(const TVector& B) {
  if (OutsideBounds(B)) return BoundPenalty;
  double S = 0;
  for (int k = 1; k <= N; ++k) {
    Fitted[k] = ModelValue(B, DataX[k]);
    const double r = DataY[k] - Fitted[k];
    S = S + r * r;
    if (!(S <= BoundPenalty)) break;
  }
  if (S > BoundPenalty) S = BoundPenalty;
  return S;
}

void NonlinearProblem::GaussNewtonTerms(const TVector& B, int Lb, int Ub, TVector& G, TMatrix& H) {
  for (int i = Lb; i <= Ub; ++i) {
    G[i] = 0;
    for (int j = i; j <= Ub; ++j) H[i][j] = 0;
  }
  for (int k = 1; k <= N; ++k) {
    const double r = DataY[k] - Fitted[k];
    ModelGradient(B, D, DataX[k], Fitted[k]);
    for (int i = Lb; i <= Ub; ++i) {
      G[i] = G[i] - D[i] * r;
      for (int j = i; j <= Ub; ++j) H[i][j] = H[i][j] + D[i] * D[j];
    }
  }
  for (int i = Lb + 1; i <= Ub; ++i) {
    for (int j = Lb; j < i; ++j) H[i][j] = H[j][i];
  }
}

int FitNonlinear(const TModelValueFunc& ModelValue, const TModelGradientProc& ModelGradient, const TVector& X,
                 const TVector& Y, int N, int Lb, int Ub, int MaxIter, double Tol, TVector& B, const TVector& Bmin,
                 const TVector& Bmax) {
  NonlinearProblem Problem(ModelValue, ModelGradient, X, Y, N, Lb, Ub, Bmin, Bmax);
  const TObjectiveFunc Objective = [&Problem](const TVector& P) { return Problem.SumOfSquares(P); };
  const TCurvatureProc Curvature = [&Problem](const TObjectiveFunc&, const TVector& P, int L, int U, TVector& G,
                                              TMatrix& H) { Problem.GaussNewtonTerms(P, L, U, G, H); };
  return MarquardtMinimize(Objective, Curvature, B, Lb, Ub, MaxIter, Tol);
}

}  // namespace quorvel
