/*
 * Computes a saturating exponential and its parameter derivatives, and derives starting estimates
 * for a fit. The flag stored by SetOptions decides whether values and estimates use B[0]. Evaluate
 * hands the object to EvaluateEach for all points, while Prefit turns the data into a straight
 * line whose slope yields the rate.
 */
#include "models/risingexp.h"

#include "models/texts.h"

#include <cmath>

#include "models/linearise.h"
#include "numeric/fmath.h"

namespace quorvel {

void RisingExpCurve::SetOptions(const TVector& Options) { ConstTerm = !Options.empty() && Options[0] == 1.0; }

double RisingExpCurve::Value(const TVector& B, double X) const {
  const double E = GuardedExp(-B[2] * X);
  const double Y = B[1] * (1 - E);
  return ConstTerm ? B[0] + Y : Y;
}

void RisingExpCurve::Gradient(const TVector& B, TVector& D, double X, double /*Y*/) const {
  const double E = GuardedExp(-B[2] * X);
  D[0] = 1;
  D[1] = 1 - E;
  D[2] = B[1] * X * E;
}

long double RisingExpCurve::ValueAndGradient(const TVector& B, TVector& D, double X, bool Extended) const {
  const double E = GuardedExp(-B[2] * X);
  const double Y = B[1] * (1 - E);
  D[0] = 1;
  D[1] = 1 - E;
  D[2] = B[1] * X * E;
  if (!Extended) return ConstTerm ? B[0] + Y : Y;
  // 1 - e^(-t) without the cancellation for small t; past double's range e^(-t) is clamped as above.
  const long double Arg = -static_cast<long double>(B[2]) * X;
  // With B[2] * X = 1E-20, E rounds to 1 and 1 - E is 0, while expm1 keeps the rise of 1E-20.
  const long double Rise = Arg > RealMaxLn ? 1 - static_cast<long double>(E) : -std::expm1(Arg);
  const long double Yl = B[1] * Rise;
  return ConstTerm ? B[0] + Yl : Yl;
}

void RisingExpCurve::Evaluate(const TVector& B, const DoseSet& Points, const EvaluationBlock& Out) const {
  EvaluateEach(*this, B, Points, Out);
}

int RisingExpCurve::Prefit(const PrefitContext& Context, TVector& X, TVector& Y, int N, TVector& B) {
  const bool Review = Context.Settings.ReviewInitialParams;
  if (ConstTerm) B[0] = 0.9 * VectorMin(Y, 1, N);
  B[1] = 1.1 * VectorMax(Y, 1, N);
  if (Review) {
    if (ConstTerm) {
      EditParams2(Context.Reviewer, Tr("Models", "&Ymin 的值   "), Tr("Models", "&A 的值   "), B[0], B[1]);
    } else {
      EditParams1(Context.Reviewer, Tr("Models", "&A 的值   "), B[1]);
    }
  }

  // Read after the first edit, so that any change made there also shapes the line.
  const double Ymin = ConstTerm ? B[0] : 0.0;
  const double A = B[1];
  TVector V, W, C;
  AllocVector(V, N);
  AllocVector(W, N);
  for (int i = 1; i <= N; ++i) {
    const double Z = ConstTerm ? Y[i] - Ymin : Y[i];
    // For Y from 10 to 100, Ymin = 9 and A = 110; Y = 100 gives Z = 91 and ln(1 - 91/110), about
    // -1.756. The factor 1.1 keeps this argument positive for positive data.
    V[i] = GuardedLn(1 - Z / A);
    const double Dz = Z - A;
    // The logarithm's slope in Z is 1 / (Z - A), so it stretches errors near the plateau; the
    // squared distance undoes that. Z = 91 with A = 110 weighs 361.
    W[i] = Dz * Dz;
  }
  const int Code = FitLinearised(X, V, W, N, C);
  if (Code == 0) B[2] = -C[1];

  if (Review) {
    if (ConstTerm) {
      EditParams3(Context.Reviewer, Tr("Models", "&Ymin 的值   "), Tr("Models", "&A 的值   "), Tr("Models", "&K 的值   "), B[0], B[1], B[2]);
    } else {
      EditParams2(Context.Reviewer, Tr("Models", "&A的值   "), Tr("Models", "&K的值   "), B[1], B[2]);
    }
  }
  return Code;
}

}  // namespace quorvel
