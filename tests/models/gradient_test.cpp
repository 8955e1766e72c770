// Each model's analytic derivatives against a central finite difference of its value, and the zero-dose
// rules of the values and derivatives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "models/models.h"
#include "numeric/fpguard.h"
#include "support/expect_close.h"

namespace quorvel {
namespace {

// B is indexed by parameter number, so it holds Hi + 1 elements even in the variants whose lowest
// parameter is 1; there B[0] only fills the slot. For model 11, Options {1, 0} turns on the
// constant term and {0, 1} the general form, which adds a fifth parameter.
struct GradientCase {
  std::string Name;
  int Model;
  TVector Options;
  TVector B;
  std::vector<double> Doses;
};

class GradientMatchesFiniteDifference : public ::testing::TestWithParam<GradientCase> {
 protected:
  // Arithmetic flags stay raised until cleared, so without this a fault from an earlier test would
  // fail the check at the end of this one.
  void SetUp() override { ClearArithmeticFlags(); }
};

TEST_P(GradientMatchesFiniteDifference, AtPositiveDoses) {
  const GradientCase& Case = GetParam();
  ModelCatalogue Catalogue;
  Catalogue.ChooseModel(Case.Model, Case.Options);
  const int Lo = Catalogue.ModelParamLow();
  const int Hi = Catalogue.ModelParamHigh();
  // A case of the wrong length ends here, before the loops below index B up to Hi.
  ASSERT_EQ(static_cast<int>(Case.B.size()), Hi + 1);
  for (double X : Case.Doses) {
    SCOPED_TRACE("x = " + std::to_string(X));
    TVector D(Hi + 1, 0.0);
    const double Y = Catalogue.ModelValue(Case.B, X);
    Catalogue.ModelGradient(Case.B, D, X, Y);
    // Starting at Lo leaves D[0] unchecked in the variants without a constant term.
    for (int j = Lo; j <= Hi; ++j) {
      SCOPED_TRACE("parameter " + std::to_string(j));
      // The step grows with the parameter but never drops below 1e-6: C = 5 moves by 5e-6, while
      // 0.1 moves by 1e-6 and a parameter near zero still gets a usable step.
      const double H = 1e-6 * std::max(std::fabs(Case.B[j]), 1.0);
      TVector Up = Case.B, Down = Case.B;
      Up[j] += H;
      Down[j] -= H;
      // Dividing by the stored difference instead of 2 * H keeps the rounding of B + H and B - H
      // out of the quotient.
      const double Difference = (Catalogue.ModelValue(Up, X) - Catalogue.ModelValue(Down, X)) / (Up[j] - Down[j]);
      // The two values carry rounding of about 1e-16 * |Y|, which the division by a step near 1e-6
      // magnifies to about 1e-10 * |Y|. The tolerance therefore scales with Y as well as with the
      // derivative, and 1.0 keeps it from vanishing where both are small.
      EXPECT_NEAR(D[j], Difference, 1e-7 * std::max({std::fabs(Difference), std::fabs(Y), 1.0}));
    }
  }
  // Checked once after the loops, so it covers the values, the shifted values and the gradients at
  // every dose.
  EXPECT_FALSE(ArithmeticFaultRaised());
}

// All are positive and far above 1E-7, so no case here meets a zero-dose rule.
const std::vector<double> Doses = {0.5, 2.5, 7.0, 40.0};

INSTANTIATE_TEST_SUITE_P(
    EveryVariant, GradientMatchesFiniteDifference,
    ::testing::Values(
        GradientCase{"ExponentialWithConstant", 5, {1, 0}, {0.2, 1.5, 0.3}, Doses},
        GradientCase{"ExponentialWithoutConstant", 5, {0, 0}, {0, 1.5, 0.3}, Doses},
        GradientCase{"HillRising", 10, {0, 0}, {2.0, 3.0, 1.5}, Doses},
        GradientCase{"HillNegativeExponent", 10, {0, 0}, {2.0, 3.0, -0.8}, Doses},
        GradientCase{"Logistic", 11, {0, 0}, {0, 2.0, 0.8, 2.0}, Doses},
        GradientCase{"LogisticGeneral", 11, {0, 1}, {0, 2.0, 0.8, 2.0, 1.7}, Doses},
        GradientCase{"LogisticWithConstant", 11, {1, 0}, {0.1, 2.0, 0.8, 2.0}, Doses},
        GradientCase{"LogisticWithConstantGeneral", 11, {1, 1}, {0.1, 2.0, 0.8, 2.0, 1.7}, Doses},
        GradientCase{"LogisticFalling", 11, {1, 1}, {2.0, 0.1, -0.5, -1.0, 0.6}, Doses},
        GradientCase{"FourParameterRising", 13, {0, 0}, {0.1, 1.3, 5.0, 2.0}, Doses},
        GradientCase{"FourParameterFalling", 13, {0, 0}, {2.0, -1.2, 5.0, 0.1}, Doses},
        GradientCase{"FiveParameterRising", 14, {0, 0}, {0.1, 1.3, 5.0, 2.0, 0.7}, Doses},
        GradientCase{"FiveParameterFalling", 14, {0, 0}, {2.0, -1.2, 5.0, 0.1, 1.6}, Doses}),
    [](const ::testing::TestParamInfo<GradientCase>& Info) { return Info.param.Name; });

// The four- and five-parameter curves at zero dose: the value's test is |x| < 1E-7, the gradient's the
// signed x < 1E-7, so a negative dose of -1 gets the formula's value but the limit's gradient.
struct ZeroDoseCase {
  std::string Name;
  int Model;
  // The sign decides which asymptote is the limit at zero dose.
  double Slope;
  double X;
  // False only for the doses of -1, where the value comes from the formula; the expected gradient
  // is the limit's in every case.
  bool ValueIsLimit;
};

class LogisticZeroDose : public ::testing::TestWithParam<ZeroDoseCase> {};

TEST_P(LogisticZeroDose, ValueAndGradientFollowTheirOwnTests) {
  const ZeroDoseCase& Case = GetParam();
  ModelCatalogue Catalogue;
  Catalogue.ChooseModel(Case.Model, {0, 0, 0, 0, 0});
  const double A = 2.0, C = 10.0, D = 0.1;
  TVector B = {A, Case.Slope, C, D};
  if (Case.Model == 14) B.push_back(0.7);

  // As x goes to 0, (x/C)^slope goes to 0 for a positive slope, leaving A = 2.0, and grows without
  // bound for a negative one, leaving D = 0.1.
  const double Limit = Case.Slope > 0 ? A : D;
  if (Case.ValueIsLimit) {
    EXPECT_EQ(Catalogue.ModelValue(B, Case.X), Limit);
  } else {
    // Integral slope 2: (x/C)^2 = 0.01 also for x = -1.
    const double Expected = Case.Model == 13 ? D + (A - D) / 1.01 : D + (A - D) / std::pow(1.01, 0.7);
    EXPECT_CLOSE(Catalogue.ModelValue(B, Case.X), Expected, 1e-15);
  }

  // The filler 99 makes any element the gradient fails to write show up in the comparison of whole
  // vectors.
  TVector Gradient(B.size(), 99.0);
  Catalogue.ModelGradient(B, Gradient, Case.X, 0.0);
  TVector LimitVector(B.size(), 0.0);
  // At the limit the curve equals one asymptote, so its derivative by that parameter is 1 and by
  // all others, n included, 0. Index 0 is A and 3 is D.
  LimitVector[Case.Slope > 0 ? 0 : 3] = 1;
  EXPECT_EQ(Gradient, LimitVector);
}

INSTANTIATE_TEST_SUITE_P(
    Doses, LogisticZeroDose,
    ::testing::Values(ZeroDoseCase{"FourAtZeroRising", 13, 1.5, 0.0, true},
                      ZeroDoseCase{"FourAtZeroFalling", 13, -1.5, 0.0, true},
                      ZeroDoseCase{"FourJustBelowZero", 13, 1.5, -1e-8, true},
                      ZeroDoseCase{"FourJustAboveZero", 13, -1.5, 5e-8, true},
                      ZeroDoseCase{"FourAtMinusOne", 13, 2.0, -1.0, false},
                      ZeroDoseCase{"FiveAtZeroRising", 14, 1.5, 0.0, true},
                      ZeroDoseCase{"FiveAtZeroFalling", 14, -1.5, 0.0, true},
                      ZeroDoseCase{"FiveJustBelowZero", 14, -1.5, -1e-8, true},
                      ZeroDoseCase{"FiveAtMinusOne", 14, 2.0, -1.0, false}),
    [](const ::testing::TestParamInfo<ZeroDoseCase>& Info) { return Info.param.Name; });

// In ymax / (1 + (K/x)^n) a positive n sends the power to infinity and the value to 0, with all
// derivatives 0. A negative n sends the power to 0 and the value to ymax = 1.8, so only the
// derivative by ymax is 1.
TEST(HillZeroDose, ValueAndGradientTakeTheLimitOfTheExponentsSign) {
  ModelCatalogue Catalogue;
  Catalogue.ChooseModel(10, {0, 0, 0, 0, 0});
  TVector D(3, 99.0);

  EXPECT_EQ(Catalogue.ModelValue({1.8, 3.0, 2.0}, 0.0), 0.0);
  Catalogue.ModelGradient({1.8, 3.0, 2.0}, D, 0.0, 0.0);
  EXPECT_EQ(D, (TVector{0, 0, 0}));

  EXPECT_EQ(Catalogue.ModelValue({1.8, 3.0, -2.0}, 0.0), 1.8);
  Catalogue.ModelGradient({1.8, 3.0, -2.0}, D, 0.0, 1.8);
  EXPECT_EQ(D, (TVector{1, 0, 0}));
}

// The four-parameter curve's threshold of 1E-7 would turn this dose of 1e-9 into 0; the Hill curve
// must give about 3.3e-5.
TEST(HillZeroDose, OnlyExactZeroIsZeroDose) {
  ModelCatalogue Catalogue;
  Catalogue.ChooseModel(10, {0, 0, 0, 0, 0});
  // A tiny positive dose is on the curve, 1.8 / (1 + (3 / 1E-9)^0.5), not at the zero-dose limit 0.
  EXPECT_CLOSE(Catalogue.ModelValue({1.8, 3.0, 0.5}, 1e-9), 1.8 / (std::sqrt(3e9) + 1), 1e-13);
}

// The gradient call returns normally and the fault is read from the flags afterwards. They are
// cleared first so that the fault is this call's own, and last so that it does not reach a later
// test.
TEST(GradientFaults, FourParameterGradientAtNegativeInflectionDoseIsAnArithmeticFault) {
  ClearArithmeticFlags();
  ModelCatalogue Catalogue;
  Catalogue.ChooseModel(13, {0, 0, 0, 0, 0});
  TVector D(4, 0.0);
  Catalogue.ModelGradient({2.0, 1.5, -10.0, 0.1}, D, 5.0, 0.0);  // ln(x / C) of a negative number
  EXPECT_TRUE(ArithmeticFaultRaised());
  ClearArithmeticFlags();
}

// With K = 0 the value is still finite, 2 / (1 + 0) = 2, which is what the call passes in; only
// the derivative by K divides by zero.
TEST(GradientFaults, HillGradientWithZeroHalfDoseIsAnArithmeticFault) {
  ClearArithmeticFlags();
  ModelCatalogue Catalogue;
  Catalogue.ChooseModel(10, {0, 0, 0, 0, 0});
  TVector D(3, 0.0);
  Catalogue.ModelGradient({2.0, 0.0, 1.5}, D, 5.0, 2.0);  // r n / K with K = 0
  EXPECT_TRUE(ArithmeticFaultRaised());
  ClearArithmeticFlags();
}

TEST(LogisticValue, WithoutConstantTermNeverReadsA) {
  ModelCatalogue Catalogue;
  Catalogue.ChooseModel(11, {0, 0, 0, 0, 0});
  // 2 / (1 + e^(-0.8 * 2.5 + 2)) = 2 / 2 = 1, whatever B[0] holds.
  EXPECT_EQ(Catalogue.ModelValue({0.0, 2.0, 0.8, 2.0}, 2.5), 1.0);
  EXPECT_EQ(Catalogue.ModelValue({123.0, 2.0, 0.8, 2.0}, 2.5), 1.0);
  TVector D(4, 0.0);
  Catalogue.ModelGradient({123.0, 2.0, 0.8, 2.0}, D, 2.5, 0.0);
  // The exponent cancels to 0, so the derivative by the amplitude is 1 / (1 + 1).
  EXPECT_EQ(D[1], 0.5);
  EXPECT_EQ(D[3], -2.0 * 1.0 * 0.5 * 0.5);  // d e q w with A read as 0
}

}  // namespace
}  // namespace quorvel
