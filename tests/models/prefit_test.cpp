// The prefits of the nonlinear models: their worked estimates, the logistic's sort, the review calls with
// their exact labels, the fit-button margins, and the data they cannot linearise.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model_fixture.h"
#include "support/expect_close.h"

namespace quorvel {
namespace {

using testing::Standards;

class FourParameterPrefit : public testing::ModelTest {};

TEST_F(FourParameterPrefit, PutsTheAsymptotesFivePercentOfTheRangeBeyondTheResponses) {
  Choose(13);
  X = Standards({1, 2, 4, 8});
  Y = Standards({0.1, 0.5, 1.0, 1.5});
  EXPECT_EQ(Prefit(), 0);
  EXPECT_CLOSE(B[3], 0.03, 1e-14);  // 0.1 - 1.4 * 0.05
  EXPECT_CLOSE(B[0], 1.57, 1e-14);  // 1.5 + 1.4 * 0.05
}

// y = 0.1 + 1.9 / (1 + (x/10)^B) with the exact asymptotes typed into the first dialog: the log-log line
// is exact, so B and C come back. The zero dose sits exactly on A, where ln would fault were it used.
TEST_F(FourParameterPrefit, RecoversSlopeAndInflectionFromExactDataWithTypedAsymptotes) {
  Choose(13);
  Review();
  Reviewer.Answers.push_back(std::array<double, 5>{2.0, 0.1, 0, 0, 0});
  X = Standards({0, 1, 2, 5, 10, 20, 50, 100});
  Y = TVector(X.size(), 0.0);
  for (size_t i = 1; i < X.size(); ++i) Y[i] = 0.1 + 1.9 / (1 + X[i] / 10);

  EXPECT_EQ(Prefit(), 0);
  EXPECT_EQ(B[0], 2.0);
  EXPECT_CLOSE(B[1], 1.0, 1e-12);
  EXPECT_CLOSE(B[2], 10.0, 1e-12);
  EXPECT_EQ(B[3], 0.1);
  ASSERT_EQ(Reviewer.Calls.size(), 2u);
  EXPECT_EQ(Reviewer.Calls[1].Values[1], B[1]);
  EXPECT_EQ(Reviewer.Calls[1].Values[2], B[2]);
}

TEST_F(FourParameterPrefit, FiveParameterLinearisationIsExactForHalfExponent) {
  Choose(14);
  Review();
  Reviewer.Answers.push_back(std::array<double, 5>{2.0, 0.1, 0, 0, 0});
  X = Standards({1, 2, 5, 10, 20, 50, 100});
  Y = TVector(X.size(), 0.0);
  for (size_t i = 1; i < X.size(); ++i) Y[i] = 0.1 + 1.9 / std::sqrt(1 + std::pow(X[i] / 10, 1.3));

  EXPECT_EQ(Prefit(), 0);
  EXPECT_CLOSE(B[1], 1.3, 1e-12);
  EXPECT_CLOSE(B[2], 10.0, 1e-12);
  EXPECT_EQ(B[4], 0.5);
}

TEST_F(FourParameterPrefit, FiveParameterAlwaysProposesHalfExponent) {
  Choose(14);
  X = Standards({1, 2, 4, 8, 16});
  Y = Standards({0.2, 0.5, 0.9, 1.3, 1.6});
  B[4] = 3.0;
  EXPECT_EQ(Prefit(), 0);
  EXPECT_EQ(B[4], 0.5);
}

// Issue mend: one positive dose leaves the line undetermined. As written, the denominator of doses
// 5, 5, 5 rounds to -8.9E-16 instead of 0 and the four-parameter prefit returned 0 with B = 2, C = 15.2.
// It must fault whatever the rounding.
TEST_F(FourParameterPrefit, FewerThanTwoDistinctPositiveDosesIsAnArithmeticFault) {
  for (int Model : {13, 14}) {
    SCOPED_TRACE(Model);
    Choose(Model);
    X = Standards({0, 5, 5, 5});
    Y = Standards({0.2, 0.8, 0.9, 0.85});
    EXPECT_THROW(Prefit(), ArithmeticFault);
    X = Standards({0, -1, -2});
    Y = Standards({0.1, 1.0, 1.1});
    EXPECT_THROW(Prefit(), ArithmeticFault);
    ClearArithmeticFlags();
  }
}

TEST_F(FourParameterPrefit, EqualResponsesOrAResponseOnATypedAsymptoteIsAnArithmeticFault) {
  Choose(13);
  X = Standards({1, 2, 4, 8});
  Y = Standards({0.7, 0.7, 0.7, 0.7});
  EXPECT_THROW(Catalogue.FitCurve(X, Y, 4, 4000, 0.001, B, TVector(4, -1e6), TVector(4, 1e6)), ArithmeticFault);

  ClearArithmeticFlags();
  Review();
  Y = Standards({0.1, 0.5, 1.0, 1.5});
  Reviewer.Answers.push_back(std::array<double, 5>{1.6, 0.1, 0, 0, 0});  // D on the lowest response
  EXPECT_THROW(Catalogue.FitCurve(X, Y, 4, 4000, 0.001, B, TVector(4, -1e6), TVector(4, 1e6)), ArithmeticFault);
  EXPECT_EQ(Reviewer.Calls.size(), 1u);  // the fault ends the prefit before the second dialog
}

class LogisticPrefit : public testing::ModelTest {};

TEST_F(LogisticPrefit, FallingCurveMovesBothAsymptotesOutward) {
  Choose(11, 1, 0);
  X = Standards({1, 2, 3, 4});
  Y = Standards({2.0, 1.5, 0.8, 0.1});
  EXPECT_EQ(Prefit(), 0);
  EXPECT_CLOSE(B[0], 2.095, 1e-14);
  EXPECT_CLOSE(B[1], 0.005, 1e-12);
}

// The example of the issue: a stable sort would put the 1.1 replicate last; the selection sort puts 0.9
// there, and that replicate sets the upper asymptote 0.9 + 0.8 * 0.05.
TEST_F(LogisticPrefit, SortsTheCallersStandardsBySelection) {
  Choose(11, 1, 0);
  X = Standards({10, 1, 5, 10, 1});
  Y = Standards({0.9, 0.1, 0.5, 1.1, 0.2});
  Prefit();
  EXPECT_EQ(X, Standards({1, 1, 5, 10, 10}));
  EXPECT_EQ(Y, Standards({0.1, 0.2, 0.5, 1.1, 0.9}));
  EXPECT_CLOSE(B[1], 0.94, 1e-14);
}

TEST_F(LogisticPrefit, SortsDescendingDosesAscending) {
  Choose(11, 0, 0);
  X = Standards({100, 10, 1, 0});
  Y = Standards({1.9, 1.2, 0.4, 0.1});
  Prefit();
  EXPECT_EQ(X, Standards({0, 1, 10, 100}));
  EXPECT_EQ(Y, Standards({0.1, 0.4, 1.2, 1.9}));
}

// Doses 0, 1, 10, 100: only 1 and 10 lie strictly inside the range, so the line passes through exactly
// those two linearised points, v = ln(R / (y - A) - 1) (squared ratio in the general form).
TEST_F(LogisticPrefit, OnlyInteriorDosesEnterTheLine) {
  for (bool General : {false, true}) {
    SCOPED_TRACE(General);
    Choose(11, 1, General ? 1 : 0);
    X = Standards({0, 1, 10, 100});
    Y = Standards({0.1, 0.4, 1.2, 1.9});
    EXPECT_EQ(Prefit(), 0);
    const double A = 0.1 - 1.8 * 0.05, Bu = 1.9 + 1.8 * 0.05, R = Bu - A;
    auto Linearised = [&](double Yj) {
      const double Ratio = R / (Yj - A);
      return std::log((General ? Ratio * Ratio : Ratio) - 1);
    };
    const double V1 = Linearised(0.4), V10 = Linearised(1.2);
    const double a = -(V10 - V1) / 9;
    EXPECT_CLOSE(B[2], a, 1e-12);
    EXPECT_CLOSE(B[3], V1 + a, 1e-12);
    if (General) {
      EXPECT_EQ(B[4], 0.5);
    }
  }
}

TEST_F(LogisticPrefit, WithoutConstantTermWritesZeroIntoA) {
  Choose(11, 0, 1);
  EXPECT_EQ(Catalogue.ModelParamLow(), 1);
  B[0] = 5;
  X = Standards({1, 2, 4, 8});
  Y = Standards({0.2, 0.6, 1.2, 1.6});
  EXPECT_EQ(Prefit(), 0);
  EXPECT_EQ(B[0], 0.0);
  EXPECT_CLOSE(B[1], 1.6 + 1.4 * 0.05, 1e-14);
}

// Doses 0 and 100 only: no standard inside the range, no line, code -1, a and b as they were.
TEST_F(LogisticPrefit, NoInteriorDoseReturnsTheLinesFailure) {
  Choose(11, 1, 0);
  X = Standards({0, 0, 100, 100});
  Y = Standards({0.1, 0.15, 1.8, 1.9});
  EXPECT_EQ(Prefit(), -1);
  EXPECT_EQ(B[2], 0.0);
  EXPECT_EQ(B[3], 0.0);
}

// Issue mend: one interior dose, replicated. As written, the normal determinant rounds to a small
// positive number on these data and the prefit returned 0 with a = -0.03, b = 0.125.
TEST_F(LogisticPrefit, OneInteriorDoseReturnsTheLinesFailureWhateverTheRounding) {
  Choose(11, 1, 0);
  X = Standards({0, 5, 5, 5, 100});
  Y = Standards({0.1, 0.8, 0.85, 0.9, 1.9});
  EXPECT_EQ(Prefit(), -1);
  EXPECT_EQ(B[2], 0.0);
  EXPECT_EQ(B[3], 0.0);
}

// An asymptote typed onto a standard's response divides by zero in the linearisation.
TEST_F(LogisticPrefit, TypedLowerAsymptoteOnAResponseIsAnArithmeticFault) {
  Choose(11, 1, 0);
  Review();
  Reviewer.Answers.push_back(std::array<double, 5>{0.4, 2.0, 0, 0, 0});
  X = Standards({0, 1, 10, 100});
  Y = Standards({0.1, 0.4, 1.2, 1.9});
  EXPECT_THROW(Fit(), ArithmeticFault);
  EXPECT_EQ(Reviewer.Calls.size(), 1u);
}

class SaturatingPrefit : public testing::ModelTest {};

TEST_F(SaturatingPrefit, HillPutsYmaxFivePercentAboveTheLargestResponse) {
  Choose(10);
  Review();
  X = Standards({1, 2, 4});
  Y = Standards({0.2, 0.8, 1.6});
  EXPECT_EQ(Prefit(), 0);
  EXPECT_CLOSE(B[0], 1.68, 1e-14);
  ASSERT_EQ(Reviewer.Calls.size(), 2u);
  EXPECT_CLOSE(Reviewer.Calls[0].Values[0], 1.68, 1e-14);
}

// Standards at zero dose, with a response of zero or below, or at the (typed) Ymax do not enter the line;
// the two that remain fix it: ln(Ymax / y - 1) = n ln K - n ln x.
TEST_F(SaturatingPrefit, HillLeavesOutStandardsItCannotLinearise) {
  Choose(10);
  Review();
  Reviewer.Answers.push_back(std::array<double, 5>{1.7, 0, 0, 0, 0});
  X = Standards({0, 1, 3, 4, 5, 8});
  Y = Standards({0.5, 0.2, 0.0, 1.2, -0.1, 1.7});
  EXPECT_EQ(Prefit(), 0);
  const double U1 = std::log(1.0), U4 = std::log(4.0);
  const double V1 = std::log(1.7 / 0.2 - 1), V4 = std::log(1.7 / 1.2 - 1);
  const double Slope = (V4 - V1) / (U4 - U1), Intercept = V1 - Slope * U1;
  EXPECT_EQ(B[0], 1.7);
  EXPECT_CLOSE(B[1], std::exp(-Intercept / Slope), 1e-12);
  EXPECT_CLOSE(B[2], -Slope, 1e-12);
}

TEST_F(SaturatingPrefit, HillRecoversExactCurveWithTypedYmax) {
  Choose(10);
  Review();
  Reviewer.Answers.push_back(std::array<double, 5>{2.0, 0, 0, 0, 0});
  X = Standards({0.5, 1, 2, 4, 8, 16});
  Y = TVector(X.size(), 0.0);
  for (size_t i = 1; i < X.size(); ++i) Y[i] = 2.0 / (1 + std::pow(3.0 / X[i], 1.5));
  EXPECT_EQ(Prefit(), 0);
  EXPECT_CLOSE(B[1], 3.0, 1e-12);
  EXPECT_CLOSE(B[2], 1.5, 1e-12);
}

TEST_F(SaturatingPrefit, ExponentialAsymptotesUseFixedFactors) {
  Choose(5, 1);
  Catalogue.Settings.UpperAsymptoteMargin = 1.0;  // not read by this model
  Catalogue.Settings.LowerAsymptoteMargin = 1.0;
  X = Standards({1, 2, 3, 4});
  Y = Standards({0.3, 0.6, 0.9, 1.2});
  EXPECT_EQ(Prefit(), 0);
  EXPECT_CLOSE(B[0], 0.27, 1e-14);
  EXPECT_CLOSE(B[1], 1.32, 1e-14);
}

TEST_F(SaturatingPrefit, ExponentialWithoutConstantTermLeavesYminAlone) {
  Choose(5, 0);
  EXPECT_EQ(Catalogue.ModelParamLow(), 1);
  B[0] = 7;
  X = Standards({1, 2, 3, 4});
  Y = Standards({0.3, 0.6, 0.9, 1.2});
  EXPECT_EQ(Prefit(), 0);
  EXPECT_EQ(B[0], 7.0);
  EXPECT_CLOSE(B[1], 1.32, 1e-14);
}

// With the exact amplitude typed in, ln(1 - y / A) = -K x holds at every dose, the zero dose included.
TEST_F(SaturatingPrefit, ExponentialRecoversExactRateWithTypedAmplitude) {
  Choose(5, 0);
  Review();
  Reviewer.Answers.push_back(std::array<double, 5>{1.5, 0, 0, 0, 0});
  X = Standards({0, 1, 2, 4, 8});
  Y = TVector(X.size(), 0.0);
  for (size_t i = 1; i < X.size(); ++i) Y[i] = 1.5 * (1 - std::exp(-0.3 * X[i]));
  EXPECT_EQ(Prefit(), 0);
  EXPECT_CLOSE(B[2], 0.3, 1e-12);
}

// Issue mend: one dose, replicated, leaves the line undetermined. As written, the normal determinant
// rounds to a small positive number on these data and the prefits returned 0 with K = 0.72 (Hill) and
// K = 4 (exponential). The line's failure must come whatever the rounding.
TEST_F(SaturatingPrefit, OneDistinctDoseReturnsTheLinesFailure) {
  const std::vector<std::pair<int, TVector>> Cases = {{10, Standards({0.2, 0.6, 0.9})},
                                                      {5, Standards({0.31, 0.52, 0.47})}};
  for (const auto& [Model, Responses] : Cases) {
    SCOPED_TRACE(Model);
    Choose(Model);
    X = Standards({0.7, 0.7, 0.7});
    Y = Responses;
    EXPECT_EQ(Prefit(), -1);
    EXPECT_EQ(B[2], 0.0);
  }
}

TEST_F(SaturatingPrefit, HillOnDosesWithoutLogarithmReturnsTheLinesFailure) {
  Choose(10);
  X = Standards({0, -1, -2});
  Y = Standards({0.2, 0.5, 0.9});
  EXPECT_EQ(Prefit(), -1);
  EXPECT_EQ(B, (TVector{0, 0, 0}));
}

TEST_F(SaturatingPrefit, FlatHillOrZeroExponentialAmplitudeIsAnArithmeticFault) {
  const TVector Bounds(3, 1e6), Lower(3, -1e6);
  Choose(10);
  X = Standards({1, 2, 4});
  Y = Standards({0.5, 0.5, 0.5});  // slope 0: K = e^(-c0 / 0)
  EXPECT_THROW(Catalogue.FitCurve(X, Y, 3, 4000, 0.001, B, Lower, Bounds), ArithmeticFault);

  ClearArithmeticFlags();
  Choose(5, 0);
  Y = Standards({-1.0, -0.5, 0.0});  // A = 1.1 * 0 divides
  EXPECT_THROW(Catalogue.FitCurve(X, Y, 3, 4000, 0.001, B, Lower, Bounds), ArithmeticFault);
}

// The review calls of every model and variant: labels exactly as the users see them (some without "&",
// some without trailing blanks), the asymptotes first, then every fitted estimate B[low..high].
struct ReviewCase {
  std::string Name;
  int Model;
  double ConstTerm, GeneralForm;
  std::vector<std::string> First;
  std::vector<int> FirstIndices;
  std::vector<std::string> Second;
};

class ReviewCalls : public testing::ModelTest, public ::testing::WithParamInterface<ReviewCase> {};

TEST_P(ReviewCalls, ShowTheAsymptotesThenEveryEstimate) {
  const ReviewCase& Case = GetParam();
  Choose(Case.Model, Case.ConstTerm, Case.GeneralForm);
  Review();
  X = Standards({1, 2, 4, 8, 16});
  Y = Standards({0.2, 0.5, 0.9, 1.3, 1.6});
  ASSERT_EQ(Prefit(), 0);

  ASSERT_EQ(Reviewer.Calls.size(), 2u);
  const auto& First = Reviewer.Calls[0];
  const auto& Second = Reviewer.Calls[1];
  ASSERT_EQ(First.Count, static_cast<int>(Case.First.size()));
  for (size_t j = 0; j < Case.First.size(); ++j) {
    EXPECT_EQ(First.Labels[j], Case.First[j]);
    EXPECT_EQ(First.Values[j], B[Case.FirstIndices[j]]);
  }
  ASSERT_EQ(Second.Count, static_cast<int>(Case.Second.size()));
  const int Lo = Catalogue.ModelParamLow();
  ASSERT_EQ(Catalogue.ModelParamHigh() - Lo + 1, Second.Count);
  for (int j = 0; j < Second.Count; ++j) {
    EXPECT_EQ(Second.Labels[j], Case.Second[j]);
    EXPECT_EQ(Second.Values[j], B[Lo + j]);
  }
}

TEST_P(ReviewCalls, EditsOfTheSecondDialogBecomeTheEstimates) {
  const ReviewCase& Case = GetParam();
  Choose(Case.Model, Case.ConstTerm, Case.GeneralForm);
  Review();
  Reviewer.Answers.push_back(std::nullopt);
  Reviewer.Answers.push_back(std::array<double, 5>{11, 12, 13, 14, 15});
  X = Standards({1, 2, 4, 8, 16});
  Y = Standards({0.2, 0.5, 0.9, 1.3, 1.6});
  Prefit();
  const int Lo = Catalogue.ModelParamLow();
  for (int j = Lo; j <= Catalogue.ModelParamHigh(); ++j) EXPECT_EQ(B[j], 11 + j - Lo);
}

TEST_P(ReviewCalls, AreNotMadeWithoutTheSetting) {
  const ReviewCase& Case = GetParam();
  Choose(Case.Model, Case.ConstTerm, Case.GeneralForm);
  X = Standards({1, 2, 4, 8, 16});
  Y = Standards({0.2, 0.5, 0.9, 1.3, 1.6});
  Prefit();
  EXPECT_TRUE(Reviewer.Calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    EveryVariant, ReviewCalls,
    ::testing::Values(
        ReviewCase{"ExponentialWithConstant", 5, 1, 0, {"&Ymin 的值   ", "&A 的值   "}, {0, 1},
                   {"&Ymin 的值   ", "&A 的值   ", "&K 的值   "}},
        ReviewCase{"Exponential", 5, 0, 0, {"&A 的值   "}, {1}, {"&A的值   ", "&K的值   "}},
        ReviewCase{"Hill", 10, 0, 0, {"&Ymax 的值   "}, {0}, {"&Ymax 的值   ", "&K 的值   ", "&n 的值   "}},
        ReviewCase{"Logistic", 11, 0, 0, {"&B 的值   "}, {1}, {"&B 的值   ", "&a 的值   ", "&b 的值   "}},
        ReviewCase{"LogisticGeneral", 11, 0, 1, {"&B 的值   "}, {1},
                   {"&B 的值   ", "a 的值   ", "&b 的值   ", "&n 的值   "}},
        ReviewCase{"LogisticWithConstant", 11, 1, 0, {"&A 的值   ", "&B 的值   "}, {0, 1},
                   {"&A 的值   ", "&B 的值   ", "a 的值   ", "b 的值   "}},
        ReviewCase{"LogisticWithConstantGeneral", 11, 1, 1, {"&A 的值   ", "&B 的值   "}, {0, 1},
                   {"&A 的值   ", "&B 的值   ", "a 的值   ", "b 的值   ", "&n 的值"}},
        ReviewCase{"FourParameter", 13, 0, 0, {"&A 的值   ", "&D 的值   "}, {0, 3},
                   {"&A 的值   ", "&B 的值   ", "&C 的值   ", "&D 的值   "}},
        ReviewCase{"FiveParameter", 14, 0, 0, {"&A 的值   ", "&D 的值   "}, {0, 3},
                   {"&A 的值   ", "&B 的值   ", "&C 的值   ", "&D 的值   ", "&n 的值   "}}),
    [](const ::testing::TestParamInfo<ReviewCase>& Info) { return Info.param.Name; });

// Ctrl (upper margin 1.0) and Alt (lower margin 1.0) on the fit button widen the initial asymptotes.
// Responses 0.2 .. 1.6 at rising doses: range 1.4.
struct MarginCase {
  std::string Name;
  int Model;
  double ConstTerm;
  double Upper, Lower;
  std::vector<int> Indices;
  std::vector<double> Expected;
};

class FitButtonMargins : public testing::ModelTest, public ::testing::WithParamInterface<MarginCase> {};

TEST_P(FitButtonMargins, ReachThePrefit) {
  const MarginCase& Case = GetParam();
  Choose(Case.Model, Case.ConstTerm);
  Catalogue.Settings.UpperAsymptoteMargin = Case.Upper;
  Catalogue.Settings.LowerAsymptoteMargin = Case.Lower;
  X = Standards({1, 2, 4, 8, 16});
  Y = Standards({0.2, 0.5, 0.9, 1.3, 1.6});
  ASSERT_EQ(Prefit(), 0);
  for (size_t j = 0; j < Case.Indices.size(); ++j) EXPECT_CLOSE(B[Case.Indices[j]], Case.Expected[j], 1e-14);
}

INSTANTIATE_TEST_SUITE_P(
    CtrlAndAlt, FitButtonMargins,
    ::testing::Values(MarginCase{"FourParameterCtrl", 13, 0, 1.0, 0.05, {0, 3}, {3.0, 0.13}},
                      MarginCase{"FourParameterAlt", 13, 0, 0.05, 1.0, {0, 3}, {1.67, -1.2}},
                      MarginCase{"FiveParameterCtrl", 14, 0, 1.0, 0.05, {0, 3}, {3.0, 0.13}},
                      MarginCase{"LogisticCtrl", 11, 1, 1.0, 0.05, {0, 1}, {0.13, 3.0}},
                      MarginCase{"LogisticAlt", 11, 1, 0.05, 1.0, {0, 1}, {-1.2, 1.67}},
                      MarginCase{"HillCtrl", 10, 0, 1.0, 0.05, {0}, {3.2}},
                      MarginCase{"HillAlt", 10, 0, 0.05, 1.0, {0}, {1.68}}),
    [](const ::testing::TestParamInfo<MarginCase>& Info) { return Info.param.Name; });

}  // namespace
}  // namespace quorvel
