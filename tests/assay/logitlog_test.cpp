/*
 * Checks the logit-log fit from the standards put in to the line left in the workspace. The
 * zero-dose responses are averaged into ZeroDoseMean, and the other standards are replaced in
 * place by log10 of the dose and ln(p / (1 - p)), with p = response / ZeroDoseMean. StdX, StdY and
 * StdCount are thus outputs as well as inputs, and FitParams starts with the intercept and slope
 * of the line through the kept points. Input that allows no line ends in an ArithmeticFault,
 * preceded by a message when zero-dose standards are absent or average 0.
 */
#include "assay/logitlog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "numeric/fpguard.h"
#include "support/expect_close.h"
#include "support/fitted.h"
#include "support/recorders.h"

namespace quorvel {
namespace {

using testing::RecordingMessages;
using testing::SetStandards;

constexpr const char* NoZeroDose = "必须有一个或几个X值为0的点, 该点的Y值为最大, 才能进行Logit-ln直线回归";
// The test is on the mean: responses 0.5 and -0.5 bring this message although neither is 0.
constexpr const char* ZeroMean = "X值为0的点, 其Y值不能为0";

TEST(FitLogitLog, WorkedExampleGivesTheLineOfTheKeptStandards) {
  Workspace W;
  SetStandards(W, {{0, 2.0}, {0, 2.2}, {1, 1.5}, {10, 0.5}});
  RecordingMessages Messages;
  ClearArithmeticFlags();
  EXPECT_FALSE(FitLogitLog(W, Messages));
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_CLOSE(W.ZeroDoseMean, 2.1, 1e-15);
  ASSERT_EQ(W.StdCount, 2);
  EXPECT_EQ(W.StdX[1], 0);
  EXPECT_CLOSE(W.StdX[2], 1, 1e-15);
  // With p = 1.5 / 2.1, the ratio p / (1 - p) reduces to 1.5 / (2.1 - 1.5) = 2.5; the response 0.5
  // gives 0.5 / 1.6 in the same way.
  EXPECT_CLOSE(W.StdY[1], std::log(2.5), 1e-14);        // 0.916291
  EXPECT_CLOSE(W.StdY[2], std::log(0.5 / 1.6), 1e-14);  // -1.163151
  ASSERT_EQ(W.FitParams.size(), 4u);
  // Doses 1 and 10 lie one apart in log10, so the slope is -1.163151 - 0.916291 = -2.079442, and
  // the intercept is the logit at dose 1, where x is 0.
  EXPECT_NEAR(W.FitParams[1], -2.079442, 5e-7);
  EXPECT_NEAR(W.FitParams[0], 0.916291, 5e-7);
  EXPECT_EQ(W.FitParams[2], 0);
  EXPECT_EQ(W.FitParams[3], 0);
}

TEST(FitLogitLog, ZeroDoseStandardsMayStandAnywhereAndKeptOnesKeepTheirOrder) {
  Workspace W;
  SetStandards(W, {{10, 0.5}, {0, 2.0}, {1, 1.5}, {0, 2.2}});
  RecordingMessages Messages;
  FitLogitLog(W, Messages);
  ASSERT_EQ(W.StdCount, 2);
  EXPECT_CLOSE(W.StdX[1], 1, 1e-15);
  EXPECT_EQ(W.StdX[2], 0);
  EXPECT_CLOSE(W.FitParams[1], std::log((0.5 / 1.6) / 2.5), 1e-12);
}

TEST(FitLogitLog, DosesWithinTenToTheMinusSevenOfZeroAreZeroDose) {
  Workspace W;
  SetStandards(W, {{5E-8, 2.0}, {2E-7, 1.0}, {1, 0.5}});
  RecordingMessages Messages;
  FitLogitLog(W, Messages);
  // Only 5E-8 counts as zero dose; with 2E-7 included the mean would be 1.5.
  EXPECT_EQ(W.ZeroDoseMean, 2.0);
  ASSERT_EQ(W.StdCount, 2);
  EXPECT_NEAR(W.StdX[1], -6.69897, 5e-6);
  EXPECT_EQ(W.StdY[1], 0);  // p = 1/2
}

struct FailureCase {
  const char* Name;
  std::vector<std::pair<double, double>> Standards;
  const char* Message;  // shown before the fault, or null
  friend void PrintTo(const FailureCase& C, std::ostream* Os) { *Os << C.Name; }
};

class FitLogitLogFails : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FitLogitLogFails, WithAtMostOneMessageThenAnArithmeticFault) {
  Workspace W;
  SetStandards(W, GetParam().Standards);
  RecordingMessages Messages;
  ClearArithmeticFlags();
  EXPECT_THROW(FitLogitLog(W, Messages), ArithmeticFault);
  // Keeps flags raised by the failed fit from reaching later tests.
  ClearArithmeticFlags();
  if (GetParam().Message == nullptr) {
    EXPECT_TRUE(Messages.Shown.empty());
  } else {
    ASSERT_EQ(Messages.Shown.size(), 1u);
    EXPECT_EQ(Messages.Shown[0].Caption, "错误");
    EXPECT_EQ(Messages.Shown[0].Text, GetParam().Message);
  }
}

// Most cases without a message break the arithmetic of the transform: ln of 2.5 / (2.0 - 2.5) =
// -5, division by 2.0 - 2.0, ln 0, log10 of -1, or 1E308 + 1E308 beyond the largest double. A
// single kept standard has no spread in x to give a slope.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitLogitLogFails,
    ::testing::Values(FailureCase{"NoZeroDose", {{1, 1.5}, {10, 0.5}}, NoZeroDose},
                      FailureCase{"ZeroDoseMeanZero", {{0, 0.5}, {0, -0.5}, {1, 0.2}, {10, 0.1}}, ZeroMean},
                      FailureCase{"ZeroDoseMeanZeroNothingKept", {{0, 0}, {0, 0}}, ZeroMean},
                      FailureCase{"EveryStandardAtZeroDose", {{0, 2.0}, {0, 2.2}}, nullptr},
                      FailureCase{"ResponseAboveZeroDoseMean", {{0, 2.0}, {1, 2.5}, {10, 0.5}}, nullptr},
                      FailureCase{"ResponseEqualToZeroDoseMean", {{0, 2.0}, {1, 2.0}, {10, 0.5}}, nullptr},
                      FailureCase{"ResponseZero", {{0, 2.0}, {1, 0.0}, {10, 0.5}}, nullptr},
                      FailureCase{"NegativeResponse", {{0, 2.0}, {1, -0.1}, {10, 0.5}}, nullptr},
                      FailureCase{"NegativeDose", {{0, 2.0}, {-1, 1.0}, {10, 0.5}}, nullptr},
                      FailureCase{"OneKeptStandard", {{0, 2.0}, {0, 2.2}, {1, 1.5}}, nullptr},
                      // Three kept standards at dose 2 leave a slope denominator of -5.6E-17, not 0.
                      FailureCase{"AllKeptDosesEqual", {{0, 2.0}, {2, 1.0}, {2, 1.2}, {2, 0.8}}, nullptr},
                      FailureCase{"HugeResponses", {{0, 1E308}, {0, 1E308}, {1, 1.0}, {2, 0.5}}, nullptr}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace quorvel
