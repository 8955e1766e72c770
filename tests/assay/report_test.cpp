/*
 * Checks the plain-text report that BuildReport makes from a fitted workspace, character by
 * character where the layout matters. Each test fills a Workspace with standards, sets a fit by
 * hand, builds the report and then compares the whole text or picks out single lines through
 * LinesOf and LineStarting. No fitting takes place, so the expected numbers follow from the given
 * parameters alone. BuildReport also reorders the standards inside the workspace, which one test
 * pins. The later tests feed numbers that cannot be computed and require dashes in the same
 * columns, with no arithmetic fault left raised.
 */
#include "assay/report.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "numeric/fpguard.h"
#include "support/fitted.h"

namespace quorvel {
namespace {

using testing::SetFit;
using testing::SetStandards;

// 66 is the width of a table row: X, Y and mean at 12 cells each, CV at 6, fitted value and
// residual at 12 each.
const std::string Dashes = std::string(66, '-') + "\r\n";
const std::string Doubles = std::string(66, '=') + "\r\n";
// Also 66 cells on screen, counting a Chinese character as two, though its length in bytes
// differs.
const std::string TableHead = "           X    Y-反应值    Y-平均值 CV(%)    Y-计算值      Y-残差\r\n";

// The report's lines without their CR LF.
std::vector<std::string> LinesOf(const std::string& Text) {
  // Text after the last CR LF is dropped, so a report that lost its final line break would lose
  // its last line here. Empty lines are kept as "", which lets the tests address lines by index.
  std::vector<std::string> Lines;
  std::size_t Start = 0;
  for (std::size_t End; (End = Text.find("\r\n", Start)) != std::string::npos; Start = End + 2)
    Lines.push_back(Text.substr(Start, End - Start));
  return Lines;
}

// The line that starts with Prefix, or "" when there is none.
std::string LineStarting(const std::string& Text, const std::string& Prefix) {
  // rfind with position 0 matches only at the start of the line. The first such line wins, and the
  // "" for a missing line makes the caller's comparison fail rather than stop the run.
  for (const std::string& Line : LinesOf(Text))
    if (Line.rfind(Prefix, 0) == 0) return Line;
  return "";
}

// Standards entered as X = 10, 1, 10, 1 with Y = 0.9, 0.2, 1.1, 0.3, line a = 0.15, b = 0.08: fitted 0.23 at 1
// and 0.95 at 10. Replicates: mean 0.25 with CV 28.28 (sd 0.0707107), mean 1 with CV 14.14 (sd 0.141421).
// r^2 = SSc / SSy = 0.5233 / 0.5875 = 0.890723; SSres = 0.0009 + 0.0049 + 0.0025 + 0.0225 = 0.0308.
TEST(BuildReport, StraightLineWithReplicatesInFull) {
  Workspace W;
  SetStandards(W, {{10, 0.9}, {1, 0.2}, {10, 1.1}, {1, 0.3}});
  SetFit(W, 0, {0.15, 0.08});
  // Stand in for the mean and the CV on a row that is not the last of its replicates.
  const std::string Blank12(12, ' '), Blank6(6, ' ');
  // The mean and CV appear once per X, on the last replicate's row. The residual is the fitted
  // value minus the response: at X = 1, 0.23 - 0.2 = 0.03 and 0.23 - 0.3 = -0.07.
  const std::string Expected =
      "直线回归\r\n\r\n" + Doubles + "方程: y = a + b*x\r\n" + Dashes +  //
      "a    =        0.15000\r\n"
      "b    =        0.08000\r\n"
      "r^2  =        0.89072\r\n" +
      Doubles + "\r\n\r\n\r\n" + Doubles + TableHead + Dashes +                                    //
      "      1.0000      0.2000" + Blank12 + Blank6 + "      0.2300      0.0300\r\n" +             //
      "      1.0000      0.3000      0.2500 28.28      0.2300     -0.0700\r\n" +                   //
      "     10.0000      0.9000" + Blank12 + Blank6 + "      0.9500      0.0500\r\n" +             //
      "     10.0000      1.1000      1.0000 14.14      0.9500     -0.1500\r\n" +                   //
      Doubles + "数据个数  4\r\n残差平方和  0.03080\r\n";
  EXPECT_EQ(BuildReport(W), Expected);
}

// The order changes in the workspace itself, not just in the text, so code that holds indices into
// the standards must not keep them across BuildReport. Each Y moves with its X, and equal X are
// ordered by Y. Element 0 is a placeholder, since the standards count from 1.
TEST(BuildReport, SortsTheStandardsForGoodByXThenY) {
  Workspace W;
  SetStandards(W, {{10, 1.1}, {1, 0.3}, {10, 0.9}, {1, 0.2}});
  SetFit(W, 0, {0.15, 0.08});
  BuildReport(W);
  EXPECT_EQ(W.StdX, (TVector{0, 1, 1, 10, 10}));
  EXPECT_EQ(W.StdY, (TVector{0, 0.2, 0.3, 0.9, 1.1}));
}

// Standards (0, 0), (1, 0), (1, 2), (2, 2) under y = -1 + 2x: SSy = 4, SSc = 8, so r^2 = 1 / 2.
TEST(BuildReport, RatioAboveOneIsInverted) {
  Workspace W;
  SetStandards(W, {{0, 0}, {1, 0}, {1, 2}, {2, 2}});
  SetFit(W, 0, {-1, 2});
  EXPECT_EQ(LineStarting(BuildReport(W), "r^2"), "r^2  =        0.50000");
}

// The points lie exactly on y = x, so the residual sum is 0 and r^2 is 1 without any rounding to
// allow for.
TEST(BuildReport, CountLine) {
  Workspace W;
  SetStandards(W, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}});
  SetFit(W, 0, {0, 1});
  const std::string Text = BuildReport(W);
  EXPECT_EQ(LineStarting(Text, "数据个数"), "数据个数  8");
  EXPECT_EQ(LineStarting(Text, "残差平方和"), "残差平方和  0.00000");
  EXPECT_EQ(LineStarting(Text, "r^2"), "r^2  =        1.00000");
}

// One model with its options and the text it must produce. Head has four lines for most cases but
// nine for Logit-log, so the test finds the dash line from its size.
struct HeadingCase {
  const char* Name;
  int Model;
  TVector Options;
  std::vector<std::string> Head;    // the lines before the dash line
  std::vector<std::string> Labels;  // the parameter lines' labels, in order
  // googletest calls this to print a failing case by name instead of dumping the struct's bytes.
  friend void PrintTo(const HeadingCase& C, std::ostream* Os) { *Os << C.Name; }
};

class BuildReportHeading : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(BuildReportHeading, TitleEquationAndParameterLines) {
  const HeadingCase& C = GetParam();
  Workspace W;
  SetStandards(W, {{1, 0.5}, {2, 1.0}, {4, 1.5}});
  // Five values are given whatever the model, so a report that prints too many parameters shows up
  // as extra labels.
  SetFit(W, C.Model, {1.5, 2.5, 3.5, 4.5, 5.5}, C.Options);
  const std::vector<std::string> Lines = LinesOf(BuildReport(W));
  std::vector<std::string> Head = {Lines.begin(), Lines.begin() + static_cast<long>(C.Head.size())};
  EXPECT_EQ(Head, C.Head);
  ASSERT_EQ(Lines[C.Head.size()], std::string(66, '-'));
  std::vector<std::string> Labels;
  // Everything between the dash line and the r^2 line is a parameter line: a 6-character label and
  // a value of width 15, hence 21.
  for (std::size_t I = C.Head.size() + 1; Lines[I].rfind("r^2", 0) != 0; ++I) {
    Labels.push_back(Lines[I].substr(0, 6));
    EXPECT_EQ(Lines[I].size(), 21u) << Lines[I];
  }
  EXPECT_EQ(Labels, C.Labels);
}

// Doubles without its CR LF, as LinesOf strips the line ends.
const std::string E(66, '=');

// The options pick the variant within a model. For model 2 the option is the degree, for model 5 a
// 1 adds Ymin, and for model 11 the first option adds the constant A and the second the exponent
// n. The last argument names each test after its case, so the names must stay unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Models, BuildReportHeading,
    ::testing::Values(
        HeadingCase{"Line", 0, {}, {"直线回归", "", E, "方程: y = a + b*x"}, {"a    =", "b    ="}},
        HeadingCase{"Quadratic", 2, {2}, {"二次曲线回归", "", E, "方程: y = a + b*x + c*x^2"},
                    {"a    =", "b    =", "c    ="}},
        HeadingCase{"Cubic", 2, {3}, {"三次曲线回归", "", E, "方程: y = a + b*x + c*x^2 + d*x^3"},
                    {"a    =", "b    =", "c    =", "d    ="}},
        HeadingCase{"ExponentialWithConstant", 5, {1}, {"指数曲线拟合", "", E, "方程: y = Ymin + A [1 - e^(-k*x)]"},
                    {"Ymin =", "A    =", "k    ="}},
        HeadingCase{"Exponential", 5, {0}, {"指数曲线拟合", "", E, "方程: y = A [1 - e^(-k*x)]"}, {"A    =", "k    ="}},
        HeadingCase{"Hill", 10, {}, {"Hill曲线拟合", "", E, "方程: y = ymax * x^n / (k^n + x^n)"},
                    {"ymax =", "k    =", "n    ="}},
        HeadingCase{"Logistic", 11, {0, 0}, {"Logistic曲线拟合", "", E, "方程: y = B / [1 + e^(-a*x + b)]"},
                    {"B    =", "a    =", "b    ="}},
        HeadingCase{"LogisticWithConstant", 11, {1, 0},
                    {"Logistic曲线拟合", "", E, "方程: y = A + (B - A) / [1 + e^(-a*x + b)]"},
                    {"A    =", "B    =", "a    =", "b    ="}},
        HeadingCase{"GeneralLogistic", 11, {0, 1},
                    {"一般形式的Logistic曲线拟合", "", E, "方程: y = B / [1 + e^(-a*x + b)]^n"},
                    {"B    =", "a    =", "b    =", "n    ="}},
        HeadingCase{"GeneralLogisticWithConstant", 11, {1, 1},
                    {"一般形式的Logistic曲线拟合", "", E, "方程: y = A + (B - A) / [1 + e^(-a*x + b)]^n"},
                    {"A    =", "B    =", "a    =", "b    =", "n    ="}},
        HeadingCase{"FourParameter", 13, {}, {"四参数Logistic曲线拟合", "", E, "方程: y = (A - D) / [1 + (x/C)^B] + D"},
                    {"A    =", "B    =", "C    =", "D    ="}},
        HeadingCase{"FiveParameter", 14, {},
                    {"五参数Logistic曲线拟合", "", E, "方程: y = (A - D) / [(1 + (x/C)^B)]^n + D"},
                    {"A    =", "B    =", "C    =", "D    =", "n    ="}},
        HeadingCase{"LogitLog", 101, {},
                    {"Logit-log 直线回归", "", E, "令 p = OD/OD0,         q = 1 - p,",
                     "   y = ln (p / q),     x = lg (浓度),", "其中: OD  为反应值,", "      OD0 为浓度为 0 的反应值的均值,",
                     "则方程为:", "y = a + b*x"},
                    {"a    =", "b    ="}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(BuildReport, ParameterValuesAreFifteenWideWithFiveDecimals) {
  Workspace W;
  SetStandards(W, {{1, 0.5}, {2, 1.0}, {4, 1.5}});
  // The first value is the slot of the constant A, which option 0 leaves out of the report; B is
  // therefore read from the second value, 2.5, and not from the 0.
  SetFit(W, 11, {0, 2.5, -0.0049, 123456.789, 5.5}, {0, 1});
  const std::string Text = BuildReport(W);
  EXPECT_EQ(LineStarting(Text, "B    ="), "B    =        2.50000");
  EXPECT_EQ(LineStarting(Text, "a    ="), "a    =       -0.00490");
  EXPECT_EQ(LineStarting(Text, "b    ="), "b    =   123456.78900");
  EXPECT_EQ(LineStarting(Text, "n    ="), "n    =        5.50000");
}

// --- Undefined numbers: dashes or blanks in the layout, never "nan" and never a fault left behind ---

void ExpectNoNotANumber(const std::string& Text) {
  // Call it after the report is built: the fault check looks at the state that BuildReport leaves
  // behind.
  EXPECT_EQ(Text.find("nan"), std::string::npos) << Text;
  EXPECT_EQ(Text.find("inf"), std::string::npos) << Text;
  EXPECT_FALSE(ArithmeticFaultRaised());
}

TEST(BuildReport, EqualResponsesHaveNoRatio) {
  // All responses equal their mean, so SSy = 0. Slope 0 gives 0 / 0, while slope 0.1 gives 0.14 /
  // 0; both must end in dashes.
  for (double Slope : {0.0, 0.1}) {
    Workspace W;
    SetStandards(W, {{1, 0.5}, {2, 0.5}, {3, 0.5}});
    SetFit(W, 0, {0.5, Slope});
    const std::string Text = BuildReport(W);
    // With a sloped line SSc / 0 was infinite and its reciprocal showed as 0.00000.
    EXPECT_EQ(LineStarting(Text, "r^2"), "r^2  =       --------") << Slope;
    ExpectNoNotANumber(Text);
  }
}

TEST(BuildReport, ReplicateMeanOfZeroAndVarianceBelowZeroShowDashesForTheCv) {
  Workspace W;
  // Three times 0.1: Q - S^2/3 = -1.7E-18 by rounding.
  SetStandards(W, {{1, -0.1}, {1, 0.1}, {2, 0.1}, {2, 0.1}, {2, 0.1}});
  SetFit(W, 0, {0, 0.05});
  const std::string Text = BuildReport(W);
  const std::vector<std::string> Lines = LinesOf(Text);
  // Lines 0..14: heading (4), dashes, a, b, r^2, doubles, 3 empty, doubles, table heading, dashes.
  ASSERT_EQ(Lines[14], std::string(66, '-'));
  const auto Row = [&](int I) { return Lines[15 + I]; };
  // The mean of -0.1 and 0.1 is 0, so the CV would divide by zero, yet the mean itself is still
  // shown.
  EXPECT_EQ(Row(1).substr(24, 18), "      0.0000------");
  EXPECT_EQ(Row(4).substr(24, 18), "      0.1000------");
  EXPECT_EQ(Row(0).substr(24, 18), std::string(18, ' '));
  ExpectNoNotANumber(Text);
}

// y = 1E300 x overflows at x = 1E10: that row shows dashes for the fitted value and the residual, and
// neither the residual sum of squares nor r^2 can be given.
TEST(BuildReport, RowWhoseCurveCannotBeEvaluatedShowsDashes) {
  Workspace W;
  SetStandards(W, {{1E-300, 0.5}, {1E10, 0.2}});
  SetFit(W, 0, {0, 1E300});
  // Starts from clean flags, so that a fault seen at the end can only come from BuildReport.
  ClearArithmeticFlags();
  const std::string Text = BuildReport(W);
  EXPECT_NE(Text.find("      0.0000      0.5000" + std::string(18, ' ') + "      1.0000      0.5000\r\n"),
            std::string::npos)
      << Text;
  // The X needs 16 characters and pushes the row wider, because the column width is a minimum and
  // no digits are cut.
  EXPECT_NE(Text.find("10000000000.0000      0.2000" + std::string(18, ' ') + "      ------      ------\r\n"),
            std::string::npos)
      << Text;
  EXPECT_EQ(LineStarting(Text, "残差平方和"), "残差平方和  ------");
  EXPECT_EQ(LineStarting(Text, "r^2"), "r^2  =       --------");
  ExpectNoNotANumber(Text);
}

TEST(BuildReport, EveryLineEndsInCrLfAndTableRowsAreSixtySixCells) {
  Workspace W;
  SetStandards(W, {{10, 0.9}, {1, 0.2}, {10, 1.1}, {1, 0.3}});
  SetFit(W, 0, {0.15, 0.08});
  const std::string Text = BuildReport(W);
  for (std::size_t I = Text.find('\n'); I != std::string::npos; I = Text.find('\n', I + 1))
    ASSERT_EQ(Text[I - 1], '\r') << I;
  ASSERT_EQ(Text.substr(Text.size() - 2), "\r\n");
  const std::vector<std::string> Lines = LinesOf(Text);
  // These rows are pure ASCII, so bytes equal cells; the heading row could not be checked by its
  // size.
  for (int I = 15; I < 19; ++I) EXPECT_EQ(Lines[I].size(), 66u) << Lines[I];
}

}  // namespace
}  // namespace quorvel
