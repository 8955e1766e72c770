// Least squares on a design matrix: the rank of overlapping indicator sets, estimable contrasts that do not
// depend on the solution taken, and the residual sum of squares.
#include <gtest/gtest.h>

#include <cmath>

#include "regress/designfit.h"
#include "support/expect_close.h"

namespace quorvel {
namespace {

// Two groups of three (y = 1, 2, 3 and 5, 6, 10) with an intercept beside both group indicators: rank 2, the
// group means fitted, RSS = 2 + 14 = 16 about the means 2 and 7.
TEST(DesignFit, OverlappingIndicatorsGiveTheRankAndTheGroupMeans) {
  const TVector Y = {1, 2, 3, 5, 6, 10};
  TMatrix X;
  AllocMatrix(X, 5, 2);
  for (int I = 0; I < 6; ++I) {
    X[static_cast<std::size_t>(I)][0] = 1;
    X[static_cast<std::size_t>(I)][I < 3 ? 1 : 2] = 1;
  }
  const DesignFit F = FitDesign(X, Y, 6, 3, true);
  ASSERT_EQ(F.Code, 0);
  EXPECT_EQ(F.Rank, 2);
  EXPECT_CLOSE(F.Rss, 16, 1e-13);
  // The estimable difference of the groups and its variance factor 1/3 + 1/3, whatever solution was taken.
  const TVector Contrast = {0, -1, 1};
  EXPECT_CLOSE(F.Coef[2] - F.Coef[1], 5, 1e-13);
  EXPECT_CLOSE(InverseForm(F, Contrast, Contrast), 2.0 / 3, 1e-12);
  // The first group's mean: intercept plus its indicator, variance factor 1/3.
  const TVector First = {1, 1, 0};
  EXPECT_CLOSE(F.Coef[0] + F.Coef[1], 2, 1e-13);
  EXPECT_CLOSE(InverseForm(F, First, First), 1.0 / 3, 1e-12);
}

// A straight line through (0, 1), (1, 3), (2, 4): slope 1.5, intercept 7/6, RSS 1/6; (X^T X)^-1 in closed form
// [[5/6, -1/2], [-1/2, 1/2]]; fewer rows than columns leave the rank at the rows.
TEST(DesignFit, FullRankLineAndAWideDesign) {
  const TVector Y = {1, 3, 4};
  TMatrix X = {{1, 0}, {1, 1}, {1, 2}};
  const DesignFit F = FitDesign(X, Y, 3, 2, true);
  EXPECT_EQ(F.Rank, 2);
  EXPECT_CLOSE(F.Coef[1], 1.5, 1e-14);
  EXPECT_CLOSE(F.Coef[0], 7.0 / 6, 1e-14);
  EXPECT_CLOSE(F.Rss, 1.0 / 6, 1e-13);
  EXPECT_CLOSE(F.Inverse[0][0], 5.0 / 6, 1e-13);
  EXPECT_CLOSE(F.Inverse[0][1], -0.5, 1e-13);
  EXPECT_CLOSE(F.Inverse[1][1], 0.5, 1e-13);
  TMatrix Wide = {{1, 0, 2}, {0, 1, 1}};
  const DesignFit W = FitDesign(Wide, {3, 4}, 2, 3, false);
  EXPECT_EQ(W.Rank, 2);
  EXPECT_NEAR(W.Rss, 0, 1e-24);
  EXPECT_TRUE(W.Inverse.empty());
}

}  // namespace
}  // namespace quorvel
