/*
 * Computes the four-parameter logistic and its gradient, point by point or as a block, and
 * estimates its starting values. Near zero dose the curve is replaced by its limit, because the
 * logarithm of x/C is needed elsewhere. ZeroDoseGradient and LogLogisticEstimates also serve the
 * five-parameter curve, so a change to them affects both models.
 */
#include "models/logistic4.h"

#include "models/texts.h"

#include <cmath>

#include "numeric/extendedmath.h"
#include "numeric/fmath.h"
#include "numeric/fpguard.h"

namespace quorvel {

double Logistic4Curve::Value(const TVector& B, double X) const {
  // For B > 0 the power tends to 0 and leaves A; for B < 0 it grows without bound and leaves D. A
  // slope of exactly 0 gives D.
  if (std::fabs(X) < ZeroDoseBelow) return B[1] > 0 ? B[0] : B[3];
  const double P = GuardedPower(X / B[2], B[1]);
  return B[3] + (B[0] - B[3]) / (1 + P);
}

void Logistic4Curve::Gradient(const TVector& B, TVector& D, double X, double /*Y*/) const {
  if (X < ZeroDoseBelow) {
    ZeroDoseGradient(B, D, 3);
    return;
  }
  const double C = B[2];
  const double T = X / C;
  const double P = GuardedPower(T, B[1]);
  const double Q = 1 / (1 + P);
  const double R = (B[0] - B[3]) * Q * Q;
  D[0] = Q;
  D[1] = -R * P * std::log(T);
  // This is R times the size of dP/dC, B P / C. With A = 1, D = 0, B = 1 and x = C = 10, R is 0.25
  // and D becomes (0.5, 0, 0.025, 0.5).
  D[2] = R * X / (C * C) * B[1] * P / T;
  D[3] = 1 - Q;
}

long double Logistic4Curve::ValueAndGradient(const TVector& B, TVector& D, double X, bool Extended) const {
  const double C = B[2];
  const double T = X / C;
  // The negated test also sends a NaN dose or ratio to the base class, so the logarithm below sees
  // only positive ratios.
  if (!(X >= ZeroDoseBelow && T > 0)) return CurveModel::ValueAndGradient(B, D, X, Extended);
  const double Span = B[0] - B[3];
  const double L = std::log(T);
  const double P = GuardedExp(B[1] * L);
  const double Q = 1 / (1 + P);
  // Unlike R in Gradient, this one already contains P.
  const double R = Span * Q * Q * P;
  D[0] = Q;
  D[1] = -R * L;
  D[2] = R * (B[1] / C);
  D[3] = 1 - Q;
  if (!Extended) return B[3] + Span * Q;
  const long double Pl = GuardedExpL(B[1] * std::log(static_cast<long double>(X) / C));
  return B[3] + (static_cast<long double>(B[0]) - B[3]) / (1 + Pl);
}

void Logistic4Curve::Evaluate(const TVector& B, const DoseSet& Points, const EvaluationBlock& Out) const {
  // The block evaluation works with ln C, so a centre that is zero, negative or NaN goes point by
  // point.
  if (!(B[2] > 0)) return EvaluateEach(*this, B, Points, Out);
  EvaluateLogLogistic<false>(*this, B, Points, Out);
}

int Logistic4Curve::Prefit(const PrefitContext& Context, TVector& X, TVector& Y, int N, TVector& B) {
  LogLogisticEstimates(Context, X, Y, N, B, false);
  if (Context.Settings.ReviewInitialParams) {
    EditParams4(Context.Reviewer, Tr("Models", "&A 的值   "), Tr("Models", "&B 的值   "), Tr("Models", "&C 的值   "), Tr("Models", "&D 的值   "), B[0], B[1], B[2], B[3]);
  }
  return 0;
}

void ZeroDoseGradient(const TVector& B, TVector& D, int High) {
  for (int j = 0; j <= High; ++j) D[j] = 0;
  // This may write D[3] whatever High is, so D must reach that far.
  D[B[1] > 0 ? 0 : 3] = 1;
}

void LogLogisticEstimates(const PrefitContext& Context, const TVector& X, const TVector& Y, int N, TVector& B,
                          bool Squared) {
  const FitSettings& Settings = Context.Settings;
  const double Ymin = VectorMin(Y, 1, N);
  const double Ymax = VectorMax(Y, 1, N);
  const double Range = Ymax - Ymin;
  // A and D refer into B, so values edited in the review are the ones the line below uses.
  double& A = B[0];
  double& D = B[3];
  D = Ymin - Range * Settings.LowerAsymptoteMargin;
  // A is the upper asymptote whichever way the responses run; a rising curve shows up as a
  // negative slope B instead.
  A = Ymax + Range * Settings.UpperAsymptoteMargin;
  if (Settings.ReviewInitialParams) EditParams2(Context.Reviewer, Tr("Models", "&A 的值   "), Tr("Models", "&D 的值   "), A, D);

  double Su = 0, Sv = 0, Suv = 0, Suu = 0;
  int M = 0;
  double FirstU = 0;
  bool Spread = false;
  for (int i = 1; i <= N; ++i) {
    // Zero doses have no logarithm and stay out of the line, though their responses have already
    // counted in the range.
    if (!(X[i] > 0)) continue;
    const double U = std::log(X[i]);
    const double Ratio = (A - D) / (Y[i] - D);
    const double V = std::log(Squared ? Ratio * Ratio - 1 : Ratio - 1);
    Su += U;
    Sv += V;
    Suv += U * V;
    Suu += U * U;
    ++M;
    if (M == 1) {
      FirstU = U;
    } else if (U != FirstU) {
      Spread = true;
    }
  }
  // One dose (or none) leaves the line's denominator zero in exact arithmetic; rounding may leave it a
  // few units off zero, so the fault is raised here instead of trusting the division.
  if (!Spread) throw ArithmeticFault();
  // Numerator and denominator both carry reversed signs, which cancel. For U = 0, 1, 2 and V = -2,
  // 0, 2 this is (0 - 4) / (3 - 5) = 2; then K = -2 and C = e^1, the dose where V is 0.
  const double Slope = (Su * Sv / M - Suv) / (Su * Su / M - Suu);
  const double K = (Sv - Slope * Su) / M;
  B[1] = Slope;
  B[2] = std::exp(-K / Slope);
}

}  // namespace quorvel
