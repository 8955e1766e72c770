/*
 * Computes the five-parameter logistic and its gradient and sets its starting values. It borrows
 * the zero-dose limit, the log-log estimates and the block evaluation from the four-parameter
 * model and adds the power n. Value and Gradient use powers directly, while ValueAndGradient
 * derives them from one logarithm of 1 + P.
 */
#include "models/logistic5.h"

#include "models/texts.h"

#include <cmath>

#include "models/logistic4.h"
#include "numeric/extendedmath.h"
#include "numeric/fmath.h"

namespace quorvel {

double Logistic5Curve::Value(const TVector& B, double X) const {
  if (std::fabs(X) < ZeroDoseBelow) return B[1] > 0 ? B[0] : B[3];
  const double P = GuardedPower(X / B[2], B[1]);
  return B[3] + (B[0] - B[3]) / GuardedPower(1 + P, B[4]);
}

void Logistic5Curve::Gradient(const TVector& B, TVector& D, double X, double /*Y*/) const {
  if (X < ZeroDoseBelow) {
    ZeroDoseGradient(B, D, 4);
    return;
  }
  const double N = B[4];
  const double T = X / B[2];
  const double P = GuardedPower(T, B[1]);
  const double Q = 1 / (1 + P);
  // R gathers the factors shared by the derivatives by B and C. With A = 1, D = 0, B = 1, n = 2
  // and x = C = 10, q is 0.5 and R = 0.125 * 2 = 0.25, so D[2] is 0.025.
  const double R = GuardedPower(Q, N + 1) * (B[0] - B[3]) * N * P;
  const double Qn = GuardedPower(Q, N);
  D[0] = Qn;
  D[1] = -R * std::log(T);
  D[2] = R * B[1] / B[2];
  D[3] = 1 - Qn;
  D[4] = Qn * (B[0] - B[3]) * std::log(Q);
}

long double Logistic5Curve::ValueAndGradient(const TVector& B, TVector& D, double X, bool Extended) const {
  const double C = B[2];
  const double T = X / C;
  if (!(X >= ZeroDoseBelow && T > 0)) return CurveModel::ValueAndGradient(B, D, X, Extended);
  const double N = B[4];
  const double Span = B[0] - B[3];
  const double L = std::log(T);
  const double P = GuardedExp(B[1] * L);
  // Scaling this by n, -n and -(n + 1) yields the three powers below without raising anything to a
  // power again.
  const double Ls = std::log(1 + P);  // -ln q
  const double Sn = GuardedExp(N * Ls);
  const double Qn = GuardedExp(-N * Ls);
  const double R = GuardedExp(-(N + 1) * Ls) * Span * N * P;
  D[0] = Qn;
  D[1] = -R * L;
  D[2] = R * B[1] / C;
  D[3] = 1 - Qn;
  D[4] = -Qn * Span * Ls;
  if (!Extended) return B[3] + Span / Sn;
  const long double Pl = GuardedExpL(B[1] * std::log(static_cast<long double>(X) / C));
  const long double Snl = GuardedExpL(N * GuardedLog1pL(Pl));
  return B[3] + (static_cast<long double>(B[0]) - B[3]) / Snl;
}

void Logistic5Curve::Evaluate(const TVector& B, const DoseSet& Points, const EvaluationBlock& Out) const {
  if (!(B[2] > 0)) return EvaluateEach(*this, B, Points, Out);
  EvaluateLogLogistic<true>(*this, B, Points, Out);
}

int Logistic5Curve::Prefit(const PrefitContext& Context, TVector& X, TVector& Y, int N, TVector& B) {
  // Squaring the ratio solves the curve for P only when n = 0.5, so this flag and the value set
  // next must change together.
  LogLogisticEstimates(Context, X, Y, N, B, true);
  // The shared estimates leave B[4] alone, so it must be set before the review shows it.
  B[4] = 0.5;
  if (Context.Settings.ReviewInitialParams) {
    EditParams5(Context.Reviewer, Tr("Models", "&A 的值   "), Tr("Models", "&B 的值   "), Tr("Models", "&C 的值   "), Tr("Models", "&D 的值   "), Tr("Models", "&n 的值   "), B[0], B[1],
                B[2], B[3], B[4]);
  }
  return 0;
}

}  // namespace quorvel
