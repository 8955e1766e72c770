#include "assay/spline.h"

#include <cmath>
#include <utility>
#include <vector>

#include "numeric/fmath.h"
#include "numeric/fpguard.h"

namespace quorvel {

namespace {

// Doses closer than this to the first dose of a group are one node.
constexpr double MergeWidth = 1E-7;

// Sorted standards with equal doses merged into one node holding their mean response.
std::vector<TSplineNode> MergedNodes(const Workspace& W) {
  const int N = W.StdCount;
  std::vector<double> X(W.StdX.begin() + 1, W.StdX.begin() + 1 + N);
  std::vector<double> Y(W.StdY.begin() + 1, W.StdY.begin() + 1 + N);
  for (int I = 0; I < N - 1; ++I)
    for (int J = I + 1; J < N; ++J)
      if (X[I] > X[J]) {
        std::swap(X[I], X[J]);
        std::swap(Y[I], Y[J]);
      }

  // Each dose is compared with the group's first dose, so a chain of close doses does not merge beyond
  // MergeWidth from its start.
  std::vector<TSplineNode> Nodes;
  for (int I = 0; I < N; ++I) {
    if (!Nodes.empty() && std::fabs(Nodes.back().X - X[I]) <= MergeWidth) {
      Nodes.back().Y += Y[I];
      ++Nodes.back().Count;
    } else {
      Nodes.push_back({X[I], Y[I], 1});
    }
  }
  for (TSplineNode& Node : Nodes) Node.Y /= Node.Count;
  return Nodes;
}

// The system for the coefficients C3, C2, C1, C0 of every interval in absolute x: L rows, the right-hand
// side in column L.
TMatrix SplineSystem(const std::vector<TSplineNode>& Nodes) {
  const int M = static_cast<int>(Nodes.size());
  const int L = 4 * (M - 1);
  TMatrix Q;
  AllocMatrix(Q, L - 1, L);
  for (int K = 0; K <= M - 2; ++K) {
    const int U = 4 * K;
    const double Xa = Nodes[K].X;
    const double Xb = Nodes[K + 1].X;
    // The cubic passes through both nodes of its interval.
    Q[U][U] = Xa * Xa * Xa;
    Q[U][U + 1] = Xa * Xa;
    Q[U][U + 2] = Xa;
    Q[U][U + 3] = 1;
    Q[U][L] = Nodes[K].Y;
    Q[U + 1][U] = Xb * Xb * Xb;
    Q[U + 1][U + 1] = Xb * Xb;
    Q[U + 1][U + 2] = Xb;
    Q[U + 1][U + 3] = 1;
    Q[U + 1][L] = Nodes[K + 1].Y;
    if (K < M - 2) {
      // Equal slopes and equal curvatures where this cubic meets the next one.
      Q[U + 2][U] = 3 * Xb * Xb;
      Q[U + 2][U + 1] = 2 * Xb;
      Q[U + 2][U + 2] = 1;
      Q[U + 2][U + 4] = -3 * Xb * Xb;
      Q[U + 2][U + 5] = -2 * Xb;
      Q[U + 2][U + 6] = -1;
      Q[U + 3][U] = 6 * Xb;
      Q[U + 3][U + 1] = 2;
      Q[U + 3][U + 4] = -6 * Xb;
      Q[U + 3][U + 5] = -2;
    }
  }
  // Natural ends: no curvature at the first and the last node.
  Q[L - 2][0] = 6 * Nodes.front().X;
  Q[L - 2][1] = 2;
  Q[L - 1][L - 4] = 6 * Nodes.back().X;
  Q[L - 1][L - 3] = 2;
  return Q;
}

double CubicValue(const TSplineCoeffs& C, double X) { return C.C3 * X * X * X + C.C2 * X * X + C.C1 * X + C.C0; }

// Gauss-Jordan elimination of Q (L rows, right-hand side in column L) with partial pivoting: the solution
// ends in column L. Without the row exchanges a dose of 0 puts a zero on the first pivot.
void SolveInPlace(TMatrix& Q, int L) {
  std::vector<int> Filled;  // the pivot row's non-zero columns
  for (int I = 0; I < L; ++I) {
    int Pivot = I;
    for (int R = I + 1; R < L; ++R)
      if (std::fabs(Q[R][I]) > std::fabs(Q[Pivot][I])) Pivot = R;
    std::swap(Q[I], Q[Pivot]);
    const double P = Q[I][I];
    if (P == 0) throw ArithmeticFault();
    for (double& V : Q[I]) V /= P;
    // The system is banded: most rows have nothing to eliminate, and subtracting a multiple of a zero
    // changes nothing, so only the pivot row's non-zero columns are visited. Visiting every column made
    // 127 standards (504 unknowns) cubic in the row count.
    Filled.clear();
    for (int C = I; C <= L; ++C)
      if (Q[I][C] != 0) Filled.push_back(C);
    for (int J = 0; J < L; ++J) {
      const double F = Q[J][I];
      if (J == I || F == 0) continue;
      for (int C : Filled) Q[J][C] -= Q[I][C] * F;
    }
    CheckArithmetic();
  }
}

}  // namespace

bool BuildSpline(Workspace& W) {
  std::vector<TSplineNode> Nodes = MergedNodes(W);
  CheckArithmetic();
  // One node leaves no interval (and no system to fill).
  if (Nodes.size() < 2) throw ArithmeticFault();

  const int M = static_cast<int>(Nodes.size());
  const int L = 4 * (M - 1);
  TMatrix Q = SplineSystem(Nodes);
  CheckArithmetic();
  SolveInPlace(Q, L);

  std::vector<TSplineCoeffs> Coeffs(M - 1);
  for (int K = 0; K <= M - 2; ++K)
    Coeffs[K] = {Q[4 * K][L], Q[4 * K + 1][L], Q[4 * K + 2][L], Q[4 * K + 3][L]};
  W.SplineNodes = std::move(Nodes);
  W.SplineCoeffs = std::move(Coeffs);
  return true;
}

double SplineValue(const Workspace& W, double X) {
  const int M = static_cast<int>(W.SplineNodes.size());
  if (W.SplineCoeffs.empty()) throw ArithmeticFault();  // no spline built
  // The interval of the last node at or left of X; the first and last cubic extrapolate.
  int K = -1;
  for (int I = 0; I < M; ++I)
    if (X >= W.SplineNodes[I].X) K = I;
  if (K < 0) K = 0;
  if (K > M - 2) K = M - 2;
  return CubicValue(W.SplineCoeffs[K], X);
}

bool InvertSpline(const Workspace& W, double Y, double& X) {
  const std::vector<TSplineNode>& Nodes = W.SplineNodes;
  const int M = static_cast<int>(Nodes.size());
  if (W.SplineCoeffs.empty()) return false;
  for (const TSplineNode& Node : Nodes)
    if (std::fabs(Node.Y - Y) < 1E-8) {
      X = Node.X;
      return true;
    }

  int K = -1;
  for (int I = 0; I <= M - 2; ++I)
    if (MinReal(Nodes[I].Y, Nodes[I + 1].Y) <= Y && Y <= MaxReal(Nodes[I].Y, Nodes[I + 1].Y)) K = I;
  if (K < 0) return false;

  const TSplineCoeffs& C = W.SplineCoeffs[K];
  const auto F = [&](double T) { return CubicValue(C, T) - Y; };
  double Lo = Nodes[K].X;
  double Hi = Nodes[K + 1].X;
  double Mid;
  do {
    Mid = (Lo + Hi) / 2;
    // Beyond 2^26 neighbouring doubles are more than 1E-8 apart: the midpoint then stops moving.
    if (Mid == Lo || Mid == Hi) break;
    if (F(Mid) * F(Lo) > 0)
      Lo = Mid;
    else
      Hi = Mid;
  } while (!(std::fabs(Hi - Lo) < 1E-8));
  X = Mid;
  return true;
}

}  // namespace quorvel
