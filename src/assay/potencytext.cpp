/*
 * Turns the finished results of a relative-potency analysis, or of several assays combined, into
 * fixed-width text. Small formatters turn numbers into strings, with dashes for non-finite values;
 * block builders pad those strings into columns and close each block with a ruled line; the two
 * Build functions join the blocks in reading order and strip trailing blanks at the end. Nothing
 * is estimated here: the only judgement made is comparing P values with 0.05 for the pass or fail
 * wording. Codes, reasons and flags become words through static tables whose entries go through Tr
 * at the moment of lookup. Those tables depend on the keys, code numbers and bit positions used by
 * the analysis, so both sides must change together.
 */
#include "assay/potencytext.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "assay/numtext.h"
#include "assay/statstext.h"
#include "models/texts.h"

namespace quorvel {

namespace {

// Two characters long, a length TrimLineEnds relies on when it steps over a break.
constexpr const char* LineBreak = "\r\n";
// Both rules already end in a line break, so callers append them without adding another.
const std::string DashLine = std::string(66, '-') + LineBreak;
const std::string DoubleLine = std::string(66, '=') + LineBreak;
// Range recognises an undefined limit by comparing text with this, so the formatters must return
// exactly this string for non-finite values.
constexpr const char* Undefined = "------";

// Six significant digits in plain decimals (potencies span any magnitude); dashes when undefined.
std::string Significant(double V) {
  // Also keeps NaN and infinity away from the logarithm and the cast to int below.
  if (!std::isfinite(V)) return Undefined;
  // The power of ten of the leading digit: 2 for 123.456, -3 for 0.00123456. Zero has no logarithm
  // and is treated as magnitude 0, so it prints with five decimals.
  const double Magnitude = V == 0 ? 0 : std::floor(std::log10(std::fabs(V)));
  // 123.456 gets 5 - 2 = 3 decimals and 0.00123456 gets 8. The clamp bends the six-digit rule at
  // both ends: 1234567 would need -1 decimals and prints whole with 0, while 1E-9 would need 14
  // and gets 12, leaving four significant digits. Rounding up can add a digit: 9.999999 prints as
  // 10.00000.
  const int Decimals = static_cast<int>(std::clamp(5 - Magnitude, 0.0, 12.0));
  return FormatFixed(V, 1, Decimals);
}
std::string Fixed(double V, int Decimals) { return std::isfinite(V) ? FormatFixed(V, 1, Decimals) : Undefined; }
// Exactly 0.0001 still prints as a number; only smaller values take the "<" form. PIs tests the
// same bound itself, since putting "P = " before this result would read "P = <0.0001".
std::string PText(double P) {
  if (!std::isfinite(P)) return Undefined;
  return P < 0.0001 ? "<0.0001" : FormatFixed(P, 1, 4);
}
// "P = 0.1234", "P < 0.0001".
std::string PIs(double P) { return std::isfinite(P) && P < 0.0001 ? "P < 0.0001" : "P = " + PText(P); }
// What the user typed (doses, assigned potencies, margins): up to 15 significant digits, no trailing zeros.
std::string Given(double V) { return std::isfinite(V) ? FormatGeneral15(V) : Undefined; }

// No line ends in blanks: columns left empty at a line's end are dropped.
std::string TrimLineEnds(const std::string& Text) {
  // Copies line by line, dropping blanks before each break. The builders can therefore pad every
  // column, including empty ones at the end of a row, without caring which column is last. A line
  // of blanks only stays as an empty line.
  std::string Out;
  std::size_t Start = 0;
  while (Start < Text.size()) {
    std::size_t End = Text.find(LineBreak, Start);
    const bool Broken = End != std::string::npos;
    if (!Broken) End = Text.size();
    std::size_t Last = End;
    while (Last > Start && Text[Last - 1] == ' ') --Last;
    Out.append(Text, Start, Last - Start);
    if (Broken) Out += LineBreak;
    // Steps over both characters of the break; a last line without one puts Start at the end of
    // Text and stops the loop.
    Start = Broken ? End + 2 : End;
  }
  return Out;
}
// One undefined limit makes the whole interval undefined, so a half-open range such as "1.2 ~
// ------" is not printed.
std::string Range(const std::string& Lo, const std::string& Hi) {
  return Lo == Undefined || Hi == Undefined ? Undefined : Lo + " ~ " + Hi;
}
// The level is a fraction: 0.95 gives "95%".
std::string LevelText(double Level) { return FormatCompact(Level * 100) + "%"; }

// The label column is 30 cells, counted in display width because a Chinese character takes two.
std::string Line(const std::string& Label, const std::string& Value) {
  return PadRight(Label, 30) + Value + LineBreak;
}
// An empty reason yields no line at all, so callers append the result unconditionally.
std::string WhyLine(const std::string& Reason) {
  return Reason.empty() ? "" : Tr("Potency", "说明: ") + PotencyReasonChinese(Reason) + LineBreak;
}

std::string DesignText(AssayDesign D) {
  switch (D) {
    case AssayDesign::CompletelyRandomised: return Tr("Potency", "完全随机设计");
    case AssayDesign::RandomisedBlocks: return Tr("Potency", "随机区组设计");
    case AssayDesign::LatinSquare: return Tr("Potency", "拉丁方设计");
  }
  // Reached only for a value outside the enumerators; the heading then shows an empty design.
  return "";
}
std::string Heading(const PotencyResult& R) {
  const PotencyOptions& O = R.Options;
  std::string Text = Tr("Potency", "相对效价测定") + LineBreak + DoubleLine;
  Text += Line(Tr("Potency", "模型"), PotencyModelChinese(O.Model));
  // The design is shown for the parallel-line model only; the curve models print no design line.
  if (O.Model == PotencyModel::ParallelLine) Text += Line(Tr("Potency", "设计"), DesignText(O.Design));
  Text += Line(Tr("Potency", "反应值变换"), PotencyTransformChinese(O.Transform));
  Text += Line(Tr("Potency", "剂量"), O.DosesAreDilutions ? Tr("Potency", "稀释度 x 标示效价") : Tr("Potency", "按标示效价的单位"));
  return Text + DoubleLine;
}

std::string PreparationBlock(const PotencyResult& R) {
  // Code 0 is no transform, and the column of transformed means is then left out of both the
  // header and the rows.
  const bool Transformed = R.Options.Transform != 0;
  std::string Text = PadRight(Tr("Potency", "制剂"), 10) + PadLeft(Tr("Potency", "剂量"), 12) + PadLeft(Tr("Potency", "孔数"), 6) + PadLeft(Tr("Potency", "反应均值"), 14) +
                     PadLeft("CV(%)", 8) + (Transformed ? PadLeft(Tr("Potency", "变换后均值"), 14) : "") + LineBreak + DashLine;
  // Set by any starred row, so the footnote explaining the star appears only when a star was
  // printed.
  bool Unused = false;
  for (const PreparationSummary& P : R.Preparations) {
    std::string Title = P.Name + "  " + (P.Standard ? Tr("Potency", "标准品") : Tr("Potency", "供试品"));
    // A preparation whose potency was left empty carries NaN here, and its title simply ends after
    // the role.
    if (std::isfinite(P.Assigned)) Title += Tr("Potency", "  标示效价 ") + Given(P.Assigned);
    Text += Title + LineBreak;
    for (const DoseGroup& G : P.Groups) {
      // A CV needs at least two wells. A single well gets eight blanks instead, which keep the
      // transformed mean and the star in their columns; if nothing follows, TrimLineEnds removes
      // them.
      std::string Row = std::string(10, ' ') + PadLeft(Given(G.Dose), 12) + FormatFixed(G.Wells, 6, 0) +
                        PadLeft(Significant(G.MeanResponse), 14) +
                        (G.Wells >= 2 ? FormatFixed(G.Cv, 8, 2) : std::string(8, ' '));
      if (Transformed) Row += PadLeft(Significant(G.MeanY), 14);
      if (!G.Used) {
        Row += "  *";
        Unused = true;
      }
      Text += Row + LineBreak;
    }
  }
  if (Unused) Text += Tr("Potency", "* 不在直线部分, 未用于计算") + LineBreak;
  return Text + DoubleLine;
}

// The cells of the widest of Labels and one blank after it, at least Least.
int LabelCells(const std::vector<std::string>& Labels, int Least) {
  int Cells = Least;
  for (const std::string& Label : Labels) Cells = std::max(Cells, TextCells(Label) + 1);
  return Cells;
}

std::string AnovaBlock(const PotencyResult& R) {
  // Element 0 is the column header, so the label of Anova[I] is Sources[I + 1]. The labels are
  // gathered before anything is printed because the column width depends on the longest one.
  std::vector<std::string> Sources{Tr("Potency", "变异来源")};
  for (const AnovaRow& Row : R.Line.Anova) Sources.push_back(AnovaSourceChinese(Row.Source));
  const int SourceCells = LabelCells(Sources, 10);  // wider for the longer names of another language
  std::string Text = Tr("Potency", "方差分析") + LineBreak + DashLine;
  // With the minimum label width the columns add up to 10 + 6 + 14 + 14 + 11 + 11 = 66 cells, the
  // length of the dashed line. A longer label widens the table beyond the rule.
  Text += PadRight(Sources[0], SourceCells) + PadLeft(Tr("Potency", "自由度"), 6) + PadLeft(Tr("Potency", "差方和"), 14) + PadLeft(Tr("Potency", "方差"), 14) +
          PadLeft("F", 11) + PadLeft("P", 11) + LineBreak + DashLine;
  // Reasons are collected apart and printed after the last row, so that they do not break up the
  // table.
  std::string Notes;
  for (std::size_t I = 0; I < R.Line.Anova.size(); ++I) {
    const AnovaRow& Row = R.Line.Anova[I];
    // The residual is what the other rows are tested against and the total is their sum, so
    // neither has an F or P. The total row has its mean square left blank as well.
    const bool Tested = Row.Source != "residual" && Row.Source != "total";
    Text += PadRight(Sources[I + 1], SourceCells) + FormatFixed(Row.Df, 6, 0) + FormatFixed(Row.Ss, 14, 5) +
            (Row.Source == "total" ? std::string(14, ' ') : FormatFixed(Row.Ms, 14, 5)) +
            (Tested ? PadLeft(Fixed(Row.F, 3), 11) + PadLeft(PText(Row.P), 11) : "") + LineBreak;
    if (Tested && !Row.Reason.empty())
      Notes += Tr("Potency", "说明: ") + AnovaSourceChinese(Row.Source) + ": " + PotencyReasonChinese(Row.Reason) + LineBreak;
  }
  // Closes with a dashed line, not a double one, because LineSummary continues the same block.
  return Text + Notes + DashLine;
}

// Turns a P value into pass or fail for a test whose desired outcome may be either way. With P =
// 0.03 the regression, which should be significant, passes, while non-parallelism, which should
// not be, fails. The bound is a fixed 0.05, independent of the confidence level in the options,
// and P = 0.05 itself counts as not significant.
std::string Verdict(double P, bool ShouldBeSignificant) {
  // Must come first: NaN < 0.05 is false, so an untestable non-parallelism would otherwise read as
  // passed.
  if (!std::isfinite(P)) return Tr("Potency", "未能检验");
  return (P < 0.05) == ShouldBeSignificant ? Tr("Potency", "通过") : Tr("Potency", "不通过");
}

// Prints the common slope and error figures, then picks the validity tests out of the analysis of
// variance by their source names. Sources such as preparations or blocks are not validity criteria
// and are passed over.
std::string LineSummary(const PotencyResult& R) {
  const LineAnalysis& L = R.Line;
  std::string Text;
  Text += Line(Tr("Potency", "共同斜率 b"), Significant(L.Slope));
  Text += Line(Tr("Potency", "斜率的标准误"), Significant(L.SlopeSe));
  Text += Line(Tr("Potency", "相关系数 |r|"), Fixed(L.AbsR, 5));
  Text += Line(Tr("Potency", "误差方差 s^2"), Significant(L.S2));
  Text += Line(Tr("Potency", "误差自由度"), FormatFixed(L.Nu, 1, 0));
  Text += DashLine + Tr("Potency", "可靠性检验") + LineBreak;
  // The pointers refer to rows inside R.Line.Anova, which outlives this list. Tests are collected
  // first and printed afterwards, since the label column must fit the widest of them.
  std::vector<std::pair<std::string, const AnovaRow*>> Tests;
  for (const AnovaRow& Row : L.Anova) {
    if (Row.Source == "regression") Tests.emplace_back(Tr("Potency", "回归 (应显著)"), &Row);
    if (Row.Source == "non-parallelism" || Row.Source == "non-linearity") {
      // Two doses leave no test of linearity: not part of such a design's validity.
      if (Row.Reason == PotencyReason::NoDf && Row.Source == "non-linearity") continue;
      Tests.emplace_back(AnovaSourceChinese(Row.Source) + Tr("Potency", " (应不显著)"), &Row);
    }
  }
  std::vector<std::string> Labels;
  for (const auto& Test : Tests) Labels.push_back(Test.first);
  const int Cells = LabelCells(Labels, 24);
  for (const auto& [Label, Row] : Tests)
    Text += PadRight(Label, Cells) + PadLeft(PIs(Row->P), 14) + "  " + Verdict(Row->P, Row->Source == "regression") +
            LineBreak;
  return Text + DoubleLine;
}

std::string CurveBlock(const PotencyResult& R) {
  const CurveAnalysis& C = R.Curve;
  std::string Text = Tr("Potency", "标准品曲线 (各制剂共用形状, 供试品的剂量乘以 R)") + LineBreak + DashLine;
  // Without convergence only the reason is given; the parameters, error figures and parallelism
  // test are all left out.
  if (!C.Converged) return Text + WhyLine(C.Reason) + DoubleLine;
  Text += PadRight(Tr("Potency", "参数"), 10) + PadLeft(Tr("Potency", "估计值"), 16) + PadLeft(Tr("Potency", "标准误"), 16) + LineBreak;
  for (const CurveParameter& P : C.Shape)
    Text += PadRight(P.Name, 10) + PadLeft(Significant(P.Estimate), 16) + PadLeft(Significant(P.Se), 16) + LineBreak;
  Text += DashLine;
  Text += Line(Tr("Potency", "数据个数 N"), FormatFixed(C.N, 1, 0));
  Text += Line(Tr("Potency", "自由度 N - p - k"), FormatFixed(C.Nu, 1, 0));
  Text += Line(Tr("Potency", "残差平方和"), Significant(C.Rss));
  Text += Line(Tr("Potency", "误差方差 s^2"), Significant(C.S2));
  // Parallelism is judged by how much the residual sum of squares falls when each preparation gets
  // its own curve instead of the shared shape; the figures of the separate fits follow.
  Text += DashLine + Tr("Potency", "平行性 F 检验 (各制剂单独拟合)") + LineBreak;
  Text += Line(Tr("Potency", "单独拟合的残差平方和"), Significant(C.RssFull));
  Text += Line(Tr("Potency", "单独拟合的自由度"), FormatFixed(C.NuFull, 1, 0));
  Text += Line("F", Fixed(C.F, 4));
  // Passing false means a non-significant P is the good outcome: it gives no evidence against a
  // shared shape.
  Text += Line(Tr("Potency", "P (应不显著)"), PText(C.P) + "  " + Verdict(C.P, false));
  Text += WhyLine(C.FReason);
  return Text + DoubleLine;
}

// Any name other than "slope" and "range" is labelled as the asymmetry ratio, so a further kind of
// ratio needs its own case here.
std::string RatioName(const std::string& Name) {
  if (Name == "slope") return Tr("Potency", "斜率比");
  if (Name == "range") return Tr("Potency", "量程比");
  return Tr("Potency", "不对称比");
}

std::string EquivalenceBlock(const EquivalenceTest& E) {
  std::string Text = Tr("Potency", "等效性检验 (90%置信区间在界限之内为等效)") + LineBreak;
  Text += PadRight(Tr("Potency", "比值"), 10) + PadLeft(Tr("Potency", "估计值"), 10) + PadLeft(Tr("Potency", "下限"), 10) + PadLeft(Tr("Potency", "上限"), 10) +
          PadLeft(Tr("Potency", "界限"), 16) + Tr("Potency", "  结论") + LineBreak;
  for (const EquivalenceRatio& Q : E.Ratios) {
    // Ratios without margins show "--" in the limits column, distinct from the dashes that mark an
    // undefined number.
    const std::string Limits = Q.Limits.Given() ? Given(Q.Limits.Lo) + " ~ " + Given(Q.Limits.Hi) : "--";
    // An untested ratio shows its reason in place of a verdict, whatever its Equivalent field
    // holds.
    const std::string Conclusion =
        Q.Tested ? (Q.Equivalent ? Tr("Potency", "等效") : Tr("Potency", "不等效")) : Tr("Potency", "未检验 (") + PotencyReasonChinese(Q.Reason) + ")";
    Text += PadRight(RatioName(Q.Name), 10) + PadLeft(Fixed(Q.Ratio, 4), 10) + PadLeft(Fixed(Q.Lo, 4), 10) +
            PadLeft(Fixed(Q.Hi, 4), 10) + PadLeft(Limits, 16) + "  " + Conclusion + LineBreak;
  }
  // The overall conclusion is taken from the result as it stands and is not derived from the rows
  // above.
  return Text + Line(Tr("Potency", "结论"), E.Equivalent ? Tr("Potency", "等效") : Tr("Potency", "不能判为等效"));
}

// Lists one test preparation from the log scale outwards: the log ratio and its error, the ratio,
// the potency, then the same limits as percentages of the assumed potency and of the estimate. The
// assumed potency goes through Given, as typed, while computed values are rounded.
std::string TestBlock(const PotencyResult& R, const PotencyEstimate& E) {
  const std::string Level = LevelText(R.Options.Level);
  std::string Text = Tr("Potency", "供试品 ") + E.Test + LineBreak + DashLine;
  Text += Line("ln R (M)", Significant(E.M));
  Text += Line(Tr("Potency", "M 的标准误"), Significant(E.Se));
  // Belongs to the parallel-line calculation only; the curve models do not print it.
  if (R.Options.Model == PotencyModel::ParallelLine) Text += Line("g", Fixed(E.G, 5));
  Text += Line("t (" + Level + Tr("Potency", ", 自由度 ") + FormatFixed(E.Nu, 1, 0) + ")", Fixed(E.T, 5));
  Text += Line(Tr("Potency", "效价比 R"), Significant(E.R));
  Text += Line(Tr("Potency", "R 的") + Level + Tr("Potency", "可信限"), Range(Significant(E.RLo), Significant(E.RHi)));
  Text += Line(Tr("Potency", "标示效价"), Given(E.Assumed));
  Text += Line(Tr("Potency", "估计效价"), Significant(E.Potency));
  Text += Line(Tr("Potency", "估计效价的") + Level + Tr("Potency", "可信限"), Range(Significant(E.PotencyLo), Significant(E.PotencyHi)));
  Text += Line(Tr("Potency", "相对于标示效价(%)"), Fixed(E.Relative, 2));
  Text += Line(Tr("Potency", "可信限相对于标示效价(%)"), Range(Fixed(E.RelativeLo, 2), Fixed(E.RelativeHi, 2)));
  Text += Line(Tr("Potency", "可信限相对于估计效价(%)"), Range(Fixed(E.OfEstimateLo, 2), Fixed(E.OfEstimateHi, 2)));
  Text += Line(Tr("Potency", "可信限率 FL(%)"), Fixed(E.LimitRate, 2));
  // Without flags the line is omitted here, whereas the closing line for the whole assay in
  // BuildPotencyReport prints "无".
  if (E.Flags) Text += Line(Tr("Potency", "标记"), PotencyFlagTextChinese(E.Flags));
  Text += WhyLine(E.Reason);
  if (E.Equivalence.Run) Text += DashLine + EquivalenceBlock(E.Equivalence);
  return Text + DoubleLine;
}

// One row of a lookup table. Text is the untranslated source string; TextOf passes it through Tr
// on each lookup, so a static table does not fix the language.
struct KeyText {
  const char* Key;
  const char* Text;
};

// The text of Key in the table; Key itself when it is not there.
template <std::size_t N>
std::string TextOf(const KeyText (&Table)[N], const std::string& Key) {
  // The key is a std::string, so this compares contents, not pointers. The first match wins.
  for (const KeyText& P : Table)
    if (Key == P.Key) return Tr("Potency", P.Text);
  // An unlisted key shows up in the report as its raw text, untranslated, instead of disappearing.
  return Key;
}

}  // namespace

std::string PotencyModelChinese(PotencyModel Model) {
  switch (Model) {
    case PotencyModel::ParallelLine: return Tr("Potency", "平行线法 (反应对剂量的对数)");
    case PotencyModel::Logistic4: return Tr("Potency", "平行曲线 (四参数Logistic)");
    case PotencyModel::Logistic5: return Tr("Potency", "平行曲线 (五参数Logistic)");
  }
  return "";
}

std::string PotencyTransformChinese(int Code) {
  // The position is the transform code, from 0 for none to 6 for the reciprocal, so entries must
  // not be reordered.
  static constexpr const char* Texts[] = {QUORVEL_TRANSLATE_NOOP("Potency", "不变换"), "log2", "log10", QUORVEL_TRANSLATE_NOOP("Potency", "平方"), QUORVEL_TRANSLATE_NOOP("Potency", "平方根"), QUORVEL_TRANSLATE_NOOP("Potency", "指数"), QUORVEL_TRANSLATE_NOOP("Potency", "倒数")};
  // The upper bound 6 is the last index of the seven entries; extending the table means raising it
  // too.
  return Code >= 0 && Code <= 6 ? Tr("Potency", Texts[Code]) : "";
}

std::string PotencyReasonChinese(const std::string& Reason) {
  static constexpr KeyText Texts[] = {
      {PotencyReason::NoResidual, QUORVEL_TRANSLATE_NOOP("Potency", "误差没有自由度 (没有重复)")},
      {PotencyReason::NoDf, QUORVEL_TRANSLATE_NOOP("Potency", "自由度为 0")},
      {PotencyReason::ZeroResidual, QUORVEL_TRANSLATE_NOOP("Potency", "误差方差为 0")},
      {PotencyReason::ZeroSlope, QUORVEL_TRANSLATE_NOOP("Potency", "斜率为 0")},
      {PotencyReason::Unbounded, QUORVEL_TRANSLATE_NOOP("Potency", "g >= 1: 斜率与 0 无显著差异, 可信限无界")},
      {PotencyReason::OneDose, QUORVEL_TRANSLATE_NOOP("Potency", "只有一个剂量, 不能估计斜率")},
      {PotencyReason::FitFailed, QUORVEL_TRANSLATE_NOOP("Potency", "曲线拟合没有收敛")},
      {PotencyReason::TooFewPoints, QUORVEL_TRANSLATE_NOOP("Potency", "剂量或数据少于参数个数")},
      {PotencyReason::IllConditioned, QUORVEL_TRANSLATE_NOOP("Potency", "拟合病态, 参数不能确定")},
      {PotencyReason::Fault, QUORVEL_TRANSLATE_NOOP("Potency", "计算时出现运算错误")},
      {PotencyReason::NoMargins, QUORVEL_TRANSLATE_NOOP("Potency", "没有给出等效界限")},
      {PotencyReason::ZeroDenominator, QUORVEL_TRANSLATE_NOOP("Potency", "分母为 0")},
      {PotencyReason::FewAssays, QUORVEL_TRANSLATE_NOOP("Potency", "有可信限的测定少于两次")},
      {PotencyReason::AssumedDiffer, QUORVEL_TRANSLATE_NOOP("Potency", "各次测定的标示效价不同, 合并的是效价的对数")},
      {PotencyReason::NoInterval, QUORVEL_TRANSLATE_NOOP("Potency", "可信限无定义")},
      {PotencyReason::NoSpread, QUORVEL_TRANSLATE_NOOP("Potency", "各次估计值相同")},
      {PotencyReason::OutOfRange, QUORVEL_TRANSLATE_NOOP("Potency", "ln R 超出数值范围")},
  };
  return TextOf(Texts, Reason);
}

std::string PotencyFlagTextChinese(unsigned Flags) {
  // The position in this table is the bit number of the flag. The order must therefore match the
  // flag constants, and a new flag's text belongs at the index of its bit.
  static constexpr const char* Texts[] = {QUORVEL_TRANSLATE_NOOP("Potency", "回归不显著"), QUORVEL_TRANSLATE_NOOP("Potency", "偏离平行显著"), QUORVEL_TRANSLATE_NOOP("Potency", "偏离直线显著"), QUORVEL_TRANSLATE_NOOP("Potency", "g>=1 可信限无界"),
                                          QUORVEL_TRANSLATE_NOOP("Potency", "只有一个剂量"), QUORVEL_TRANSLATE_NOOP("Potency", "没有重复"), QUORVEL_TRANSLATE_NOOP("Potency", "设计不完整"), QUORVEL_TRANSLATE_NOOP("Potency", "不等效"),
                                          QUORVEL_TRANSLATE_NOOP("Potency", "拟合失败"), QUORVEL_TRANSLATE_NOOP("Potency", "可靠性未能检验")};
  std::string Out;
  // Walks the bits from lowest to highest, so the order of the words is fixed by the table. Flags
  // = 5 has bits 0 and 2 set and gives "回归不显著、偏离直线显著". Bits beyond the table are ignored.
  for (unsigned Bit = 0; Bit < std::size(Texts); ++Bit)
    if (Flags & (1u << Bit)) Out += (Out.empty() ? "" : Tr("Potency", "、")) + Tr("Potency", Texts[Bit]);
  return Out;
}

std::string AnovaSourceChinese(const std::string& Source) {
  // The English keys are the source names carried by the rows of the analysis. AnovaBlock and
  // LineSummary compare against some of the same strings, so renaming a source means changing it
  // there as well.
  static constexpr KeyText Texts[] = {{"preparations", QUORVEL_TRANSLATE_NOOP("Potency", "制剂间")}, {"regression", QUORVEL_TRANSLATE_NOOP("Potency", "回归")},   {"non-parallelism", QUORVEL_TRANSLATE_NOOP("Potency", "偏离平行")},
                                   {"non-linearity", QUORVEL_TRANSLATE_NOOP("Potency", "偏离直线")}, {"treatments", QUORVEL_TRANSLATE_NOOP("Potency", "处理间")}, {"blocks", QUORVEL_TRANSLATE_NOOP("Potency", "区组间")},
                                   {"rows", QUORVEL_TRANSLATE_NOOP("Potency", "行间")},          {"columns", QUORVEL_TRANSLATE_NOOP("Potency", "列间")},     {"residual", QUORVEL_TRANSLATE_NOOP("Potency", "误差")},
                                   {"total", QUORVEL_TRANSLATE_NOOP("Potency", "总和")}};
  return TextOf(Texts, Source);
}

std::string BuildPotencyReport(const PotencyResult& R) {
  // A refused analysis returns here with the title and its message, before any other part of the
  // result is read.
  if (!R.Ok) return Tr("Potency", "相对效价测定") + LineBreak + DoubleLine + R.Message + LineBreak;
  std::string Text = Heading(R) + PreparationBlock(R);
  // The two branches match the two kinds of analysis: the line results are read only for the
  // parallel-line model, the curve results for every other model.
  if (R.Options.Model == PotencyModel::ParallelLine) Text += AnovaBlock(R) + LineSummary(R);
  else Text += CurveBlock(R);
  for (const PotencyEstimate& E : R.Tests) Text += TestBlock(R, E);
  Text += Line(Tr("Potency", "本次测定的标记"), R.Flags ? PotencyFlagTextChinese(R.Flags) : Tr("Potency", "无"));
  return TrimLineEnds(Text);
}

// Prints the assays that entered the combination with their weights, then those left out, then the
// homogeneity test and the three ways of combining.
std::string BuildCombinationReport(const std::string& Test, const Combination& C, double Level) {
  std::string Text = Tr("Potency", "合并计算: 供试品 ") + Test + LineBreak + DoubleLine;
  Text += PadRight(Tr("Potency", "测定"), 14) + PadLeft("M", 12) + PadLeft(Tr("Potency", "下限"), 12) + PadLeft(Tr("Potency", "上限"), 12) + PadLeft(Tr("Potency", "权重"), 12) +
          LineBreak + DashLine;
  // Weights runs parallel to Used and is indexed without a check, so it must hold at least as many
  // entries.
  for (std::size_t I = 0; I < C.Used.size(); ++I) {
    const AssayLogPotency& A = C.Used[I];
    // Padding to 13 and adding a blank fills the 14 cells of the header while keeping a gap after
    // a label that takes all 13.
    Text += PadRight(A.Label, 13) + " " + PadLeft(Fixed(A.M, 5), 12) + PadLeft(Fixed(A.Lo, 5), 12) +
            PadLeft(Fixed(A.Hi, 5), 12) + PadLeft(Significant(C.Weights[I]), 12) + LineBreak;
  }
  for (const std::string& Label : C.Left) Text += Label + Tr("Potency", ": 未合并 (可信限无定义)") + LineBreak;
  Text += DashLine;
  // With a reason set, no combination was made: the table of assays stays, followed by the reason,
  // and the homogeneity test and estimates are skipped.
  if (!C.Reason.empty()) return TrimLineEnds(Text + WhyLine(C.Reason));
  Text += Line(Tr("Potency", "同质性检验 卡方"), Fixed(C.ChiSquare, 4) + Tr("Potency", "  自由度 ") + FormatFixed(C.ChiDf, 1, 0) + "  " +
                                      PIs(C.ChiP) + "  " + (C.Homogeneous ? Tr("Potency", "同质") : Tr("Potency", "不同质, 宜用半加权合并")));
  Text += Line("s*^2", Significant(C.SStar2));
  Text += DashLine;
  const std::string L = LevelText(Level);
  // Formats one combined estimate; all three methods share it, so their blocks line up. The
  // confidence level is named once, at M, and applies to the ranges below it. Each block ends with
  // its own reason, so an undefined interval in one method does not hide the others.
  const auto Method = [&](const std::string& Name, const CombinedEstimate& E) {
    std::string Block = Name + LineBreak;
    Block += Line("  M", Significant(E.M) + "  (" + L + ": " + Range(Significant(E.Lo), Significant(E.Hi)) + ")");
    Block += Line(Tr("Potency", "  t (自由度 ") + FormatFixed(E.Nu, 1, 0) + ")", Fixed(E.T, 5));
    Block += Line(Tr("Potency", "  效价比 R"), Significant(E.R) + "  (" + Range(Significant(E.RLo), Significant(E.RHi)) + ")");
    Block += Line(Tr("Potency", "  估计效价"), Significant(E.Potency) + "  (" +
                                   Range(Significant(E.PotencyLo), Significant(E.PotencyHi)) + ")");
    return Block + WhyLine(E.Reason);
  };
  Text += Method(Tr("Potency", "加权合并"), C.Weighted) + Method(Tr("Potency", "半加权合并"), C.SemiWeighted) + Method(Tr("Potency", "不加权合并"), C.Unweighted);
  return TrimLineEnds(Text + DoubleLine);
}

}  // namespace quorvel
