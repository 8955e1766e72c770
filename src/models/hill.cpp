/*
 * Evaluates the Hill curve and its gradient, one dose at a time or for a whole fit, and estimates
 * starting parameters from a weighted straight line. Each evaluation is built on P = (K/x)^n. The
 * block form gets P from the doses' stored logarithms and hands doses or K values without a usable
 * logarithm to the point-by-point code.
 */
#include "models/hill.h"

#include "models/texts.h"

#include <cmath>

#include "models/linearise.h"
#include "numeric/extendedmath.h"
#include "numeric/fmath.h"

namespace quorvel {

double HillCurve::Value(const TVector& B, double X) const {
  if (X == 0) return B[2] > 0 ? 0.0 : B[0];
  return B[0] / (GuardedPower(B[1] / X, B[2]) + 1);
}

void HillCurve::Gradient(const TVector& B, TVector& D, double X, double Y) const {
  if (X == 0) {
    D[0] = B[2] > 0 ? 0.0 : 1.0;
    D[1] = 0;
    D[2] = 0;
    return;
  }
  const double P = GuardedPower(B[1] / X, B[2]);
  const double Q = 1 / (1 + P);
  // R is dY/d(ln P), and ln P = n ln(K/x), so the chain rule gives R n/K for K and R ln(K/x) for
  // n. With Ymax = 100, K = x = 10 and n = 2: P = 1, Y = 50, Q = 0.5, R = -25, hence D = (0.5, -5,
  // 0).
  const double R = -Y * Q * P;
  D[0] = Q;
  D[1] = R * B[2] / B[1];
  D[2] = GuardedLn(B[1] / X) * R;
}

long double HillCurve::ValueAndGradient(const TVector& B, TVector& D, double X, bool Extended) const {
  if (X == 0) return CurveModel::ValueAndGradient(B, D, X, Extended);
  const double P = GuardedPower(B[1] / X, B[2]);
  const double Y = B[0] / (P + 1);
  const double Q = 1 / (1 + P);
  const double R = -Y * Q * P;
  D[0] = Q;
  D[1] = R * B[2] / B[1];
  D[2] = GuardedLn(B[1] / X) * R;
  if (!Extended) return Y;
  // The power again in extended precision for a positive base inside double's range of e^E; elsewhere
  // GuardedPower's own cases stand.
  const long double Base = static_cast<long double>(B[1]) / X;
  if (!(Base > 0)) return Y;
  const long double E = B[2] * std::log(Base);
  // Written as a negated range test so that a NaN exponent also returns the double value.
  if (!(E >= RealMinLn && E <= RealMaxLn)) return Y;
  return B[0] / (GuardedExpL(E) + 1);
}

void HillCurve::Evaluate(const TVector& B, const DoseSet& Points, const EvaluationBlock& Out) const {
  const double K = B[1];
  if (!(K > 0)) return EvaluateEach(*this, B, Points, Out);
  const int N = Points.Size();
  const LogRatio Ratio(Points, K, Out.Extended != nullptr);
  const double Ymax = B[0];
  const double Power = B[2];
  const double PowerOverK = Power / K;
  double* J0 = Out.Jacobian;
  double* J1 = J0 + N;
  double* J2 = J1 + N;
  for (int i = 0; i < N; ++i) {
    if (!(Points.Dose(i) > 0)) {
      EvaluatePoint(*this, B, Points, i, Out);
      continue;
    }
    const double L = -Ratio(i);  // ln(K/x)
    const double P = GuardedExp(Power * L);
    const double Y = Ymax / (P + 1);
    const double Q = 1 / (1 + P);
    const double R = -Y * Q * P;
    J0[i] = Q;
    J1[i] = R * PowerOverK;
    J2[i] = L * R;
    Out.Values[i] = Y;
    if (Out.Extended != nullptr) {
      // Past double's range of e^E the double values stand, as in ValueAndGradient.
      const long double Ll = -Ratio.Extended(i);
      const long double E = Power * Ll;
      long double* K0 = Out.ExtendedJacobian;
      if (E >= RealMinLn && E <= RealMaxLn) {
        const long double Pl = GuardedExpL(E);
        const long double Ql = 1 / (1 + Pl);
        const long double Yl = Ymax * Ql;
        const long double Rl = -Yl * Ql * Pl;
        Out.Extended[i] = Yl;
        if (K0 != nullptr) {
          K0[i] = Ql;
          K0[i + N] = Rl * (static_cast<long double>(Power) / K);
          K0[i + 2 * N] = Ll * Rl;
        }
      } else {
        Out.Extended[i] = Y;
        if (K0 != nullptr) {
          K0[i] = J0[i];
          K0[i + N] = J1[i];
          K0[i + 2 * N] = J2[i];
        }
      }
    }
  }
}

int HillCurve::Prefit(const PrefitContext& Context, TVector& X, TVector& Y, int N, TVector& B) {
  const bool Review = Context.Settings.ReviewInitialParams;
  const double M = VectorMax(Y, 1, N);
  double Ymax = M + M * Context.Settings.UpperAsymptoteMargin;
  // Ymax is settled before the line is fitted, since the choice of points, their V and their
  // weights all depend on it.
  if (Review) EditParams1(Context.Reviewer, Tr("Models", "&Ymax 的值   "), Ymax);

  LinearisedPoints Points(N);
  for (int j = 1; j <= N; ++j) {
    if (!(X[j] > 0 && Y[j] > 0 && Y[j] < Ymax)) continue;
    const double U = GuardedLn(X[j]);
    const double V = GuardedLn(Ymax / Y[j] - 1);
    // S is 1/|dV/dy|, so S * S weights V as the inverse of its variance when y has constant error.
    // With Ymax = 100, y = 50 weighs 25² = 625 and y = 90 only 9² = 81.
    const double S = Y[j] * (1 - Y[j] / Ymax);
    Points.Add(U, V, S * S);
  }
  TVector C;
  const int Code = Points.Fit(C);
  if (Code == 0) {
    B[0] = Ymax;
    // The line is V = C[0] + C[1] U with C[1] = -n and C[0] = n ln K. For example, C = (4.605, -2)
    // gives K = e^2.303, about 10, and n = 2.
    B[1] = GuardedExp(-C[0] / C[1]);
    B[2] = -C[1];
  }

  if (Review) EditParams3(Context.Reviewer, Tr("Models", "&Ymax 的值   "), Tr("Models", "&K 的值   "), Tr("Models", "&n 的值   "), B[0], B[1], B[2]);
  return Code;
}

}  // namespace quorvel
