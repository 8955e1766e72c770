/*
 * Checks straight-line and polynomial least squares against results worked out by hand or by a
 * separate formula. The fits return a code and write the coefficients, constant term first, into
 * the vector passed in. A line that is not determined returns -1, while a polynomial in the same
 * position gets the shortest coefficient vector; overflowing or non-finite data throws
 * ArithmeticFault. The failure tests fill that vector with marker values beforehand to show that
 * it is left alone.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "numeric/fmath.h"
#include "numeric/fpguard.h"
#include "regress/regress.h"
#include "support/data_vector.h"
#include "support/expect_close.h"

namespace quorvel {
namespace {

using testing::Data;

// Floating-point exception flags stay set until cleared, so each test starts and ends with clean
// ones; otherwise a fault raised in one test could surface in the next.
class LinearFits : public ::testing::Test {
 protected:
  void SetUp() override { ClearArithmeticFlags(); }
  void TearDown() override { ClearArithmeticFlags(); }
};

TEST_F(LinearFits, LineThroughTwoPoints) {
  // Sums 2, 4, 6, 10, 16; D = 4.
  TVector B{0, 0};
  // D = 2 * 10 - 4 * 4 = 4, so the slope is (2 * 16 - 4 * 6) / 4 = 2 and the intercept (6 - 2 * 4)
  // / 2 = -1.
  ASSERT_EQ(FitLine(Data({1, 3}), Data({1, 5}), 2, B), 0);
  EXPECT_EQ(B, (TVector{-1, 2}));
}

TEST_F(LinearFits, LineWithoutSolutionFailsAndLeavesParameters) {
  TVector B{7, 8};
  // Equal abscissas make the determinant vanish: 3 * 12 - 6 * 6 = 0. One point, no points and
  // all-zero weights end the same way.
  EXPECT_EQ(FitLine(Data({2, 2, 2}), Data({1, 2, 3}), 3, B), -1);
  EXPECT_EQ(FitLine(Data({2}), Data({1}), 1, B), -1);
  EXPECT_EQ(FitLine(Data({}), Data({}), 0, B), -1);
  EXPECT_EQ(FitLineWeighted(Data({1, 3}), Data({1, 5}), Data({0, 0}), 2, B), -1);
  EXPECT_EQ(B, (TVector{7, 8}));
}

TEST_F(LinearFits, UnitWeightsGiveTheUnweightedLine) {
  const TVector X = Data({0.5, 1.5, 2, 7.25}), Y = Data({3, -1, 2.5, 4});
  TVector B{0, 0}, Bw{0, 0};
  ASSERT_EQ(FitLine(X, Y, 4, B), 0);
  ASSERT_EQ(FitLineWeighted(X, Y, Data({1, 1, 1, 1}), 4, Bw), 0);
  // Compared exactly, so weights of 1 must not change even the rounding.
  EXPECT_EQ(Bw, B);
}

TEST_F(LinearFits, ZeroWeightRemovesAPoint) {
  TVector B{0, 0};
  // Without (2, 100) the points are those of LineThroughTwoPoints, hence the same line.
  ASSERT_EQ(FitLineWeighted(Data({1, 2, 3}), Data({1, 100, 5}), Data({1, 0, 1}), 3, B), 0);
  EXPECT_EQ(B, (TVector{-1, 2}));
}

TEST_F(LinearFits, LineSumsAreUncentred) {
  // x = 2^26 + (0, 1, 2), y = (0, 1, 2): Sxx rounds 3a^2 + 6a + 5 down to 3a^2 + 6a + 4, so D = 8
  // instead of 6 and the slope is 6/8. Centred sums would give 1.
  const double a = 67108864;
  TVector B{0, 0};
  ASSERT_EQ(FitLine(Data({a, a + 1, a + 2}), Data({0, 1, 2}), 3, B), 0);
  // The numerator 3(3a + 5) - 3(3a + 3) = 6 is still exact; only the squares are too large, as
  // doubles near 9a^2 lie 8 apart.
  EXPECT_EQ(B[1], 0.75);
}

TEST_F(LinearFits, OverflowingSumsAreAnArithmeticFault) {
  TVector B{7, 8};
  // Each value is finite and 1E154 squared still fits, but 2E154 squared is 4E308, beyond the
  // largest double (about 1.8E308).
  const TVector X = Data({1E154, 2E154}), Y = Data({1, 2});
  EXPECT_THROW(FitLine(X, Y, 2, B), ArithmeticFault);
  ClearArithmeticFlags();
  EXPECT_THROW(FitLineWeighted(X, Y, Data({1, 1}), 2, B), ArithmeticFault);
  ClearArithmeticFlags();
  EXPECT_EQ(B, (TVector{7, 8}));
  ClearArithmeticFlags();
  TVector C{7, 8, 9};
  EXPECT_THROW(FitPolynomial(X, Y, 2, 2, C), ArithmeticFault);
  EXPECT_EQ(C, (TVector{7, 8, 9}));
}

TEST_F(LinearFits, NonFiniteDataIsAnArithmeticFault) {
  TVector B{7, 8};
  // A quiet NaN passes through sums and products without raising a flag, so flags alone would not
  // reveal it.
  EXPECT_THROW(FitLine(Data({1, 2, NAN}), Data({1, 2, 3}), 3, B), ArithmeticFault);
  ClearArithmeticFlags();
  EXPECT_THROW(FitLine(Data({1, 2, 3}), Data({1, INFINITY, 3}), 3, B), ArithmeticFault);
  EXPECT_EQ(B, (TVector{7, 8}));
  ClearArithmeticFlags();
  TVector C{7, 8, 9};
  EXPECT_THROW(FitPolynomial(Data({1, NAN, 3}), Data({1, 2, 3}), 3, 2, C), ArithmeticFault);
  EXPECT_EQ(C, (TVector{7, 8, 9}));
}

TEST_F(LinearFits, QuadraticThroughExactData) {
  // Degree 2 uses three coefficients; the fourth element is a marker that must survive.
  TVector B{0, 0, 0, -5};
  const TVector X = Data({1, 2, 3, 4}), Y = Data({6, 17, 34, 57});  // 1 + 2x + 3x^2
  ASSERT_EQ(FitPolynomial(X, Y, 4, 2, B), 0);
  EXPECT_CLOSE(B[0], 1, 1E-13);
  EXPECT_CLOSE(B[1], 2, 1E-13);
  EXPECT_CLOSE(B[2], 3, 1E-13);
  EXPECT_EQ(B[3], -5);
}

TEST_F(LinearFits, CubicThroughThreePointsHasTheSmallestCoefficientNorm) {
  const double x[3] = {1, 2, 3}, y[3] = {2, 3, 5};
  TVector B{0, 0, 0, 0};
  ASSERT_EQ(FitPolynomial(Data({1, 2, 3}), Data({2, 3, 5}), 3, 3, B), 0);

  // Independent oracle: c = A^T (A A^T)^-1 y with rows A_r = (1, x, x^2, x^3), by Cramer's rule.
  long double M[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      M[i][j] = 0;
      // Entry (i, j) is the dot product of rows i and j, for example 1 + 2 + 4 + 8 = 15 for x = 1
      // and 2.
      for (int p = 0; p < 4; ++p) M[i][j] += std::pow((long double)x[i], p) * std::pow((long double)x[j], p);
    }
  }
  auto Det = [](long double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  const long double D = Det(M);
  long double z[3];
  for (int c = 0; c < 3; ++c) {
    long double Mc[3][3];
    for (int i = 0; i < 3; ++i) {
      // Cramer's rule: column c is replaced by y before taking the determinant.
      for (int j = 0; j < 3; ++j) Mc[i][j] = j == c ? y[i] : M[i][j];
    }
    z[c] = Det(Mc) / D;
  }
  for (int p = 0; p < 4; ++p) {
    long double c = 0;
    for (int i = 0; i < 3; ++i) c += std::pow((long double)x[i], p) * z[i];
    EXPECT_CLOSE(B[p], (double)c, 1E-11) << "B[" << p << "]";
  }
}

TEST_F(LinearFits, PolynomialOnEqualAbscissasGivesTheShortestCoefficients) {
  // Every row is (1, 2, 4): the minimum-norm solution is mean(y) (1, 2, 4) / 21.
  TVector B{0, 0, 0};
  // The mean of y is 3 and the squared length of a row is 1 + 4 + 16 = 21, which gives 3/21, 6/21
  // and 12/21.
  ASSERT_EQ(FitPolynomial(Data({2, 2, 2}), Data({1, 2, 6}), 3, 2, B), 0);
  EXPECT_CLOSE(B[0], 3.0 / 21, 1E-13);
  EXPECT_CLOSE(B[1], 6.0 / 21, 1E-13);
  EXPECT_CLOSE(B[2], 12.0 / 21, 1E-13);
}

TEST_F(LinearFits, PolynomialWithoutPointsGivesZeros) {
  TVector B{7, 8, 9};
  // Unlike FitLine, no points count as success here, and the markers are overwritten with the
  // shortest vector, zero.
  ASSERT_EQ(FitPolynomial(Data({}), Data({}), 0, 2, B), 0);
  EXPECT_EQ(B, (TVector{0, 0, 0}));
}

}  // namespace
}  // namespace quorvel
