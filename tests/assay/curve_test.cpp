#include "assay/curve.h"

#include <gtest/gtest.h>

#include "numeric/fpguard.h"
#include "support/expect_close.h"

namespace quorvel {
namespace {

// A workspace as a fit of Model with these options and parameters leaves it.
void Fitted(Workspace& W, int Model, TVector Options, TVector Params) {
  W.CurrentModel = Model;
  W.ModelOptions = std::move(Options);
  W.FitParams = std::move(Params);
  if (Model < 100) W.Catalogue.ChooseModel(Model, W.ModelOptions);
}

struct CurveCase {
  const char* Name;
  int Model;
  TVector Options, Params;
  double X, Expected;
};

class EvaluateCurveGives : public ::testing::TestWithParam<CurveCase> {};

TEST_P(EvaluateCurveGives, TheFittedCurvesValue) {
  const CurveCase& C = GetParam();
  Workspace W;
  Fitted(W, C.Model, C.Options, C.Params);
  double Y = -99;
  ASSERT_TRUE(EvaluateCurve(W, Y, C.X));
  EXPECT_CLOSE(Y, C.Expected, 1e-15);
}

INSTANTIATE_TEST_SUITE_P(
    Models, EvaluateCurveGives,
    ::testing::Values(
        CurveCase{"Line", 0, {0, 0, 0, 0, 0}, {0.1, 0.02}, 20, 0.5},
        CurveCase{"LogitLogLine", 101, {}, {-1, 2}, 3, 5},
        // 1 + 2 x + 3 x^2 and 1 + 2 x + 3 x^2 + 4 x^3 at x = 2.
        CurveCase{"Quadratic", 2, {2, 0, 0, 0, 0}, {1, 2, 3}, 2, 17},
        CurveCase{"Cubic", 2, {3, 0, 0, 0, 0}, {1, 2, 3, 4}, 2, 49},
        // D + (A - D) / (1 + (x / C)^B) with A = 2, B = 1, C = 10, D = 0.1 at x = C: halfway.
        CurveCase{"FourParameterLogistic", 13, {0, 0, 0, 0, 0}, {2, 1, 10, 0.1}, 10, 1.05},
        // ... and with the exponent n = 2 of the five-parameter curve: D + (A - D) / 4.
        CurveCase{"FiveParameterLogistic", 14, {0, 0, 0, 0, 0}, {2, 1, 10, 0.1, 2}, 10, 0.575},
        // Ymax / (1 + (K / x)^n) with Ymax = 3, K = 2, n = 1 at x = 2; at x = 0 it is 0 for n > 0.
        CurveCase{"Hill", 10, {0, 0, 0, 0, 0}, {3, 2, 1}, 2, 1.5},
        CurveCase{"HillAtZeroDose", 10, {0, 0, 0, 0, 0}, {3, 2, 1}, 0, 0},
        // A + (B - A) / (1 + e^(-a x + b)) with A = 0.1, B = 2.1, a = 1, b = 0 at x = 0.
        CurveCase{"Logistic", 11, {1, 0, 0, 0, 0}, {0.1, 2.1, 1, 0}, 0, 1.1},
        // Ymin + A (1 - e^(-K x)) with Ymin = 1, A = 2, K = ln 2 at x = 1: 1 + 2 / 2.
        CurveCase{"IncreasingExponential", 5, {1, 0, 0, 0, 0}, {1, 2, 0.69314718055994530942}, 1, 2}),
    [](const ::testing::TestParamInfo<CurveCase>& Info) { return Info.param.Name; });

TEST(EvaluateCurve, KeepsASteepLogisticAtItsAsymptote) {
  // e^1000 overflows a plain exponential; the fit's guarded one makes the curve its lower asymptote A.
  Workspace W;
  Fitted(W, 11, {1, 0, 0, 0, 0}, {0.1, 2.1, 1000, 0});
  double Y = 0;
  ASSERT_TRUE(EvaluateCurve(W, Y, -1));
  EXPECT_CLOSE(Y, 0.1, 1e-15);
  ASSERT_TRUE(EvaluateCurve(W, Y, 1));
  EXPECT_CLOSE(Y, 2.1, 1e-15);
}

TEST(EvaluateCurve, FailsOnAFaultAndLeavesYAndTheFlags) {
  Workspace W;
  Fitted(W, 0, {0, 0, 0, 0, 0}, {1e308, 1e308});
  double Y = 7;
  EXPECT_FALSE(EvaluateCurve(W, Y, 10));
  EXPECT_EQ(Y, 7);
  EXPECT_FALSE(ArithmeticFaultRaised());
}

TEST(EvaluateCurve, LeavesYForANumberWithoutACurve) {
  Workspace W;
  W.CurrentModel = 7;
  double Y = 7;
  EXPECT_TRUE(EvaluateCurve(W, Y, 1));
  EXPECT_EQ(Y, 7);
}

}  // namespace
}  // namespace quorvel
