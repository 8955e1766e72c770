#include "assay/calcstats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assay/calculator.h"
#include "assay/engine.h"
#include "assay/statstext.h"
#include "models/modeltable.h"
#include "support/dnase.h"
#include "support/fitted.h"
#include "support/recorders.h"

namespace quorvel {
namespace {

using testing::RecordingMessages;
using testing::SetStandards;

// The straight line through x = 1..5, y = 0.21, 0.39, 0.62, 0.80, 1.01 (a = 0.003, b = 0.201, s^2 = 1.7E-4,
// nu = 3; every level recovered within 3 %, so the range is 1..5). The intervals below come from numpy and
// scipy: x = (y - a) / b, Vp = (g' Cov g + s^2) / b^2 with g = (1, x), x exp(-+t sqrt(Vp) / x).
class LineStats : public ::testing::Test {
 protected:
  void SetUp() override {
    SetStandards(W, {{1, 0.21}, {2, 0.39}, {3, 0.62}, {4, 0.80}, {5, 1.01}});
    ASSERT_TRUE(RunFit(W, Inputs, Messages));
    W.ViewState = 2;
    Stats = ComputeCurveStats(W, Inputs.XTransform, StatOptions{});
  }
  CalcStatColumns For(const std::string& Text) const { return CalculatorStats(W, Inputs, Stats, Text); }

  Workspace W;
  PanelInputs Inputs;
  RecordingMessages Messages;
  CurveStats Stats;
};

struct ResponseCase {
  const char* Text;
  const char* Interval;
  const char* Flags;
};

class LineResponses : public LineStats, public ::testing::WithParamInterface<ResponseCase> {};

TEST_P(LineResponses, GiveThePredictionIntervalAndTheFlags) {
  const ResponseCase& C = GetParam();
  EXPECT_EQ(For(C.Text), (CalcStatColumns{C.Interval, C.Flags}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineResponses,
    ::testing::Values(ResponseCase{"0.5", "2.254152 ~ 2.712299", ""},
                      ResponseCase{" 0.7\t", "3.246815 ~ 3.70353", ""},
                      ResponseCase{"1.5", "7.088676 ~ 7.825037", "高于定量上限"},
                      ResponseCase{"abc", "------", "无结果"},
                      ResponseCase{"", "------", "无结果"}));

TEST_F(LineStats, LowResponseIsBelowTheRange) { EXPECT_EQ(For("0.1").Flags, "低于定量下限"); }

TEST_F(LineStats, BackgroundIsSubtractedAsTheCalculatorDoes) {
  Inputs.SubtractBackground = true;
  Inputs.BackgroundText = "0.1";
  EXPECT_EQ(For("0.6"), (CalcStatColumns{"2.254152 ~ 2.712299", ""}));
  // The calculator's own result for the same entry is the interval's centre dose.
  EXPECT_EQ(Calculate(W, Inputs, "0.6").Result, "2.472637");
}

TEST_F(LineStats, ResponseWhoseTransformIsUndefinedHasNoResult) {
  Inputs.YTransform = 2;  // log10 of a response below 0
  EXPECT_EQ(For("-0.5"), (CalcStatColumns{"------", "无结果"}));
}

TEST_F(LineStats, RowsOfTheXFromYListOnly) {
  CalculateLine(W, Inputs, "0.5 x 1.5");
  const std::vector<CalcStatColumns> Rows = CalculatorStatsRows(W, Inputs);
  ASSERT_EQ(Rows.size(), 3u);
  EXPECT_EQ(Rows[0], For("0.5"));
  EXPECT_EQ(Rows[1], For("x"));
  EXPECT_EQ(Rows[2], For("1.5"));
  W.ViewState = 3;
  EXPECT_TRUE(CalculatorStatsRows(W, Inputs).empty());
}

TEST_F(LineStats, TheOutlierFlagsOfEachRowJoinItsOwn) {
  CalculateLine(W, Inputs, "0.5 1.5 abc 0.7");
  const std::vector<CalcStatColumns> Rows =
      CalculatorStatsRows(W, Inputs, Stats, {FlagReplicateOutlier | FlagHook, FlagHook, FlagHook});
  ASSERT_EQ(Rows.size(), 4u);
  EXPECT_EQ(Rows[0], (CalcStatColumns{"2.254152 ~ 2.712299", "重复孔离群值、钩状效应"}));
  EXPECT_EQ(Rows[1].Flags, "高于定量上限、钩状效应");
  EXPECT_EQ(Rows[2].Flags, "无结果、钩状效应");
  EXPECT_EQ(Rows[3], For("0.7"));  // beyond the list: none
  EXPECT_EQ(FlagTextChinese(FlagOutlier), "离群值");
  EXPECT_EQ(FlagKeys(FlagOutlier | FlagReplicateOutlier | FlagHook),
            (std::vector<std::string>{"outlier", "replicate-outlier", "hook"}));
}

TEST_F(LineStats, DilutionMultipliesTheInterval) {
  // numpy: 2.2541518499547193 and 2.7122985630128618, times 2.
  EXPECT_EQ(CalculatorStats(W, Inputs, Stats, "0.5", 2), (CalcStatColumns{"4.508304 ~ 5.424597", ""}));
  CalculateLine(W, Inputs, "0.5", 2);
  EXPECT_EQ(CalculatorStatsRows(W, Inputs), (std::vector<CalcStatColumns>{{"4.508304 ~ 5.424597", ""}}));
}

// The DNase standards under the window's four-parameter fit: D = 0.03117. A response just above it lies at a
// dose of about 1E-4 (C ((A - D) / (y - D) - 1)^(1/B)), far below the lowest standard, where the curve is so
// flat that the interval's upper end, x exp(t sqrt(Vp) / x), is beyond the double range.
TEST(CalcStats, IntervalThatCannotBeComputedIsDashesWithTheResponsesFlag) {
  Workspace W;
  PanelInputs Inputs;
  Inputs.ModelItem = 5;
  W.CurrentModel = ModelForItem(5);
  std::vector<std::pair<double, double>> Standards;
  for (const testing::DnaseWell& Well : testing::DnaseRun2()) Standards.emplace_back(Well.Dose, Well.Response);
  SetStandards(W, Standards);
  RecordingMessages Messages;
  ASSERT_TRUE(RunFit(W, Inputs, Messages));
  W.ViewState = 2;
  const CurveStats Stats = ComputeCurveStats(W, Inputs.XTransform, StatOptions{});
  const UnknownStat Unknown = EstimateConcentration(W, Inputs.XTransform, Stats, StatOptions{}, {0.0312});
  ASSERT_EQ(Unknown.Roots.size(), 1u);
  ASSERT_EQ(Unknown.Roots[0].Reason, StatReason::Fault);  // the case the columns must not word
  EXPECT_EQ(CalculatorStats(W, Inputs, Stats, "0.0312"), (CalcStatColumns{"------", "低于定量下限"}));
}

TEST(CalcStats, SplineSaysInWordsThatItHasNoInterval) {
  Workspace W;
  PanelInputs Inputs;
  Inputs.ModelItem = 9;
  W.CurrentModel = ModelForItem(9);
  SetStandards(W, {{1, 0.2}, {2, 0.5}, {3, 0.7}, {4, 0.8}});
  RecordingMessages Messages;
  ASSERT_TRUE(RunFit(W, Inputs, Messages));
  W.ViewState = 2;
  const CalcStatColumns Columns =
      CalculatorStats(W, Inputs, ComputeCurveStats(W, Inputs.XTransform, StatOptions{}), "0.6");
  EXPECT_EQ(Columns.Interval, ReasonTextChinese(StatReason::Spline));
  EXPECT_EQ(Columns.Interval.find("------"), std::string::npos);
}

TEST(CalcStats, TwoStandardsOfALineHaveNoDegreesOfFreedom) {
  Workspace W;
  PanelInputs Inputs;
  SetStandards(W, {{1, 0.2}, {2, 0.4}});
  RecordingMessages Messages;
  ASSERT_TRUE(RunFit(W, Inputs, Messages));
  W.ViewState = 2;
  const CalcStatColumns Columns =
      CalculatorStats(W, Inputs, ComputeCurveStats(W, Inputs.XTransform, StatOptions{}), "0.3");
  EXPECT_EQ(Columns.Interval, ReasonTextChinese(StatReason::FewPoints));
}

}  // namespace
}  // namespace quorvel
