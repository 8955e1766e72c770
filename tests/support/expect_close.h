// Small assertions shared by the test suites.
#pragma once

#include <cmath>
#include <iomanip>
#include <gtest/gtest.h>

namespace quorvel::testing {

// |actual - expected| <= rel * max(|expected|, tiny); NaN equals NaN.
inline ::testing::AssertionResult IsClose(double actual, double expected, double rel, double tiny = 1e-300) {
  // NaN compares unequal even to itself, so a pair of NaNs must be accepted here; a single NaN
  // fails both comparisons below.
  if (std::isnan(actual) && std::isnan(expected)) return ::testing::AssertionSuccess();
  // Equal infinities must pass here, because their difference is NaN.
  if (actual == expected) return ::testing::AssertionSuccess();
  // Expected 100 with rel 1e-6 allows 1e-4; expected 0 allows only rel * tiny, practically an
  // exact match.
  const double scale = std::fmax(std::fabs(expected), tiny);
  if (std::fabs(actual - expected) <= rel * scale) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "actual " << std::hexfloat << actual << " (" << std::defaultfloat
                                       << std::setprecision(17) << actual << ") differs from expected "
                                       << expected << " by more than relative " << rel;
}

}  // namespace quorvel::testing

#define EXPECT_CLOSE(actual, expected, rel) EXPECT_TRUE(::quorvel::testing::IsClose((actual), (expected), (rel)))
// Unlike EXPECT_CLOSE, a failure returns from the calling function, which must therefore return
// void.
#define ASSERT_CLOSE(actual, expected, rel) ASSERT_TRUE(::quorvel::testing::IsClose((actual), (expected), (rel)))
