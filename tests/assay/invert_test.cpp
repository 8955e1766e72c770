#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "assay/curve.h"
#include "assay/spline.h"
#include "numeric/fpguard.h"
#include "support/expect_close.h"
#include "support/fitted.h"

namespace quorvel {
namespace {

using testing::SetFit;
using testing::SetStandards;

// --- SolveQuadratic: c x^2 + b x + a = 0 ---

TEST(SolveQuadratic, TwoRootsComeWithTheRootOfThePlusSignFirst) {
  double X1, X2;
  int Count;
  ASSERT_TRUE(SolveQuadratic(2, -3, 1, X1, X2, Count));  // (x - 1)(x - 2)
  EXPECT_EQ(Count, 2);
  EXPECT_EQ(X1, 2);
  EXPECT_EQ(X2, 1);
  ASSERT_TRUE(SolveQuadratic(-2, 3, -1, X1, X2, Count));  // the same roots, c < 0
  EXPECT_EQ(X1, 1);
  EXPECT_EQ(X2, 2);
}

TEST(SolveQuadratic, DoubleRootLinearCaseAndNoRealRoot) {
  double X1, X2;
  int Count;
  ASSERT_TRUE(SolveQuadratic(1, -2, 1, X1, X2, Count));
  EXPECT_EQ(Count, 1);
  EXPECT_EQ(X1, 1);
  EXPECT_EQ(X2, 1);
  ASSERT_TRUE(SolveQuadratic(-0.4, 0.02, 0, X1, X2, Count));
  EXPECT_EQ(Count, 0);
  EXPECT_CLOSE(X1, 20, 1e-15);
  EXPECT_EQ(X2, X1);
  EXPECT_FALSE(SolveQuadratic(1, 0, 1, X1, X2, Count));
}

// The standards x = 0, 2000, ..., 10000 with y = 0, .38, .72, 1.02, 1.28, 1.5 lie on y = 0.0002 x - 5E-9 x^2.
// With absolute tests |c| = 5E-9 made it a line and the standard at 4000 read 3600; in thousands it read 4.
TEST(SolveQuadratic, RescalingXRescalesTheRoots) {
  for (double Unit : {1.0, 1000.0, 1E-3}) {
    double X1, X2;
    int Count;
    ASSERT_TRUE(SolveQuadratic(-0.72, 0.2 / Unit, -0.005 / (Unit * Unit), X1, X2, Count)) << Unit;
    EXPECT_EQ(Count, 2) << Unit;
    EXPECT_CLOSE(X1, 4 * Unit, 1e-12);
    EXPECT_CLOSE(X2, 36 * Unit, 1e-12);
  }
}

// (x - 1)^2 - 1E-10 has roots 1 +- 1E-5: a double root for the tolerance, in any unit of x.
TEST(SolveQuadratic, NearDoubleRootStaysDoubleInAnyUnit) {
  for (double Unit : {1E-3, 1.0, 1E3}) {
    double X1, X2;
    int Count;
    ASSERT_TRUE(SolveQuadratic(1 - 1E-10, -2 / Unit, 1 / (Unit * Unit), X1, X2, Count)) << Unit;
    EXPECT_EQ(Count, 1) << Unit;
    EXPECT_CLOSE(X1, Unit, 1e-12);
  }
}

// --- SolveCubic: d t^3 + c t^2 + b t + a = 0 ---

struct CubicCase {
  const char* Name;
  double A, B, C, D;
  int Count;
  double X1, X2, X3;
  friend void PrintTo(const CubicCase& C, std::ostream* Os) { *Os << C.Name; }
};

class SolveCubicRoots : public ::testing::TestWithParam<CubicCase> {};

TEST_P(SolveCubicRoots, InAscendingOrder) {
  const CubicCase& P = GetParam();
  double X1, X2, X3;
  int Count;
  ClearArithmeticFlags();
  ASSERT_TRUE(SolveCubic(P.A, P.B, P.C, P.D, X1, X2, X3, Count));
  EXPECT_FALSE(ArithmeticFaultRaised());
  EXPECT_EQ(Count, P.Count);
  const double Width = 1E-8 * std::fmax(1, std::fabs(P.X3));
  EXPECT_NEAR(X1, P.X1, Width);
  EXPECT_NEAR(X2, P.X2, Width);
  EXPECT_NEAR(X3, P.X3, Width);
}

// Coefficients expanded from the roots by hand.
INSTANTIATE_TEST_SUITE_P(
    Cases, SolveCubicRoots,
    ::testing::Values(
        CubicCase{"ThreeRoots", -6, 11, -6, 1, 3, 1, 2, 3},                       // (t-1)(t-2)(t-3)
        CubicCase{"ThreeRootsFallingCubic", 6, -11, 6, -1, 3, 1, 2, 3},           // -(t-1)(t-2)(t-3)
        CubicCase{"OneRootBesideBothExtremes", -5, 1, -5, 1, 1, 5, 5, 5},         // (t-5)(t^2+1)
        CubicCase{"MonotonicOneRoot", -2, 1, 0, 1, 1, 1, 1, 1},                   // t^3 + t - 2
        CubicCase{"DoubleRootLeft", -3, 7, -5, 1, 2, 1, 3, 3},                    // (t-1)^2 (t-3)
        CubicCase{"DoubleRootRight", -9, 15, -7, 1, 2, 1, 3, 3},                  // (t-1)(t-3)^2
        // Responses in small units: F1 F2 = -1.5E-11 passed for a double root against an absolute 1E-8.
        CubicCase{"ThreeRootsOfATinyResponse", -6E-5, 11E-5, -6E-5, 1E-5, 3, 1, 2, 3},
        // Doses in thousandths: |3d| = 3E-9 took the derivative for a line against an absolute 1E-8.
        CubicCase{"ThreeRootsInLargeUnits", -6, 11E-3, -6E-6, 1E-9, 3, 1000, 2000, 3000},
        // 1E-6 (t - 42.385)(t^2 + 1000): a step of |d| needed 4.2E7 steps to reach the root.
        CubicCase{"TinyLeadingCoefficient", -42.385E-3, 1E-3, -42.385E-6, 1E-6, 1, 42.385, 42.385, 42.385},
        // (t - 1E12)(t^2 + 1): unit steps would take 1E12 steps; near 1E12 doubles are 1.2E-4 apart, so the
        // bisection ends when its midpoint stops moving.
        CubicCase{"FarRoot", -1E12, 1, -1E12, 1, 1, 1E12, 1E12, 1E12}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(SolveCubic, SearchWithoutSignChangeGivesUpInsteadOfHanging) {
  double X1, X2, X3;
  int Count;
  // (t - 1)^3: both extremes at 0, so no step ever finds a value of the other sign than f(1) = 0.
  EXPECT_FALSE(SolveCubic(-1, 3, -3, 1, X1, X2, X3, Count));
  ClearArithmeticFlags();
}

// --- InvertCurve for every model ---

double Logistic(const TVector& B, bool Constant, bool General, double X) {
  double D = 1 + std::exp(-B[2] * X + B[3]);
  if (General) D = std::pow(D, B[4]);
  return Constant ? B[0] + (B[1] - B[0]) / D : B[1] / D;
}

double FourParam(const TVector& B, double X) { return (B[0] - B[3]) / (1 + std::pow(X / B[2], B[1])) + B[3]; }

double FiveParam(const TVector& B, double X) {
  return (B[0] - B[3]) / std::pow(1 + std::pow(X / B[2], B[1]), B[4]) + B[3];
}

double Inverted(const Workspace& W, double Y) {
  double X1 = std::nan(""), X2, X3;
  int Count;
  EXPECT_TRUE(InvertCurve(W, X1, X2, X3, Count, Y));
  return X1;
}

bool Invertible(const Workspace& W, double Y) {
  double X1, X2, X3;
  int Count;
  return InvertCurve(W, X1, X2, X3, Count, Y);
}

TEST(InvertCurve, StraightLineAndLogitLogLine) {
  for (int Model : {0, 101}) {
    Workspace W;
    SetFit(W, Model, {0.1, 0.02});
    EXPECT_CLOSE(Inverted(W, 0.5), 20, 1e-14);
  }
}

TEST(InvertCurve, ExponentialWithAndWithoutConstant) {
  Workspace W;
  SetFit(W, 5, {0.1, 1.0, 0.5}, {1});
  EXPECT_CLOSE(Inverted(W, 0.1 + 1 - std::exp(-1.0)), 2, 1e-14);
  SetFit(W, 5, {0, 1.0, 0.5}, {0});
  EXPECT_CLOSE(Inverted(W, 1 - std::exp(-1.0)), 2, 1e-14);
  EXPECT_FALSE(Invertible(W, 1.5));  // above the plateau
}

TEST(InvertCurve, LogisticInAllFourForms) {
  const TVector B{0.1, 2, 1.5, 3, 0.7};
  for (bool Constant : {false, true})
    for (bool General : {false, true}) {
      Workspace W;
      SetFit(W, 11, B, {Constant ? 1.0 : 0.0, General ? 1.0 : 0.0});
      EXPECT_CLOSE(Inverted(W, Logistic(B, Constant, General, 2.5)), 2.5, 1e-12) << Constant << General;
      EXPECT_FALSE(Invertible(W, 2.5)) << "above the upper asymptote";
    }
}

TEST(InvertCurve, FourAndFiveParameterLogisticsAndResponsesBeyondTheAsymptotes) {
  const TVector B{2, 1.5, 10, 0.1, 0.8};
  Workspace W;
  SetFit(W, 13, B);
  EXPECT_CLOSE(Inverted(W, FourParam(B, 5)), 5, 1e-12);
  EXPECT_FALSE(Invertible(W, 2.1));
  EXPECT_FALSE(Invertible(W, 0.05));
  EXPECT_FALSE(Invertible(W, 0.1));
  SetFit(W, 14, B);
  EXPECT_CLOSE(Inverted(W, FiveParam(B, 5)), 5, 1e-12);
  EXPECT_FALSE(Invertible(W, 2.1));
  EXPECT_FALSE(Invertible(W, 0.05));
}

TEST(InvertCurve, HillResponseAboveYmaxHasNoDose) {
  Workspace W;
  SetFit(W, 10, {2, 3, 2});  // y = 2 x^2 / (9 + x^2)
  EXPECT_CLOSE(Inverted(W, 1), 3, 1e-14);
  EXPECT_EQ(Inverted(W, 0), 0);
  // y / (ymax - y) < 0: GuardedPower gave 0 and the saturated sample read as dose 0.
  EXPECT_FALSE(Invertible(W, 2.5));
  EXPECT_FALSE(Invertible(W, -0.5));
  EXPECT_FALSE(Invertible(W, 2));
}

TEST(InvertCurve, PolynomialsReportEveryRoot) {
  Workspace W;
  double X1, X2, X3;
  int Count;
  SetFit(W, 2, {2.5, -3, 1}, {2});  // y = 2.5 - 3x + x^2, y = 0.5 at 1 and 2
  ASSERT_TRUE(InvertCurve(W, X1, X2, X3, Count, 0.5));
  EXPECT_EQ(Count, 2);
  EXPECT_CLOSE(X1, 2, 1e-15);
  EXPECT_CLOSE(X2, 1, 1e-15);
  EXPECT_FALSE(InvertCurve(W, X1, X2, X3, Count, 0));  // below the vertex

  SetFit(W, 2, {-5, 11, -6, 1}, {3});  // y = (x-1)(x-2)(x-3) + 1
  ASSERT_TRUE(InvertCurve(W, X1, X2, X3, Count, 1));
  EXPECT_EQ(Count, 3);
  EXPECT_NEAR(X1, 1, 1e-8);
  EXPECT_NEAR(X2, 2, 1e-8);
  EXPECT_NEAR(X3, 3, 1e-8);
}

TEST(InvertCurve, SplineNodeBisectionAndMiss) {
  Workspace W;
  SetStandards(W, {{1, 0.1}, {2, 0.2}, {4, 0.45}, {8, 0.9}, {16, 1.6}});
  BuildSpline(W);
  SetFit(W, 100, {});
  EXPECT_EQ(Inverted(W, 0.2), 2);
  EXPECT_NEAR(Inverted(W, 0.3), 2.8404328, 5e-8);
  EXPECT_FALSE(Invertible(W, 1.7));
}

TEST(InvertCurve, FaultsGiveFalseAndLeaveNoFlag) {
  Workspace W;
  SetFit(W, 0, {0.1, 0});  // a flat line: division by zero
  EXPECT_FALSE(Invertible(W, 0.5));
  EXPECT_FALSE(ArithmeticFaultRaised());
  SetFit(W, 0, {0.1, 1E-300});
  EXPECT_FALSE(Invertible(W, 1E300));  // overflow
  EXPECT_FALSE(ArithmeticFaultRaised());
}

TEST(InvertCurve, UnknownModelSetsNothingAndSucceeds) {
  Workspace W;
  W.CurrentModel = 7;
  double X1 = 42, X2 = 0, X3 = 0;
  int Count = 0;
  EXPECT_TRUE(InvertCurve(W, X1, X2, X3, Count, 1));
  EXPECT_EQ(X1, 42);
}

}  // namespace
}  // namespace quorvel
