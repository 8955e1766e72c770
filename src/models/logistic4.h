// logistic4: the four-parameter logistic (Logistic4Model), y = D + (A - D) / (1 + (x/C)^B).
// B[0] = A (response at zero dose), B[1] = B (slope factor), B[2] = C (inflection dose), B[3] = D.
// With the five-parameter logistic it shares the zero-dose limit and the log-log prefit.
#pragma once

#include <cmath>

#include "models/curvemodel.h"
#include "numeric/extendedmath.h"
#include "numeric/fmath.h"

namespace quorvel {

// Below this |dose| the four- and five-parameter curves take their zero-dose limit.
inline constexpr double ZeroDoseBelow = 1e-7;

class Logistic4Curve final : public CurveModel {
 public:
  int ParamLow() const override { return 0; }
  int ParamHigh() const override { return 3; }
  // |x| < 1E-7 counts as zero dose: A when B > 0, else D.
  double Value(const TVector& B, double X) const override;
  // Writes D[0..3]; Y is not used. Below x = 1E-7 (signed: negative doses too) the zero-dose limit,
  // (1, 0, 0, 0) when B > 0, else (0, 0, 0, 1). ln(x/C) is plain: x/C < 0 is an arithmetic fault.
  void Gradient(const TVector& B, TVector& D, double X, double Y) const override;
  // One logarithm and one exponential for value and gradient at a dose >= 1E-7 with x/C > 0; elsewhere
  // Value and Gradient themselves.
  long double ValueAndGradient(const TVector& B, TVector& D, double X, bool Extended) const override;
  // One exponential per point from the points' ln x (ln(x/C) = ln x - ln C); doses below 1E-7 and a
  // centre C <= 0 as ValueAndGradient takes them.
  void Evaluate(const TVector& B, const DoseSet& Points, const EvaluationBlock& Out) const override;
  // Asymptotes 5 % (the margins) of the response range beyond it; B and C from the least-squares line
  // ln((A - D)/(y - D) - 1) = B ln x - B ln C through the standards with x > 0. Always 0. Plain ln, exp
  // and divisions: all responses equal, a response on or beyond an asymptote, or fewer than two distinct
  // positive doses (whatever the rounding) end with ArithmeticFault. With ReviewInitialParams the
  // reviewer sees A and D first, then all estimates.
  int Prefit(const PrefitContext& Context, TVector& X, TVector& Y, int N, TVector& B) override;
};

// The zero-dose gradient of the four- and five-parameter curves over D[0..High]: 1 for A when B > 0, else
// for D; every other element 0.
void ZeroDoseGradient(const TVector& B, TVector& D, int High);

// Steps shared by the four- and five-parameter prefits: the asymptotes A, D (and their review) into
// B[0], B[3], then B and C from the log-log line into B[1], B[2]. Squared: the linearisation of the
// five-parameter curve for n = 0.5.
void LogLogisticEstimates(const PrefitContext& Context, const TVector& X, const TVector& Y, int N, TVector& B,
                          bool Squared);

// The whole-block evaluation of the four-parameter curve (Five false) or the five-parameter one (Five:
// B[4] the power) for C = B[2] > 0: e^(B ln(x/C)) from the points' ln x, one exponential per point (two and a
// logarithm for the five-parameter curve), then the same in extended precision when asked for; doses
// below 1E-7 through M's ValueAndGradient.
template <bool Five, class Curve>
void EvaluateLogLogistic(const Curve& M, const TVector& B, const DoseSet& Points, const EvaluationBlock& Out) {
  const int N = Points.Size();
  const LogRatio Ratio(Points, B[2], Out.Extended != nullptr);
  const double Top = B[0];
  const double Slope = B[1];
  const double Bottom = B[3];
  const double Span = Top - Bottom;
  const double SlopeOverC = Slope / B[2];
  double* J0 = Out.Jacobian;
  double* J1 = J0 + N;
  double* J2 = J1 + N;
  double* J3 = J2 + N;
  for (int i = 0; i < N; ++i) {
    if (!(Points.Dose(i) >= ZeroDoseBelow)) {
      CurveModel::EvaluatePoint(M, B, Points, i, Out);
      continue;
    }
    const double L = Ratio(i);
    const double P = GuardedExp(Slope * L);
    double Q = 0, R = 0;
    if constexpr (Five) {
      const double Ls = std::log(1 + P);  // -ln q
      Q = GuardedExp(-B[4] * Ls);
      R = Q / (1 + P) * (Span * B[4]) * P;
      J3[i + N] = -Q * Span * Ls;
    } else {
      Q = 1 / (1 + P);
      R = Span * Q * Q * P;
    }
    J0[i] = Q;
    J1[i] = -R * L;
    J2[i] = R * SlopeOverC;
    J3[i] = 1 - Q;
    Out.Values[i] = Bottom + Span * Q;
  }
  if (Out.Extended == nullptr) return;
  // The same in extended precision, the Jacobian too when asked for.
  const long double SpanL = static_cast<long double>(Top) - Bottom;
  const long double SlopeOverCL = static_cast<long double>(Slope) / B[2];
  long double* K0 = Out.ExtendedJacobian;
  for (int i = 0; i < N; ++i) {
    if (!(Points.Dose(i) >= ZeroDoseBelow)) continue;
    const long double L = Ratio.Extended(i);
    const long double P = GuardedExpL(Slope * L);
    long double Q = 0, R = 0;
    if constexpr (Five) {
      const long double Ls = GuardedLog1pL(P);
      Q = GuardedExpL(-B[4] * Ls);
      R = Q / (1 + P) * (SpanL * B[4]) * P;
      if (K0 != nullptr) K0[i + 4 * N] = -Q * SpanL * Ls;
    } else {
      Q = 1 / (1 + P);
      R = SpanL * Q * Q * P;
    }
    Out.Extended[i] = Bottom + SpanL * Q;
    if (K0 != nullptr) {
      K0[i] = Q;
      K0[i + N] = -R * L;
      K0[i + 2 * N] = R * SlopeOverCL;
      K0[i + 3 * N] = 1 - Q;
    }
  }
}

}  // namespace quorvel
