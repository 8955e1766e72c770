// The report's sections for the verdict, the model comparison and the outliers: the evidence each must show
// (rule, counts, limits, every reason), "------" for what is undefined, CR LF lines and aligned columns.
#include "assay/acceptancetext.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assay/statstext.h"
#include "models/modeltable.h"
#include "support/report_lines.h"

namespace quorvel {
namespace {

using testing::CellsBefore;
using testing::Lines;

// Stands for an undefined recovery, CV or residual sum. NaN compares unequal even to itself, so
// these tests look for the printed dashes and reasons instead of comparing the number.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Compares whole lines, leading blanks included, so a change in indentation, spacing or
// punctuation fails the test as surely as a wrong count.
bool HasLine(const std::vector<std::string>& Lines, const std::string& Line) {
  for (const std::string& L : Lines)
    if (L == Line) return true;
  return false;
}

// The line that starts with Prefix; empty when none.
std::string LineStarting(const std::vector<std::string>& Lines, const std::string& Prefix) {
  // The first match wins. Several tables in one section can start a row with the same text, so a
  // prefix must be long enough to pick the intended table. Since no match gives an empty string,
  // an EXPECT_NE against npos on the result also proves that the row exists.
  for (const std::string& L : Lines)
    if (L.rfind(Prefix, 0) == 0) return L;
  return "";
}

// Seven judged levels (the top one an anchor), one failing; QCs failing 2/3 and a level's half.
RunVerdict RejectedRun(const AcceptanceRules& Rules) {
  std::vector<StandardLevel> Levels;
  double Dose = 0.7;
  // Doses double from 0.7 to 89.6. Only K == 7 is an anchor, so the judged range ends at 44.8 and
  // not at 89.6.
  for (int K = 0; K < 8; ++K, Dose *= 2) Levels.push_back({Dose, 2, 100, 5, K == 7, ""});
  // Level 5.6 misses the inner limit of 20 by its number, while level 11.2 below fails because it
  // has none. That leaves 5 of 7 accepted: about 71 %, under 3/4, and also under six levels, so
  // both reasons about the standards appear.
  Levels[3].Recovery = 130;
  Levels[4].Recovery = NaN;
  Levels[4].Reason = StatReason::NoRoot;
  // E1 is at 79.99 %, E3 at 43 % and E4 at 172 %, so 3 of 6 pass and MQC has 0 of 2. E6 has no
  // sample name and is therefore grouped under its nominal 0.7; as that is the lowest standard it
  // takes the edge limit, and its 85.7 % passes with an asterisk.
  const std::vector<QcWell> Qcs{{"E1", "LQC", 2.9, 2.3197, ""}, {"E2", "LQC", 2.9, 3.0, ""},
                                {"E3", "MQC", 11.6, 5, ""},     {"E4", "MQC", 11.6, 20, ""},
                                {"E5", "HQC", 70, 70, ""},      {"E6", "", 0.7, 0.6, ""}};
  return JudgeRun(Levels, Qcs, Rules);
}

TEST(AcceptanceSection, RejectedRunShowsEveryReasonWithItsCounts) {
  // The same rules go to the judging and to the text. The section prints its limits from the rules
  // it is given, so a different object there would describe limits that were not applied.
  const AcceptanceRules Rules;
  const std::vector<std::string> L = Lines(BuildAcceptanceSection(RejectedRun(Rules), Rules));
  EXPECT_EQ(L[0], "运行判定");
  EXPECT_TRUE(HasLine(L, "结论: 拒绝"));
  // Standards: 5 of 7, below 3/4 and below six.
  EXPECT_TRUE(HasLine(L, "  原因: 合格的标准品水平不足 3/4 (7 个中 5 个)"));
  EXPECT_TRUE(HasLine(L, "  原因: 合格的标准品水平少于 6 个 (7 个中 5 个)"));
  EXPECT_TRUE(HasLine(L, "  原因: 合格的质控孔不足 2/3 (6 个中 3 个)"));
  EXPECT_TRUE(HasLine(L, "  原因: 质控水平 MQC 合格的孔不足 1/2 (2 个中 0 个)"));
  EXPECT_TRUE(HasLine(L, "7 个判定水平中 5 个合格: 不通过"));
  // The levels come in ascending nominal, 0.7, 2.9, 11.6, 70, not in the order of the wells, where
  // the 0.7 well is last.
  EXPECT_TRUE(HasLine(L, "6 个质控孔中 3 个合格; 0.7 1/1, LQC 1/2, MQC 0/2, HQC 1/1: 不通过"));
  EXPECT_TRUE(HasLine(L, "规则: 判定的水平中至少 3/4 合格, 且至少 6 个水平合格, 包括最低和最高的判定水平"));
  EXPECT_TRUE(HasLine(L, "合格: |回收率 - 100| <= 20 (* 标示浓度等于最低或最高标准品浓度: 25)"));

  // The undefined level: dashes and the reason; the anchor: not judged, and why.
  const std::string Undefined = LineStarting(L, "     11.2000");
  EXPECT_NE(Undefined.find("------"), std::string::npos);
  EXPECT_NE(Undefined.find("不合格 (" + ReasonTextChinese(StatReason::NoRoot) + ")"), std::string::npos);
  EXPECT_NE(LineStarting(L, "     89.6000").find("不判定 (锚点: 参与拟合, 不判定)"), std::string::npos);

  // Columns: each verdict under its heading, whatever the Chinese around it.
  const std::string QcHeading = LineStarting(L, "样品");
  const std::string E1 = LineStarting(L, "LQC         E1");
  // An unnamed sample leaves its 12-cell column blank, so the row is found by 12 spaces and then
  // the well.
  const std::string E6 = LineStarting(L, "            E6");
  EXPECT_EQ(CellsBefore(E1, "不合格"), CellsBefore(QcHeading, "判定"));
  EXPECT_EQ(CellsBefore(E6, "合格*"), CellsBefore(QcHeading, "判定"));
  // Checks the right edge of a right-aligned number. The heading takes 9 cells, three Chinese
  // characters of two cells and three ASCII ones, so the end of 79.99 must lie 9 cells after the
  // heading's start.
  EXPECT_EQ(TextCells(E1.substr(0, E1.find("79.99") + 5)), CellsBefore(QcHeading, "回收率(%)") + 9);
  const std::string LevelHeading = LineStarting(L, "        浓度");
  EXPECT_EQ(CellsBefore(LineStarting(L, "      0.7000"), "合格*"), CellsBefore(LevelHeading, "判定"));
  // The emptiness test must come first, because back() on an empty string is undefined.
  for (const std::string& Line : L) EXPECT_TRUE(Line.empty() || Line.back() != ' ') << Line;
}

TEST(AcceptanceSection, AcceptedRunHasNoReasonAndStatesItsOwnLimits) {
  std::vector<StandardLevel> Levels;
  // Six levels are exactly the minimum count. Each has one well and thus a NaN CV, which must not
  // fail the level, or the run could not be accepted.
  for (double Dose : {1, 2, 4, 8, 16, 32}) Levels.push_back({Dose, 1, 101, NaN, false, ""});
  const AcceptanceRules Rules = RulesFor(Guideline::Chromatography);
  const RunVerdict V = JudgeRun(Levels, {{"E1", "LQC", 3, 3.1, ""}, {"E2", "LQC", 3, 2.9, ""}}, Rules);
  ASSERT_TRUE(V.Accepted);
  const std::vector<std::string> L = Lines(BuildAcceptanceSection(V, Rules));
  EXPECT_TRUE(HasLine(L, "结论: 接受"));
  EXPECT_EQ(LineStarting(L, "  原因"), "");
  EXPECT_TRUE(HasLine(L, "合格: |回收率 - 100| <= 15 且 CV <= 15 (* 两端: 20, 20); 锚点和零浓度不判定"));
  EXPECT_TRUE(HasLine(L, "合格: |回收率 - 100| <= 15 (* 标示浓度等于最低或最高标准品浓度: 20)"));
  EXPECT_TRUE(HasLine(L, "2 个质控孔中 2 个合格; LQC 2/2: 通过"));
  // A single well has no CV: the column stays blank rather than showing dashes.
  EXPECT_EQ(LineStarting(L, "      1.0000").find("------"), std::string::npos);
}

// Every reason has its own key and its own words: two modules sharing a key would word one of them wrongly.
TEST(QualityReasons, EachKeyHasItsOwnChineseText) {
  // The list is kept by hand, so a new reason is covered only once it is added here. FewDegrees,
  // FewLevels and NoReplicates exist in both CompareReason and OutlierReason, and their strings
  // must differ.
  const std::vector<std::string> Keys{
      AcceptReason::Anchor,         AcceptReason::NoNominal,     AcceptReason::NoConcentration,
      CompareReason::NotConverged,  CompareReason::NotNested,    CompareReason::DifferentData,
      CompareReason::FewDegrees,    CompareReason::ZeroRss,      CompareReason::AiccPoints,
      CompareReason::NoReplicates,  CompareReason::FewLevels,    CompareReason::ZeroPureError,
      OutlierReason::FewDegrees,    OutlierReason::Leverage,     OutlierReason::NoScatter,
      OutlierReason::FewWells,      OutlierReason::NoSpread,     OutlierReason::FewLevels,
      OutlierReason::NotIncreasing, OutlierReason::NoReplicates, RefitReason::NothingFlagged,
      RefitReason::TooFew,          RefitReason::Failed,         StatReason::Spline,
      StatReason::FewPoints,        StatReason::IllConditioned,  StatReason::NoRoot,
      StatReason::Recovery,         StatReason::HighCv,          StatReason::ZeroDose};
  for (std::size_t I = 0; I < Keys.size(); ++I) {
    EXPECT_NE(QualityReasonChinese(Keys[I]), Keys[I]) << Keys[I];
    // J stays below I, so each pair is compared once and no key is compared with itself.
    for (std::size_t J = 0; J < I; ++J) {
      EXPECT_NE(Keys[I], Keys[J]);
      EXPECT_NE(QualityReasonChinese(Keys[I]), QualityReasonChinese(Keys[J])) << Keys[I] << " / " << Keys[J];
    }
  }
}

TEST(RunReasons, SentencesWithTheRulesNumbers) {
  AcceptanceRules Rules;
  // Set away from the defaults of 3/4 and 6, so a sentence with those numbers hard-coded would
  // fail.
  Rules.StandardShare = {2, 3};
  Rules.MinStandardLevels = 5;
  EXPECT_EQ(RunReasonChinese({AcceptReason::StandardShare, 3, 6, "", 0}, Rules), "合格的标准品水平不足 2/3 (6 个中 3 个)");
  EXPECT_EQ(RunReasonChinese({AcceptReason::StandardCount, 3, 6, "", 0}, Rules), "合格的标准品水平少于 5 个 (6 个中 3 个)");
  // Reasons about one end of the range carry the dose in the last field; their counts are zero and
  // do not appear in the sentence.
  EXPECT_EQ(RunReasonChinese({AcceptReason::LowestLevel, 0, 0, "", 0.5}, Rules), "最低的判定水平 (浓度 0.5) 不合格");
  EXPECT_EQ(RunReasonChinese({AcceptReason::HighestLevel, 0, 0, "", 64}, Rules), "最高的判定水平 (浓度 64) 不合格");
  EXPECT_EQ(RunReasonChinese({AcceptReason::NoStandards, 0, 0, "", 0}, Rules), "没有判定的标准品水平");
  EXPECT_EQ(RunReasonChinese({AcceptReason::NoQcs, 0, 0, "", 0}, Rules), "没有质控孔");
}

// --- Model comparison -----------------------------------------------------------------------------------

TEST(ComparisonSection, FitsTestsAndTheAutoChoice) {
  // The residual sums are given, not fitted to X and Y. F = ((1.0 - 0.5) / (5 - 4)) / (0.5 / (15 -
  // 5)) = 0.5 / 0.05 = 10.
  const std::vector<FitSummary> Fits{{Logistic4Model, true, 15, 4, 1.0}, {Logistic5Model, true, 15, 5, 0.5}};
  // Three levels of 5, so the pure error exists: levels (1,1,1,1,1), (2,...), (3, ...).
  const std::vector<double> X{1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3};
  // Each level scatters by +0.1 and -0.1 around its mean, a sum of squares of 0.02, so the pure
  // error is 3 x 0.02 = 0.06, the 0.060000 sought in the lack-of-fit row.
  const std::vector<double> Y{1, 1.1, 0.9, 1, 1, 2, 2.1, 1.9, 2, 2, 3, 3.1, 2.9, 3, 3};
  const ModelComparison C = CompareFits(Fits, X, Y, {});
  const AutoChoice Auto = ChooseFourOrFive(Fits[0], Fits[1]);
  const std::vector<std::string> L = Lines(BuildComparisonSection(C, &Auto));
  EXPECT_EQ(L[0], "模型比较");
  const std::string Four = LineStarting(L, "4pl");
  const std::string Heading = LineStarting(L, "模型  ");
  EXPECT_NE(Four.find("1.00000000"), std::string::npos);
  EXPECT_EQ(TextCells(Four.substr(0, Four.find("1.00000000") + 10)), CellsBefore(Heading, "残差平方和") + 10);
  // F = 10 with (1, 10) degrees: P = 0.0101 (scipy.stats.f.sf(10, 1, 10) = 0.01012).
  EXPECT_TRUE(HasLine(L, "F 检验 (4pl 对 5pl, 额外平方和): F = 10.00000, 自由度 1, 10, P = 0.0101"));
  EXPECT_TRUE(HasLine(L, "自动选择: F 检验 P = 0.0101 < 0.05: 5pl 显著改进, 保留 5pl"));
  // Lack of fit: 3 levels cannot hold 4 or 5 parameters.
  EXPECT_NE(LineStarting(L, "5pl           0.060000").find("(浓度水平不多于参数个数)"), std::string::npos);
}

TEST(ComparisonSection, UndefinedNumbersAreDashesWithReasons) {
  // Six points are too few for the 4pl AICc: K counts the error variance besides the four
  // parameters, so N - K - 1 = 6 - 5 - 1 = 0. The 5pl has not converged, so the F test has degrees
  // (1, 1) but no value.
  const std::vector<FitSummary> Fits{{Logistic4Model, true, 6, 4, 1.0}, {Logistic5Model, false, 6, 5, NaN}};
  const ModelComparison C = CompareFits(Fits, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, {});
  const AutoChoice Auto = ChooseFourOrFive(Fits[0], Fits[1]);
  const std::vector<std::string> L = Lines(BuildComparisonSection(C, &Auto));
  // Both tables have a 4pl row. The 6 after ten blanks is the number of points and selects the
  // model table; the lack-of-fit row further down is found by its dashes.
  const std::string Four = LineStarting(L, "4pl" + std::string(10, ' ') + "6");
  EXPECT_NE(Four.find("------"), std::string::npos);
  EXPECT_NE(Four.find("(数据点不足 (N - K - 1 < 1))"), std::string::npos);
  EXPECT_NE(LineStarting(L, "5pl" + std::string(10, ' ') + "6").find("(拟合没有收敛)"), std::string::npos);
  EXPECT_TRUE(HasLine(L, "F 检验 (4pl 对 5pl, 额外平方和): F = ------, 自由度 1, 1, P = ------ (拟合没有收敛)"));
  // The lack-of-fit row: no pure error without replicates.
  EXPECT_NE(LineStarting(L, "4pl" + std::string(13, ' ') + "------").find("(没有重复孔)"), std::string::npos);
  EXPECT_TRUE(HasLine(L, "自动选择: 5pl 拟合没有收敛, 保留 4pl"));
}

TEST(AutoReasons, EveryPathInWords) {
  // One object is reused, so earlier fields stay set: P is still 0.625 when the test becomes
  // undefined, and ZeroRss remains when the 4pl fails. Each sentence must therefore follow Reason
  // and not whichever fields happen to be filled.
  AutoChoice C;
  C.Test.P = 0.6250240912583233;
  C.Model = Logistic4Model;
  C.Reason = AutoReason::NotSignificant;
  EXPECT_EQ(AutoReasonChinese(C), "F 检验 P = 0.6250 >= 0.05: 5pl 没有显著改进, 保留 4pl");
  C.Reason = AutoReason::TestUndefined;
  C.Test.Reason = CompareReason::ZeroRss;
  EXPECT_EQ(AutoReasonChinese(C), "F 检验无定义 (残差平方和为 0), 保留 4pl");
  C.Model = Logistic5Model;
  C.Reason = AutoReason::FourFailed;
  EXPECT_EQ(AutoReasonChinese(C), "4pl 拟合没有收敛, 保留 5pl");
  C.Model = 0;
  C.Reason = AutoReason::NoneConverged;
  EXPECT_EQ(AutoReasonChinese(C), "4pl 和 5pl 拟合都没有收敛");
}

// --- Outliers -------------------------------------------------------------------------------------------

TEST(OutlierSection, FlaggedWellsWithTestValueAndCritical) {
  OutlierReport R;
  R.Curve.N = 16;
  R.Curve.P = 4;
  // Nu = 16 - 4 = 12. The heading prints t with Nu - 1 = 11 degrees, and 0.05/32 is the two-sided
  // 0.05 shared among 16 points.
  R.Curve.Nu = 12;
  R.Curve.Critical = 3.7654430288789222;
  R.Curve.Points.resize(16);
  for (StudentizedResidual& P : R.Curve.Points) P.Value = 0.5;
  R.Curve.Points[10].Value = 13.62274738573697;
  R.Curve.Points[10].Flagged = true;
  GrubbsTest G;
  G.Group = "S1";
  G.M = 4;
  G.G = 1.4938650049657194;
  G.Critical = 1.48125;
  G.Flagged = true;
  GrubbsTest Same;
  Same.Group = "S2";
  Same.M = 3;
  // The critical value depends only on the number of wells, so it is printed even though equal
  // responses leave the test value as dashes.
  Same.Critical = 1.1543048513440386;
  Same.Reason = OutlierReason::NoSpread;
  R.Replicates = {G, Same};
  R.Hook.Reason = OutlierReason::NotIncreasing;
  // The table of flagged wells has its own copies of value and critical value, which must be kept
  // equal to those set above. B3 is a standard without a group, so that column stays blank.
  R.Flags = {{"B3", "", StudentizedTest, OutlierFlagKey, 13.62274738573697, 3.7654430288789222},
             {"D3", "S1", GrubbsTestKey, ReplicateOutlierFlagKey, 1.4938650049657194, 1.48125}};
  OutlierRefit Refit;
  Refit.Refitted = true;
  Exclusion Out;
  Out.Standard.Well = "B3";
  Out.Standard.X = 3.125;
  Out.Standard.Y = 1.25;
  // Copies the flag, so R.Flags must already be filled. The exclusion line takes its test name and
  // both numbers from here.
  Out.Why = R.Flags[0];
  Refit.Exclusions.push_back(Out);

  const std::vector<std::string> L = Lines(BuildOutlierSection(R, &Refit));
  EXPECT_EQ(L[0], "离群值");
  EXPECT_TRUE(HasLine(L, "n = 16, p = 4, 临界值 t(11, 1 - 0.05/32) = 3.76544"));
  EXPECT_TRUE(HasLine(L, "被标记 1 个"));
  EXPECT_TRUE(HasLine(L, "S1               4   1.49387   1.48125  离群值"));
  EXPECT_TRUE(HasLine(L, "S2               3    ------   1.15430  ------ (各孔反应值相同)"));
  EXPECT_TRUE(HasLine(L, "说明: 曲线不随浓度上升"));
  const std::string Heading = LineStarting(L, "孔位");
  const std::string B3 = LineStarting(L, "B3 ");
  const std::string D3 = LineStarting(L, "D3 ");
  EXPECT_EQ(B3, "B3                  学生化残差      13.62275     3.76544  离群值");
  EXPECT_EQ(CellsBefore(D3, "重复孔离群值"), CellsBefore(Heading, "标记"));
  EXPECT_EQ(CellsBefore(B3, "离群值"), CellsBefore(Heading, "标记"));
  EXPECT_TRUE(HasLine(L, "排除 B3 (X = 3.125, Y = 1.25): 学生化残差 13.62275 > 3.76544"));
  EXPECT_TRUE(HasLine(L, "已重新拟合; 第一次拟合的结果一并保留"));
}

TEST(OutlierSection, UndefinedTestsSayWhy) {
  OutlierReport R;
  R.Curve.Reason = StatReason::Spline;
  R.Hook.Reason = OutlierReason::NoReplicates;
  // The means and the drop, 2 - 1.5 = 0.5, are known, but without replicates there is no pooled
  // SD. The line must still show the known numbers and put dashes only for the limit and the
  // verdict.
  R.Hook.HighestMean = 1.5;
  R.Hook.NextMean = 2;
  R.Hook.Drop = 0.5;
  OutlierRefit Refit;
  Refit.Reason = RefitReason::NothingFlagged;
  const std::vector<std::string> L = Lines(BuildOutlierSection(R, &Refit));
  EXPECT_TRUE(HasLine(L, "说明: " + ReasonTextChinese(StatReason::Spline)));
  EXPECT_TRUE(HasLine(L, "说明: 没有 3 孔以上的样品或水平"));
  EXPECT_TRUE(HasLine(L, "最高水平均值 1.5, 次高水平均值 2, 下降 0.5, 2 x 合并SD ------: ------ (没有重复孔, 无合并SD)"));
  EXPECT_TRUE(HasLine(L, "无"));
  EXPECT_TRUE(HasLine(L, "没有重新拟合: 没有被标记的标准品"));
}

}  // namespace
}  // namespace quorvel
