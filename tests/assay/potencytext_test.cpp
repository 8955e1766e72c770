// The potency report's text: the pharmacopoeia's terms, fixed-width columns (a Chinese character two cells),
// the numbers of a result built by hand, dashes and a reason for every undefined number, the flags.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "assay/potency.h"
#include "assay/potencytext.h"
#include "assay/statstext.h"
#include "support/potency_fixture.h"
#include "support/report_lines.h"

namespace quorvel {
namespace {

using testing::Lines;

// Compares whole lines, so a shifted column or one space too many fails. The position in the
// report is not checked: a line found anywhere counts.
bool Has(const std::vector<std::string>& L, const std::string& Line) {
  for (const std::string& S : L)
    if (S == Line) return true;
  return false;
}

// The reason defaults to empty, the case of a row whose numbers are all defined or whose missing
// ones need no explanation.
AnovaRow Row(const char* Source, int Df, double Ss, double Ms, double F, double P, const char* Reason = "") {
  return AnovaRow{Source, Df, Ss, Ms, F, P, Reason};
}

// Every number is typed in instead of coming from AnalysePotency, so these tests fail on
// formatting alone. The result is returned by value; a test may change its own copy. R.Flags stays
// unset, which the report words as 无.
PotencyResult HandResult() {
  PotencyResult R;
  R.Ok = true;
  R.Options.Design = AssayDesign::RandomisedBlocks;
  PreparationSummary S;
  S.Name = "S";
  S.Standard = true;
  S.Assigned = 1000;
  // The final bool tells whether the dose was used: T's 0.5 has false and gets the asterisk with
  // its footnote. That group has one well, hence no standard deviation, and the column stays blank
  // there.
  S.Groups = {{1, 2, 10.0, 1.4142, 10.0, true}, {2, 2, 13.45, 0.5, 13.45, true}};
  PreparationSummary T;
  T.Name = "T";
  T.Groups = {{0.5, 1, 9.5, PotencyNaN, 9.5, false}, {1, 2, 11.1, 1.25, 11.1, true}};
  R.Preparations = {S, T};
  // The table adds up: 2.5 + 24 + 0.01 + 0 = 26.51 for treatments, and 26.51 + 0.3 + 0.15 = 26.96
  // in total, with 3 + 1 + 3 = 7 degrees of freedom. Each F is the mean square over the residual's
  // 0.05, such as 24 / 0.05 = 480. Keep this when changing a row.
  R.Line.Anova = {Row("preparations", 1, 2.5, 2.5, 50, 0.0004),
                  Row("regression", 1, 24.0, 24.0, 480, 0.00001),
                  Row("non-parallelism", 1, 0.01, 0.01, 0.2, 0.68),
                  Row("non-linearity", 0, 0, PotencyNaN, PotencyNaN, PotencyNaN, PotencyReason::NoDf),
                  Row("treatments", 3, 26.51, 8.83667, 176.733, 0.00002),
                  Row("blocks", 1, 0.3, 0.3, 6, 0.07),
                  Row("residual", 3, 0.15, 0.05, PotencyNaN, PotencyNaN),
                  Row("total", 7, 26.96, PotencyNaN, PotencyNaN, PotencyNaN)};
  R.Line.Slope = 5.0;
  R.Line.SlopeSe = 0.25;
  R.Line.AbsR = 0.99;
  // S2 and Nu repeat the residual row's mean square and degrees of freedom.
  R.Line.S2 = 0.05;
  R.Line.Nu = 3;
  PotencyEstimate E;
  E.Test = "T";
  E.Assumed = 100;
  // exp(0.2) is about 1.221, not the 1.25 stored in R below, so the expected 1.25000 shows that
  // the report prints the stored ratio and does not derive it from M.
  E.M = 0.2;
  E.Se = 0.05;
  E.MLo = 0.1;
  E.MHi = 0.3;
  E.T = 3.18245;
  E.Nu = 3;
  E.G = 0.02;
  E.R = 1.25;
  E.RLo = 1.1;
  E.RHi = 1.4;
  // The potencies follow from R and the assumed 100: 1.25 gives 125, the limits 1.1 and 1.4 give
  // 110 and 140. Relative to the estimate these are 110 / 125 = 88% and 140 / 125 = 112%, and the
  // limit rate is half the width, 15 / 125 = 12%.
  E.Potency = 125;
  E.PotencyLo = 110;
  E.PotencyHi = 140;
  E.Relative = 125;
  E.RelativeLo = 110;
  E.RelativeHi = 140;
  E.OfEstimateLo = 88;
  E.OfEstimateHi = 112;
  E.LimitRate = 12;
  R.Tests = {E};
  return R;
}

TEST(PotencyText, AnalysisOfVarianceInThePharmacopoeiasTermsAndColumns) {
  const std::vector<std::string> L = Lines(BuildPotencyReport(HandResult()));
  // 变异来源 in 10 cells, df 6, sums of squares and mean squares 14, F and P 11: 66 cells.
  EXPECT_TRUE(Has(L, "制剂间         1       2.50000       2.50000     50.000     0.0004"));
  // P = 0.00001 would round to 0.0000 at four decimals, so it is shown as a bound.
  EXPECT_TRUE(Has(L, "回归           1      24.00000      24.00000    480.000    <0.0001"));
  EXPECT_TRUE(Has(L, "偏离平行       1       0.01000       0.01000      0.200     0.6800"));
  // The zero sum of squares is a defined number and is printed; only the NaN cells become dashes,
  // and the row's reason follows as a 说明 line.
  EXPECT_TRUE(Has(L, "偏离直线       0       0.00000        ------     ------     ------"));
  EXPECT_TRUE(Has(L, "处理间         3      26.51000       8.83667    176.733    <0.0001"));
  EXPECT_TRUE(Has(L, "区组间         1       0.30000       0.30000      6.000     0.0700"));
  // The residual and total rows have NaN without a reason: their cells are left out and the line
  // ends at the last number.
  EXPECT_TRUE(Has(L, "误差           3       0.15000       0.05000"));
  EXPECT_TRUE(Has(L, "总和           7      26.96000"));
  EXPECT_TRUE(Has(L, "说明: 偏离直线: 自由度为 0"));
  EXPECT_EQ(TextCells("制剂间         1       2.50000       2.50000     50.000     0.0004"), 66);
  // Two doses: linearity is no validity condition of the design; regression and parallelism are.
  EXPECT_TRUE(Has(L, "回归 (应显著)               P < 0.0001  通过"));
  EXPECT_TRUE(Has(L, "偏离平行 (应不显著)         P = 0.6800  通过"));
  for (const std::string& S : L) {
    // rfind with position 0 tests only the start of the line, so the ANOVA row and its 说明 line may
    // still name 偏离直线; just the validity check must be absent.
    EXPECT_NE(S.rfind("偏离直线 (应不显著)", 0), 0u);
    // The empty() test comes first because back() on an empty string is undefined.
    EXPECT_TRUE(S.empty() || S.back() != ' ') << S;
  }
}

TEST(PotencyText, ThePotencyWithItsLimitsRelativeToAssumedAndToTheEstimate) {
  const std::vector<std::string> L = Lines(BuildPotencyReport(HandResult()));
  const char* Expected[] = {
      "S  标准品  标示效价 1000",
      "                     1     2       10.0000    1.41",
      "T  供试品",
      "                   0.5     1       9.50000          *",
      "* 不在直线部分, 未用于计算",
      "共同斜率 b                    5.00000",
      "相关系数 |r|                  0.99000",
      "供试品 T",
      "ln R (M)                      0.200000",
      "g                             0.02000",
      "t (95%, 自由度 3)             3.18245",
      "效价比 R                      1.25000",
      "R 的95%可信限                 1.10000 ~ 1.40000",
      "标示效价                      100",
      "估计效价                      125.000",
      "估计效价的95%可信限           110.000 ~ 140.000",
      "相对于标示效价(%)             125.00",
      "可信限相对于标示效价(%)       110.00 ~ 140.00",
      "可信限相对于估计效价(%)       88.00 ~ 112.00",
      "可信限率 FL(%)                12.00",
      "本次测定的标记                无",
  };
  for (const char* Line : Expected) EXPECT_TRUE(Has(L, Line)) << Line;
}

TEST(PotencyText, UndefinedNumbersAreDashesWithTheirReasonAndFlags) {
  PotencyResult R = HandResult();
  PotencyEstimate& E = R.Tests[0];
  E.G = 1.7;
  // Only the limits and what derives from them are cleared. M, R and the potency stay, so the
  // point estimate must still be printed beside the dashes.
  E.MLo = E.MHi = E.RLo = E.RHi = E.PotencyLo = E.PotencyHi = PotencyNaN;
  E.RelativeLo = E.RelativeHi = E.OfEstimateLo = E.OfEstimateHi = E.LimitRate = PotencyNaN;
  E.Reason = PotencyReason::Unbounded;
  E.Flags = FlagUnbounded | FlagNoReplicates;
  // The estimate and the whole assay carry separate flags, printed on separate lines. The assay
  // has one more here, so mixing up the two fields would show.
  R.Flags = FlagUnbounded | FlagNoReplicates | FlagRegressionNotSignificant;
  const std::vector<std::string> L = Lines(BuildPotencyReport(R));
  EXPECT_TRUE(Has(L, "R 的95%可信限                 ------"));
  EXPECT_TRUE(Has(L, "可信限相对于估计效价(%)       ------"));
  EXPECT_TRUE(Has(L, "效价比 R                      1.25000"));
  EXPECT_TRUE(Has(L, "标记                          g>=1 可信限无界、没有重复"));
  EXPECT_TRUE(Has(L, "说明: g >= 1: 斜率与 0 无显著差异, 可信限无界"));
  EXPECT_TRUE(Has(L, "本次测定的标记                回归不显著、g>=1 可信限无界、没有重复"));
}

TEST(PotencyText, ARefusedAnalysisIsItsMessage) {
  PotencyResult R;
  R.Message = "制剂 T 没有数据";
  // The raw string is compared, which pins the CRLF after each line, the 66-cell rule and that
  // nothing follows the message.
  EXPECT_EQ(BuildPotencyReport(R), "相对效价测定\r\n" + std::string(66, '=') + "\r\n制剂 T 没有数据\r\n");
}

TEST(PotencyText, EveryReasonAndFlagHasItsWords) {
  // A reason handed back untranslated fails. The list is kept by hand: a new reason is covered
  // only once it is added here.
  for (const char* Reason :
       {PotencyReason::NoResidual, PotencyReason::NoDf, PotencyReason::ZeroResidual, PotencyReason::ZeroSlope,
        PotencyReason::Unbounded, PotencyReason::OneDose, PotencyReason::FitFailed, PotencyReason::TooFewPoints,
        PotencyReason::IllConditioned, PotencyReason::Fault, PotencyReason::NoMargins, PotencyReason::ZeroDenominator,
        PotencyReason::FewAssays, PotencyReason::AssumedDiffer, PotencyReason::NoInterval, PotencyReason::NoSpread,
        PotencyReason::OutOfRange})
    EXPECT_NE(PotencyReasonChinese(Reason), Reason);
  // Bits 0 to 9 are the known flags, each with a text and exactly one key. Bit 10 must give no
  // text, so a flag added there fails below until this bound is raised.
  for (unsigned Bit = 0; Bit < 10; ++Bit) {
    EXPECT_FALSE(PotencyFlagTextChinese(1u << Bit).empty());
    EXPECT_EQ(PotencyFlagKeys(1u << Bit).size(), 1u);
  }
  EXPECT_EQ(PotencyFlagTextChinese(1u << 10), "");
  for (const char* Source : {"preparations", "regression", "non-parallelism", "non-linearity", "treatments", "blocks",
                             "rows", "columns", "residual", "total"})
    EXPECT_NE(AnovaSourceChinese(Source), Source);
}

TEST(PotencyText, EquivalenceAndTheSharedCurve) {
  PotencyResult R;
  R.Ok = true;
  R.Options.Model = PotencyModel::Logistic4;
  R.Curve.Converged = true;
  R.Curve.Shape = {{"A", 2.5, 0.03}, {"B", -1.3, 0.04}, {"C", 1.5, 0.05}, {"D", 0.07, 0.01}};
  R.Curve.N = 48;
  R.Curve.Nu = 42;
  R.Curve.Rss = 0.0375;
  R.Curve.S2 = 0.0375 / 42;
  R.Curve.RssFull = 0.036;
  R.Curve.NuFull = 36;
  R.Curve.F = 0.254;
  R.Curve.P = 0.954;
  PotencyEstimate E;
  E.Test = "T1";
  E.Equivalence.Run = true;
  // The slope's interval 0.88 to 1.145 lies within 0.8 to 1.25. The range ratio 1.022 is itself
  // inside its margins, but its upper limit 1.101 passes 1.1, so it is marked not equivalent. The
  // third ratio has no margins and counts as untested, not as failed.
  E.Equivalence.Ratios = {{"slope", 1.012, 0.88, 1.145, {0.8, 1.25}, true, true, ""},
                          {"range", 1.022, 0.943, 1.101, {0.9, 1.1}, true, false, ""},
                          {"asymmetry", PotencyNaN, PotencyNaN, PotencyNaN, {}, false, false, PotencyReason::NoMargins}};
  R.Tests = {E};
  const std::vector<std::string> L = Lines(BuildPotencyReport(R));
  EXPECT_TRUE(Has(L, "模型                          平行曲线 (四参数Logistic)"));
  EXPECT_TRUE(Has(L, "B                 -1.30000       0.0400000"));
  EXPECT_TRUE(Has(L, "P (应不显著)                  0.9540  通过"));
  EXPECT_TRUE(Has(L, "斜率比        1.0120    0.8800    1.1450      0.8 ~ 1.25  等效"));
  EXPECT_TRUE(Has(L, "量程比        1.0220    0.9430    1.1010       0.9 ~ 1.1  不等效"));
  EXPECT_TRUE(Has(L, "不对称比      ------    ------    ------              --  未检验 (没有给出等效界限)"));
  EXPECT_TRUE(Has(L, "结论                          不能判为等效"));
  for (const std::string& S : L) EXPECT_NE(S.find("设计"), 0u) << "no design line for the curves";
}

TEST(PotencyText, TheCombination) {
  // The weight is 1 / ((Hi - Lo) / (2 t))^2: for plate1 0.2 / 4 = 0.05, giving the 400.000
  // expected below. plate3 has no limits and hence no weight; the two others are just enough to
  // combine.
  std::vector<AssayLogPotency> A = {{"plate1", 0.10, 0.0, 0.2, 2.0, 20, 100},
                                    {"plate2", 0.05, -0.034, 0.134, 2.1, 15, 100},
                                    {"plate3", 0.2, PotencyNaN, PotencyNaN, 2.2, 10, 100}};
  const std::vector<std::string> L = Lines(BuildCombinationReport("T1", CombineAssays(A)));
  EXPECT_EQ(L[0], "合并计算: 供试品 T1");
  EXPECT_TRUE(Has(L, "plate1             0.10000     0.00000     0.20000     400.000"));
  EXPECT_TRUE(Has(L, "plate3: 未合并 (可信限无定义)"));
  EXPECT_TRUE(Has(L, "加权合并"));
  EXPECT_TRUE(Has(L, "半加权合并"));
  EXPECT_TRUE(Has(L, "不加权合并"));
  // One assay with limits is below the minimum of two, so the report gives the reason.
  const std::vector<std::string> None = Lines(BuildCombinationReport("T1", CombineAssays({A[0]})));
  EXPECT_TRUE(Has(None, "说明: 有可信限的测定少于两次"));
}

}  // namespace
}  // namespace quorvel
