/*
 * Checks the plain-text report of curve statistics and unknowns, above all that its columns line
 * up when Chinese and Latin text are mixed. No curve is fitted: LineStats and the rows in the
 * table test are filled in by hand, a test changes the fields it is about, and the text built from
 * them is searched whole or split by Lines and compared line by line. Widths are counted in
 * display cells, neither bytes nor characters.
 */
#include "assay/statstext.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/report_lines.h"

namespace quorvel {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

using testing::CellsBefore;
using testing::Lines;

// The last string has eleven characters, the ideographic comma included, which makes 22 cells.
TEST(TextCells, ChineseCharactersTakeTwoCells) {
  EXPECT_EQ(TextCells(""), 0);
  EXPECT_EQ(TextCells("CV(%)"), 5);
  EXPECT_EQ(TextCells("参数a"), 5);
  EXPECT_EQ(TextCells("低于定量下限、拟合病态"), 22);
}

// Ends are rounded to six decimals without trailing zeros, so 1E-7 becomes 0. One undefined or
// infinite end turns the whole interval into dashes, since half an interval says nothing.
TEST(IntervalText, CompactEndsOrDashes) {
  EXPECT_EQ(IntervalText(1, 2.5), "1 ~ 2.5");
  EXPECT_EQ(IntervalText(-0.1234567, 1E-7), "-0.123457 ~ 0");
  EXPECT_EQ(IntervalText(NaN, 2), "------");
  EXPECT_EQ(IntervalText(1, std::numeric_limits<double>::infinity()), "------");
}

// A filled-in result for the layout tests. The numbers need not agree with each other: the second
// level reuses L, so at dose 4 it keeps the first level's mean response and back-calculated dose
// beside a recovery of 132.5.
CurveStats LineStats() {
  CurveStats S;
  S.Model = 0;
  S.N = 6;
  S.P = 2;
  S.Nu = 4;
  S.T = 2.776;
  S.Rss = 0.128;
  S.S = 0.1789;
  S.RSquared = 0.998;
  S.WindowRatio = 0.997;
  S.Condition = 9.5;
  S.Params = {{"B[0]", "a", -0.02, 0.1665, -0.48, 0.44}, {"B[1]", "b", 2.02, 0.0428, 1.90, 2.14}};
  LevelStat L;
  L.Dose = 1;
  L.Wells = 2;
  L.MeanResponse = 1;
  L.Cv = 7.07;
  L.BackCalculated = 1;
  L.Recovery = 100;
  L.Edge = true;
  L.Accepted = true;
  S.Levels.push_back(L);
  L.Dose = 4;
  L.Recovery = 132.5;
  L.Accepted = false;
  L.Edge = false;
  L.Reason = StatReason::Recovery;
  S.Levels.push_back(L);
  S.HasRange = true;
  S.Lloq = 1;
  S.Uloq = 2;
  // The second point has no CV but a reason, so the section is also built with an undefined
  // profile value.
  S.Profile = {{1, 5.5, ""}, {2, NaN, StatReason::ZeroSlope}};
  return S;
}

TEST(StatsSection, FixedWidthColumnsWithTheLevelInTheHeadings) {
  StatOptions Options;
  // Differs from the default 95 %, so a heading with a fixed level would fail. The interval ends
  // are printed as stored, not recalculated for 90 %.
  Options.Level = 0.9;
  const std::vector<std::string> L = Lines(BuildStatsSection(LineStats(), Options));
  ASSERT_GT(L.size(), 10u);
  EXPECT_EQ(L[0], "统计分析");
  EXPECT_EQ(L[1], std::string(66, '='));
  // The parameter heading and rows fill 66 cells: name 10, then four numbers of 14.
  EXPECT_EQ(L[2].find("90%置信区间") != std::string::npos, true);
  EXPECT_EQ(TextCells(L[2]), 66);
  EXPECT_EQ(L[3], std::string(66, '-'));
  EXPECT_EQ(L[4], "a               -0.02000       0.16650      -0.48000       0.44000");
  EXPECT_EQ(TextCells(L[5]), 66);
  const std::string Text = BuildStatsSection(LineStats(), Options);
  EXPECT_NE(Text.find("定量下限 LLOQ"), std::string::npos);
  EXPECT_NE(Text.find("回收率超出范围"), std::string::npos);
  EXPECT_NE(Text.find("t (90%)"), std::string::npos);
  EXPECT_NE(Text.find("精密度曲线"), std::string::npos);
}

TEST(StatsSection, AnAnchorIsNotJudgedAndTheFootnoteSaysWhichLevelsAre) {
  const std::string Before = BuildStatsSection(LineStats(), {});
  // The match runs across the line break, which fixes both the \r\n ending and that the acceptance
  // line follows the footnote directly.
  EXPECT_NE(Before.find("* 最低和最高的非零水平.\r\n合格"), std::string::npos);
  CurveStats S = LineStats();
  LevelStat A = S.Levels.front();
  A.Dose = 0.25;
  A.Edge = A.Accepted = false;
  A.Anchor = true;
  A.Recovery = 160;
  A.Reason = StatReason::Anchor;
  // The anchor goes in front because its dose, 0.25, is the lowest. HasAnchors must be set as
  // well, as the section's own sign that anchors exist.
  S.Levels.insert(S.Levels.begin(), A);
  S.HasAnchors = true;
  const std::string Text = BuildStatsSection(S, {});
  EXPECT_NE(Text.find("160.00  不判定 (锚点, 参与拟合)\r\n"), std::string::npos);
  EXPECT_NE(Text.find("* 最低和最高的判定水平 (非零, 不是锚点).\r\n合格"), std::string::npos);
}

TEST(StatsSection, UndefinedValuesShowDashesAndWhy) {
  CurveStats S = LineStats();
  for (ParamStat& P : S.Params) P.Se = P.Lo = P.Hi = NaN;
  S.ParamReason = StatReason::FewPoints;
  S.HasRange = false;
  const std::vector<std::string> L = Lines(BuildStatsSection(S, {}));
  EXPECT_EQ(L[4], "a               -0.02000        ------        ------        ------");
  EXPECT_EQ(L[6], "说明: 自由度不足 (n - p < 1)");
  const std::string Text = BuildStatsSection(S, {});
  EXPECT_NE(Text.find("定量范围: 无"), std::string::npos);
}

TEST(StatsSection, ANoteOnGivenErrorsIsSaidWhereAReasonWouldBe) {
  CurveStats S = LineStats();
  S.ParamNote = StatNote::LogitLog;
  const std::vector<std::string> L = Lines(BuildStatsSection(S, {}));
  EXPECT_EQ(L[4], "a               -0.02000       0.16650      -0.48000       0.44000");
  EXPECT_EQ(L[6], "说明: 参数在 Logit-log 变换后的坐标中; 未计入 OD0 的不确定度");
  S.ParamReason = StatReason::FewPoints;  // a reason comes first
  EXPECT_EQ(Lines(BuildStatsSection(S, {}))[6], "说明: 自由度不足 (n - p < 1)");
  // ParamRemark makes the same choice between reason and note as the section does.
  EXPECT_EQ(ParamRemark(S), StatReason::FewPoints);
}

TEST(UnknownsTable, ColumnsLineUpUnderChineseHeadingsAndNames) {
  // This name is five characters but nine cells wide, so padding by characters or bytes would
  // shift its row against the S2 row.
  UnknownRow A{"标准样品1", {"A1", "A2"}, {}};
  A.Stat.Wells = 2;
  A.Stat.MeanResponse = 0.5;
  A.Stat.Cv = 3;
  A.Stat.Flags = FlagBelowRange;
  // In order: concentration, confidence ends, prediction ends and CV, then two empty texts.
  A.Stat.Roots = {{12.5, 10, 15, 8, 20, 9.25, "", ""}};
  UnknownRow B{"S2", {"B1"}, {}};
  B.Stat.Wells = 1;
  B.Stat.MeanResponse = 3;
  B.Stat.Flags = FlagNoResult;
  B.Stat.Reason = StatReason::NoRoot;
  const std::vector<std::string> L = Lines(BuildUnknownsTable({A, B}, {}));
  ASSERT_EQ(L.size(), 7u);
  const std::string& Heading = L[2];
  EXPECT_NE(Heading.find("95%置信区间"), std::string::npos);
  EXPECT_NE(Heading.find("95%预测区间"), std::string::npos);
  // Right-aligned columns: each ends where its heading ends.
  const int ConcentrationEnd = CellsBefore(Heading, "浓度") + 4;
  // The heading is two Chinese characters, 4 cells, and 12.5 is also 4 cells wide; the dashes in
  // the next row take 6. Each start plus its width must give the same right edge.
  EXPECT_EQ(CellsBefore(L[4], "12.5") + 4, ConcentrationEnd);
  EXPECT_EQ(CellsBefore(L[5], "------") + 6, ConcentrationEnd);
  // 95% takes 3 cells and the four Chinese characters 8, together 11.
  const int CiEnd = CellsBefore(Heading, "95%置信区间") + 11;
  EXPECT_EQ(CellsBefore(L[4], "10 ~ 15") + 7, CiEnd);
  EXPECT_NE(L[4].find("A1,A2"), std::string::npos);
  EXPECT_NE(L[4].find("低于定量下限"), std::string::npos);
  EXPECT_NE(L[5].find("无结果 (曲线上没有此反应值)"), std::string::npos);
}

}  // namespace
}  // namespace quorvel
