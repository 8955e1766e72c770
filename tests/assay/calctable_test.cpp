/*
 * Checks how the calculator's stored entries become a table, and how that table becomes
 * tab-separated text with CR LF line ends. The fixture fits a line and stores two entries, so
 * CalculatorTable works on a workspace filled the way the calculator fills it. The view state
 * decides the table's shape: the dilution column and the optional statistics appear for X from Y
 * alone.
 */
#include "assay/calctable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assay/calculator.h"
#include "assay/engine.h"
#include "support/fitted.h"
#include "support/recorders.h"

namespace quorvel {
namespace {

using Texts = std::vector<std::string>;

// The straight line through x = 1..5, y = 0.21, 0.39, 0.62, 0.80, 1.01: x = (y - 0.003) / 0.201; the
// prediction interval at y = 0.5 from numpy, 2.2541518499547193 .. 2.7122985630128618 (times 2 below).
class Table : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::SetStandards(W, {{1, 0.21}, {2, 0.39}, {3, 0.62}, {4, 0.80}, {5, 1.01}});
    testing::RecordingMessages Messages;
    ASSERT_TRUE(RunFit(W, Inputs, Messages));
    W.ViewState = 2;
    // The fit and the view state must come first, since CalculateLine computes the rows against
    // them as it stores the entries.
    CalculateLine(W, Inputs, "0.5", 2);
    CalculateLine(W, Inputs, "abc");
  }
  Workspace W;
  PanelInputs Inputs;
};

TEST_F(Table, XFromYEndsWithTheDilution) {
  const CalcTable T = CalculatorTable(W, Inputs, "Y值", "X值", false);
  EXPECT_EQ(T.Captions, (Texts{"Y值", "X值", "稀释倍数"}));
  ASSERT_EQ(T.Rows.size(), 2u);
  EXPECT_EQ(T.Rows[0], (Texts{"0.5", "4.945274", "2"}));  // 2.472636815920399 x 2
  EXPECT_EQ(T.Rows[1], (Texts{"abc", "------", "1"}));
  EXPECT_EQ(CalcTableText(T), "Y值\tX值\t稀释倍数\r\n0.5\t4.945274\t2\r\nabc\t------\t1\r\n");
}

TEST_F(Table, StatisticsFollowTheResult) {
  const CalcTable T = CalculatorTable(W, Inputs, "Y值", "X值", true);
  EXPECT_EQ(T.Captions, (Texts{"Y值", "X值", "95%预测区间", "标记", "稀释倍数"}));
  EXPECT_EQ(CalcTableText(T),
            "Y值\tX值\t95%预测区间\t标记\t稀释倍数\r\n"
            "0.5\t4.945274\t4.508304 ~ 5.424597\t\t2\r\n"
            "abc\t------\t------\t无结果\t1\r\n");
}

TEST_F(Table, YFromXKeepsItsTwoColumnsWithOrWithoutStatistics) {
  W.ViewState = 3;
  // Without the rebuild the rows would still be those of the X from Y view. The dilution of 5
  // passed next leaves 0.405 as it is, because doses are typed here, not computed.
  RebuildCalculator(W, Inputs);
  CalculateLine(W, Inputs, "2", 5);
  for (bool Stats : {false, true}) {
    const CalcTable T = CalculatorTable(W, Inputs, "X值", "Y值", Stats);
    EXPECT_EQ(CalcTableText(T), "X值\tY值\r\n2\t0.405\r\n");  // 0.003 + 0.201 x 2
  }
}

TEST(CalcTableText, AnEmptyListIsItsCaptionLine) {
  EXPECT_EQ(CalcTableText(CalcTable{{"X值", "Y值"}, {}}), "X值\tY值\r\n");
}

TEST(DilutionText, ReadsBackAsTheSameNumber) {
  // 1/3 has no finite decimal form, so the round trip is held to a relative 1E-14 instead of
  // equality.
  for (double D : {1.0, 2.5, 1000.0, 1.0 / 3, 1E-7, 2E20}) {
    double Back = 0;
    ASSERT_TRUE(ParseDilution(DilutionText(D), Back)) << DilutionText(D);
    EXPECT_NEAR(Back, D, D * 1E-14) << DilutionText(D);
  }
  EXPECT_EQ(DilutionText(10), "10");
  EXPECT_EQ(DilutionText(2.5), "2.5");
}

}  // namespace
}  // namespace quorvel
