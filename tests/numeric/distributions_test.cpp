#include "numeric/distributions.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "numeric/fpguard.h"
#include "support/expect_close.h"

namespace quorvel {
namespace {

// Expected: bisection to adjacent doubles on the finite series of P(|T| <= t) for integer nu (Abramowitz and
// Stegun 26.7.3-4), computed by hand in Python; scipy's t.ppf agrees to 4E-11 (its own accuracy), and for
// nu = 1 and 2 the closed forms tan(pi (p - 1/2)) and (2p - 1) / sqrt(2p(1 - p)) agree to 1E-15.
struct QuantileCase {
  int Nu;
  double P, Expected;
};

class StudentQuantileMatches : public ::testing::TestWithParam<QuantileCase> {};

TEST_P(StudentQuantileMatches, TheSeries) {
  const QuantileCase& C = GetParam();
  EXPECT_CLOSE(StudentQuantile(C.Nu, C.P), C.Expected, 1e-12);
  EXPECT_FALSE(ArithmeticFaultRaised());
}

INSTANTIATE_TEST_SUITE_P(
    Table, StudentQuantileMatches,
    ::testing::Values(QuantileCase{1, 0.975, 12.706204736174676}, QuantileCase{2, 0.975, 4.302652729749459},
                      QuantileCase{3, 0.975, 3.1824463052837064}, QuantileCase{4, 0.995, 4.604094871349982},
                      QuantileCase{7, 0.9, 1.414923927650508}, QuantileCase{12, 0.975, 2.1788128296672262},
                      QuantileCase{30, 0.975, 2.0422724563012418}, QuantileCase{100, 0.975, 1.9839715185235463},
                      QuantileCase{1000, 0.975, 1.9623390808263812}, QuantileCase{5, 0.6, 0.2671808657041449},
                      QuantileCase{3, 0.025, -3.1824463052837064}, QuantileCase{1, 0.9999, 3183.098757117954}));

TEST(StudentQuantile, OutsideItsDomainIsNaN) {
  EXPECT_TRUE(std::isnan(StudentQuantile(0, 0.975)));
  EXPECT_TRUE(std::isnan(StudentQuantile(3, 1)));
  EXPECT_TRUE(std::isnan(StudentQuantile(3, 0)));
}

// Tail probabilities: closed forms where they exist (the Cauchy's t(1), the chi-square with 2 degrees of
// freedom exp(-x/2), F(1, 1) = 1 - (2/pi) atan(sqrt f), I_x(2, 3) a polynomial), the rest from scipy 1.10
// (stats.t.sf, stats.f.sf, stats.chi2.sf, special.betainc) run by hand.
TEST(Distributions, TailProbabilities) {
  EXPECT_CLOSE(StudentTwoSidedP(1, 1.0), 0.5, 1e-13);
  EXPECT_CLOSE(StudentTwoSidedP(5, 2.571), 0.049974634683851375, 1e-11);
  EXPECT_CLOSE(StudentTwoSidedP(12, -0.3), 0.7693104740882523, 1e-11);
  EXPECT_CLOSE(StudentTwoSidedP(30, 4.5), 9.519359392112457e-05, 1e-10);
  EXPECT_CLOSE(StudentTwoSidedP(2.5, 1.7), 0.20561221715988381, 1e-11);

  EXPECT_CLOSE(FisherUpperTail(1, 12, 4.75), 0.049943034267968235, 1e-11);
  EXPECT_CLOSE(FisherUpperTail(3, 20, 0.5), 0.6865186128364029, 1e-11);
  EXPECT_CLOSE(FisherUpperTail(2, 7, 19.3), 0.00141731437101839, 1e-11);
  EXPECT_CLOSE(FisherUpperTail(10, 3, 1.0), 0.5676627969783029, 1e-11);
  EXPECT_CLOSE(FisherUpperTail(1, 1, 1000.0), 1 - 2 / std::numbers::pi * std::atan(std::sqrt(1000.0)), 1e-12);
  EXPECT_CLOSE(FisherUpperTail(4, 40, 2.606), 0.04999831982945829, 1e-11);

  EXPECT_CLOSE(ChiSquareUpperTail(1, 3.841458820694124), 0.05, 1e-12);
  EXPECT_CLOSE(ChiSquareUpperTail(5, 1.0), 0.9625657732472964, 1e-12);
  EXPECT_CLOSE(ChiSquareUpperTail(9, 25.0), 0.002971180485917624, 1e-11);
  EXPECT_CLOSE(ChiSquareUpperTail(2, 0.1), std::exp(-0.05), 1e-13);
  EXPECT_CLOSE(ChiSquareUpperTail(30, 30.0), 0.4656537089440098, 1e-11);
  EXPECT_CLOSE(ChiSquareUpperTail(100, 150.0), 0.0009039320423540184, 1e-10);

  EXPECT_CLOSE(RegularizedBeta(0.5, 0.5, 0.3), 2 / std::numbers::pi * std::asin(std::sqrt(0.3)), 1e-13);
  EXPECT_CLOSE(RegularizedBeta(2, 3, 0.4), 0.5248, 1e-13);
  EXPECT_CLOSE(RegularizedBeta(10, 20, 0.35), 0.592386663663905, 1e-11);
  EXPECT_CLOSE(LogGamma(0.1), 2.2527126517342055, 1e-14);
  EXPECT_CLOSE(LogGamma(0.5), 0.5 * std::log(std::numbers::pi), 1e-14);
  EXPECT_CLOSE(LogGamma(10), std::log(362880.0), 1e-14);
  EXPECT_CLOSE(LogGamma(171.3), 708.114947038997, 1e-14);
  EXPECT_FALSE(ArithmeticFaultRaised());
}

TEST(Distributions, EdgesAndDomains) {
  EXPECT_EQ(FisherUpperTail(2, 5, 0), 1);
  EXPECT_EQ(FisherUpperTail(2, 5, -3), 1);
  EXPECT_EQ(FisherUpperTail(2, 5, INFINITY), 0);
  EXPECT_EQ(ChiSquareUpperTail(3, 0), 1);
  EXPECT_EQ(StudentTwoSidedP(4, 0), 1);
  EXPECT_TRUE(std::isnan(FisherUpperTail(0, 5, 1)));
  EXPECT_TRUE(std::isnan(FisherUpperTail(2, 5, NAN)));
  EXPECT_TRUE(std::isnan(ChiSquareUpperTail(-1, 2)));
  EXPECT_TRUE(std::isnan(StudentTwoSidedP(0, 2)));
  EXPECT_TRUE(std::isnan(RegularizedBeta(1, 1, 1.5)));
  EXPECT_TRUE(std::isnan(LogGamma(0)));
  EXPECT_FALSE(ArithmeticFaultRaised());
}

}  // namespace
}  // namespace quorvel
