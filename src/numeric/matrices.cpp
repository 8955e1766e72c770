/*
 * Solves linear systems on vectors and matrices whose index range runs from a caller's lower bound
 * up to and including an upper bound. Square systems go through Gauss-Jordan elimination, which
 * also yields the inverse. Least-squares systems take three calls in order:
 * SingularValueDecompose, ZeroSmallSingularValues to drop negligible directions, then
 * SingularValueSolve. The solvers allocate only their own work vectors, so output arguments must
 * already have the needed size.
 */
#include "numeric/matrices.h"

#include <cmath>

#include "numeric/fmath.h"

namespace quorvel {

// Ub is the last valid index, not the length: Ub = 3 gives four zeros, V[0] to V[3], and callers
// counting from 1 leave V[0] idle. A negative Ub gives an empty vector.
void AllocVector(TVector& V, int Ub) { V.assign(Ub < 0 ? 0 : Ub + 1, 0.0); }

void AllocIntVector(TIntVector& V, int Ub) { V.assign(Ub < 0 ? 0 : Ub + 1, 0); }

void AllocMatrix(TMatrix& A, int Ub1, int Ub2) {
  if (Ub1 < 0 || Ub2 < 0) {
    A.clear();
    return;
  }
  A.assign(Ub1 + 1, TVector(Ub2 + 1, 0.0));
}

void CopyVectorRange(TVector& Dest, const TVector& Src, int Lb, int Ub) {
  for (int i = Lb; i <= Ub; ++i) Dest[i] = Src[i];
}

void CopyMatrixBlock(TMatrix& Dest, const TMatrix& Src, int Lb1, int Lb2, int Ub1, int Ub2) {
  for (int i = Lb1; i <= Ub1; ++i) {
    for (int j = Lb2; j <= Ub2; ++j) Dest[i][j] = Src[i][j];
  }
}

// V[Lb] is read unconditionally, so the range must hold at least one element; the same goes for
// VectorMax.
double VectorMin(const TVector& V, int Lb, int Ub) {
  double Result = V[Lb];
  for (int i = Lb + 1; i <= Ub; ++i) {
    if (V[i] < Result) Result = V[i];
  }
  return Result;
}

double VectorMax(const TVector& V, int Lb, int Ub) {
  double Result = V[Lb];
  for (int i = Lb + 1; i <= Ub; ++i) {
    if (V[i] > Result) Result = V[i];
  }
  return Result;
}

void SwapMatrixRows(int I, int K, TMatrix& A, int Lb, int Ub) {
  for (int j = Lb; j <= Ub; ++j) SwapReals(A[I][j], A[K][j]);
}

void SwapMatrixCols(int J, int K, TMatrix& A, int Lb, int Ub) {
  for (int i = Lb; i <= Ub; ++i) SwapReals(A[i][J], A[i][K]);
}

// Reduces a copy of A to the identity with full pivoting, building the inverse in the same storage
// and carrying the right-hand side along in X. After MatrixSingular, Ainv and X hold a
// half-reduced state and are no result.
int GaussJordanSolve(const TMatrix& A, const TVector& B, int Lb, int Ub, TMatrix& Ainv, TVector& X) {
  if (Lb > Ub) return MatrixOk;
  TIntVector PRow, PCol;
  TVector M;
  AllocIntVector(PRow, Ub);
  AllocIntVector(PCol, Ub);
  AllocVector(M, Ub);
  CopyMatrixBlock(Ainv, A, Lb, Lb, Ub, Ub);
  CopyVectorRange(X, B, Lb, Ub);

  for (int K = Lb; K <= Ub; ++K) {
    // Only a strictly larger magnitude replaces the candidate: ties keep the diagonal, else the first
    // element in row-major order.
    double Pvt = Ainv[K][K];
    int IK = K;
    int JK = K;
    for (int I = K; I <= Ub; ++I) {
      for (int J = K; J <= Ub; ++J) {
        if (std::fabs(Ainv[I][J]) > std::fabs(Pvt)) {
          Pvt = Ainv[I][J];
          IK = I;
          JK = J;
        }
      }
    }
    // The limit is absolute, not relative to the size of A: a lone element of 1E-17 counts as
    // singular.
    if (std::fabs(Pvt) < RealEpsilon) return MatrixSingular;
    PRow[K] = IK;
    PCol[K] = JK;
    if (IK != K) {
      SwapMatrixRows(IK, K, Ainv, Lb, Ub);
      SwapReals(X[IK], X[K]);
    }
    if (JK != K) SwapMatrixCols(JK, K, Ainv, Lb, Ub);

    // Column K would become a unit column, so its place is reused for the inverse. The multipliers
    // must be saved in M first, since the row updates below still need them. With the single
    // element 4, the 1 stored here becomes 0.25 after division by the pivot.
    for (int I = Lb; I <= Ub; ++I) {
      if (I != K) {
        M[I] = Ainv[I][K];
        Ainv[I][K] = 0;
      } else {
        M[K] = 0;
        Ainv[K][K] = 1;
      }
    }
    for (int J = Lb; J <= Ub; ++J) Ainv[K][J] = Ainv[K][J] / Pvt;
    X[K] = X[K] / Pvt;
    for (int I = Lb; I <= Ub; ++I) {
      if (I == K) continue;
      for (int J = Lb; J <= Ub; ++J) Ainv[I][J] = Ainv[I][J] - M[I] * Ainv[K][J];
      X[I] = X[I] - M[I] * X[K];
    }
  }

  // Undo the pivoting, last exchange first. Column swaps in A reorder the unknowns, so they return
  // as row swaps of the inverse and of X; row swaps in A return as column swaps of the inverse.
  for (int I = Ub; I >= Lb; --I) {
    if (PCol[I] != I) {
      SwapMatrixRows(PCol[I], I, Ainv, Lb, Ub);
      SwapReals(X[PCol[I]], X[I]);
    }
  }
  for (int J = Ub; J >= Lb; --J) {
    if (PRow[J] != J) SwapMatrixCols(PRow[J], J, Ainv, Lb, Ub);
  }
  return MatrixOk;
}

// Factors A into U * diag(S) * V^T, overwriting A with U. S comes out non-negative but unsorted.
// Returns 0, or a negative number when a singular value fails to converge, in which case A, S and
// V are only partly processed.
int SingularValueDecompose(TMatrix& A, int Lb, int Ub1, int Ub2, TVector& S, TMatrix& V) {
  const int m = Ub1;
  const int n = Ub2;
  TMatrix& a = A;
  TVector& w = S;
  TMatrix& v = V;
  TVector rv1;
  AllocVector(rv1, n);

  // Householder reduction to bidiagonal form.
  double g = 0;
  double scale = 0;
  double anorm = 0;
  double s = 0;
  double f = 0;
  double h = 0;
  int l = Lb;
  for (int i = Lb; i <= n; ++i) {
    l = i + 1;
    // The scale and g still held here come from the previous row step, so this stores the element
    // above the diagonal; the first pass stores 0.
    rv1[i] = scale * g;
    g = 0;
    s = 0;
    scale = 0;
    if (i <= m) {
      // Scaling by the sum of magnitudes keeps the squares from overflowing or vanishing; a zero
      // column needs no reflection.
      for (int k = i; k <= m; ++k) scale = scale + std::fabs(a[k][i]);
      if (scale != 0) {
        for (int k = i; k <= m; ++k) {
          a[k][i] = a[k][i] / scale;
          s = s + a[k][i] * a[k][i];
        }
        f = a[i][i];
        // g takes the sign opposite to f, so f - g adds magnitudes and loses no digits. For the
        // column (3, 4) the scale is 7, g is -5/7 and w[i] becomes -5.
        g = -WithSignOf(std::sqrt(s), f);
        h = f * g - s;
        a[i][i] = f - g;
        if (i != n) {
          for (int j = l; j <= n; ++j) {
            s = 0;
            for (int k = i; k <= m; ++k) s = s + a[k][i] * a[k][j];
            f = s / h;
            for (int k = i; k <= m; ++k) a[k][j] = a[k][j] + f * a[k][i];
          }
        }
        for (int k = i; k <= m; ++k) a[k][i] = a[k][i] * scale;
      }
    }
    w[i] = scale * g;
    g = 0;
    s = 0;
    scale = 0;
    if (i <= m && i != n) {
      for (int k = l; k <= n; ++k) scale = scale + std::fabs(a[i][k]);
      if (scale != 0) {
        for (int k = l; k <= n; ++k) {
          a[i][k] = a[i][k] / scale;
          s = s + a[i][k] * a[i][k];
        }
        f = a[i][l];
        g = -WithSignOf(std::sqrt(s), f);
        h = f * g - s;
        a[i][l] = f - g;
        for (int k = l; k <= n; ++k) rv1[k] = a[i][k] / h;
        if (i != m) {
          for (int j = l; j <= m; ++j) {
            s = 0;
            for (int k = l; k <= n; ++k) s = s + a[j][k] * a[i][k];
            for (int k = l; k <= n; ++k) a[j][k] = a[j][k] + s * rv1[k];
          }
        }
        for (int k = l; k <= n; ++k) a[i][k] = a[i][k] * scale;
      }
    }
    // anorm is the yardstick against which the sweeps below judge an element negligible.
    anorm = MaxReal(std::fabs(w[i]) + std::fabs(rv1[i]), anorm);
  }

  // Accumulation of the right-hand transformations. Rows of a beyond m are never read: g is 0 there.
  for (int i = n; i >= Lb; --i) {
    if (i < n) {
      if (g != 0) {
        // Dividing twice avoids forming the product a[i][l] * g, which could underflow.
        for (int j = l; j <= n; ++j) v[j][i] = (a[i][j] / a[i][l]) / g;
        for (int j = l; j <= n; ++j) {
          s = 0;
          for (int k = l; k <= n; ++k) s = s + a[i][k] * v[k][j];
          for (int k = l; k <= n; ++k) v[k][j] = v[k][j] + s * v[k][i];
        }
      }
      for (int j = l; j <= n; ++j) {
        v[i][j] = 0;
        v[j][i] = 0;
      }
    }
    v[i][i] = 1;
    g = rv1[i];
    l = i;
  }

  // Accumulation of the left-hand transformations.
  const int mn = MinInt(m, n);
  for (int i = mn; i >= Lb; --i) {
    l = i + 1;
    g = w[i];
    if (i != n) {
      for (int j = l; j <= n; ++j) a[i][j] = 0;
    }
    if (g != 0) {
      if (i != mn) {
        for (int j = l; j <= n; ++j) {
          s = 0;
          for (int k = l; k <= m; ++k) s = s + a[k][i] * a[k][j];
          f = (s / a[i][i]) / g;
          for (int k = i; k <= m; ++k) a[k][j] = a[k][j] + f * a[k][i];
        }
      }
      for (int j = i; j <= m; ++j) a[j][i] = a[j][i] / g;
    } else {
      for (int j = i; j <= m; ++j) a[j][i] = 0;
    }
    a[i][i] = a[i][i] + 1;
  }

  // Diagonalization of the bidiagonal form by implicitly shifted QR sweeps.
  for (int k = n; k >= Lb; --k) {
    int its = 0;
    for (;;) {
      // rv1[Lb] is always 0, so reaching l = Lb is a split; stopping there also keeps a NaN inside the
      // block (it would fail every comparison below).
      bool cancel = false;
      int nm = Lb;
      for (l = k; l > Lb; --l) {
        nm = l - 1;
        // An element is negligible when adding it to anorm changes nothing in rounding: with anorm
        // = 1, 1E-17 counts as zero.
        if (std::fabs(rv1[l]) + anorm == anorm) break;
        if (std::fabs(w[nm]) + anorm == anorm) {
          cancel = true;
          break;
        }
      }
      // w[l - 1] is negligible but rv1[l] is not. Rotations push rv1[l] out of the block, turning
      // only columns of U, so that the block separates from the rows above.
      if (cancel) {
        double c = 0;
        s = 1;
        for (int i = l; i <= k; ++i) {
          f = s * rv1[i];
          rv1[i] = c * rv1[i];
          if (std::fabs(f) + anorm == anorm) break;
          g = w[i];
          h = GuardedHypot(f, g);
          w[i] = h;
          c = g / h;
          s = -f / h;
          for (int j = Lb; j <= m; ++j) {
            const double y = a[j][nm];
            const double z = a[j][i];
            a[j][nm] = y * c + z * s;
            a[j][i] = -y * s + z * c;
          }
        }
      }
      double z = w[k];
      // A block of one element has converged. Negating both w[k] and its column of V makes the
      // value non-negative and leaves the product unchanged.
      if (l == k) {
        if (z < 0) {
          w[k] = -z;
          for (int j = Lb; j <= n; ++j) v[j][k] = -v[j][k];
        }
        break;
      }
      if (its == 30) return -k;
      ++its;

      double x = w[l];
      nm = k - 1;
      double y = w[nm];
      g = rv1[nm];
      h = rv1[k];
      // The shift comes from the lowest two by two corner of the block, which makes rv1[k] shrink
      // quickly from sweep to sweep.
      f = 0.5 * (((g + z) / h) * ((g - z) / y) + y / h - h / y);
      g = GuardedHypot(f, 1);
      f = x - (z / x) * z + (h / x) * (y / (f + WithSignOf(g, f)) - h);
      double c = 1;
      s = 1;
      for (int j = l; j <= nm; ++j) {
        const int i = j + 1;
        g = rv1[i];
        y = w[i];
        h = s * g;
        g = c * g;
        z = GuardedHypot(f, h);
        rv1[j] = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = -x * s + g * c;
        h = y * s;
        y = y * c;
        for (int jj = Lb; jj <= n; ++jj) {
          x = v[jj][j];
          z = v[jj][i];
          v[jj][j] = x * c + z * s;
          v[jj][i] = -x * s + z * c;
        }
        z = GuardedHypot(f, h);
        w[j] = z;
        // With z = 0 any rotation will do, so the previous c and s are kept instead of dividing by
        // zero.
        if (z != 0) {
          c = f / z;
          s = h / z;
        }
        f = c * g + s * y;
        x = -s * g + c * y;
        for (int jj = Lb; jj <= m; ++jj) {
          y = a[jj][j];
          z = a[jj][i];
          a[jj][j] = y * c + z * s;
          a[jj][i] = -y * s + z * c;
        }
      }
      rv1[l] = 0;
      // The leftover f goes back above the diagonal, where the next pass tests whether it has
      // become negligible.
      rv1[k] = f;
      w[k] = x;
    }
  }
  return 0;
}

// The cutoff is relative to the largest value: S = (10, 1, 1E-12) with Tol = 1E-9 gives 1E-8, so
// only the last is zeroed. The exact zeros tell SingularValueSolve what to skip.
void ZeroSmallSingularValues(TVector& S, int Lb, int Ub, double Tol) {
  if (Lb > Ub) return;
  const double Threshold = VectorMax(S, Lb, Ub) * Tol;
  for (int i = Lb; i <= Ub; ++i) {
    if (S[i] < Threshold) S[i] = 0;
  }
}

void SingularValueSolve(const TMatrix& U, const TVector& S, const TMatrix& V, const TVector& B, int Lb, int Ub1,
                        int Ub2, TVector& X) {
  TVector T;
  AllocVector(T, Ub2);
  for (int j = Lb; j <= Ub2; ++j) {
    // A zeroed singular value leaves T[j] at the 0 from AllocVector, so its direction adds nothing
    // to X and no division by zero occurs.
    if (S[j] > 0) {
      double Sum = 0;
      for (int i = Lb; i <= Ub1; ++i) Sum = Sum + U[i][j] * B[i];
      T[j] = Sum / S[j];
    }
  }
  // T holds the solution in the coordinates of V's columns; multiplying by V turns it back into
  // the parameters.
  for (int j = Lb; j <= Ub2; ++j) {
    double Sum = 0;
    for (int jj = Lb; jj <= Ub2; ++jj) Sum = Sum + V[j][jj] * T[jj];
    X[j] = Sum;
  }
}

}  // namespace quorvel
