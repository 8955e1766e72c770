// The spline through a full sheet: 127 distinct doses give a system of 504 unknowns, solved with the
// row exchanges and the banded elimination.
#include "assay/spline.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/fitted.h"

namespace quorvel {
namespace {

// The natural cubic spline through points on a straight line is that line: every cubic has c3 = c2 = 0.
TEST(BuildSpline, FullSheetOfCollinearStandardsGivesTheirLine) {
  std::vector<std::pair<double, double>> Standards;
  for (int Dose = 0; Dose < 127; ++Dose) Standards.emplace_back(Dose, 0.5 + 0.25 * Dose);
  Workspace W;
  testing::SetStandards(W, Standards);
  ASSERT_TRUE(BuildSpline(W));
  ASSERT_EQ(W.SplineNodes.size(), 127u);
  for (double X : {-3.0, 0.0, 0.5, 17.25, 63.5, 100.75, 126.0, 140.0}) EXPECT_NEAR(SplineValue(W, X), 0.5 + 0.25 * X, 1E-9);
  double Y = 0;
  ASSERT_TRUE(InvertSpline(W, 0.5 + 0.25 * 42.3, Y));
  EXPECT_NEAR(Y, 42.3, 1E-7);
}

}  // namespace
}  // namespace quorvel
