// The combination of independent assays against weights worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "assay/potency.h"
#include "support/expect_close.h"

namespace quorvel {
namespace {

// Three assays with symmetric intervals M -+ t se: se 0.05, 0.04, 0.10 with t 2.0, 2.1, 2.2 and 20, 15, 10
// degrees of freedom, so V = se^2 = 0.0025, 0.0016, 0.01 and w = 400, 625, 100.
std::vector<AssayLogPotency> ThreeAssays(double Assumed = 1) {
  const double M[] = {0.10, 0.05, 0.20}, Se[] = {0.05, 0.04, 0.10}, T[] = {2.0, 2.1, 2.2};
  const int Nu[] = {20, 15, 10};
  std::vector<AssayLogPotency> A;
  for (int I = 0; I < 3; ++I) A.push_back({"plate" + std::to_string(I + 1), M[I], M[I] - T[I] * Se[I],
                                           M[I] + T[I] * Se[I], T[I], Nu[I], Assumed});
  return A;
}

TEST(PotencyCombination, MatchesHandComputedWeights) {
  const Combination C = CombineAssays(ThreeAssays(250));
  ASSERT_TRUE(C.Reason.empty());
  ASSERT_EQ(C.Used.size(), 3u);
  EXPECT_CLOSE(C.Variances[0], 0.0025, 1e-12);
  EXPECT_CLOSE(C.Weights[0], 400, 1e-12);
  EXPECT_CLOSE(C.Weights[1], 625, 1e-12);
  EXPECT_CLOSE(C.Weights[2], 100, 1e-12);
  // Weighted: M = (400 * 0.10 + 625 * 0.05 + 100 * 0.20) / 1125 = 91.25 / 1125, variance 1 / 1125, t(45).
  const double Mw = 91.25 / 1125;
  EXPECT_CLOSE(C.Weighted.M, Mw, 1e-13);
  EXPECT_CLOSE(C.Weighted.Variance, 1.0 / 1125, 1e-13);
  EXPECT_EQ(C.Weighted.Nu, 45);
  EXPECT_CLOSE(C.Weighted.T, 2.0141033888808466, 1e-12);  // brentq on scipy.stats.t.sf (t.ppf of scipy 1.10 is 2E-9 off here)
  EXPECT_CLOSE(C.Weighted.Lo, Mw - 2.0141033888808466 / std::sqrt(1125.0), 1e-12);
  EXPECT_CLOSE(C.Weighted.R, std::exp(Mw), 1e-13);
  EXPECT_CLOSE(C.Weighted.Potency, 250 * std::exp(Mw), 1e-13);
  EXPECT_CLOSE(C.Weighted.PotencyHi, 250 * std::exp(Mw + 2.0141033888808466 / std::sqrt(1125.0)), 1e-12);
  // Homogeneity: chi^2 = sum w (M - Mw)^2 with 2 degrees of freedom, whose tail is exp(-chi^2 / 2).
  const double Chi = 400 * (0.10 - Mw) * (0.10 - Mw) + 625 * (0.05 - Mw) * (0.05 - Mw) + 100 * (0.20 - Mw) * (0.20 - Mw);
  EXPECT_CLOSE(C.ChiSquare, Chi, 1e-12);
  EXPECT_EQ(C.ChiDf, 2);
  EXPECT_CLOSE(C.ChiP, std::exp(-Chi / 2), 1e-12);
  EXPECT_TRUE(C.Homogeneous);
  // Unweighted: the mean 0.35 / 3, sum of squares 0.011666..., variance that / (3 * 2), t(2) in closed form
  // 0.95 / sqrt(2 * 0.975 * 0.025).
  const double Mu = 0.35 / 3;
  const double Ss = (0.10 - Mu) * (0.10 - Mu) + (0.05 - Mu) * (0.05 - Mu) + (0.20 - Mu) * (0.20 - Mu);
  EXPECT_CLOSE(C.Unweighted.M, Mu, 1e-13);
  EXPECT_CLOSE(C.Unweighted.Variance, Ss / 6, 1e-12);
  EXPECT_CLOSE(C.Unweighted.T, 0.95 / std::sqrt(2 * 0.975 * 0.025), 1e-12);
  EXPECT_EQ(C.Unweighted.Nu, 2);
  // Semi-weighted: s*^2 = Ss / 2 - (0.0025 + 0.0016 + 0.01) / 3, w' = 1 / (V + s*^2).
  const double SStar = Ss / 2 - 0.0141 / 3;
  EXPECT_CLOSE(C.SStar2, SStar, 1e-11);
  const double W1 = 1 / (0.0025 + SStar), W2 = 1 / (0.0016 + SStar), W3 = 1 / (0.01 + SStar);
  EXPECT_CLOSE(C.SemiWeights[1], W2, 1e-11);
  EXPECT_CLOSE(C.SemiWeighted.M, (W1 * 0.10 + W2 * 0.05 + W3 * 0.20) / (W1 + W2 + W3), 1e-11);
  EXPECT_CLOSE(C.SemiWeighted.Variance, 1 / (W1 + W2 + W3), 1e-11);
}

TEST(PotencyCombination, HeterogeneousAssaysFailTheChiSquare) {
  auto A = ThreeAssays();
  A[2].M = 0.6;
  A[2].Lo = 0.6 - 0.22;
  A[2].Hi = 0.6 + 0.22;
  const Combination C = CombineAssays(A);
  EXPECT_FALSE(C.Homogeneous);
  EXPECT_LT(C.ChiP, 0.05);
  EXPECT_GT(C.SStar2, 0);
}

TEST(PotencyCombination, AssaysWithoutIntervalAreLeftOutAndNamed) {
  auto A = ThreeAssays();
  A[1].Lo = A[1].Hi = PotencyNaN;  // g >= 1 in that assay
  const Combination C = CombineAssays(A);
  ASSERT_EQ(C.Used.size(), 2u);
  ASSERT_EQ(C.Left.size(), 1u);
  EXPECT_EQ(C.Left[0], "plate2");
  // Two assays: w = 400, 100.
  EXPECT_CLOSE(C.Weighted.M, (40 + 20) / 500.0, 1e-13);
  A[2].Lo = PotencyNaN;
  const Combination One = CombineAssays(A);
  EXPECT_EQ(One.Reason, PotencyReason::FewAssays);
  EXPECT_TRUE(std::isnan(One.Weighted.M));
}

TEST(PotencyCombination, DifferentAssumedPotenciesCombineLnPotency) {
  auto A = ThreeAssays();
  A[0].Assumed = 100;
  A[1].Assumed = 200;
  A[2].Assumed = 100;
  const Combination C = CombineAssays(A);
  EXPECT_FALSE(C.SameAssumed);
  const double Expected = (400 * (0.10 + std::log(100.0)) + 625 * (0.05 + std::log(200.0)) +
                           100 * (0.20 + std::log(100.0))) / 1125;
  EXPECT_CLOSE(C.Weighted.M, Expected, 1e-13);
  EXPECT_CLOSE(C.Weighted.Potency, std::exp(Expected), 1e-13);
  EXPECT_TRUE(std::isnan(C.Weighted.R));
  EXPECT_EQ(C.Weighted.Reason, PotencyReason::AssumedDiffer);
}

}  // namespace
}  // namespace quorvel
