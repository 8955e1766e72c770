/*
 * Computes the logistic curve, its gradient and the starting values for its nonlinear fit. The two
 * switches set by SetOptions choose the variant in value, gradient and prefit alike, so they must
 * be set before a prefit and stay put while its B is in use. The gradient formulas live in
 * GradientFrom, which takes the exponential from its caller. Prefit works in stages: sort,
 * asymptotes, optional review, weighted line, second review.
 */
#include "models/logistic.h"

#include "models/texts.h"

#include <cmath>

#include "models/linearise.h"
#include "numeric/extendedmath.h"
#include "numeric/fmath.h"

namespace quorvel {

namespace {

// Selection sort of X[1..N] with Y alongside. Deliberately not stable: which replicate ends last decides
// the upper asymptote (X = 10, 1, 5, 10, 1 with Y = .9, .1, .5, 1.1, .2 ends with Y = .9 last).
void SortByDose(TVector& X, TVector& Y, int N) {
  for (int i = 1; i <= N - 1; ++i) {
    int Smallest = i;
    for (int j = i + 1; j <= N; ++j) {
      if (X[j] < X[Smallest]) Smallest = j;
    }
    // The order of replicates changes here: in the example above the second pass swaps positions 2
    // and 5, which carries the first 10, with Y = .9, behind the other.
    SwapReals(X[i], X[Smallest]);
    SwapReals(Y[i], Y[Smallest]);
  }
}

}  // namespace

void LogisticCurve::SetOptions(const TVector& Options) {
  // Both switches are reassigned on each call, so a missing element turns its option off instead
  // of keeping the earlier choice.
  ConstTerm = Options.size() > 0 && Options[0] == 1.0;
  GeneralForm = Options.size() > 1 && Options[1] == 1.0;
}

double LogisticCurve::Value(const TVector& B, double X) const {
  const double E = GuardedExp(-B[2] * X + B[3]);
  double S = 1 + E;
  if (GeneralForm) S = GuardedPower(S, B[4]);
  return ConstTerm ? B[0] + (B[1] - B[0]) / S : B[1] / S;
}

void LogisticCurve::Gradient(const TVector& B, TVector& D, double X, double /*Y*/) const {
  GradientFrom(B, D, X, GuardedExp(-B[2] * X + B[3]));
}

void LogisticCurve::GradientFrom(const TVector& B, TVector& D, double X, double E) const {
  const double Diff = (ConstTerm ? B[0] : 0.0) - B[1];  // A - B
  const double Q = 1 / (1 + E);
  const double W = GeneralForm ? GuardedPower(Q, B[4]) : Q;
  // D[0] is written even without the constant term, where ParamLow is 1, so D needs an element 0
  // in all variants.
  D[0] = 1 - W;
  D[1] = W;
  D[3] = Diff * E * Q * W;
  // The factor n must go in before D[2] is formed: the exponent is -a x + b, so the derivative by
  // a is -x times the finished derivative by b.
  if (GeneralForm) D[3] = B[4] * D[3];
  D[2] = -X * D[3];
  if (GeneralForm) D[4] = GuardedLn(Q) * (-Diff) * W;
}

long double LogisticCurve::ValueAndGradient(const TVector& B, TVector& D, double X, bool Extended) const {
  const double E = GuardedExp(-B[2] * X + B[3]);
  double S = 1 + E;
  if (GeneralForm) S = GuardedPower(S, B[4]);
  const double Y = ConstTerm ? B[0] + (B[1] - B[0]) / S : B[1] / S;
  GradientFrom(B, D, X, E);
  if (!Extended) return Y;
  // e^t and (1 + e^t)^n clamped at double's limits as above.
  const long double T = -static_cast<long double>(B[2]) * X + B[3];
  const long double El = GuardedExpL(T);
  long double Sl = 1 + El;
  if (GeneralForm) {
    // The logarithm is taken from e^t and not from the sum Sl, where a tiny e^t would be lost in
    // rounding.
    const long double Ln = B[4] * GuardedLog1pL(El);
    Sl = GuardedExpL(Ln);
  }
  return ConstTerm ? B[0] + (static_cast<long double>(B[1]) - B[0]) / Sl : B[1] / Sl;
}

void LogisticCurve::Evaluate(const TVector& B, const DoseSet& Points, const EvaluationBlock& Out) const {
  EvaluateEach(*this, B, Points, Out);
}

int LogisticCurve::Prefit(const PrefitContext& Context, TVector& X, TVector& Y, int N, TVector& B) {
  const FitSettings& Settings = Context.Settings;
  SortByDose(X, Y, N);

  // R0 is signed, so the margins point outwards for falling curves too: Y[1] = 1, Y[N] = 0.2 and
  // margins of 0.05 give A = 1.04 and B = 0.16.
  const double R0 = Y[N] - Y[1];
  B[0] = ConstTerm ? Y[1] - R0 * Settings.LowerAsymptoteMargin : 0.0;
  B[1] = Y[N] + R0 * Settings.UpperAsymptoteMargin;
  if (Settings.ReviewInitialParams) {
    if (ConstTerm) {
      EditParams2(Context.Reviewer, Tr("Models", "&A 的值   "), Tr("Models", "&B 的值   "), B[0], B[1]);
    } else {
      EditParams1(Context.Reviewer, Tr("Models", "&B 的值   "), B[1]);
    }
  }

  const double A = B[0];
  const double Bu = B[1];
  const double R = Bu - A;
  LinearisedPoints Points(N);
  for (int j = 1; j <= N; ++j) {
    // Replicates at the lowest and highest dose are all left out. Doses 1, 1, 5, 10, 10 keep only
    // 5, so the line has no solution.
    if (!(X[1] < X[j] && X[j] < X[N])) continue;
    const double Ratio = R / (Y[j] - A);
    // Squaring inverts the curve for n = 0.5. With A = 0, B = 1 and y = 0.5 the ratio is 2, giving
    // ln 1 = 0 plain and ln 3 squared.
    const double V = GeneralForm ? GuardedLn(Ratio * Ratio - 1) : GuardedLn(Ratio - 1);
    // S is dy/dV of the unsquared form, so its square gives points near an asymptote little say:
    // with A = 0 and B = 1, y = 0.5 weighs 0.0625 and y = 0.9 only 0.0081.
    const double S = (Y[j] - A) * (Y[j] - Bu) / R;
    Points.Add(X[j], V, S * S);
  }
  TVector C;
  const int Code = Points.Fit(C);
  if (Code == 0) {
    B[2] = -C[1];
    B[3] = C[0];
  }
  if (GeneralForm) B[4] = 0.5;

  if (Settings.ReviewInitialParams) {
    ParamReviewer* Rv = Context.Reviewer;
    if (!ConstTerm && !GeneralForm) {
      EditParams3(Rv, Tr("Models", "&B 的值   "), Tr("Models", "&a 的值   "), Tr("Models", "&b 的值   "), B[1], B[2], B[3]);
    } else if (!ConstTerm) {
      EditParams4(Rv, Tr("Models", "&B 的值   "), Tr("Models", "a 的值   "), Tr("Models", "&b 的值   "), Tr("Models", "&n 的值   "), B[1], B[2], B[3], B[4]);
    } else if (!GeneralForm) {
      EditParams4(Rv, Tr("Models", "&A 的值   "), Tr("Models", "&B 的值   "), Tr("Models", "a 的值   "), Tr("Models", "b 的值   "), B[0], B[1], B[2], B[3]);
    } else {
      EditParams5(Rv, Tr("Models", "&A 的值   "), Tr("Models", "&B 的值   "), Tr("Models", "a 的值   "), Tr("Models", "b 的值   "), Tr("Models", "&n 的值"), B[0], B[1], B[2], B[3], B[4]);
    }
  }
  return Code;
}

}  // namespace quorvel
