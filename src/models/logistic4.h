// logistic4: the four-parameter logistic (Logistic4Model), y = D + (A - D) / (1 + (x/C)^B).
// B[0] = A (response at zero dose), B[1] = B (slope factor), B[2] = C (inflection dose), B[3] = D.
// With the five-parameter logistic it shares the zero-dose limit and the log-log prefit.
#pragma once

#include "models/curvemodel.h"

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

}  // namespace quorvel
