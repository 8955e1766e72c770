/*
 * Exercises array allocation, range copies, extremes, Gauss-Jordan solving and singular value
 * decomposition. Bounds are inclusive last indices, so an upper index of n means n + 1 elements,
 * and the solvers take a lower bound as well. The tests give the output arrays their size before a
 * non-empty solve or decomposition. SingularValueDecompose overwrites its matrix with U, so tests
 * that check the reconstruction keep the original. A least-squares solve runs in three steps:
 * decompose, zero the small singular values, then solve with the factors.
 */
#include "numeric/matrices.h"

#include <cmath>

#include <gtest/gtest.h>

#include "numeric/fmath.h"
#include "support/expect_close.h"

namespace quorvel {
namespace {

// Lets a matrix literal stand inside a test macro: the call's parentheses protect commas that the
// preprocessor would otherwise take as argument separators.
TMatrix Matrix(std::initializer_list<TVector> Rows) { return TMatrix(Rows); }

TEST(Allocation, NegativeUpperIndexGivesAnEmptyArray) {
  TVector V{1, 2};
  AllocVector(V, -1);
  EXPECT_TRUE(V.empty());
  TMatrix A = Matrix({{1}});
  // A negative column bound empties the whole matrix instead of leaving three empty rows.
  AllocMatrix(A, 2, -1);
  EXPECT_TRUE(A.empty());
}

TEST(Allocation, ReallocatingZeroesEveryElement) {
  TVector V{5, 6, 7};
  // The size stays at three, so this shows that old contents are zeroed even when no resize is
  // needed.
  AllocVector(V, 2);
  EXPECT_EQ(V, (TVector{0, 0, 0}));
  AllocVector(V, 0);
  EXPECT_EQ(V, (TVector{0}));
  TIntVector I{4};
  AllocIntVector(I, 1);
  EXPECT_EQ(I, (TIntVector{0, 0}));
  TMatrix A;
  AllocMatrix(A, 1, 2);
  EXPECT_EQ(A, Matrix({{0, 0, 0}, {0, 0, 0}}));
}

TEST(Copies, TouchOnlyTheGivenRange) {
  TVector Dest{9, 9, 9, 9};
  // The same indices apply to source and destination: elements 1 and 2 are copied to places 1 and
  // 2.
  CopyVectorRange(Dest, TVector{1, 2, 3, 4}, 1, 2);
  EXPECT_EQ(Dest, (TVector{9, 2, 3, 9}));
  TMatrix M = Matrix({{9, 9, 9}, {9, 9, 9}});
  // Both lower bounds come first: rows 1..1, columns 0..1.
  CopyMatrixBlock(M, Matrix({{1, 2, 3}, {4, 5, 6}}), 1, 0, 1, 1);
  EXPECT_EQ(M, Matrix({{9, 9, 9}, {4, 5, 9}}));
}

TEST(Extremes, EqualElementsReturnTheFirst) {
  // 0 and -0 compare equal; the sign bit shows which one came back.
  const TVector V{7, -0.0, 0.0, -0.0};
  // The range starts past the 7, at the first of three equal zeros, which is negative.
  EXPECT_TRUE(std::signbit(VectorMin(V, 1, 3)));
  EXPECT_TRUE(std::signbit(VectorMax(V, 1, 3)));
  EXPECT_EQ(VectorMax(V, 0, 3), 7);
  EXPECT_EQ(VectorMin(TVector{3, 1, 2}, 0, 2), 1);
  EXPECT_EQ(VectorMin(V, 0, 0), 7);
}

TEST(GaussJordan, OneByOne) {
  TMatrix Ainv;
  TVector X{0};
  AllocMatrix(Ainv, 0, 0);
  ASSERT_EQ(GaussJordanSolve(Matrix({{2}}), TVector{4}, 0, 0, Ainv, X), MatrixOk);
  EXPECT_EQ(X[0], 2);
  EXPECT_EQ(Ainv[0][0], 0.5);
}

// The zero at A[0][0] cannot serve as a pivot, so the solver must exchange. The rows read x1 = 3
// and x0 = 5, hence X = (5, 3).
TEST(GaussJordan, PermutationNeedsAColumnPivotAndIsItsOwnInverse) {
  const TMatrix A = Matrix({{0, 1}, {1, 0}});
  TMatrix Ainv;
  TVector X(2);
  AllocMatrix(Ainv, 1, 1);
  ASSERT_EQ(GaussJordanSolve(A, TVector{3, 5}, 0, 1, Ainv, X), MatrixOk);
  EXPECT_EQ(X, (TVector{5, 3}));
  EXPECT_EQ(Ainv, A);
}

TEST(GaussJordan, ThreeByThreeSolvesAndInvertsWithoutTouchingItsInputs) {
  const TMatrix A = Matrix({{4, 3, 2}, {2, 1, 3}, {3, 2, 1}});
  const TVector B{1, 2, 3};
  TMatrix Acopy = A;
  TVector Bcopy = B;
  TMatrix Ainv;
  TVector X(3);
  AllocMatrix(Ainv, 2, 2);
  // The first row confirms the expected solution: 4*6 + 3*(-7) + 2*(-1) = 1.
  ASSERT_EQ(GaussJordanSolve(Acopy, Bcopy, 0, 2, Ainv, X), MatrixOk);
  EXPECT_CLOSE(X[0], 6, 1E-14);
  EXPECT_CLOSE(X[1], -7, 1E-14);
  EXPECT_CLOSE(X[2], -1, 1E-14);
  EXPECT_EQ(Acopy, A);
  EXPECT_EQ(Bcopy, B);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double Sum = 0;
      for (int k = 0; k < 3; ++k) Sum += A[i][k] * Ainv[k][j];
      // The tolerance is absolute because the off-diagonal entries should be 0, where a relative
      // one would allow no rounding.
      EXPECT_NEAR(Sum, i == j ? 1 : 0, 1E-14) << i << "," << j;
    }
  }
}

TEST(GaussJordan, WorksOnABlockStartingAtOneAndLeavesIndexZeroAlone) {
  // The 99s would spoil the result if row or column 0 were read, and the -1s in the outputs show
  // any write there. The block itself says 2*x2 = 6 and 4*x1 = 8, so X[1] = 2 and X[2] = 3.
  const TMatrix A = Matrix({{99, 99, 99}, {99, 0, 2}, {99, 4, 0}});
  TMatrix Ainv = Matrix({{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}});
  TVector X{-1, -1, -1};
  ASSERT_EQ(GaussJordanSolve(A, TVector{99, 6, 8}, 1, 2, Ainv, X), MatrixOk);
  EXPECT_EQ(X, (TVector{-1, 2, 3}));
  EXPECT_EQ(Ainv, Matrix({{-1, -1, -1}, {-1, 0, 0.25}, {-1, 0.5, 0}}));
}

struct SingularCase {
  const char* Name;
  TMatrix A;
  int Expected;
};

class GaussJordanPivot : public ::testing::TestWithParam<SingularCase> {};

TEST_P(GaussJordanPivot, ThresholdIsAnAbsoluteRealEpsilon) {
  TMatrix Ainv;
  TVector X(2);
  AllocMatrix(Ainv, 1, 1);
  EXPECT_EQ(GaussJordanSolve(GetParam().A, TVector{1, 1}, 0, 1, Ainv, X), GetParam().Expected);
}

// A pivot equal to RealEpsilon is accepted, so only smaller ones count as singular. Two equal rows
// leave a zero row after the first elimination.
INSTANTIATE_TEST_SUITE_P(
    GaussJordan, GaussJordanPivot,
    ::testing::Values(SingularCase{"TwoEqualRows", Matrix({{1, 2}, {1, 2}}), MatrixSingular},
                      SingularCase{"PivotBelowRealEpsilon", Matrix({{1, 0}, {0, 1E-17}}), MatrixSingular},
                      SingularCase{"PivotEqualToRealEpsilon", Matrix({{1, 0}, {0, 2.220446049250313E-16}}),
                                   MatrixOk},
                      // Well conditioned, but every element is below the absolute threshold.
                      SingularCase{"ScaledIdentity", Matrix({{1E-17, 0}, {0, 1E-17}}), MatrixSingular}),
    [](const ::testing::TestParamInfo<SingularCase>& Info) { return std::string(Info.param.Name); });

TEST(GaussJordan, EmptyRangeSucceeds) {
  TMatrix Ainv;
  TVector X;
  // The range 1..0 holds no index, so the outputs can stay unallocated.
  EXPECT_EQ(GaussJordanSolve(TMatrix{}, TVector{}, 1, 0, Ainv, X), MatrixOk);
}

// Checks A = U diag(S) V^T, U^T U = I and V^T V = I over the block (m + 1 rows, n + 1 columns).
void ExpectDecomposition(const TMatrix& A, const TMatrix& U, const TVector& S, const TMatrix& V, int m, int n) {
  for (int i = 0; i <= m; ++i) {
    for (int j = 0; j <= n; ++j) {
      double Sum = 0;
      // V is stored untransposed, with one right singular vector per column, so the product with
      // its transpose reads V[j][k].
      for (int k = 0; k <= n; ++k) Sum += U[i][k] * S[k] * V[j][k];
      EXPECT_NEAR(Sum, A[i][j], 1E-13) << "A[" << i << "][" << j << "]";
    }
  }
  for (int i = 0; i <= n; ++i) {
    EXPECT_GE(S[i], 0);
    for (int j = 0; j <= n; ++j) {
      double Vtv = 0;
      for (int k = 0; k <= n; ++k) Vtv += V[k][i] * V[k][j];
      EXPECT_NEAR(Vtv, i == j ? 1 : 0, 1E-14) << "V " << i << "," << j;
      // With fewer rows than columns, the n + 1 columns of U cannot all be orthonormal, so this
      // check applies only to square or tall blocks.
      if (m >= n) {
        double Utu = 0;
        for (int k = 0; k <= m; ++k) Utu += U[k][i] * U[k][j];
        EXPECT_NEAR(Utu, i == j ? 1 : 0, 1E-14) << "U " << i << "," << j;
      }
    }
  }
}

TEST(SingularValues, ZeroBlockGivesZerosIdentityVAndLeadingIdentityColumns) {
  TMatrix A, V;
  TVector S;
  AllocMatrix(A, 2, 1);
  AllocVector(S, 1);
  AllocMatrix(V, 1, 1);
  ASSERT_EQ(SingularValueDecompose(A, 0, 2, 1, S, V), 0);
  EXPECT_EQ(S, (TVector{0, 0}));
  EXPECT_EQ(V, Matrix({{1, 0}, {0, 1}}));
  // A now holds U, whose columns must be orthonormal even though the block had rank 0.
  EXPECT_EQ(A, Matrix({{1, 0}, {0, 1}, {0, 0}}));
}

TEST(SingularValues, DiagonalBlockGivesTheMagnitudes) {
  const TMatrix A0 = Matrix({{3, 0}, {0, -4}, {0, 0}});
  TMatrix A = A0, V;
  TVector S;
  AllocVector(S, 1);
  AllocMatrix(V, 1, 1);
  ASSERT_EQ(SingularValueDecompose(A, 0, 2, 1, S, V), 0);
  // Max and min are compared because the order of the singular values is not assumed. The sign of
  // -4 has to go into U or V, since the values are nonnegative.
  EXPECT_CLOSE(VectorMax(S, 0, 1), 4, 1E-15);
  EXPECT_CLOSE(VectorMin(S, 0, 1), 3, 1E-15);
  ExpectDecomposition(A0, A, S, V, 2, 1);
}

TEST(SingularValues, TallBlockReconstructs) {
  const TMatrix A0 = Matrix({{1, 1, 1}, {1, 2, 4}, {1, 3, 9}, {1, 4, 16}, {2, -1, 0.5}});
  TMatrix A = A0, V;
  TVector S;
  AllocVector(S, 2);
  AllocMatrix(V, 2, 2);
  ASSERT_EQ(SingularValueDecompose(A, 0, 4, 2, S, V), 0);
  ExpectDecomposition(A0, A, S, V, 4, 2);
  // The squares of the singular values sum to the squared Frobenius norm.
  double Frobenius = 0;
  for (const TVector& Row : A0) {
    for (double a : Row) Frobenius += a * a;
  }
  // Orthogonal factors preserve this norm; for this block both sides are 393.25.
  EXPECT_CLOSE(S[0] * S[0] + S[1] * S[1] + S[2] * S[2], Frobenius, 1E-14);
}

TEST(SingularValues, RankDeficientBlockReconstructsWithOneZeroValue) {
  // The third column is the sum of the first two.
  const TMatrix A0 = Matrix({{1, 2, 3}, {4, 5, 9}, {7, 8, 15}, {-1, 0.5, -0.5}});
  TMatrix A = A0, V;
  TVector S;
  AllocVector(S, 2);
  AllocMatrix(V, 2, 2);
  ASSERT_EQ(SingularValueDecompose(A, 0, 3, 2, S, V), 0);
  ExpectDecomposition(A0, A, S, V, 3, 2);
  // Rounding may leave a tiny value in place of an exact zero, so it is judged relative to the
  // largest.
  EXPECT_LT(VectorMin(S, 0, 2), 1E-14 * VectorMax(S, 0, 2));
}

TEST(SingularValues, WideBlockHasOneValueAndTheRestZeroOrNegligible) {
  TMatrix A = Matrix({{1, 2, 3}}), V;
  TVector S;
  AllocVector(S, 2);
  AllocMatrix(V, 2, 2);
  ASSERT_EQ(SingularValueDecompose(A, 0, 0, 2, S, V), 0);
  ExpectDecomposition(Matrix({{1, 2, 3}}), A, S, V, 0, 2);
  const double Largest = VectorMax(S, 0, 2);
  // A single row has its length as its only nonzero singular value: sqrt(1 + 4 + 9).
  EXPECT_CLOSE(Largest, std::sqrt(14.0), 1E-15);
  int Small = 0;
  for (double s : S) {
    if (s < RealEpsilon * Largest) ++Small;
  }
  EXPECT_EQ(Small, 2);
}

TEST(SingularValues, ZeroSmallKeepsValuesEqualToTheThreshold) {
  TVector S{9, 4, 1, 0.5};
  // The cutoff is relative to the largest value within 1..3: 0.25 * 4 = 1, so 1 stays and 0.5
  // becomes 0. Had the 9 at index 0 counted, the cutoff would be 2.25 and the 1 would go too.
  ZeroSmallSingularValues(S, 1, 3, 0.25);
  EXPECT_EQ(S, (TVector{9, 4, 1, 0}));
}

TEST(SingularValues, RankDeficientSolveGivesTheMinimumNormSolution) {
  // x + y = 2 twice: every (x, 2 - x) solves it; the shortest is (1, 1).
  TMatrix A = Matrix({{1, 1}, {1, 1}}), V;
  TVector S, X(2);
  AllocVector(S, 1);
  AllocMatrix(V, 1, 1);
  ASSERT_EQ(SingularValueDecompose(A, 0, 1, 1, S, V), 0);
  // The exact singular values are 2 and 0. This must come before the solve, because dividing by a
  // rounding-sized remainder of the zero could swamp the answer.
  ZeroSmallSingularValues(S, 0, 1, 2 * RealEpsilon);
  // A is passed as U here, since the decomposition has replaced its contents.
  SingularValueSolve(A, S, V, TVector{2, 2}, 0, 1, 1, X);
  EXPECT_CLOSE(X[0], 1, 1E-14);
  EXPECT_CLOSE(X[1], 1, 1E-14);
}

}  // namespace
}  // namespace quorvel
