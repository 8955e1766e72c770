#include "models/logistic5.h"

#include <cmath>

#include "models/logistic4.h"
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
  const long double Snl = GuardedExpL(N * std::log1p(Pl));
  return B[3] + (static_cast<long double>(B[0]) - B[3]) / Snl;
}

void Logistic5Curve::Evaluate(const TVector& B, const DoseSet& Points, const EvaluationBlock& Out) const {
  const double C = B[2];
  if (!(C > 0)) return EvaluateEach(*this, B, Points, Out);
  const int N = Points.Size();
  const LogRatio Ratio(Points, C, Out.Extended != nullptr);
  const double Top = B[0];
  const double Slope = B[1];
  const double Bottom = B[3];
  const double Power = B[4];
  const double Span = Top - Bottom;
  const double SpanPower = Span * Power;
  const double SlopeOverC = Slope / C;
  double* J0 = Out.Jacobian;
  double* J1 = J0 + N;
  double* J2 = J1 + N;
  double* J3 = J2 + N;
  double* J4 = J3 + N;
  for (int i = 0; i < N; ++i) {
    if (!(Points.Dose(i) >= ZeroDoseBelow)) {
      EvaluatePoint(*this, B, Points, i, Out);
      continue;
    }
    const double L = Ratio(i);
    const double P = GuardedExp(Slope * L);
    const double Ls = std::log(1 + P);  // -ln q
    const double Qn = GuardedExp(-Power * Ls);
    const double R = Qn / (1 + P) * SpanPower * P;
    J0[i] = Qn;
    J1[i] = -R * L;
    J2[i] = R * SlopeOverC;
    J3[i] = 1 - Qn;
    J4[i] = -Qn * Span * Ls;
    Out.Values[i] = Bottom + Span * Qn;
    if (Out.Extended != nullptr) {
      const long double Pl = GuardedExpL(Slope * Ratio.Extended(i));
      const long double Snl = GuardedExpL(Power * std::log1p(Pl));
      Out.Extended[i] = Bottom + (static_cast<long double>(Top) - Bottom) / Snl;
    }
  }
}

int Logistic5Curve::Prefit(const PrefitContext& Context, TVector& X, TVector& Y, int N, TVector& B) {
  LogLogisticEstimates(Context, X, Y, N, B, true);
  B[4] = 0.5;
  if (Context.Settings.ReviewInitialParams) {
    EditParams5(Context.Reviewer, "&A 的值   ", "&B 的值   ", "&C 的值   ", "&D 的值   ", "&n 的值   ", B[0], B[1],
                B[2], B[3], B[4]);
  }
  return 0;
}

}  // namespace quorvel
