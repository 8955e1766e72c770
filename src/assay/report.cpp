#include "assay/report.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "assay/curve.h"
#include "assay/numtext.h"
#include "numeric/fpguard.h"

namespace quorvel {

namespace {

constexpr const char* LineBreak = "\r\n";
const std::string DashLine = std::string(66, '-') + LineBreak;
const std::string DoubleLine = std::string(66, '=') + LineBreak;
constexpr const char* TableHeading = "           X    Y-反应值    Y-平均值 CV(%)    Y-计算值      Y-残差\r\n";

// An undefined number; FormatFixed writes it as dashes in its column.
constexpr double Undefined = std::numeric_limits<double>::quiet_NaN();

// Ascending X, ties ascending Y, by exchanges (the order stays for later commands).
void SortStandards(Workspace& W) {
  for (int I = 1; I <= W.StdCount - 1; ++I)
    for (int J = I + 1; J <= W.StdCount; ++J)
      if (W.StdX[I] > W.StdX[J] || (W.StdX[I] == W.StdX[J] && W.StdY[I] > W.StdY[J])) {
        std::swap(W.StdX[I], W.StdX[J]);
        std::swap(W.StdY[I], W.StdY[J]);
      }
}

struct ReplicateText {
  std::string Mean = std::string(12, ' ');
  std::string Cv = std::string(6, ' ');
};

// Mean and CV of each group of standards with exactly equal X, on the group's last row (the largest Y);
// blanks elsewhere. The CV shows dashes when it is undefined: a mean of 0, or a variance that rounding
// has pushed below 0.
std::vector<ReplicateText> ReplicateColumns(Workspace& W) {
  SortStandards(W);
  const int N = W.StdCount;
  std::vector<ReplicateText> Texts(N + 1);
  int Count = 0;
  double Sum = 0, SumSquares = 0;
  for (int I = 1; I <= N; ++I) {
    ++Count;
    Sum += W.StdY[I];
    SumSquares += W.StdY[I] * W.StdY[I];
    if (I < N && W.StdX[I + 1] == W.StdX[I]) continue;
    if (Count >= 2) {
      const double Mean = Sum / Count;
      const double Variance = (SumSquares - Sum * Sum / Count) / (Count - 1);
      const double Cv = Variance >= 0 && Mean != 0 ? std::sqrt(Variance) / Mean * 100 : Undefined;
      Texts[I].Mean = FormatFixed(Mean, 12, 4);
      Texts[I].Cv = FormatFixed(Cv, 6, 2);
    }
    Count = 0;
    Sum = SumSquares = 0;
  }
  return Texts;
}

// The fitted values at the standards; Undefined where the curve cannot be evaluated.
std::vector<double> FittedValues(const Workspace& W) {
  std::vector<double> Fitted(W.StdCount + 1);
  for (int I = 1; I <= W.StdCount; ++I)
    if (!EvaluateCurve(W, Fitted[I], W.StdX[I])) Fitted[I] = Undefined;
  return Fitted;
}

// SSc / SSy, or its reciprocal when above 1: the scatter of the fitted values against that of the
// responses. Undefined when the responses do not scatter or a fitted value is missing.
double ResponseRatio(const Workspace& W, const std::vector<double>& Fitted) {
  const int N = W.StdCount;
  double Sum = 0;
  for (int I = 1; I <= N; ++I) Sum += W.StdY[I];
  const double Mean = Sum / N;
  double SSy = 0, SSc = 0;
  for (int I = 1; I <= N; ++I) {
    SSy += (W.StdY[I] - Mean) * (W.StdY[I] - Mean);
    SSc += (Fitted[I] - Mean) * (Fitted[I] - Mean);
  }
  if (!(SSy > 0) || !std::isfinite(SSy) || !std::isfinite(SSc)) return Undefined;
  const double Ratio = SSc / SSy;
  return Ratio > 1 ? 1 / Ratio : Ratio;
}

struct Equation {
  std::string Heading;
  std::array<std::pair<std::string, int>, 5> Slots;  // label and parameter index; empty label: no line
};

Equation EquationOf(const Workspace& W) {
  const auto Option = [&](int K) { return W.ModelOptions[K]; };
  const auto Titled = [](const std::string& Title, const std::string& Body) {
    return Title + "\r\n\r\n" + DoubleLine + Body;
  };
  switch (W.CurrentModel) {
    case 0:
      return {Titled("直线回归", "方程: y = a + b*x\r\n"), {{{"a    =", 0}, {"b    =", 1}}}};
    case 2:
      if (Option(0) == 2)
        return {Titled("二次曲线回归", "方程: y = a + b*x + c*x^2\r\n"),
                {{{"a    =", 0}, {"b    =", 1}, {"c    =", 2}}}};
      return {Titled("三次曲线回归", "方程: y = a + b*x + c*x^2 + d*x^3\r\n"),
              {{{"a    =", 0}, {"b    =", 1}, {"c    =", 2}, {"d    =", 3}}}};
    case 5: {
      const bool Constant = Option(0) == 1;
      const std::string Formula = std::string("方程: y = ") + (Constant ? "Ymin + " : "") + "A [1 - e^(-k*x)]\r\n";
      return {Titled("指数曲线拟合", Formula),
              {{{Constant ? "Ymin =" : "", 0}, {"A    =", 1}, {"k    =", 2}}}};
    }
    case 10:
      return {Titled("Hill曲线拟合", "方程: y = ymax * x^n / (k^n + x^n)\r\n"),
              {{{"ymax =", 0}, {"k    =", 1}, {"n    =", 2}}}};
    case 11: {
      std::string Heading = Titled("Logistic曲线拟合", Option(0) == 0 ? "方程: y = B / [1 + e^(-a*x + b)]"
                                                                      : "方程: y = A + (B - A) / [1 + e^(-a*x + b)]");
      const bool General = Option(1) == 1;
      if (General) Heading = "一般形式的" + Heading + "^n";
      return {Heading + LineBreak,
              {{{Option(0) == 1 ? "A    =" : "", 0},
                {"B    =", 1},
                {"a    =", 2},
                {"b    =", 3},
                {General ? "n    =" : "", 4}}}};
    }
    case 13:
      return {Titled("四参数Logistic曲线拟合", "方程: y = (A - D) / [1 + (x/C)^B] + D\r\n"),
              {{{"A    =", 0}, {"B    =", 1}, {"C    =", 2}, {"D    =", 3}}}};
    case 14:
      return {Titled("五参数Logistic曲线拟合", "方程: y = (A - D) / [(1 + (x/C)^B)]^n + D\r\n"),
              {{{"A    =", 0}, {"B    =", 1}, {"C    =", 2}, {"D    =", 3}, {"n    =", 4}}}};
    case 101:
      return {Titled("Logit-log 直线回归",
                     "令 p = OD/OD0,         q = 1 - p,\r\n"
                     "   y = ln (p / q),     x = lg (浓度),\r\n"
                     "其中: OD  为反应值,\r\n"
                     "      OD0 为浓度为 0 的反应值的均值,\r\n"
                     "则方程为:\r\n"
                     "y = a + b*x\r\n"),
              {{{"a    =", 0}, {"b    =", 1}}}};
    default:
      return {};
  }
}

}  // namespace

double ResponseRatio(const Workspace& W) {
  const double Ratio = ResponseRatio(W, FittedValues(W));
  ClearArithmeticFlags();
  return Ratio;
}

std::string BuildReport(Workspace& W) {
  const std::vector<ReplicateText> Replicates = ReplicateColumns(W);
  const std::vector<double> Fitted = FittedValues(W);
  const double RSquared = ResponseRatio(W, Fitted);
  const Equation Eq = EquationOf(W);

  std::string Text = Eq.Heading + DashLine;
  for (const auto& [Label, Index] : Eq.Slots)
    if (!Label.empty()) Text += Label + FormatFixed(W.FitParams[Index], 15, 5) + LineBreak;
  Text += RSquared <= 1.0000001 ? "r^2  =" + FormatFixed(RSquared, 15, 5) + LineBreak
                                : std::string("r^2  =       --------") + LineBreak;
  Text += DoubleLine + "\r\n\r\n\r\n" + DoubleLine + TableHeading + DashLine;

  double SSres = 0;
  for (int I = 1; I <= W.StdCount; ++I) {
    // A fitted value that cannot be computed leaves dashes in its cells and in the sum.
    const double Residual = Fitted[I] - W.StdY[I];
    SSres += Residual * Residual;
    Text += FormatFixed(W.StdX[I], 12, 4) + FormatFixed(W.StdY[I], 12, 4) + Replicates[I].Mean + Replicates[I].Cv +
            FormatFixed(Fitted[I], 12, 4) + FormatFixed(Residual, 12, 4) + LineBreak;
  }
  Text += DoubleLine + "数据个数  " + FormatFixed(W.StdCount, 1, 0) + "\r\n残差平方和  " + FormatFixed(SSres, 1, 5) +
          LineBreak;
  // Undefined values are shown as dashes, not as faults: no flag of theirs may reach the next command.
  ClearArithmeticFlags();
  return Text;
}

}  // namespace quorvel
