#include "regress/nonlinear.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "numeric/fpguard.h"
#include "regress/optim.h"
#include "support/data_vector.h"
#include "support/expect_close.h"

namespace quorvel {
namespace {

using testing::Data;

// y = B[0] + B[1] x, with dy/dB = (1, x); counts the model values it computes.
struct Line {
  int Values = 0;
  TModelValueFunc Value = [this](const TVector& B, double X) {
    ++Values;
    return B[0] + B[1] * X;
  };
  TModelGradientProc Gradient = [](const TVector&, TVector& D, double X, double) {
    D[0] = 1;
    D[1] = X;
  };
};

class Driver : public ::testing::Test {
 protected:
  void SetUp() override { ClearArithmeticFlags(); }
  void TearDown() override { ClearArithmeticFlags(); }
  const TVector Bmin{-1, -1};
  const TVector Bmax{1, 1};
};

TEST_F(Driver, ParameterBelowItsBoundIsPenalisedWithoutAModelValue) {
  Line Model;
  const TVector X = Data({1, 2}), Y = Data({0, 0});
  NonlinearProblem Problem(Model.Value, Model.Gradient, X, Y, 2, 0, 1, Bmin, Bmax);
  EXPECT_TRUE(Problem.OutsideBounds(TVector{std::nextafter(-1.0, -2.0), 0}));
  EXPECT_EQ(Problem.SumOfSquares(TVector{std::nextafter(-1.0, -2.0), 0}), BoundPenalty);
  EXPECT_EQ(Problem.SumOfSquares(TVector{0, std::nextafter(1.0, 2.0)}), BoundPenalty);
  EXPECT_EQ(Model.Values, 0);
  // On the bounds themselves the sum is computed: model values 0, 1 and then 2, 3 against y = 0.
  EXPECT_FALSE(Problem.OutsideBounds(TVector{-1, 1}));
  EXPECT_EQ(Problem.SumOfSquares(TVector{-1, 1}), 1.0);
  EXPECT_EQ(Problem.SumOfSquares(TVector{1, 1}), 4.0 + 9.0);
  EXPECT_EQ(Model.Values, 4);
}

TEST_F(Driver, SumStopsAtThePointThatPassesThePenalty) {
  // y = B[1] x on x = 1..5, y = 0. A first residual of 1E16 makes the sum 1E32 after one point.
  Line Model;
  const TVector X = Data({1, 2, 3, 4, 5}), Y = Data({0, 0, 0, 0, 0});
  const TVector Wide{-1E20, -1E20}, WideMax{1E20, 1E20};
  NonlinearProblem Problem(Model.Value, Model.Gradient, X, Y, 5, 0, 1, Wide, WideMax);
  EXPECT_EQ(Problem.SumOfSquares(TVector{0, 1}), 1.0 + 4 + 9 + 16 + 25);
  Model.Values = 0;
  EXPECT_EQ(Problem.SumOfSquares(TVector{0, 1E16}), 1E30);
  EXPECT_EQ(Model.Values, 1);
  EXPECT_EQ(Problem.FittedCache(), (TVector{0, 1E16, 2, 3, 4, 5}));
}

TEST_F(Driver, GaussNewtonTermsOfAStraightLineAreItsNormalEquations) {
  Line Model;
  const TVector X = Data({1, 2, 4}), Y = Data({1, 3, 2});
  NonlinearProblem Problem(Model.Value, Model.Gradient, X, Y, 3, 0, 1, Bmin, Bmax);
  ASSERT_EQ(Problem.SumOfSquares(TVector{0.5, 0.25}), 0.0625 + 4.0 + 0.25);  // residuals 0.25, 2, 0.5
  TVector G(2);
  TMatrix H;
  AllocMatrix(H, 1, 1);
  Problem.GaussNewtonTerms(TVector{0.5, 0.25}, 0, 1, G, H);
  EXPECT_EQ(H, (TMatrix{{3, 7}, {7, 21}}));            // N, sum x; sum x, sum x^2
  EXPECT_EQ(G, (TVector{-(0.25 + 2 + 0.5), -(0.25 + 4 + 2)}));  // -(sum r, sum x r)
}

TEST_F(Driver, GaussNewtonTermsUseTheCacheOfTheLastSumInsideTheBounds) {
  // Residuals and the cached values handed to the gradient come from the sum at B1 (the later sum
  // outside the bounds writes nothing); the derivatives are asked for at B2.
  TVector SeenB;
  std::vector<double> SeenY;
  const TModelValueFunc Value = [](const TVector& B, double X) { return B[0] * X; };
  const TModelGradientProc Gradient = [&](const TVector& B, TVector& D, double X, double Y) {
    SeenB = B;
    SeenY.push_back(Y);
    D[0] = X;
  };
  const TVector X = Data({1, 2}), Y = Data({1, 1}), Lower{0}, Upper{10};
  NonlinearProblem Problem(Value, Gradient, X, Y, 2, 0, 0, Lower, Upper);
  Problem.SumOfSquares(TVector{3});
  EXPECT_EQ(Problem.SumOfSquares(TVector{-1}), BoundPenalty);
  TVector G(1);
  TMatrix H{{0}};
  Problem.GaussNewtonTerms(TVector{5}, 0, 0, G, H);
  EXPECT_EQ(SeenB, (TVector{5}));
  EXPECT_EQ(SeenY, (std::vector<double>{3, 6}));
  EXPECT_EQ(G[0], -(1 * (1 - 3) + 2 * (1 - 6)));
  EXPECT_EQ(H[0][0], 5);
}

TEST_F(Driver, FitsALinearModelToItsLeastSquaresLine) {
  // Normal equations of (1, 1), (2, 3), (3, 2), (4, 5): Sx 10, Sy 11, Sxx 30, Sxy 33, so B = (0, 1.1).
  // The final Gauss-Newton step of a linear model would land on it exactly, but its residuals come from
  // the last trial point of the line search, so it lands within the search's tolerance.
  Line Model;
  TVector B{0, 0};
  const TVector Lower{-1E6, -1E6}, Upper{1E6, 1E6};
  EXPECT_EQ(FitNonlinear(Model.Value, Model.Gradient, Data({1, 2, 3, 4}), Data({1, 3, 2, 5}), 4, 0, 1, 4000, 0.001,
                         B, Lower, Upper),
            MinimizeOk);
  EXPECT_NEAR(B[0], 0, 1E-6);
  EXPECT_CLOSE(B[1], 1.1, 1E-6);
}

TEST_F(Driver, DataOnTheModelAtTheStartIsAPerfectFit) {
  Line Model;
  TVector B{1, 2};
  const TVector Lower{-1E6, -1E6}, Upper{1E6, 1E6};
  EXPECT_EQ(FitNonlinear(Model.Value, Model.Gradient, Data({1, 2, 3}), Data({3, 5, 7}), 3, 0, 1, 4000, 0.001, B,
                         Lower, Upper),
            MinimizeOk);
  EXPECT_EQ(B, (TVector{1, 2}));
}

TEST_F(Driver, ParametersOutsideTheFittedRangeStayAsGiven) {
  // Fitted range 1..1 of y = B[1] x; B[0] belongs to the caller.
  const TModelValueFunc Value = [](const TVector& B, double X) { return B[1] * X; };
  const TModelGradientProc Gradient = [](const TVector&, TVector& D, double X, double) { D[1] = X; };
  TVector B{2, 0};
  const TVector Lower{0, -10}, Upper{0, 10};
  EXPECT_EQ(FitNonlinear(Value, Gradient, Data({1, 2}), Data({3, 5}), 2, 1, 1, 4000, 0.001, B, Lower, Upper),
            MinimizeOk);
  EXPECT_EQ(B[0], 2);
  EXPECT_CLOSE(B[1], 13.0 / 5, 1E-6);  // sum x y / sum x^2
}

TEST_F(Driver, EveryCallStartsAfresh) {
  Line Model;
  const TVector Lower{-1E6, -1E6}, Upper{1E6, 1E6};
  TVector First{0, 0}, Again{0, 0}, Fresh{0, 0};
  FitNonlinear(Model.Value, Model.Gradient, Data({1, 2, 3, 4, 5}), Data({9, 1, 4, 4, 0}), 5, 0, 1, 4000, 0.001, First,
               Lower, Upper);
  const int Code = FitNonlinear(Model.Value, Model.Gradient, Data({1, 2, 3}), Data({1, 3, 2}), 3, 0, 1, 4000, 0.001,
                                Again, Lower, Upper);
  Line Other;
  EXPECT_EQ(FitNonlinear(Other.Value, Other.Gradient, Data({1, 2, 3}), Data({1, 3, 2}), 3, 0, 1, 4000, 0.001, Fresh,
                         Lower, Upper),
            Code);
  EXPECT_EQ(Again, Fresh);
}

struct BadInput {
  const char* Name;
  TVector X, Y;
  int N;
  TVector B;
  bool MayFault;
};

class DriverBadInput : public ::testing::TestWithParam<BadInput> {
 protected:
  void SetUp() override { ClearArithmeticFlags(); }
  void TearDown() override { ClearArithmeticFlags(); }
};

// Whatever the data, the fit ends: with a code, or with ArithmeticFault where the data are not numbers.
TEST_P(DriverBadInput, EndsWithACodeOrAnArithmeticFault) {
  const BadInput& Case = GetParam();
  Line Model;
  TVector B = Case.B;
  const TVector Lower{-1E6, -1E6}, Upper{1E6, 1E6};
  try {
    const int Code =
        FitNonlinear(Model.Value, Model.Gradient, Case.X, Case.Y, Case.N, 0, 1, 4000, 0.001, B, Lower, Upper);
    EXPECT_GE(Code, MinimizeIterationLimit);
    EXPECT_LE(Code, MinimizeOk);
    EXPECT_FALSE(ArithmeticFaultRaised());
  } catch (const ArithmeticFault&) {
    EXPECT_TRUE(Case.MayFault);
  }
}

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Driver, DriverBadInput,
    ::testing::Values(BadInput{"NoPoints", Data({}), Data({}), 0, {0, 0}, false},
                      BadInput{"OnePoint", Data({2}), Data({1}), 1, {0, 0}, false},
                      BadInput{"EqualAbscissas", Data({2, 2, 2}), Data({1, 2, 3}), 3, {0, 0}, false},
                      BadInput{"NaNResponse", Data({1, 2, 3}), Data({1, NaN, 3}), 3, {0, 0}, true},
                      BadInput{"InfiniteResponse", Data({1, 2, 3}), Data({1, Inf, 3}), 3, {0, 0}, true},
                      BadInput{"InfiniteAbscissa", Data({1, -Inf, 3}), Data({1, 2, 3}), 3, {0, 0}, true},
                      BadInput{"NaNEstimate", Data({1, 2, 3}), Data({1, 2, 3}), 3, {NaN, 0}, true},
                      BadInput{"HugeResponses", Data({1, 2, 3}), Data({1E200, -1E200, 1E200}), 3, {0, 0}, true}),
    [](const ::testing::TestParamInfo<BadInput>& Info) { return std::string(Info.param.Name); });

TEST_F(Driver, HugeResponsesOverflowIntoAnArithmeticFault) {
  Line Model;
  TVector B{0, 0};
  const TVector Lower{-1E6, -1E6}, Upper{1E6, 1E6};
  EXPECT_THROW(FitNonlinear(Model.Value, Model.Gradient, Data({1, 2}), Data({1E200, 1E200}), 2, 0, 1, 4000, 0.001, B,
                            Lower, Upper),
               ArithmeticFault);
}

}  // namespace
}  // namespace quorvel
