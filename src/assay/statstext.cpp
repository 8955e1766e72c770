/*
 * Lays out finished statistics as fixed-width report text; the numbers, flags and verdicts arrive
 * ready in CurveStats and UnknownStat, and nothing is judged again here. BuildStatsSection strings
 * its blocks together in a fixed order, while BuildUnknownsTable writes a row per root. Text
 * columns are measured in display cells, not bytes, so every mixed-script label has to go through
 * PadLeft or PadRight, which rest on TextCells. Reasons travel as short English keys and become
 * words only at print time, in ReasonTextChinese. The functions keep no state between calls.
 */
#include "assay/statstext.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "assay/numtext.h"
#include "assay/report.h"
#include "models/texts.h"

namespace quorvel {

namespace {

// Plain ASCII, so its six bytes are also six cells.
constexpr const char* Undefined = "------";

// "95%" for a level of 0.95.
std::string LevelText(const StatOptions& Options) { return FormatCompact(Options.Level * 100) + "%"; }

// The last column, after two blanks; nothing when empty, so no line ends in blanks.
std::string Trailer(const std::string& Note) { return Note.empty() ? "" : "  " + Note; }

// Note gets the reason in words, in brackets, after a blank when it holds flags already.
void AppendNote(std::string& Note, const std::string& Reason) {
  // An empty reason must leave Note untouched: Trailer then sees an empty string and adds no
  // blanks at the line's end.
  if (Reason.empty()) return;
  if (!Note.empty()) Note += ' ';
  Note += '(';
  Note += ReasonTextChinese(Reason);
  Note += ')';
}

// Infinity is dashed as well as NaN.
std::string CompactOrDashes(double V) { return std::isfinite(V) ? FormatCompact(V) : Undefined; }

// A labelled value of the goodness-of-fit block: the label in 24 cells, the number in 15.
std::string ValueLine(const std::string& Label, const std::string& Value) {
  // A label wider than 24 cells is not cut; it pushes the number to the right.
  return PadRight(Label, 24) + PadLeft(Value, 15) + ReportLineBreak;
}

std::string WhyLine(const std::string& Reason) { return Tr("Statistics", "说明: ") + ReasonTextChinese(Reason) + ReportLineBreak; }

std::string ParameterBlock(const CurveStats& Stats, const StatOptions& Options) {
  // The interval heading takes 28 cells because it spans two number columns of 14, the lower and
  // the upper bound.
  std::string Text = PadRight(Tr("Statistics", "参数"), 10) + PadLeft(Tr("Statistics", "估计值"), 14) + PadLeft(Tr("Statistics", "标准误"), 14) +
                     PadLeft(LevelText(Options) + Tr("Statistics", "置信区间"), 28) + ReportLineBreak + ReportDashLine;
  for (const ParamStat& P : Stats.Params) {
    // The report's letter is preferred; without one the row falls back to the indexed name, such
    // as "B[0]".
    const std::string Name = P.Label.empty() ? P.Name : P.Label;
    Text += PadRight(Name, 10) + FormatFixed(P.Estimate, 14, 5) + FormatFixed(P.Se, 14, 5) +
            FormatFixed(P.Lo, 14, 5) + FormatFixed(P.Hi, 14, 5) + ReportLineBreak;
  }
  // The remark either explains missing standard errors or qualifies ones that are given, so it can
  // follow a fully filled table.
  if (!ParamRemark(Stats).empty()) Text += WhyLine(ParamRemark(Stats));
  return Text;
}

std::string GoodnessBlock(const CurveStats& Stats, const StatOptions& Options) {
  std::string Text;
  // Width 1 leaves the alignment to ValueLine, which sets each number right-aligned in its 15
  // cells.
  Text += ValueLine(Tr("Statistics", "数据个数 n"), FormatFixed(Stats.N, 1, 0));
  Text += ValueLine(Tr("Statistics", "参数个数 p"), FormatFixed(Stats.P, 1, 0));
  Text += ValueLine(Tr("Statistics", "自由度 n-p"), FormatFixed(Stats.Nu, 1, 0));
  Text += ValueLine(Tr("Statistics", "残差平方和"), FormatFixed(Stats.Rss, 1, 5));
  Text += ValueLine(Tr("Statistics", "剩余标准差 s"), FormatFixed(Stats.S, 1, 5));
  Text += ValueLine(Tr("Statistics", "决定系数 R^2"), FormatFixed(Stats.RSquared, 1, 5));
  Text += ValueLine(Tr("Statistics", "r^2 (散布比)"), FormatFixed(Stats.WindowRatio, 1, 5));
  Text += ValueLine(Tr("Statistics", "条件数"), FormatFixed(Stats.Condition, 1, 1));
  Text += ValueLine("t (" + LevelText(Options) + ")", FormatFixed(Stats.T, 1, 5));
  if (Stats.IllConditioned) Text += Tr("Statistics", "拟合病态: 参数不能确定") + ReportLineBreak;
  return Text;
}

std::string LevelBlock(const CurveStats& Stats, const StatOptions& Options) {
  std::string Text = Tr("Statistics", "回收率") + ReportLineBreak + ReportDashLine;
  Text += PadLeft(Tr("Statistics", "浓度"), 12) + PadLeft(Tr("Statistics", "孔数"), 6) + PadLeft(Tr("Statistics", "Y-平均值"), 12) + PadLeft("CV(%)", 7) +
          PadLeft(Tr("Statistics", "回算浓度"), 12) + PadLeft(Tr("Statistics", "回收率(%)"), 11) + Tr("Statistics", "  判定") + ReportLineBreak;
  for (const LevelStat& L : Stats.Levels) {
    // Anchor is tested before Accepted, so a level that was never judged cannot read as failed.
    std::string Verdict = L.Anchor ? Tr("Statistics", "不判定") : L.Accepted ? Tr("Statistics", "合格") : Tr("Statistics", "不合格");
    // The star ties the row to the two notes under the table, where the edge limits stand in
    // brackets.
    if (L.Edge) Verdict += "*";
    if (!L.Reason.empty()) Verdict += " (" + ReasonTextChinese(L.Reason) + ")";
    // With fewer than two wells there is no CV to show; seven blanks fill its column so that the
    // later columns stay in place.
    Text += FormatFixed(L.Dose, 12, 4) + FormatFixed(L.Wells, 6, 0) + FormatFixed(L.MeanResponse, 12, 4) +
            (L.Wells >= 2 ? FormatFixed(L.Cv, 7, 2) : std::string(7, ' ')) + FormatFixed(L.BackCalculated, 12, 4) +
            FormatFixed(L.Recovery, 11, 2) + "  " + Verdict + ReportLineBreak;
  }
  // Two lines, so the note stays within the report's width.
  Text += std::string(Stats.HasAnchors ? Tr("Statistics", "* 最低和最高的判定水平 (非零, 不是锚点).") : Tr("Statistics", "* 最低和最高的非零水平.")) +
          ReportLineBreak;
  // With the default options the limits are 20 and 20, and 25 and 25 in the brackets for the
  // starred levels.
  Text += Tr("Statistics", "合格: |回收率 - 100| <= ") + FormatCompact(Options.InnerRecovery) + Tr("Statistics", " 且 CV <= ") +
          FormatCompact(Options.InnerCv) + " (* " + FormatCompact(Options.EdgeRecovery) + ", " +
          FormatCompact(Options.EdgeCv) + ")" + ReportLineBreak;
  return Text;
}

std::string RangeBlock(const CurveStats& Stats) {
  // Lloq and Uloq are read only when HasRange is set; otherwise this one line stands for both.
  if (!Stats.HasRange) return Tr("Statistics", "定量范围: 无 (没有合格的水平)") + ReportLineBreak;
  return ValueLine(Tr("Statistics", "定量下限 LLOQ"), CompactOrDashes(Stats.Lloq)) +
         ValueLine(Tr("Statistics", "定量上限 ULOQ"), CompactOrDashes(Stats.Uloq));
}

std::string ProfileBlock(const CurveStats& Stats) {
  std::string Text = Tr("Statistics", "精密度曲线 (预测, 每个样品 ") + FormatFixed(Stats.ProfileReplicates, 1, 0) + Tr("Statistics", " 孔)") + ReportLineBreak;
  Text += ReportDashLine + PadLeft(Tr("Statistics", "浓度"), 14) + PadLeft("CV(%)", 10) + ReportLineBreak;
  // The heading is kept even without points, and the reason takes the place of the rows. An empty
  // ProfileReason is worded as too few positive doses.
  if (Stats.Profile.empty()) return Text + WhyLine(Stats.ProfileReason.empty() ? StatReason::FewDoses : Stats.ProfileReason);
  for (const ProfilePoint& P : Stats.Profile)
    Text += PadLeft(CompactOrDashes(P.Dose), 14) + FormatFixed(P.Cv, 10, 2) + ReportLineBreak;
  return Text;
}

// The UTF-8 sequence starting at Text[I] is Length bytes long.
std::size_t SequenceLength(unsigned char Lead) {
  // The lead byte alone gives the length. The thresholds are tested from the highest down, so each
  // needs only its lower bound: 0xE6, which starts "浓", fails the 0xF0 test and gives 3.
  if (Lead < 0x80) return 1;
  if (Lead >= 0xF0) return 4;
  if (Lead >= 0xE0) return 3;
  if (Lead >= 0xC0) return 2;
  return 1;  // a stray continuation byte
}

}  // namespace

int TextCells(std::string_view Text) {
  int Cells = 0;
  for (std::size_t I = 0; I < Text.size();) {
    const std::size_t Length = SequenceLength(static_cast<unsigned char>(Text[I]));
    // Any multi-byte sequence counts two cells: "CV过高" is 8 bytes but 2 + 4 = 6 cells.
    Cells += Length == 1 ? 1 : 2;
    I += Length;
  }
  return Cells;
}

std::string PadLeft(const std::string& Text, int Cells) {
  // The difference is held at 0 before the cast, since a negative one would turn into a huge
  // unsigned count. "浓度" in 12 cells gets 12 - 4 = 8 blanks.
  return std::string(static_cast<std::size_t>(std::max(Cells - TextCells(Text), 0)), ' ') + Text;
}
std::string PadRight(const std::string& Text, int Cells) {
  return Text + std::string(static_cast<std::size_t>(std::max(Cells - TextCells(Text), 0)), ' ');
}

// Only a whole key matches, so several reasons joined by "; " come back unchanged.
std::string ReasonTextChinese(const std::string& Reason) {
  struct Pair {
    const char* Key;
    const char* Text;
  };
  // The table is constant and holds the source wording; Tr is applied to the matched entry at each
  // call. A reason added to stats.h needs an entry here, or its English key is printed.
  static constexpr Pair Texts[] = {
      {StatReason::Spline, QUORVEL_TRANSLATE_NOOP("Statistics", "样条曲线: 不估计曲线的不确定度")},
      {StatReason::FewPoints, QUORVEL_TRANSLATE_NOOP("Statistics", "自由度不足 (n - p < 1)")},
      {StatReason::IllConditioned, QUORVEL_TRANSLATE_NOOP("Statistics", "拟合病态, 参数不能确定")},
      {StatReason::NoConvergence, QUORVEL_TRANSLATE_NOOP("Statistics", "奇异值分解没有收敛")},
      {StatReason::ZeroSlope, QUORVEL_TRANSLATE_NOOP("Statistics", "曲线在此处的斜率为 0")},
      {StatReason::NoRoot, QUORVEL_TRANSLATE_NOOP("Statistics", "曲线上没有此反应值")},
      {StatReason::Fault, QUORVEL_TRANSLATE_NOOP("Statistics", "计算时出现运算错误")},
      {StatReason::NoWeight, QUORVEL_TRANSLATE_NOOP("Statistics", "权重无定义 (反应值为 0)")},
      {StatReason::NotFitted, QUORVEL_TRANSLATE_NOOP("Statistics", "没有可用的拟合结果")},
      {StatReason::NoWells, QUORVEL_TRANSLATE_NOOP("Statistics", "没有测定值")},
      {StatNote::LogitLog, QUORVEL_TRANSLATE_NOOP("Statistics", "参数在 Logit-log 变换后的坐标中; 未计入 OD0 的不确定度")},
      {StatReason::ZeroDose, QUORVEL_TRANSLATE_NOOP("Statistics", "零浓度")},
      {StatReason::NoBackCalculation, QUORVEL_TRANSLATE_NOOP("Statistics", "回算浓度无定义")},
      {StatReason::Recovery, QUORVEL_TRANSLATE_NOOP("Statistics", "回收率超出范围")},
      {StatReason::HighCv, QUORVEL_TRANSLATE_NOOP("Statistics", "CV超出范围")},
      {StatReason::NoCv, QUORVEL_TRANSLATE_NOOP("Statistics", "CV无定义")},
      {StatReason::Anchor, QUORVEL_TRANSLATE_NOOP("Statistics", "锚点, 参与拟合")},
      {StatReason::OneWell, QUORVEL_TRANSLATE_NOOP("Statistics", "只有一个孔")},
      {StatReason::ZeroMean, QUORVEL_TRANSLATE_NOOP("Statistics", "平均反应值为 0")},
      {StatReason::NoScatter, QUORVEL_TRANSLATE_NOOP("Statistics", "反应值全部相同")},
      {StatReason::FewDoses, QUORVEL_TRANSLATE_NOOP("Statistics", "标准品中不足两个正的浓度")},
      {StatReason::NonPositiveDose, QUORVEL_TRANSLATE_NOOP("Statistics", "拟合坐标中的浓度不为正")},
      {StatReason::NoDoseUnits, QUORVEL_TRANSLATE_NOOP("Statistics", "X 变换不能还原")},
  };
  for (const Pair& P : Texts)
    if (Reason == P.Key) return Tr("Statistics", P.Text);
  return Reason;
}

std::string BuildStatsSection(const CurveStats& Stats, const StatOptions& Options) {
  // Dash lines part the blocks within a group and double lines close it: parameters with goodness
  // of fit, levels with range, then the profile alone.
  std::string Text = Tr("Statistics", "统计分析") + ReportLineBreak + ReportDoubleLine;
  Text += ParameterBlock(Stats, Options) + ReportDashLine;
  Text += GoodnessBlock(Stats, Options) + ReportDoubleLine;
  Text += LevelBlock(Stats, Options) + ReportDashLine;
  Text += RangeBlock(Stats) + ReportDoubleLine;
  Text += ProfileBlock(Stats) + ReportDoubleLine;
  return Text;
}

std::string BuildUnknownsTable(const std::vector<UnknownRow>& Rows, const StatOptions& Options) {
  const std::string Level = LevelText(Options);
  std::string Text = Tr("Statistics", "样品浓度") + ReportLineBreak + ReportDoubleLine;
  // The first four headings take 12 + 12 + 10 + 7 = 41 cells, the width of Lead below; change both
  // together.
  Text += PadRight(Tr("Statistics", "样品"), 12) + PadRight(Tr("Statistics", "孔位"), 12) + PadLeft(Tr("Statistics", "Y-平均值"), 10) + PadLeft("CV(%)", 7) +
          PadLeft(Tr("Statistics", "浓度"), 12) + PadLeft(Level + Tr("Statistics", "置信区间"), 24) + PadLeft(Level + Tr("Statistics", "预测区间"), 24) +
          PadLeft("CV(%)", 8) + Tr("Statistics", "  标记") + ReportLineBreak + ReportDashLine;
  for (const UnknownRow& Row : Rows) {
    const UnknownStat& U = Row.Stat;
    std::string Wells;
    // Wells is still empty at the first name, so the comma goes only between names: "A1,A2".
    for (const std::string& Well : Row.Wells) Wells += (Wells.empty() ? "" : ",") + Well;
    // Padding to 11 plus a fixed blank makes the 12 cells of the heading and keeps a name that
    // overruns its column apart from the next one.
    const std::string Lead = PadRight(Row.Sample, 11) + " " + PadRight(Wells, 11) + " " +
                             FormatFixed(U.MeanResponse, 10, 4) +
                             (U.Wells >= 2 ? FormatFixed(U.Cv, 7, 2) : std::string(7, ' '));
    // Measured from the actual Lead, not taken as 41, so further roots line up with the first row
    // even when a long name or well list has widened it.
    const std::string Blank(static_cast<std::size_t>(TextCells(Lead)), ' ');
    std::string Flags = FlagTextChinese(U.Flags);
    // A sample without roots still gets its row, with dashes in the result columns and the reason
    // after the flags.
    if (U.Roots.empty()) {
      AppendNote(Flags, U.Reason);
      Text += Lead + PadLeft(Undefined, 12) + PadLeft(Undefined, 24) + PadLeft(Undefined, 24) +
              PadLeft(Undefined, 8) + Trailer(Flags) + ReportLineBreak;
      continue;
    }
    for (std::size_t K = 0; K < U.Roots.size(); ++K) {
      const RootStat& R = U.Roots[K];
      // Flags belong to the sample and appear on its first row only; a reason belongs to one root
      // and is added to that root's row.
      std::string Note = K == 0 ? Flags : "";
      AppendNote(Note, R.Reason);
      Text += (K == 0 ? Lead : Blank) + PadLeft(CompactOrDashes(R.Concentration), 12) +
              PadLeft(IntervalText(R.CiLo, R.CiHi), 24) + PadLeft(IntervalText(R.PiLo, R.PiHi), 24) +
              FormatFixed(R.Cv, 8, 2) + Trailer(Note) + ReportLineBreak;
    }
  }
  Text += ReportDoubleLine;
  return Text;
}

std::string IntervalText(double Lo, double Hi) {
  // One undefined bound dashes the whole interval, so half an interval is never printed.
  if (!std::isfinite(Lo) || !std::isfinite(Hi)) return Undefined;
  return FormatCompact(Lo) + " ~ " + FormatCompact(Hi);
}

}  // namespace quorvel
