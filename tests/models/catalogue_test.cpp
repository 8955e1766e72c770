// The catalogue: options, parameter ranges, the complete fit and its hand-over to the driver, and fits of
// exact curves that must come back to the parameters they were made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "model_fixture.h"
#include "models/polynomial.h"
#include "support/expect_close.h"

namespace quorvel {
namespace {

using testing::Standards;

TEST(ChooseModel, PolynomialDegreeRoundsHalfToEvenAndIgnoresDegreesUpToOne) {
  ModelCatalogue Catalogue;
  Catalogue.ChooseModel(2, {0, 0, 0, 0, 0});
  EXPECT_EQ(Catalogue.ModelParamHigh(), 2);  // initial degree
  const std::vector<std::pair<double, int>> Steps = {{3.0, 3}, {2.0, 2}, {3.5, 4}, {1.0, 4}, {0.0, 4},
                                                     {2.5, 2}, {1.5, 2}, {3.4999, 3}};
  for (const auto& [Option, Degree] : Steps) {
    Catalogue.ChooseModel(2, {Option, 0, 0, 0, 0});
    EXPECT_EQ(Catalogue.ModelParamHigh(), Degree) << "option " << Option;
    EXPECT_EQ(Catalogue.ModelParamLow(), 0);
  }
}

TEST(ChooseModel, OnlyExactlyOneSwitchesAFlagOn) {
  ModelCatalogue Catalogue;
  Catalogue.ChooseModel(5, {0.5, 0, 0, 0, 0});
  EXPECT_EQ(Catalogue.ModelParamLow(), 1);
  Catalogue.ChooseModel(5, {1.0, 0, 0, 0, 0});
  EXPECT_EQ(Catalogue.ModelParamLow(), 0);
  EXPECT_EQ(Catalogue.ModelParamHigh(), 2);

  Catalogue.ChooseModel(11, {0, 1.0, 0, 0, 0});
  EXPECT_EQ(Catalogue.ModelParamLow(), 1);
  EXPECT_EQ(Catalogue.ModelParamHigh(), 4);
  Catalogue.ChooseModel(11, {1.0, 0.0, 0, 0, 0});
  EXPECT_EQ(Catalogue.ModelParamLow(), 0);
  EXPECT_EQ(Catalogue.ModelParamHigh(), 3);
  Catalogue.ChooseModel(11, {1.0, 0.999, 0, 0, 0});
  EXPECT_EQ(Catalogue.ModelParamHigh(), 3);
}

TEST(ChooseModel, OptionsPersistPerModelUntilItsNextChoice) {
  ModelCatalogue Catalogue;
  Catalogue.ChooseModel(2, {3, 0, 0, 0, 0});
  Catalogue.ChooseModel(13, {0, 0, 0, 0, 0});
  EXPECT_EQ(Catalogue.ModelParamHigh(), 3);
  Catalogue.ChooseModel(2, {1, 0, 0, 0, 0});  // ignored degree: the cubic stays
  EXPECT_EQ(Catalogue.ModelParamHigh(), 3);
  EXPECT_EQ(Catalogue.ModelValue({1, 1, 1, 1}, 2.0), 15.0);
}

TEST(ChooseModel, TheRangesOfTheFixedModels) {
  ModelCatalogue Catalogue;
  const std::vector<std::tuple<int, int, int>> Ranges = {{0, 0, 1}, {10, 0, 2}, {13, 0, 3}, {14, 0, 4}};
  for (const auto& [Model, Lo, Hi] : Ranges) {
    Catalogue.ChooseModel(Model, {1, 1, 1, 1, 1});
    EXPECT_EQ(Catalogue.ActiveModel(), Model);
    EXPECT_EQ(Catalogue.ModelParamLow(), Lo);
    EXPECT_EQ(Catalogue.ModelParamHigh(), Hi);
  }
}

TEST(ChooseModel, ANumberOutsideTheCatalogueMakesEveryOperationANoOp) {
  ClearArithmeticFlags();
  ModelCatalogue Catalogue;
  Catalogue.ChooseModel(7, {0, 0, 0, 0, 0});
  EXPECT_EQ(Catalogue.ModelParamLow(), 0);
  EXPECT_EQ(Catalogue.ModelParamHigh(), -1);
  EXPECT_EQ(Catalogue.ModelValue({1, 2}, 3.0), 0.0);
  TVector D = {5, 5};
  Catalogue.ModelGradient({1, 2}, D, 3.0, 0.0);
  EXPECT_EQ(D, (TVector{5, 5}));
  TVector X = Standards({1, 2}), Y = Standards({3, 4}), B = {9, 9};
  EXPECT_EQ(Catalogue.ModelPrefit(X, Y, 2, B), -1);
  EXPECT_EQ(Catalogue.FitCurve(X, Y, 2, 4000, 0.001, B, {}, {}), -1);
  EXPECT_EQ(B, (TVector{9, 9}));
}

TEST(PolyEval, HornersRule) {
  EXPECT_EQ(PolyEval({1, 2, 3}, 2, 2.0), 17.0);
  EXPECT_EQ(PolyEval({4, 2, 3}, 0, 2.0), 4.0);
  EXPECT_EQ(PolyEval({1, -3, 3, -1}, 3, 1.0), 0.0);  // (1 - x)^3 at 1
}

class LinearFit : public testing::ModelTest {};

// The linear models never reach the driver: their prefit is the fit. (They have no gradient, so the
// driver would find a singular system and return -1.)
TEST_F(LinearFit, StraightLineIsItsPrefit) {
  Choose(0);
  X = Standards({1, 3});
  Y = Standards({1, 5});
  EXPECT_EQ(Fit(), 0);
  EXPECT_EQ(B, (TVector{-1, 2}));
  EXPECT_EQ(Catalogue.ModelValue(B, 2.0), 3.0);
}

TEST_F(LinearFit, StraightLineWithoutSolutionKeepsB) {
  Choose(0);
  B = {4, 5};
  X = Standards({2, 2, 2});
  Y = Standards({1, 2, 3});
  EXPECT_EQ(Fit(), -1);
  EXPECT_EQ(B, (TVector{4, 5}));
}

TEST_F(LinearFit, QuadraticThroughExactPoints) {
  Choose(2, 2);
  X = Standards({1, 2, 3, 4});
  Y = Standards({6, 17, 34, 57});  // 1 + 2x + 3x^2
  EXPECT_EQ(Fit(), 0);
  EXPECT_CLOSE(B[0], 1.0, 1e-12);
  EXPECT_CLOSE(B[1], 2.0, 1e-12);
  EXPECT_CLOSE(B[2], 3.0, 1e-12);
}

class NonlinearFit : public testing::ModelTest {};

TEST_F(NonlinearFit, WithoutIterationsReturnsThePrefitsEstimates) {
  Choose(13);
  X = Standards({1, 2, 4, 8, 16});
  Y = Standards({0.2, 0.5, 0.9, 1.3, 1.6});
  TVector X2 = X, Y2 = Y, Estimates = B;
  ASSERT_EQ(Catalogue.ModelPrefit(X2, Y2, 5, Estimates), 0);
  EXPECT_EQ(Fit(0), 0);
  EXPECT_EQ(B, Estimates);
}

// The refinement alone, from the prefit's estimates, is the complete fit bit for bit.
TEST_F(NonlinearFit, RefineAfterThePrefitIsTheFit) {
  Choose(13);
  X = Standards({1, 2, 4, 8, 16});
  Y = Standards({0.2, 0.5, 0.9, 1.3, 1.6});
  const TVector Start = B;
  ASSERT_EQ(Fit(), 0);
  const TVector Fitted = B;
  B = Start;
  ASSERT_EQ(Fit(0), 0);
  const TVector Bmin(B.size(), -1e6), Bmax(B.size(), 1e6);
  EXPECT_EQ(Catalogue.Refine(X, Y, Count(), 4000, 0.001, B, Bmin, Bmax), 0);
  EXPECT_EQ(B, Fitted);

  Catalogue.ChooseModel(7, {0, 0, 0, 0, 0});  // outside the catalogue: nothing to refine
  EXPECT_EQ(Catalogue.Refine(X, Y, Count(), 4000, 0.001, B, Bmin, Bmax), -1);
  EXPECT_EQ(B, Fitted);
}

// Doses 0 and 100 only: the logistic prefit fails, and its estimates (the asymptotes, a = b = 0) are what
// the caller gets: the driver, which would move them or fail otherwise, is not run.
TEST_F(NonlinearFit, FailingPrefitSkipsTheDriver) {
  Choose(11, 1, 0);
  X = Standards({0, 100, 0, 100});
  Y = Standards({0.1, 1.9, 0.12, 1.8});
  EXPECT_EQ(Fit(), -1);
  EXPECT_CLOSE(B[0], 0.1 - 1.7 * 0.05, 1e-14);  // sorted: Y[1] = 0.1, Y[N] = 1.8
  EXPECT_CLOSE(B[1], 1.8 + 1.7 * 0.05, 1e-14);
  EXPECT_EQ(B[2], 0.0);
  EXPECT_EQ(B[3], 0.0);
}

// A prefit that returns normally but left a fault behind (a flat Hill curve: K = e^(-c0 / 0)) ends the
// fit before the driver starts.
TEST_F(NonlinearFit, FaultLeftByThePrefitEndsTheFit) {
  Choose(10);
  X = Standards({1, 2, 4});
  Y = Standards({0.5, 0.5, 0.5});
  EXPECT_THROW(Fit(), ArithmeticFault);
}

// Exact data from chosen parameters: the fit from the prefit's estimates must come back to them.
struct ExactCurve {
  std::string Name;
  int Model;
  double ConstTerm, GeneralForm;
  TVector Truth;
  std::function<double(double)> Curve;
  TVector Doses;
};

class ExactCurveFit : public testing::ModelTest, public ::testing::WithParamInterface<ExactCurve> {};

TEST_P(ExactCurveFit, ConvergesToTheCurvesParameters) {
  const ExactCurve& Case = GetParam();
  Choose(Case.Model, Case.ConstTerm, Case.GeneralForm);
  X = Standards({});
  Y = Standards({});
  for (double Dose : Case.Doses) {
    X.push_back(Dose);
    Y.push_back(Case.Curve(Dose));
  }
  ASSERT_EQ(Fit(), 0);
  // The driver stops once a pass moves no parameter by 0.001 (relative above 1, absolute below); the
  // final Gauss-Newton step then lands far closer than that.
  for (int j = Catalogue.ModelParamLow(); j <= Catalogue.ModelParamHigh(); ++j) {
    EXPECT_NEAR(B[j], Case.Truth[j], 1e-4 * std::max(std::fabs(Case.Truth[j]), 1.0)) << "parameter " << j;
  }
}

const TVector AssayDoses = {0, 0.5, 1, 2, 4, 8, 16, 32, 64, 128};
const TVector LinearDoses = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

INSTANTIATE_TEST_SUITE_P(
    EveryModel, ExactCurveFit,
    ::testing::Values(
        ExactCurve{"FourParameterFalling", 13, 0, 0, {2.1, 1.2, 8.0, 0.05},
                   [](double x) { return 0.05 + (2.1 - 0.05) / (1 + std::pow(x / 8.0, 1.2)); }, AssayDoses},
        ExactCurve{"FourParameterRising", 13, 0, 0, {2.1, -0.9, 8.0, 0.05},
                   [](double x) { return x == 0 ? 0.05 : 0.05 + (2.1 - 0.05) / (1 + std::pow(x / 8.0, -0.9)); },
                   AssayDoses},
        ExactCurve{"FiveParameter", 14, 0, 0, {2.1, 1.2, 8.0, 0.05, 0.7},
                   [](double x) { return 0.05 + (2.1 - 0.05) / std::pow(1 + std::pow(x / 8.0, 1.2), 0.7); },
                   AssayDoses},
        ExactCurve{"Hill", 10, 0, 0, {1.9, 6.0, 1.4},
                   [](double x) { return x == 0 ? 0 : 1.9 / (1 + std::pow(6.0 / x, 1.4)); }, AssayDoses},
        ExactCurve{"ExponentialWithConstant", 5, 1, 0, {0.2, 1.5, 0.3},
                   [](double x) { return 0.2 + 1.5 * (1 - std::exp(-0.3 * x)); }, LinearDoses},
        ExactCurve{"Exponential", 5, 0, 0, {0, 1.5, 0.3},
                   [](double x) { return 1.5 * (1 - std::exp(-0.3 * x)); }, LinearDoses},
        ExactCurve{"Logistic", 11, 0, 0, {0, 2.0, 0.8, 4.0},
                   [](double x) { return 2.0 / (1 + std::exp(-0.8 * x + 4.0)); }, LinearDoses},
        ExactCurve{"LogisticWithConstant", 11, 1, 0, {0.1, 2.0, 0.8, 4.0},
                   [](double x) { return 0.1 + 1.9 / (1 + std::exp(-0.8 * x + 4.0)); }, LinearDoses},
        ExactCurve{"LogisticGeneral", 11, 0, 1, {0, 2.0, 0.8, 4.0, 1.5},
                   [](double x) { return 2.0 / std::pow(1 + std::exp(-0.8 * x + 4.0), 1.5); }, LinearDoses},
        ExactCurve{"LogisticWithConstantGeneral", 11, 1, 1, {0.1, 2.0, 0.8, 4.0, 1.5},
                   [](double x) { return 0.1 + 1.9 / std::pow(1 + std::exp(-0.8 * x + 4.0), 1.5); },
                   LinearDoses}),
    [](const ::testing::TestParamInfo<ExactCurve>& Info) { return Info.param.Name; });

// Data a model cannot fit end with a result code or an arithmetic fault; nothing else escapes and no fit
// runs forever.
struct BadInput {
  std::string Name;
  TVector X, Y;
};

class BadInputFit : public testing::ModelTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadInputFit, EndsWithACodeOrAnArithmeticFault) {
  const std::vector<std::tuple<int, double, double>> Models = {{5, 0, 0}, {5, 1, 0},  {10, 0, 0}, {11, 0, 0},
                                                               {11, 0, 1}, {11, 1, 0}, {11, 1, 1}, {13, 0, 0},
                                                               {14, 0, 0}, {0, 0, 0},  {2, 3, 0}};
  for (const auto& [Model, Option0, Option1] : Models) {
    SCOPED_TRACE("model " + std::to_string(Model) + " options " + std::to_string(Option0) + ", " +
                 std::to_string(Option1));
    ClearArithmeticFlags();
    Choose(Model, Option0, Option1);
    X = GetParam().X;
    Y = GetParam().Y;
    try {
      const int Code = Fit();
      EXPECT_LE(Code, 0);
    } catch (const ArithmeticFault&) {
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Data, BadInputFit,
    ::testing::Values(BadInput{"EqualResponses", Standards({1, 2, 4, 8}), Standards({0.7, 0.7, 0.7, 0.7})},
                      BadInput{"ZeroResponses", Standards({1, 2, 4, 8}), Standards({0, 0, 0, 0})},
                      BadInput{"NegativeDoses", Standards({-1, -2, -4, -8}), Standards({0.1, 0.5, 0.9, 1.3})},
                      BadInput{"ZeroDoses", Standards({0, 0, 0}), Standards({0.1, 0.5, 0.9})},
                      BadInput{"OneDose", Standards({3, 3, 3}), Standards({0.1, 0.5, 0.9})},
                      BadInput{"TwoPoints", Standards({1, 2}), Standards({0.1, 0.5})},
                      BadInput{"HookShaped", Standards({1, 2, 4, 8, 16}), Standards({0.2, 1.5, 1.9, 1.2, 0.3})},
                      BadInput{"Huge", Standards({1e200, 2e200, 3e200}), Standards({1e200, 5e200, 2e200})},
                      BadInput{"NotANumber", Standards({1, 2, 4}), Standards({0.1, std::nan(""), 0.9})},
                      BadInput{"Infinite", Standards({1, 2, 4}), Standards({0.1, HUGE_VAL, 0.9})}),
    [](const ::testing::TestParamInfo<BadInput>& Info) { return Info.param.Name; });

}  // namespace
}  // namespace quorvel
