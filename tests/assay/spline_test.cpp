/*
 * Checks how the cubic spline is built, evaluated and inverted, on small sets of standards whose
 * curves can be worked out by hand. A test puts (dose, response) pairs into a Workspace, and
 * BuildSpline leaves its nodes and cubics in that same Workspace, where SplineValue and
 * InvertSpline read them, so the build has to come first. The later tests cover input order,
 * merged doses, zeros among the doses and the inputs that raise ArithmeticFault.
 */
#include "assay/spline.h"

#include <gtest/gtest.h>

#include <cmath>

#include "numeric/fpguard.h"
#include "support/expect_close.h"
#include "support/fitted.h"

namespace quorvel {
namespace {

using testing::SetStandards;

// The worked standards: (1, 0.1), (2, 0.2), (4, 0.45), (8, 0.9), (16, 1.6).
class WorkedSpline : public ::testing::Test {
 protected:
  // A fatal failure here makes googletest skip the test body, so the tests may index into the
  // coefficients without checking the build again.
  void SetUp() override {
    SetStandards(W, {{1, 0.1}, {2, 0.2}, {4, 0.45}, {8, 0.9}, {16, 1.6}});
    ASSERT_TRUE(BuildSpline(W));
  }
  Workspace W;
};

// Second derivative of C3 x^3 + C2 x^2 + C1 x + C0. The powers are of X itself, not of the
// distance from a node, so two neighbouring cubics can be compared at the same X.
double Curvature(const TSplineCoeffs& C, double X) { return 6 * C.C3 * X + 2 * C.C2; }

// At dose 1 the four coefficients add up to 0.1, the first response, and the curvature is 6 *
// 0.0046875 - 2 * 0.0140625 = 0, the natural end.
TEST_F(WorkedSpline, FirstIntervalHasTheWorkedCoefficients) {
  ASSERT_EQ(W.SplineNodes.size(), 5u);
  ASSERT_EQ(W.SplineCoeffs.size(), 4u);
  const TSplineCoeffs& C = W.SplineCoeffs[0];
  EXPECT_CLOSE(C.C3, 0.0046875, 1e-12);
  EXPECT_CLOSE(C.C2, -0.0140625, 1e-12);
  EXPECT_CLOSE(C.C1, 0.109375, 1e-12);
  EXPECT_NEAR(C.C0, 0, 1e-13);
}

TEST_F(WorkedSpline, EndsAreNaturalAndCubicsJoinSmoothly) {
  EXPECT_NEAR(Curvature(W.SplineCoeffs.front(), 1), 0, 1e-12);
  EXPECT_NEAR(Curvature(W.SplineCoeffs.back(), 16), 0, 1e-12);
  for (std::size_t K = 0; K + 1 < W.SplineCoeffs.size(); ++K) {
    const double X = W.SplineNodes[K + 1].X;
    const TSplineCoeffs& L = W.SplineCoeffs[K];
    const TSplineCoeffs& R = W.SplineCoeffs[K + 1];
    EXPECT_NEAR(3 * L.C3 * X * X + 2 * L.C2 * X + L.C1, 3 * R.C3 * X * X + 2 * R.C2 * X + R.C1, 1e-12);
    EXPECT_NEAR(Curvature(L, X), Curvature(R, X), 1e-12);
  }
}

TEST_F(WorkedSpline, ValuesInsideAndExtrapolatedBeyondBothEnds) {
  EXPECT_CLOSE(SplineValue(W, 3), 0.3203125, 1e-12);
  // Below the first node the first cubic simply continues: 0.0046875 * 0.125 - 0.0140625 * 0.25 +
  // 0.109375 * 0.5 = 0.0517578125.
  EXPECT_CLOSE(SplineValue(W, 0.5), 0.0517578125, 1e-12);
  EXPECT_CLOSE(SplineValue(W, 20), 1.93125, 1e-12);
  for (const TSplineNode& Node : W.SplineNodes) EXPECT_CLOSE(SplineValue(W, Node.X), Node.Y, 1e-12);
}

// A response equal to a node's gives that node's dose exactly, hence EXPECT_EQ for 0.2. 0.3 lies
// between 0.2 and 0.45, so it is searched for in [2, 4]. 1.7 and 0.05 are outside the responses of
// the nodes and are refused, although SplineValue does extrapolate.
TEST_F(WorkedSpline, InversionMatchesNodesBisectsInsideAndMissesOutside) {
  double X = -1;
  ASSERT_TRUE(InvertSpline(W, 0.2, X));
  EXPECT_EQ(X, 2);
  ASSERT_TRUE(InvertSpline(W, 0.3, X));
  EXPECT_NEAR(X, 2.8404328, 5e-8);
  EXPECT_FALSE(InvertSpline(W, 1.7, X));
  EXPECT_FALSE(InvertSpline(W, 0.05, X));
}

// The comparison is exact, which holds as long as both inputs reach the same node order before any
// arithmetic on them.
TEST(BuildSpline, DescendingInputGivesTheSameSpline) {
  Workspace Up, Down;
  SetStandards(Up, {{1, 0.1}, {2, 0.2}, {4, 0.45}, {8, 0.9}, {16, 1.6}});
  SetStandards(Down, {{16, 1.6}, {8, 0.9}, {4, 0.45}, {2, 0.2}, {1, 0.1}});
  BuildSpline(Up);
  BuildSpline(Down);
  ASSERT_EQ(Down.SplineNodes.size(), Up.SplineNodes.size());
  for (std::size_t K = 0; K < Up.SplineNodes.size(); ++K) EXPECT_EQ(Down.SplineNodes[K].X, Up.SplineNodes[K].X);
  for (std::size_t K = 0; K < Up.SplineCoeffs.size(); ++K) {
    EXPECT_EQ(Down.SplineCoeffs[K].C3, Up.SplineCoeffs[K].C3);
    EXPECT_EQ(Down.SplineCoeffs[K].C0, Up.SplineCoeffs[K].C0);
  }
}

// The second well at dose 1 is not next to the first in the input, so grouping cannot rely on
// neighbours in input order. The node takes (0.1 + 0.12) / 2 = 0.11.
TEST(BuildSpline, ReplicateDoseBecomesOneNodeWithTheMeanResponse) {
  Workspace W;
  SetStandards(W, {{1, 0.1}, {2, 0.2}, {4, 0.45}, {1, 0.12}, {8, 0.9}, {16, 1.6}});
  BuildSpline(W);
  ASSERT_EQ(W.SplineNodes.size(), 5u);
  EXPECT_EQ(W.SplineNodes[0].X, 1);
  EXPECT_CLOSE(W.SplineNodes[0].Y, 0.11, 1e-15);
  EXPECT_EQ(W.SplineNodes[0].Count, 2);
}

TEST(BuildSpline, MergesDosesWithinTenToTheMinusSevenOfTheGroupsFirstDose) {
  struct Case {
    double Second, Third;
    std::size_t Nodes;
  };
  // 1 + 1.2E-7 is within 1E-7 of 1 + 6E-8 but not of 1, where its group starts.
  for (const Case& C : {Case{1 + 5E-8, 3, 2}, Case{1 + 2E-7, 3, 3}, Case{1 + 6E-8, 1 + 1.2E-7, 2}}) {
    Workspace W;
    SetStandards(W, {{1, 0.1}, {C.Second, 0.2}, {C.Third, 0.3}});
    BuildSpline(W);
    EXPECT_EQ(W.SplineNodes.size(), C.Nodes) << C.Second << " " << C.Third;
  }
}

TEST(BuildSpline, TwoNodesGiveTheStraightLineThroughThem) {
  struct Case {
    double X1, Y1, X2, Y2;
  };
  // (2, 3), (4, 5): without row exchanges the third pivot is exactly 0 and the fit failed.
  for (const Case& C : {Case{1, 3, 3, 5}, Case{2, 3, 4, 5}}) {
    Workspace W;
    SetStandards(W, {{C.X1, C.Y1}, {C.X2, C.Y2}});
    ASSERT_TRUE(BuildSpline(W));
    const double Slope = (C.Y2 - C.Y1) / (C.X2 - C.X1);
    // Both cases have slope 1. The doses tried include the two nodes, a point between them and one
    // far beyond each end, where the line must go on unchanged.
    for (double X : {-10.0, C.X1, 2.5, C.X2, 30.0}) EXPECT_NEAR(SplineValue(W, X), C.Y1 + Slope * (X - C.X1), 1e-12);
  }
}

// A blank standard at dose 0 (or a 0 among negative and positive doses) puts 0 on the first pivots; the
// spline still exists and must pass through every node with natural ends.
TEST(BuildSpline, DoseZeroAmongTheStandardsStillGivesTheSpline) {
  Workspace W;
  SetStandards(W, {{0, 0.05}, {1, 0.1}, {2, 0.2}, {4, 0.45}, {8, 0.9}});
  ASSERT_TRUE(BuildSpline(W));
  for (const TSplineNode& Node : W.SplineNodes) EXPECT_NEAR(SplineValue(W, Node.X), Node.Y, 1e-12);
  EXPECT_NEAR(Curvature(W.SplineCoeffs.front(), 0), 0, 1e-12);
  EXPECT_NEAR(Curvature(W.SplineCoeffs.back(), 8), 0, 1e-12);

  // By hand: the curvature of the expected curve is 3 - 3|x|, which is 0 at both ends and 3 from
  // either side at the middle node.
  Workspace Symmetric;
  SetStandards(Symmetric, {{-1, 1}, {0, 0}, {1, 1}});
  ASSERT_TRUE(BuildSpline(Symmetric));
  // Natural spline through (-1, 1), (0, 0), (1, 1): y = 1.5 x^2 - 0.5 |x|^3.
  for (double X : {-1.0, -0.5, 0.0, 0.25, 1.0})
    EXPECT_NEAR(SplineValue(Symmetric, X), 1.5 * X * X - 0.5 * std::pow(std::fabs(X), 3), 1e-12);
}

// The two doses are 5E-8 apart and merge into one node, which leaves no interval to put a cubic
// on.
TEST(BuildSpline, FewerThanTwoNodesIsAnArithmeticFault) {
  Workspace W;
  SetStandards(W, {{1, 0.1}, {1 + 5E-8, 0.2}});
  EXPECT_THROW(BuildSpline(W), ArithmeticFault);
  EXPECT_TRUE(W.SplineCoeffs.empty());
}

TEST(BuildSpline, DosesWhoseCubesOverflowAreAnArithmeticFault) {
  Workspace W;
  SetStandards(W, {{1E200, 0.1}, {2E200, 0.2}, {3E200, 0.3}});
  // 1E200 cubed would be 1E600, far above the largest double. Clearing first keeps an earlier flag
  // from causing the throw, and clearing again afterwards keeps this one from reaching later
  // tests.
  ClearArithmeticFlags();
  EXPECT_THROW(BuildSpline(W), ArithmeticFault);
  ClearArithmeticFlags();
}

// Beyond 2^26 neighbouring doubles are more than 1E-8 apart: the bisection must end on its own.
TEST(InvertSpline, BisectionEndsWhereDoublesAreCoarserThanItsWidth) {
  Workspace W;
  SetStandards(W, {{1E8, 0.1}, {2E8, 0.5}, {4E8, 0.9}});
  ASSERT_TRUE(BuildSpline(W));
  double X = 0;
  // 0.3 lies between 0.1 and 0.5, so the dose is in the first interval. Just above 1E8 doubles are
  // about 1.5E-8 apart.
  ASSERT_TRUE(InvertSpline(W, 0.3, X));
  EXPECT_GT(X, 1E8);
  EXPECT_LT(X, 2E8);
  EXPECT_NEAR(SplineValue(W, X), 0.3, 1e-9);
}

TEST(InvertSpline, ResponsesOutsideEveryIntervalAreNotFound) {
  Workspace W;
  SetStandards(W, {{1, 0.1}, {2, 0.2}, {4, 0.45}});
  BuildSpline(W);
  double X = 0;
  // 0.0999 and 0.4501 miss the end nodes by 1E-4. NaN compares false with everything, so it must
  // not pass as lying inside an interval.
  for (double Y : {-1E300, 0.0999, 0.4501, 1E300, HUGE_VAL, -HUGE_VAL, std::nan("")})
    EXPECT_FALSE(InvertSpline(W, Y, X)) << Y;
}

}  // namespace
}  // namespace quorvel
