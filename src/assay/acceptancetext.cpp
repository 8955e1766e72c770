/*
 * Writes run verdicts, model comparisons and outlier tests as fixed-width report sections. Each
 * Build function sets a title and a double rule, appends the blocks made by the helpers above it,
 * and closes with another double rule. The Chinese source texts pass through Tr, so the same code
 * serves the other interface languages. Verdicts and statistics are taken as given; apart from
 * tallying curve points, nothing is calculated here. Reasons arrive as keys and become words only
 * at output, so logic should compare keys and not the worded text.
 */
#include "models/texts.h"
#include "assay/acceptancetext.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "assay/numtext.h"
#include "assay/quality.h"
#include "assay/statstext.h"
#include "models/modeltable.h"

namespace quorvel {

namespace {

constexpr const char* LineBreak = "\r\n";
// Both rules carry their own line break: they go after a finished line and need no LineBreak
// behind them.
const std::string DashLine = std::string(66, '-') + LineBreak;
const std::string DoubleLine = std::string(66, '=') + LineBreak;
constexpr const char* Undefined = "------";

// Infinity is shown as undefined too, not just NaN.
std::string Compact(double V) { return std::isfinite(V) ? FormatCompact(V) : Undefined; }
std::string Count(int V) { return std::to_string(V); }
// "8 个中 5 个".
std::string OfTotal(int Accepted, int Total) { return Args(Tr("Acceptance", "%1 个中 %2 个"), {Count(Total), Count(Accepted)}); }

// Text, then the reason in words in brackets; Text alone when there is none.
std::string WithReason(std::string Text, const std::string& Reason) {
  // The key is put into words here, so callers pass the raw reason; an empty one adds no brackets.
  if (!Reason.empty()) Text += " (" + QualityReasonChinese(Reason) + ")";
  return Text;
}

std::string ModelName(int Model, int P) {
  // An entry with Degree 0 matches on its number alone. Otherwise the parameter count picks the
  // entry, as a polynomial of degree d has d + 1 parameters: P = 3 finds Degree 2. A model not in
  // the table is shown by number, such as "#7".
  for (const ModelEntry& E : ModelTable())
    if (E.Number == Model && (E.Degree == 0 || E.Degree + 1 == P)) return std::string(E.Key);
  return std::string("#").append(std::to_string(Model));
}

// --- Acceptance ---

std::string StandardsBlock(const StandardsVerdict& S, const AcceptanceRules& Rules) {
  std::string Text = Tr("Acceptance", "标准品") + LineBreak;
  // The rule lines are spelled from Rules, not from the verdict, so the caller must pass the same
  // rules the verdict was judged with; otherwise the printed limits contradict the results.
  Text += Tr("Acceptance", "规则: 判定的水平中至少 ") + ShareText(Rules.StandardShare) + Tr("Acceptance", " 合格, 且至少 ") +
          Count(Rules.MinStandardLevels) + Tr("Acceptance", " 个水平合格, 包括最低和最高的判定水平") + LineBreak;
  Text += Tr("Acceptance", "合格: |回收率 - 100| <= ") + FormatCompact(Rules.StandardRecovery) + Tr("Acceptance", " 且 CV <= ") +
          FormatCompact(Rules.StandardCv) + Tr("Acceptance", " (* 两端: ") + FormatCompact(Rules.StandardEdgeRecovery) + ", " +
          FormatCompact(Rules.StandardEdgeCv) + Tr("Acceptance", "); 锚点和零浓度不判定") + LineBreak + DashLine;
  Text += PadLeft(Tr("Acceptance", "浓度"), 12) + PadLeft(Tr("Acceptance", "孔数"), 6) + PadLeft(Tr("Acceptance", "回收率(%)"), 11) + PadLeft("CV(%)", 8) + Tr("Acceptance", "  判定") + LineBreak;
  for (const JudgedLevel& L : S.Levels) {
    // Judged is tested first because a level left out of the judging also has Accepted false and
    // would otherwise read as failed.
    std::string Verdict = !L.Judged ? Tr("Acceptance", "不判定") : L.Accepted ? Tr("Acceptance", "合格") : Tr("Acceptance", "不合格");
    if (L.Edge) Verdict += "*";
    // One well has no CV; eight blanks stand in for it so that the verdict column stays aligned.
    Text += FormatFixed(L.Level.Dose, 12, 4) + FormatFixed(L.Level.Wells, 6, 0) + FormatFixed(L.Level.Recovery, 11, 2) +
            (L.Level.Wells >= 2 ? FormatFixed(L.Level.Cv, 8, 2) : std::string(8, ' ')) + "  " +
            WithReason(Verdict, L.Reason) + LineBreak;
  }
  // The total fills %1 and the accepted count %2, following Chinese word order: 7 accepted of 8
  // judged gives "8 个判定水平中 7 个合格". A translation may swap the places without a change here.
  Text += Args(Tr("Acceptance", "%1 个判定水平中 %2 个合格: "), {Count(S.Judged), Count(S.Accepted)}) + (S.Passed ? Tr("Acceptance", "通过") : Tr("Acceptance", "不通过")) + LineBreak;
  return Text;
}

std::string QcBlock(const QcVerdict& Q, const AcceptanceRules& Rules) {
  std::string Text = Tr("Acceptance", "质控") + LineBreak;
  // Without QC wells the rules and the table heading are left out as well.
  if (Q.Total == 0) return Text + Tr("Acceptance", "没有质控孔") + LineBreak;
  Text += Tr("Acceptance", "规则: 全部质控孔中至少 ") + ShareText(Rules.QcShare) + Tr("Acceptance", " 合格, 且每个浓度水平的孔中至少 ") +
          ShareText(Rules.QcLevelShare) + Tr("Acceptance", " 合格") + LineBreak;
  Text += Tr("Acceptance", "合格: |回收率 - 100| <= ") + FormatCompact(Rules.QcLimit) + Tr("Acceptance", " (* 标示浓度等于最低或最高标准品浓度: ") +
          FormatCompact(Rules.QcEdgeLimit) + ")" + LineBreak + DashLine;
  Text += PadRight(Tr("Acceptance", "样品"), 12) + PadRight(Tr("Acceptance", "孔位"), 6) + PadLeft(Tr("Acceptance", "标示浓度"), 12) + PadLeft(Tr("Acceptance", "测得浓度"), 12) +
          PadLeft(Tr("Acceptance", "回收率(%)"), 11) + PadLeft(Tr("Acceptance", "限度"), 6) + Tr("Acceptance", "  判定") + LineBreak;
  for (const JudgedQc& J : Q.Wells) {
    std::string Verdict = J.Accepted ? Tr("Acceptance", "合格") : Tr("Acceptance", "不合格");
    if (J.Edge) Verdict += "*";
    // The name takes 11 columns plus a blank under a heading of 12, and the well 5 plus a blank
    // under 6, so a text that fills its field still stands apart from the next. The limit is the
    // one applied to this well, which makes an edge well's wider limit visible.
    Text += PadRight(J.Qc.Sample, 11) + " " + PadRight(J.Qc.Well, 5) + " " + PadLeft(Compact(J.Qc.Nominal), 12) +
            PadLeft(Compact(J.Qc.Found), 12) + FormatFixed(J.Recovery, 11, 2) + PadLeft(FormatCompact(J.Limit), 6) +
            "  " + WithReason(Verdict, J.Reason) + LineBreak;
  }
  Text += Args(Tr("Acceptance", "%1 个质控孔中 %2 个合格"), {Count(Q.Total), Count(Q.Accepted)});
  // The same level list that QcCountText writes for files, here followed by the overall result.
  for (std::size_t K = 0; K < Q.Levels.size(); ++K) {
    const QcLevel& L = Q.Levels[K];
    Text += (K == 0 ? "; " : ", ") + L.Label + " " + Count(L.Accepted) + "/" + Count(L.Wells);
  }
  Text += std::string(": ") + (Q.Passed ? Tr("Acceptance", "通过") : Tr("Acceptance", "不通过")) + LineBreak;
  return Text;
}

// --- Comparison ---

std::string PText(double P) { return std::isfinite(P) ? FormatFixed(P, 1, 4) : Undefined; }

std::string LackBlock(const ModelComparison& C) {
  std::string Text = Tr("Acceptance", "失拟检验 (重复孔的纯误差)") + LineBreak;
  Text += PadRight(Tr("Acceptance", "模型"), 10) + PadLeft(Tr("Acceptance", "纯误差SS"), 12) + PadLeft(Tr("Acceptance", "自由度"), 8) + PadLeft(Tr("Acceptance", "失拟SS"), 12) +
          PadLeft(Tr("Acceptance", "自由度"), 8) + PadLeft("F", 10) + PadLeft("P", 8) + LineBreak;
  // Fits and Lack are matched by position; the double bound stops at the shorter list.
  for (std::size_t K = 0; K < C.Fits.size() && K < C.Lack.size(); ++K) {
    const LackOfFit& L = C.Lack[K];
    std::string Line = PadRight(ModelName(C.Fits[K].Model, C.Fits[K].P), 10) + FormatFixed(L.PureError, 12, 6);
    // Degrees of freedom appear only beside a finite sum of squares, so a plain number never
    // suggests a test that could not be made.
    Line += std::isfinite(L.PureError) ? FormatFixed(L.NuPure, 8, 0) : PadLeft(Undefined, 8);
    Line += FormatFixed(L.LackSs, 12, 6) + (std::isfinite(L.LackSs) ? FormatFixed(L.NuLack, 8, 0) : PadLeft(Undefined, 8)) +
            FormatFixed(L.F, 10, 4) + PadLeft(PText(L.P), 8);
    Text += WithReason(Line, L.Reason) + LineBreak;
  }
  return Text;
}

// --- Outliers ---

std::string TestName(const std::string& Test) { return Test == GrubbsTestKey ? "Grubbs" : Tr("Acceptance", "学生化残差"); }
std::string FlagName(const std::string& Flag) {
  // Two flags have words of their own; any other key reads as a general outlier.
  if (Flag == ReplicateOutlierFlagKey) return Tr("Acceptance", "重复孔离群值");
  if (Flag == HookFlagKey) return Tr("Acceptance", "钩状效应");
  return Tr("Acceptance", "离群值");
}

std::string CurveBlock(const CurveOutlierTest& T) {
  // The heading gives the formula with symbols, the line further down the same formula with this
  // fit's numbers. Alpha is divided by 2n because the test is two-sided and shared among n points.
  std::string Text = Tr("Acceptance", "曲线离群值: 外部学生化残差 |t| > t(n-p-1, 1 - ") + FormatCompact(T.Alpha) +
                     "/(2n)) (Bonferroni)" + LineBreak;
  // A reason here concerns the whole test, so neither a critical value nor counts are printed.
  if (!T.Reason.empty()) return Text + Tr("Acceptance", "说明: ") + QualityReasonChinese(T.Reason) + LineBreak;
  // Nu - 1 is the n - p - 1 of the heading: one more degree is lost by deleting the tested point.
  // With n = 16, p = 4 and alpha 0.05 the text reads t(11, 1 - 0.05/32).
  Text += "n = " + Count(T.N) + ", p = " + Count(T.P) + Tr("Acceptance", ", 临界值 t(") + Count(T.Nu - 1) + ", 1 - " +
          FormatCompact(T.Alpha) + "/" + Count(2 * T.N) + ") = " + FormatFixed(T.Critical, 1, 5) + LineBreak;
  int Flagged = 0, Missing = 0;
  for (const StudentizedResidual& P : T.Points) {
    Flagged += P.Flagged ? 1 : 0;
    // Points whose residual is NaN are counted apart, so that a low number of flags is not
    // mistaken for a full test of every point.
    Missing += std::isnan(P.Value) ? 1 : 0;
  }
  Text += Args(Tr("Acceptance", "被标记 %1 个"), {Count(Flagged)});
  if (Missing > 0) Text += Args(Tr("Acceptance", ", 无定义 %1 个 (杠杆值为 1 或删除后的方差不为正)"), {Count(Missing)});
  return Text + LineBreak;
}

std::string GrubbsBlock(const std::vector<GrubbsTest>& Groups, double Alpha) {
  std::string Text = Tr("Acceptance", "重复孔离群值: Grubbs 检验 (3 孔以上), G = max|y - 均值| / SD > 临界值 (双侧, alpha = ") +
                     FormatCompact(Alpha) + ")" + LineBreak;
  // An empty list gets an explanation in place of a bare table heading.
  if (Groups.empty()) return Text + Tr("Acceptance", "说明: 没有 3 孔以上的样品或水平") + LineBreak;
  Text += PadRight(Tr("Acceptance", "样品"), 12) + PadLeft(Tr("Acceptance", "孔数"), 6) + PadLeft("G", 10) + PadLeft(Tr("Acceptance", "临界值"), 10) + Tr("Acceptance", "  判定") + LineBreak;
  for (const GrubbsTest& G : Groups) {
    // A group that was not tested shows dashes and its reason; "无" is kept for groups that were
    // tested and had no outlier.
    const std::string Verdict = G.Flagged ? Tr("Acceptance", "离群值") : G.Reason.empty() ? Tr("Acceptance", "无") : "------";
    Text += PadRight(G.Group, 11) + " " + FormatFixed(G.M, 6, 0) + FormatFixed(G.G, 10, 5) +
            FormatFixed(G.Critical, 10, 5) + "  " + WithReason(Verdict, G.Reason) + LineBreak;
  }
  return Text;
}

std::string HookBlock(const HookTest& H) {
  std::string Text = Tr("Acceptance", "钩状效应: 最高水平的均值比次高水平低 2 倍以上的合并重复孔 SD") + LineBreak;
  // A reason ends the block only when the drop itself is unknown. With a known drop the means are
  // still printed, and the reason follows in brackets at the end of the line.
  if (!H.Reason.empty() && std::isnan(H.Drop)) return Text + Tr("Acceptance", "说明: ") + QualityReasonChinese(H.Reason) + LineBreak;
  Text += Tr("Acceptance", "最高水平均值 ") + Compact(H.HighestMean) + Tr("Acceptance", ", 次高水平均值 ") + Compact(H.NextMean) + Tr("Acceptance", ", 下降 ") +
          Compact(H.Drop) + Tr("Acceptance", ", 2 x 合并SD ") + Compact(H.Threshold) + ": ";
  // As in the Grubbs table, dashes mean undecided and "无" means tested without a finding.
  Text += H.Flagged ? Tr("Acceptance", "有钩状效应") : H.Reason.empty() ? Tr("Acceptance", "无") : "------";
  return WithReason(Text, H.Reason) + LineBreak;
}

std::string FlagsBlock(const std::vector<OutlierFlag>& Flags) {
  std::string Text = Tr("Acceptance", "被标记的孔") + LineBreak;
  if (Flags.empty()) return Text + Tr("Acceptance", "无") + LineBreak;
  Text += PadRight(Tr("Acceptance", "孔位"), 8) + PadRight(Tr("Acceptance", "样品"), 12) + PadRight(Tr("Acceptance", "检验"), 12) + PadLeft(Tr("Acceptance", "值"), 12) + PadLeft(Tr("Acceptance", "临界值"), 12) +
          Tr("Acceptance", "  标记") + LineBreak;
  // One line per flag, not per well: a well with two entries is listed twice, each time with that
  // test's value and critical value.
  for (const OutlierFlag& F : Flags)
    Text += PadRight(F.Well, 7) + " " + PadRight(F.Group, 11) + " " + PadRight(TestName(F.Test), 12) +
            FormatFixed(F.Value, 12, 5) + FormatFixed(F.Critical, 12, 5) + "  " + FlagName(F.Flag) + LineBreak;
  return Text;
}

std::string RefitBlock(const OutlierRefit& R) {
  std::string Text = Tr("Acceptance", "排除被标记的标准品后重新拟合一次") + LineBreak;
  // The exclusions are listed whether or not the refit succeeded, each with the comparison that
  // caused it; the outcome comes after them.
  for (const Exclusion& E : R.Exclusions)
    Text += Tr("Acceptance", "排除 ") + E.Standard.Well + " (X = " + Compact(E.Standard.X) + ", Y = " + Compact(E.Standard.Y) + "): " +
            TestName(E.Why.Test) + " " + FormatFixed(E.Why.Value, 1, 5) + " > " + FormatFixed(E.Why.Critical, 1, 5) +
            LineBreak;
  if (R.Refitted) Text += Tr("Acceptance", "已重新拟合; 第一次拟合的结果一并保留") + LineBreak;
  else Text += Tr("Acceptance", "没有重新拟合: ") + QualityReasonChinese(R.Reason) + LineBreak;
  return Text;
}

}  // namespace

std::string QualityReasonChinese(const std::string& Reason) {
  struct Pair {
    const char* Key;
    const char* Text;
  };
  // The macro only marks the texts for translation, which lets the table be constexpr. The
  // translation happens at lookup, so a language chosen later still takes effect. The context must
  // be the same in both places or the translation is not found.
  static constexpr Pair Texts[] = {
      {AcceptReason::Anchor, QUORVEL_TRANSLATE_NOOP("Acceptance", "锚点: 参与拟合, 不判定")},
      {AcceptReason::NoNominal, QUORVEL_TRANSLATE_NOOP("Acceptance", "标示浓度不是正数")},
      {AcceptReason::NoConcentration, QUORVEL_TRANSLATE_NOOP("Acceptance", "浓度无定义")},
      {CompareReason::NotConverged, QUORVEL_TRANSLATE_NOOP("Acceptance", "拟合没有收敛")},
      {CompareReason::NotNested, QUORVEL_TRANSLATE_NOOP("Acceptance", "模型不嵌套")},
      {CompareReason::DifferentData, QUORVEL_TRANSLATE_NOOP("Acceptance", "拟合的数据点不同")},
      {CompareReason::FewDegrees, QUORVEL_TRANSLATE_NOOP("Acceptance", "复杂模型的自由度不足")},
      {CompareReason::ZeroRss, QUORVEL_TRANSLATE_NOOP("Acceptance", "残差平方和为 0")},
      {CompareReason::AiccPoints, QUORVEL_TRANSLATE_NOOP("Acceptance", "数据点不足 (N - K - 1 < 1)")},
      {CompareReason::NoReplicates, QUORVEL_TRANSLATE_NOOP("Acceptance", "没有重复孔")},
      {CompareReason::FewLevels, QUORVEL_TRANSLATE_NOOP("Acceptance", "浓度水平不多于参数个数")},
      {CompareReason::ZeroPureError, QUORVEL_TRANSLATE_NOOP("Acceptance", "纯误差为 0")},
      {OutlierReason::FewDegrees, QUORVEL_TRANSLATE_NOOP("Acceptance", "自由度不足 (n - p - 1 < 1)")},
      {OutlierReason::Leverage, QUORVEL_TRANSLATE_NOOP("Acceptance", "杠杆值为 1")},
      {OutlierReason::NoScatter, QUORVEL_TRANSLATE_NOOP("Acceptance", "删除该点后的方差不为正")},
      {OutlierReason::FewWells, QUORVEL_TRANSLATE_NOOP("Acceptance", "不足 3 孔")},
      {OutlierReason::NoSpread, QUORVEL_TRANSLATE_NOOP("Acceptance", "各孔反应值相同")},
      {OutlierReason::FewLevels, QUORVEL_TRANSLATE_NOOP("Acceptance", "不足两个浓度水平")},
      {OutlierReason::NotIncreasing, QUORVEL_TRANSLATE_NOOP("Acceptance", "曲线不随浓度上升")},
      {OutlierReason::NoReplicates, QUORVEL_TRANSLATE_NOOP("Acceptance", "没有重复孔, 无合并SD")},
      {RefitReason::NothingFlagged, QUORVEL_TRANSLATE_NOOP("Acceptance", "没有被标记的标准品")},
      {RefitReason::TooFew, QUORVEL_TRANSLATE_NOOP("Acceptance", "剩下的标准品太少")},
      {RefitReason::Failed, QUORVEL_TRANSLATE_NOOP("Acceptance", "重新拟合失败")},
      {QualityReason::OtherStandards, QUORVEL_TRANSLATE_NOOP("Acceptance", "给出的标准品与拟合所用的不同")},
      {QualityReason::NoTransform, QUORVEL_TRANSLATE_NOOP("Acceptance", "反应值不能转换")},
  };
  // Keys are compared by content and the first match wins, so two constants with equal text would
  // share the earlier entry's words.
  for (const Pair& P : Texts)
    if (Reason == P.Key) return Tr("Acceptance", P.Text);
  // Reasons outside the table, such as those of the level statistics, are worded by the statistics
  // text module.
  return ReasonTextChinese(Reason);
}

std::string RunReasonChinese(const RunReason& R, const AcceptanceRules& Rules) {
  // Built for every key but appended only to the rules about counts: 5 accepted of 8 gives " (8 个中
  // 5 个)".
  const std::string Counts = " (" + OfTotal(R.Accepted, R.Total) + ")";
  if (R.Key == AcceptReason::NoStandards) return Tr("Acceptance", "没有判定的标准品水平");
  if (R.Key == AcceptReason::StandardShare)
    return Tr("Acceptance", "合格的标准品水平不足 ") + ShareText(Rules.StandardShare) + Counts;
  if (R.Key == AcceptReason::StandardCount)
    return Args(Tr("Acceptance", "合格的标准品水平少于 %1 个"), {Count(Rules.MinStandardLevels)}) + Counts;
  // The end-level reasons carry a dose and no counts; Compact shows dashes should the dose not be
  // finite.
  if (R.Key == AcceptReason::LowestLevel) return Args(Tr("Acceptance", "最低的判定水平 (浓度 %1) 不合格"), {Compact(R.Dose)});
  if (R.Key == AcceptReason::HighestLevel) return Args(Tr("Acceptance", "最高的判定水平 (浓度 %1) 不合格"), {Compact(R.Dose)});
  if (R.Key == AcceptReason::NoQcs) return Tr("Acceptance", "没有质控孔");
  if (R.Key == AcceptReason::FitFailed) return Tr("Acceptance", "标准曲线拟合没有收敛");
  if (R.Key == AcceptReason::QcShare) return Tr("Acceptance", "合格的质控孔不足 ") + ShareText(Rules.QcShare) + Counts;
  if (R.Key == AcceptReason::QcLevelShare)
    return Args(Tr("Acceptance", "质控水平 %1 合格的孔不足 %2"), {R.Level, ShareText(Rules.QcLevelShare)}) + Counts;
  // An unknown key is returned as it is, so a reason added without words still shows up in the
  // report.
  return R.Key;
}

std::string AutoReasonChinese(const AutoChoice& C) {
  // Kept is read from the model actually chosen, not derived from the reason, so the sentence
  // names the fit in use.
  const std::string Kept = C.Model == Logistic5Model ? Tr("Acceptance", "保留 5pl") : C.Model == Logistic4Model ? Tr("Acceptance", "保留 4pl") : Tr("Acceptance", "没有可用的拟合");
  const std::string Test = Tr("Acceptance", "F 检验 P = ") + PText(C.Test.P);
  const std::string Alpha = FormatCompact(C.Alpha);
  // With P = 0.0312 and alpha 0.05 this gives "F 检验 P = 0.0312 < 0.05: 5pl 显著改进, 保留 5pl". P is
  // printed to four decimals, so a very small one appears as 0.0000.
  if (C.Reason == AutoReason::Significant) return Test + " < " + Alpha + Tr("Acceptance", ": 5pl 显著改进, ") + Kept;
  if (C.Reason == AutoReason::NotSignificant) return Test + " >= " + Alpha + Tr("Acceptance", ": 5pl 没有显著改进, ") + Kept;
  if (C.Reason == AutoReason::FiveFailed) return Tr("Acceptance", "5pl 拟合没有收敛, ") + Kept;
  if (C.Reason == AutoReason::FourFailed) return Tr("Acceptance", "4pl 拟合没有收敛, ") + Kept;
  if (C.Reason == AutoReason::TestUndefined) return Tr("Acceptance", "F 检验无定义 (") + QualityReasonChinese(C.Test.Reason) + "), " + Kept;
  // Reached by any reason not handled above; Kept is left out because the text already says that
  // both fits failed.
  return Tr("Acceptance", "4pl 和 5pl 拟合都没有收敛");
}

std::string BuildAcceptanceSection(const RunVerdict& V, const AcceptanceRules& Rules) {
  std::string Text = Tr("Acceptance", "运行判定") + LineBreak + DoubleLine;
  // Accepted has a meaning only once Decided is set; testing it alone would report an undecided
  // run as rejected.
  if (V.Decided) Text += Tr("Acceptance", "结论: ") + (V.Accepted ? Tr("Acceptance", "接受") : Tr("Acceptance", "拒绝")) + LineBreak;
  else Text += Tr("Acceptance", "结论: 不作判定 (没有质控孔; 接受一个运行需要质控)") + LineBreak;
  for (const RunReason& R : V.Reasons) Text += Tr("Acceptance", "  原因: ") + RunReasonChinese(R, Rules) + LineBreak;
  // Both blocks follow even when the run was rejected for a failed fit, so the levels and wells
  // stay readable.
  Text += DashLine + StandardsBlock(V.Standards, Rules) + DashLine + QcBlock(V.Qcs, Rules) + DoubleLine;
  return Text;
}

std::string BuildComparisonSection(const ModelComparison& C, const AutoChoice* Auto) {
  std::string Text = Tr("Acceptance", "模型比较") + LineBreak + DoubleLine;
  // The column widths add up to 66, the length of the rules; a change to one has to be made in the
  // rows below too.
  Text += PadRight(Tr("Acceptance", "模型"), 10) + PadLeft("n", 4) + PadLeft("p", 4) + PadLeft(Tr("Acceptance", "残差平方和"), 14) + PadLeft("AICc", 12) +
          PadLeft("ΔAICc", 10) + PadLeft(Tr("Acceptance", "Akaike权重"), 12) + LineBreak + DashLine;
  for (std::size_t K = 0; K < C.Fits.size(); ++K) {
    const FitSummary& F = C.Fits[K];
    // Mixing an element with a new object makes the conditional yield a copy, which the reference
    // keeps alive for this pass. A fit without an entry gets default values instead of a read past
    // the end.
    const InformationCriterion& I = K < C.Information.size() ? C.Information[K] : InformationCriterion{};
    std::string Line = PadRight(ModelName(F.Model, F.P), 10) + FormatFixed(F.N, 4, 0) + FormatFixed(F.P, 4, 0) +
                       (F.Converged ? FormatFixed(F.Rss, 14, 8) : PadLeft(Undefined, 14)) + FormatFixed(I.Aicc, 12, 4) +
                       FormatFixed(I.Delta, 10, 4) + FormatFixed(I.Weight, 12, 4);
    Text += WithReason(Line, I.Reason) + LineBreak;
  }
  // The extra parameter in K is the error variance. For N = 16 and p = 4, K is 5 and the penalty
  // is 10 + 2*5*6/10 = 16.
  Text += "AICc = N ln(RSS/N) + 2K + 2K(K+1)/(N-K-1), K = p + 1" + std::string(LineBreak) + DashLine;
  // The dashed rule belongs to this block, so leaving the F test out does not leave two rules in a
  // row.
  if (C.HasNested) {
    const FTest& T = C.Nested;
    std::string Line = Tr("Acceptance", "F 检验 (4pl 对 5pl, 额外平方和): F = ") + (std::isfinite(T.F) ? FormatFixed(T.F, 1, 5) : Undefined) +
                       Tr("Acceptance", ", 自由度 ") + Count(T.Nu1) + ", " + Count(T.Nu2) + ", P = " + PText(T.P);
    Text += WithReason(Line, T.Reason) + LineBreak + DashLine;
  }
  Text += LackBlock(C);
  // A null Auto means that no automatic choice was made, and the line is left out.
  if (Auto != nullptr) Text += DashLine + Tr("Acceptance", "自动选择: ") + AutoReasonChinese(*Auto) + LineBreak;
  Text += DoubleLine;
  return Text;
}

std::string BuildOutlierSection(const OutlierReport& R, const OutlierRefit* Refit) {
  // The third argument tells this title apart from the same word used as a flag or verdict, so a
  // translation can differ between them.
  std::string Text = Tr("Acceptance", "离群值", "heading") + LineBreak + DoubleLine;
  Text += CurveBlock(R.Curve) + DashLine;
  // The curve test's alpha is printed for Grubbs as well, so the text holds only if both tests ran
  // at that level.
  Text += GrubbsBlock(R.Replicates, R.Curve.Alpha) + DashLine;
  Text += HookBlock(R.Hook) + DashLine;
  Text += FlagsBlock(R.Flags);
  // A null Refit drops the block with its rule; a refit that was tried and failed is still passed
  // in and explained.
  if (Refit != nullptr) Text += DashLine + RefitBlock(*Refit);
  Text += DoubleLine;
  return Text;
}

}  // namespace quorvel
