#include "assay/report.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "assay/curve.h"
#include "assay/numtext.h"
#include "models/modeltable.h"
#include "models/texts.h"
#include "numeric/fpguard.h"

namespace quorvel {

namespace {

constexpr const char* TableHeading = QUORVEL_TRANSLATE_NOOP("Report", "           X    Y-反应值    Y-平均值 CV(%)    Y-计算值      Y-残差");

// An undefined number; FormatFixed writes it as dashes in its column.
constexpr double Undefined = std::numeric_limits<double>::quiet_NaN();

// Ascending X, ties ascending Y, as the window's exchanges sort them (the order stays for later commands).
// Where pairs that compare equal are the same doubles, that order is the one
// sorted order of the pairs, which a sort in n log n finds; otherwise (NaN or -0) the exchanges themselves.
void SortStandards(Workspace& W) {
  const int N = W.StdCount;
  const auto Plain = [](double V) { return !std::isnan(V) && !(V == 0 && std::signbit(V)); };
  bool AllPlain = true;
  for (int I = 1; I <= N && AllPlain; ++I) AllPlain = Plain(W.StdX[I]) && Plain(W.StdY[I]);
  if (AllPlain) {
    std::vector<std::pair<double, double>> Pairs(static_cast<std::size_t>(N));
    for (int I = 1; I <= N; ++I) Pairs[static_cast<std::size_t>(I - 1)] = {W.StdX[I], W.StdY[I]};
    std::sort(Pairs.begin(), Pairs.end());
    for (int I = 1; I <= N; ++I) std::tie(W.StdX[I], W.StdY[I]) = Pairs[static_cast<std::size_t>(I - 1)];
    return;
  }
  for (int I = 1; I <= N - 1; ++I)
    for (int J = I + 1; J <= N; ++J)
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
  ComputeOptimistically(Fitted, [&] {  // the flags tested once, not around each value
    for (int I = 1; I <= W.StdCount; ++I)
      if (!EvaluateCurve(W, Fitted[I], W.StdX[I])) Fitted[I] = Undefined;
  });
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
  int Low = 0, High = -1;  // the parameters written under it, FitParams[Low..High]
};

Equation EquationOf(const Workspace& W) {
  const auto Option = [&](int K) { return W.ModelOptions[K]; };
  const auto Titled = [](const std::string& Title, const std::string& Body) {
    return Title + "\r\n\r\n" + ReportDoubleLine + Body;
  };
  switch (W.CurrentModel) {
    case LineModel: return {Titled(Tr("Report", "直线回归"), Tr("Report", "方程: y = a + b*x") + "\r\n"), 0, 1};
    case PolynomialModel:
      if (Option(0) == 2) return {Titled(Tr("Report", "二次曲线回归"), Tr("Report", "方程: y = a + b*x + c*x^2") + "\r\n"), 0, 2};
      return {Titled(Tr("Report", "三次曲线回归"), Tr("Report", "方程: y = a + b*x + c*x^2 + d*x^3") + "\r\n"), 0, 3};
    case RisingExpModel: {
      const bool Constant = Option(0) == 1;
      const std::string Formula = Tr("Report", "方程: y = ") + (Constant ? "Ymin + " : "") + "A [1 - e^(-k*x)]\r\n";
      return {Titled(Tr("Report", "指数曲线拟合"), Formula), Constant ? 0 : 1, 2};
    }
    case HillModel: return {Titled(Tr("Report", "Hill曲线拟合"), Tr("Report", "方程: y = ymax * x^n / (k^n + x^n)") + "\r\n"), 0, 2};
    case LogisticModel: {
      std::string Heading = Titled(Tr("Report", "Logistic曲线拟合"), Option(0) == 0 ? Tr("Report", "方程: y = B / [1 + e^(-a*x + b)]")
                                                                      : Tr("Report", "方程: y = A + (B - A) / [1 + e^(-a*x + b)]"));
      const bool General = Option(1) == 1;
      if (General) Heading = Tr("Report", "一般形式的") + Heading + "^n";
      return {Heading + ReportLineBreak, Option(0) == 1 ? 0 : 1, General ? 4 : 3};
    }
    case Logistic4Model:
      return {Titled(Tr("Report", "四参数Logistic曲线拟合"), Tr("Report", "方程: y = (A - D) / [1 + (x/C)^B] + D") + "\r\n"), 0, 3};
    case Logistic5Model:
      return {Titled(Tr("Report", "五参数Logistic曲线拟合"), Tr("Report", "方程: y = (A - D) / [(1 + (x/C)^B)]^n + D") + "\r\n"), 0, 4};
    case LogitLogModel:
      return {Titled(Tr("Report", "Logit-log 直线回归"),
                     Tr("Report", "令 p = OD/OD0,         q = 1 - p,") + "\r\n" +
                     Tr("Report", "   y = ln (p / q),     x = lg (浓度),") + "\r\n" +
                     Tr("Report", "其中: OD  为反应值,") + "\r\n" +
                     Tr("Report", "      OD0 为浓度为 0 的反应值的均值,") + "\r\n" +
                     Tr("Report", "则方程为:") + "\r\n" +
                     "y = a + b*x\r\n"),
              0, 1};
    default:
      return {};
  }
}

// "A    =": the parameter's letter from the model table, padded to five columns.
std::string ParamLine(const Workspace& W, int Index) {
  std::string Label(ParamLabel(W.CurrentModel, Index));
  Label.resize(std::max<std::size_t>(Label.size(), 5), ' ');
  return Label + "=" + FormatFixed(W.FitParams[Index], 15, 5) + ReportLineBreak;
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

  std::string Text = Eq.Heading + ReportDashLine;
  for (int Index = Eq.Low; Index <= Eq.High; ++Index) Text += ParamLine(W, Index);
  Text += RSquared <= 1.0000001 ? "r^2  =" + FormatFixed(RSquared, 15, 5) + ReportLineBreak
                                : std::string("r^2  =       --------") + ReportLineBreak;
  Text += ReportDoubleLine + "\r\n\r\n\r\n" + ReportDoubleLine + Tr("Report", TableHeading) + ReportLineBreak + ReportDashLine;

  double SSres = 0;
  Text.reserve(Text.size() + static_cast<std::size_t>(W.StdCount) * 72 + 256);
  for (int I = 1; I <= W.StdCount; ++I) {
    // A fitted value that cannot be computed leaves dashes in its cells and in the sum.
    const double Residual = Fitted[I] - W.StdY[I];
    SSres += Residual * Residual;
    AppendFixed(Text, W.StdX[I], 12, 4);
    AppendFixed(Text, W.StdY[I], 12, 4);
    (Text += Replicates[I].Mean) += Replicates[I].Cv;
    AppendFixed(Text, Fitted[I], 12, 4);
    AppendFixed(Text, Residual, 12, 4);
    Text += ReportLineBreak;
  }
  Text += ReportDoubleLine + Tr("Report", "数据个数  ") + FormatFixed(W.StdCount, 1, 0) + "\r\n" + Tr("Report", "残差平方和  ") + FormatFixed(SSres, 1, 5) +
          ReportLineBreak;
  // Undefined values are shown as dashes, not as faults: no flag of theirs may reach the next command.
  ClearArithmeticFlags();
  return Text;
}

}  // namespace quorvel
