#include "regress/optim.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "numeric/fmath.h"
#include "numeric/fpguard.h"
#include "support/expect_close.h"

namespace quorvel {
namespace {

double Bowl(const TVector& X) { return (X[0] - 3) * (X[0] - 3) + (X[1] + 1) * (X[1] + 1); }

// The minimizer on (x1 - 3)^2 + (x2 + 1)^2, recording every objective and curvature point. The
// curvature is G = (x1 - 3, x2 + 1), H = HScale * identity (exact halves when HScale is 1); Shift lets a
// test change the objective's value after its first evaluation.
class BowlRun {
 public:
  double HScale = 1;
  std::function<double(const TVector& X, double Value)> Shift = [](const TVector&, double Value) { return Value; };
  std::vector<TVector> Evaluated;
  std::vector<TVector> Curved;
  std::vector<std::size_t> EvaluationsBeforeCurvature;

  int Run(TVector& X, int MaxIter, double Tol = 0.001) {
    const TObjectiveFunc Objective = [this](const TVector& P) {
      Evaluated.push_back(P);
      return Shift(P, Bowl(P));
    };
    const TCurvatureProc Curvature = [this](const TObjectiveFunc&, const TVector& P, int Lb, int Ub, TVector& G,
                                            TMatrix& H) {
      EXPECT_EQ(Lb, 0);
      EXPECT_EQ(Ub, 1);
      Curved.push_back(P);
      EvaluationsBeforeCurvature.push_back(Evaluated.size());
      G[0] = P[0] - 3;
      G[1] = P[1] + 1;
      H[0][0] = HScale;
      H[0][1] = 0;
      H[1][0] = 0;
      H[1][1] = HScale;
    };
    return MarquardtMinimize(Objective, Curvature, X, 0, 1, MaxIter, Tol);
  }

  // The damping of the try whose line search starts with evaluation E: its second point is X0 + dX, and
  // dX = -G / (HScale (1 + lambda)).
  double LambdaOfSearchAt(std::size_t E) const {
    const TVector& X0 = Evaluated[E];
    const double dX = Evaluated[E + 1][0] - X0[0];
    return (3 - X0[0]) / (HScale * dX) - 1;
  }
};

// The minimizer checks the sticky flags after every call, so each test starts and ends with them clear.
class FlagsCleared : public ::testing::Test {
 protected:
  void SetUp() override { ClearArithmeticFlags(); }
  void TearDown() override { ClearArithmeticFlags(); }
};
using Marquardt = FlagsCleared;
using Bracket = FlagsCleared;
using LineSearch = FlagsCleared;

TEST_F(Marquardt, BowlTakesThreeDampedPassesThenTheUndampedStep) {
  BowlRun Bowl;
  TVector X{0, 0};
  ASSERT_EQ(Bowl.Run(X, 4000), MinimizeOk);
  EXPECT_CLOSE(X[0], 3, 1E-15);
  EXPECT_CLOSE(X[1], -1, 1E-15);

  ASSERT_EQ(Bowl.Curved.size(), 4u);
  const double Lambdas[3] = {0.01, 0.001, 0.0001};
  for (int Pass = 0; Pass < 3; ++Pass) {
    // Each damped pass is one accepted try: its line search starts right after the curvature call.
    // Read back from points near the minimum, so only to a few digits.
    EXPECT_CLOSE(Bowl.LambdaOfSearchAt(Bowl.EvaluationsBeforeCurvature[Pass]), Lambdas[Pass], 1E-5);
  }
  // First line search: dX = (3, -1) / 1.01, best step t about 1.0081.
  EXPECT_NEAR(Bowl.Curved[1][0] / (3 / 1.01), 1.0081, 5E-5);
  EXPECT_FALSE(StepConverged(Bowl.Curved[1], Bowl.Curved[2], 0, 1, 0.001));
  EXPECT_TRUE(StepConverged(Bowl.Curved[2], Bowl.Curved[3], 0, 1, 0.001));
  // The final step is evaluated once, after the last curvature call, at the point it lands on.
  ASSERT_EQ(Bowl.Evaluated.size(), Bowl.EvaluationsBeforeCurvature[3] + 1);
  EXPECT_EQ(Bowl.Evaluated.back(), X);
}

TEST_F(Marquardt, OnePassIsAlwaysAnIterationLimit) {
  BowlRun Bowl;
  TVector X{0, 0};
  EXPECT_EQ(Bowl.Run(X, 1), MinimizeIterationLimit);
  EXPECT_EQ(Bowl.Curved.size(), 1u);
  // The pass itself was accepted: X is the best point of its line search.
  EXPECT_LT(::quorvel::Bowl(X), 1E-3);
}

TEST_F(Marquardt, SixRejectedTriesEndWithTheLambdaLimit) {
  // Rejections need an objective whose value rises after the first evaluation: along the line f(0)
  // equals F bit for bit otherwise.
  BowlRun Bowl;
  Bowl.Shift = [&Bowl](const TVector&, double Value) { return Bowl.Evaluated.size() == 1 ? Value : Value + 100; };
  TVector X{0, 0};
  EXPECT_EQ(Bowl.Run(X, 4000), MinimizeLambdaLimit);
  EXPECT_EQ(Bowl.Curved.size(), 1u);

  // Every try's line search starts at X0 = (0, 0), as did the first evaluation.
  std::vector<std::size_t> Starts;
  for (std::size_t E = 1; E < Bowl.Evaluated.size(); ++E) {
    if (Bowl.Evaluated[E] == TVector{0, 0}) Starts.push_back(E);
  }
  ASSERT_EQ(Starts.size(), 6u);
  double Lambda = 0.01;
  for (std::size_t Try = 0; Try < 6; ++Try, Lambda *= 10) {
    EXPECT_CLOSE(Bowl.LambdaOfSearchAt(Starts[Try]), Lambda, 1E-9) << "try " << Try + 1;
  }
  // X holds the best point of the last rejected line search, near the bowl's centre (t about 1001).
  EXPECT_NEAR(X[0], 3, 0.05);
  EXPECT_NEAR(X[1], -1, 0.05);
}

TEST_F(Marquardt, PerfectStartEndsAtOnceWithSuccessWhateverMaxIter) {
  for (int MaxIter : {1, 4000}) {
    BowlRun Bowl;
    TVector X{3, -1};
    EXPECT_EQ(Bowl.Run(X, MaxIter), MinimizeOk) << MaxIter;
    EXPECT_EQ(X, (TVector{3, -1}));
    EXPECT_TRUE(Bowl.Curved.empty());
    EXPECT_EQ(Bowl.Evaluated.size(), 1u);
  }
}

TEST_F(Marquardt, ParameterWithoutInfluenceIsSingularOnTheFirstPass) {
  TVector X{0, 7};
  int Curvatures = 0;
  const TObjectiveFunc Objective = [](const TVector& P) { return (P[0] - 3) * (P[0] - 3); };
  const TCurvatureProc Curvature = [&Curvatures](const TObjectiveFunc&, const TVector& P, int, int, TVector& G,
                                                 TMatrix& H) {
    ++Curvatures;
    G[0] = P[0] - 3;
    G[1] = 0;
    H[0][0] = 1;
    H[0][1] = H[1][0] = H[1][1] = 0;
  };
  EXPECT_EQ(MarquardtMinimize(Objective, Curvature, X, 0, 1, 4000, 0.001), MinimizeSingular);
  EXPECT_EQ(X, (TVector{0, 7}));
  EXPECT_EQ(Curvatures, 1);
}

TEST_F(Marquardt, FinalStepThatMakesTheFitWorseIsRefused) {
  // H a hundred times too small: the damped line searches still find the minimum along each direction,
  // but the undamped step overshoots by a factor 100.
  BowlRun Bowl;
  Bowl.HScale = 0.01;
  TVector X{0, 0};
  ASSERT_EQ(Bowl.Run(X, 4000), MinimizeOk);
  const TVector& Start = Bowl.Curved.back();
  ASSERT_NE(Bowl.Evaluated.back(), Start);  // the refused point was looked at
  EXPECT_GT(::quorvel::Bowl(Bowl.Evaluated.back()), ::quorvel::Bowl(Start));
  EXPECT_EQ(X, Start);
}

struct FinalFault {
  const char* Name;
  double (*Value)();
};

class MarquardtFinalFault : public ::testing::TestWithParam<FinalFault> {
 protected:
  void SetUp() override { ClearArithmeticFlags(); }
  void TearDown() override { ClearArithmeticFlags(); }
};

volatile double Zero = 0;

TEST_P(MarquardtFinalFault, CountsAsARefusedStepNotAFailure) {
  // Only the final step's evaluation is the first one after a curvature call away from that point.
  BowlRun Bowl;
  Bowl.Shift = [&Bowl](const TVector& P, double Value) {
    const bool FinalCheck = !Bowl.Curved.empty() &&
                            Bowl.Evaluated.size() == Bowl.EvaluationsBeforeCurvature.back() + 1 &&
                            P != Bowl.Curved.back();
    return FinalCheck ? GetParam().Value() : Value;
  };
  TVector X{0, 0};
  ASSERT_EQ(Bowl.Run(X, 4000), MinimizeOk);
  EXPECT_EQ(X, Bowl.Curved.back());
  EXPECT_FALSE(ArithmeticFaultRaised());
}

INSTANTIATE_TEST_SUITE_P(
    Marquardt, MarquardtFinalFault,
    ::testing::Values(FinalFault{"DivisionByZero", [] { return 1 / Zero; }},
                      FinalFault{"QuietNaN", [] { return std::numeric_limits<double>::quiet_NaN(); }},
                      FinalFault{"Thrown", []() -> double { throw ArithmeticFault(); }}),
    [](const ::testing::TestParamInfo<FinalFault>& Info) { return std::string(Info.param.Name); });

TEST_F(Marquardt, OverflowInTheThirdPassEndsTheMinimizationThere) {
  BowlRun Bowl;
  Bowl.Shift = [&Bowl](const TVector&, double Value) {
    volatile double Huge = 1E200;
    if (Bowl.Curved.size() == 3) Huge = Huge * Huge;
    return Value;
  };
  TVector X{0, 0};
  EXPECT_THROW(Bowl.Run(X, 4000), ArithmeticFault);
  EXPECT_EQ(Bowl.Curved.size(), 3u);
  EXPECT_EQ(Bowl.Evaluated.size(), Bowl.EvaluationsBeforeCurvature[2] + 1);
}

TEST_F(Marquardt, FaultInTheCurvatureEndsTheMinimization) {
  TVector X{0, 0};
  int Evaluations = 0;
  const TObjectiveFunc Objective = [&Evaluations](const TVector& P) {
    ++Evaluations;
    return Bowl(P);
  };
  const TCurvatureProc Curvature = [](const TObjectiveFunc&, const TVector&, int, int, TVector&, TMatrix&) {
    volatile double R = 1 / Zero;
    (void)R;
  };
  EXPECT_THROW(MarquardtMinimize(Objective, Curvature, X, 0, 1, 4000, 0.001), ArithmeticFault);
  EXPECT_EQ(Evaluations, 1);
}

TEST_F(Marquardt, LambdaThatUnderflowedToZeroStillGrowsOnRejection) {
  // Every pass moves 10 along x, so the run never converges, and its value drops by 1 per pass: 400
  // accepted passes take lambda = 0.01 * 0.1^400 to exactly 0. Then the value jumps up and every try is
  // rejected; lambda must still climb past 1000.
  int Passes = 0;
  double Center = 10;
  long RejectedEvaluations = 0;
  const TObjectiveFunc Objective = [&](const TVector& P) {
    if (Passes > 400 && ++RejectedEvaluations > 100000) throw std::runtime_error("lambda is stuck");
    const double Offset = Passes > 400 ? 1E6 : 1000.0 - Passes;
    return (P[0] - Center) * (P[0] - Center) + Offset;
  };
  const TCurvatureProc Curvature = [&](const TObjectiveFunc&, const TVector& P, int, int, TVector& G, TMatrix& H) {
    ++Passes;
    Center = P[0] + 10;
    G[0] = P[0] - Center;
    H[0][0] = 1;
  };
  TVector X{0};
  int Code = 0;
  ASSERT_NO_THROW(Code = MarquardtMinimize(Objective, Curvature, X, 0, 0, 4000, 0.001));
  EXPECT_EQ(Code, MinimizeLambdaLimit);
  EXPECT_EQ(Passes, 401);
}

TEST_F(Bracket, ExpandsByTheGoldenRatioUntilTheValueRises) {
  // Trial points 2.618..., 5.236..., 9.472... (phi^2, 2 phi^2, 2 phi^2 + phi^3).
  const double Phi = (1 + std::sqrt(5.0)) / 2;
  double A = 0, B = 1, C, Fa, Fb, Fc;
  BracketMinimum([](double T) { return (T - 5) * (T - 5); }, A, B, C, Fa, Fb, Fc);
  EXPECT_CLOSE(A, Phi * Phi, 1E-15);
  EXPECT_CLOSE(B, 2 * Phi * Phi, 1E-15);
  EXPECT_CLOSE(C, 2 * Phi * Phi + Phi * Phi * Phi, 1E-15);
  EXPECT_EQ(Fb, (B - 5) * (B - 5));
}

TEST_F(Bracket, TurnsAroundWhenTheValueRisesFromAToB) {
  double A = 1, B = 0, C, Fa, Fb, Fc;
  BracketMinimum([](double T) { return (T + 1) * (T + 1); }, A, B, C, Fa, Fb, Fc);
  EXPECT_LT(A, B);
  EXPECT_LT(B, C);
  EXPECT_LE(Fb, Fa);
  EXPECT_LT(Fb, Fc);
  EXPECT_LT(A, -1);
}

TEST_F(Bracket, StopsExpandingOnAnEndlessDescent) {
  // 1 / (1 + t) decreases forever; unbounded, the expansion would run t up to an overflow.
  int Calls = 0;
  double A = 0, B = 1, C, Fa, Fb, Fc;
  BracketMinimum(
      [&Calls](double T) {
        ++Calls;
        return 1 / (1 + T);
      },
      A, B, C, Fa, Fb, Fc);
  EXPECT_TRUE(std::isfinite(C));
  EXPECT_FALSE(ArithmeticFaultRaised());
  EXPECT_LE(Calls, 1003);
}

TEST(GoldenSection, FindsTheMinimumOfAParabola) {
  double Xmin, Ymin;
  EXPECT_EQ(GoldenSectionSearch([](double T) { return (T - 5) * (T - 5) + 2; }, 0, 1, 100, 1E-6, Xmin, Ymin), 0);
  EXPECT_NEAR(Xmin, 5, 1E-4);
  EXPECT_EQ(Ymin, (Xmin - 5) * (Xmin - 5) + 2);
}

TEST(GoldenSection, ConstantFunctionShrinksTowardZeroAndRunsOutOfSteps) {
  double Xmin = -1, Ymin = -1;
  EXPECT_EQ(GoldenSectionSearch([](double) { return 4.0; }, 0, 1, 100, 0.01, Xmin, Ymin), MinimizeIterationLimit);
  EXPECT_GT(Xmin, 0);
  EXPECT_LT(Xmin, 1E-15);
  EXPECT_EQ(Ymin, 4);
}

TEST_F(LineSearch, MovesToTheBestPointAndKeepsOtherElementsAtZero) {
  // Fitted range 1..2; element 0 of every trial point is 0 while the caller's X[0] is 9.
  TVector X{9, 1, 1};
  const TVector Dir{5, 2, -1};
  bool SawOnlyZero = true;
  const TObjectiveFunc Objective = [&SawOnlyZero](const TVector& P) {
    SawOnlyZero = SawOnlyZero && P[0] == 0;
    return (P[1] - 5) * (P[1] - 5) + (P[2] + 1) * (P[2] + 1);
  };
  double Fmin = -1;
  ASSERT_EQ(LineMinimize(Objective, X, Dir, 1, 2, 100, 0.01, Fmin), 0);
  EXPECT_TRUE(SawOnlyZero);
  EXPECT_EQ(X[0], 9);
  EXPECT_NEAR(X[1], 5, 0.05);  // t = 2 within the relative tolerance 0.01
  EXPECT_NEAR(X[2], -1, 0.05);
  EXPECT_EQ(Fmin, Objective(X));
}

TEST_F(LineSearch, ZeroDirectionRunsOutOfStepsAndLeavesX) {
  TVector X{2, 3};
  double Fmin;
  const TObjectiveFunc Objective = [](const TVector& P) { return P[0] * P[0] + P[1] * P[1]; };
  EXPECT_EQ(LineMinimize(Objective, X, TVector{0, 0}, 0, 1, 100, 0.01, Fmin), MinimizeIterationLimit);
  EXPECT_EQ(X, (TVector{2, 3}));
}

struct ConvergenceCase {
  const char* Name;
  TVector X0, X;
  bool Expected;
};

class StepConvergence : public ::testing::TestWithParam<ConvergenceCase> {};

TEST_P(StepConvergence, IsRelativeAboveOneAndAbsoluteBelow) {
  EXPECT_EQ(StepConverged(GetParam().X0, GetParam().X, 0, 1, 0.001), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    StepConverged, StepConvergence,
    ::testing::Values(ConvergenceCase{"RelativeInside", {1000, 0}, {1000.9, 0}, true},
                      ConvergenceCase{"RelativeOutside", {1000, 0}, {1001.5, 0}, false},
                      ConvergenceCase{"AbsoluteInside", {1E-6, 0}, {0.0009, 0}, true},
                      ConvergenceCase{"AbsoluteOutside", {1E-6, 0}, {0.0011, 0}, false},
                      ConvergenceCase{"EveryElementCounts", {0, 0}, {0, 0.002}, false},
                      ConvergenceCase{"StepEqualToTolIsNotConverged", {0, 0}, {0.001, 0}, false}),
    [](const ::testing::TestParamInfo<ConvergenceCase>& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace quorvel
