// The fitted curve inverted: the dose for a response, for every model.
#include <algorithm>
#include <cmath>
#include <utility>

#include "assay/curve.h"
#include "assay/spline.h"
#include "models/modeltable.h"
#include "numeric/fmath.h"
#include "numeric/fpguard.h"

namespace quorvel {

namespace {

// The tolerance of the root tests, relative to the size of the terms compared, and the width at which a
// bisection ends.
constexpr double Tiny = 1E-8;


// A doubling step passes the whole double range within this count, even from the smallest step.
constexpr int MaxBracketSteps = 2200;

// f(t) = d t^3 + c t^2 + b t + a.
struct Cubic {
  double A, B, C, D;
  double operator()(double T) const { return D * T * T * T + C * T * T + B * T + A; }
  // The size of f(t)'s terms: the scale of its rounding error, unchanged when t is rescaled.
  double TermSize(double T) const {
    return std::fabs(D * T * T * T) + std::fabs(C * T * T) + std::fabs(B * T) + std::fabs(A);
  }
};

// Calls Move with the steps Unit, 2 Unit, 4 Unit, ... until Found(); false when the bound is reached.
// A growing step finds far roots and roots of a cubic with a tiny leading coefficient in a few dozen
// steps where a fixed step would need millions.
template <class MoveFn, class FoundFn>
bool GrowingSearch(double Unit, MoveFn Move, FoundFn Found) {
  double Step = Unit;
  for (int I = 0; I < MaxBracketSteps; ++I, Step *= 2) {
    Move(Step);
    if (Found()) return true;
  }
  return false;
}

double BisectCubic(const Cubic& F, double P, double Q) {
  double Lo = std::min(P, Q);
  double Hi = std::max(P, Q);
  double Mid;
  do {
    Mid = (Lo + Hi) / 2;
    // Where neighbouring doubles are more than Tiny apart the midpoint stops moving (and an infinite end
    // gives no midpoint at all).
    if (!(Lo < Mid && Mid < Hi)) break;
    if (F(Mid) * F(Lo) > 0)
      Lo = Mid;
    else
      Hi = Mid;
  } while (!(std::fabs(Hi - Lo) < Tiny));
  return Mid;
}

bool InvertLogistic(const Workspace& W, double& X1, double Y) {
  const TVector& B = W.FitParams;
  double R = W.ModelOptions[0] == 1 ? (B[1] - B[0]) / (Y - B[0]) : B[1] / Y;
  if (W.ModelOptions[1] == 1) R = std::exp(std::log(R) / B[4]);
  X1 = (B[3] - std::log(R - 1)) / B[2];
  return true;
}

bool InvertUnguarded(const Workspace& W, double& X1, double& X2, double& X3, int& Count, double Y) {
  const TVector& B = W.FitParams;
  switch (W.CurrentModel) {
    case LineModel:
    case LogitLogModel:
      X1 = (Y - B[0]) / B[1];
      return true;
    case PolynomialModel:
      if (W.ModelOptions[0] == 2) return SolveQuadratic(B[0] - Y, B[1], B[2], X1, X2, Count);
      return SolveCubic(B[0] - Y, B[1], B[2], B[3], X1, X2, X3, Count);
    case RisingExpModel: {
      const double V = W.ModelOptions[0] == 1 ? Y - B[0] : Y;
      X1 = -std::log(1 - V / B[1]) / B[2];
      return true;
    }
    case HillModel: {
      // A response beyond ymax has no dose (GuardedPower would read the negative base as dose 0).
      const double Base = Y / (B[0] - Y);
      if (Base < 0) return false;
      X1 = B[1] * GuardedPower(Base, 1 / B[2]);
      return true;
    }
    case LogisticModel:
      return InvertLogistic(W, X1, Y);
    case Logistic4Model:
      X1 = B[2] * std::exp(std::log((B[0] - B[3]) / (Y - B[3]) - 1) / B[1]);
      return true;
    case Logistic5Model: {
      const double Inner = std::exp(std::log((B[0] - B[3]) / (Y - B[3])) / B[4]);
      X1 = B[2] * std::exp(std::log(Inner - 1) / B[1]);
      return true;
    }
    case SplineModel:
      return InvertSpline(W, Y, X1);
    default:
      return true;
  }
}

}  // namespace

bool InvertCurve(const Workspace& W, double& X1, double& X2, double& X3, int& Count, double Y) {
  return RunGuarded([&] { return InvertUnguarded(W, X1, X2, X3, Count, Y); });
}

bool DosesOnCurve(const Workspace& W, double CurveY, CurveDoses& Doses) {
  // InvertCurve starts and ends with cleared flags: a fault raised before it must not be lost.
  CheckArithmetic();
  double X1, X2, X3;
  int Count = 0;
  if (!InvertCurve(W, X1, X2, X3, Count, CurveY)) return false;
  Doses.Curve = {X1, X2, X3};
  Doses.Count = 1;
  if (W.CurrentModel == PolynomialModel) {
    // The quadratic shows both numbers unless it found one double root; the cubic shows what it found.
    const bool Quadratic = W.ModelOptions[0] == 2;
    Doses.Count = Quadratic ? (Count == 1 ? 1 : 2) : std::clamp(Count, 1, 3);
  }
  Doses.Dose = Doses.Curve;
  if (W.CurrentModel == LogitLogModel) {
    Doses.Dose[0] = std::pow(10.0, X1);
    CheckArithmetic();
  }
  return true;
}

bool DosesForResponse(const Workspace& W, double Y, CurveDoses& Doses) {
  if (W.CurrentModel == LogitLogModel) {
    const double P = Y / W.ZeroDoseMean;
    Y = std::log(P / (1 - P));
  }
  return DosesOnCurve(W, Y, Doses);
}

// The tests are relative to the size of the terms of D, so that rescaling x rescales the roots: with
// absolute tests a quadratic in x = 0..10000 (c = -5E-9) was taken for a line.
bool SolveQuadratic(double A, double B, double C, double& X1, double& X2, int& Count) {
  if (C == 0) {
    X1 = X2 = -A / B;
    Count = 0;
    return true;
  }
  const double D = B * B - 4 * C * A;
  if (std::fabs(D) <= Tiny * (B * B + std::fabs(4 * C * A))) {
    Count = 1;
    X1 = X2 = (-B / 2) / C;
    return true;
  }
  if (D < 0) return false;
  const double S = std::sqrt(D);
  // Two roots, however close: the relative test above already took a near-zero D as the double root, so
  // the absolute rule (one root when sqrt(D) < 1E-8) is left out: it took distinct roots of a curve with
  // small coefficients for one.
  Count = 2;
  X1 = (S - B) / 2 / C;
  X2 = (-B - S) / 2 / C;
  return true;
}

bool SolveCubic(double A, double B, double C, double D, double& X1, double& X2, double& X3, int& Count) {
  const Cubic F{A, B, C, D};
  double R1, R2;
  int CriticalCount;
  if (!SolveQuadratic(B, 2 * C, 3 * D, R1, R2, CriticalCount)) {
    // No critical point: f is monotonic and has one root.
    double T = 0;
    if (!GrowingSearch(D, [&](double S) { T -= S; }, [&] { return F(T) < 0; })) return false;
    double U = T;
    if (!GrowingSearch(D, [&](double S) { U += S; }, [&] { return F(U) > 0; })) return false;
    Count = 1;
    X1 = X2 = X3 = BisectCubic(F, T, U);
    return true;
  }
  if (R1 > R2) std::swap(R1, R2);
  const double F1 = F(R1);
  const double F2 = F(R2);
  const double ProductScale = Tiny * F.TermSize(R1) * F.TermSize(R2);
  double L = R1;
  double R = R2;
  const auto LeftOf = [&](double Sign) {
    return GrowingSearch(1, [&](double S) { L -= S; }, [&] { return F(L) * Sign < 0; });
  };
  const auto RightOf = [&](double Sign) {
    return GrowingSearch(1, [&](double S) { R += S; }, [&] { return F(R) * Sign < 0; });
  };

  if (F1 * F2 > ProductScale) {
    // Both extremes on one side of 0: one root, outside [R1, R2].
    if (!GrowingSearch(1, [&](double S) { L -= S; R += S; }, [&] { return F(L) * F(R) < 0; })) return false;
    Count = 1;
    X1 = X2 = X3 = BisectCubic(F, L, R);
  } else if (F1 * F2 < -ProductScale) {
    if (!LeftOf(F1) || !RightOf(F2)) return false;
    Count = 3;
    X1 = BisectCubic(F, L, R1);
    X2 = BisectCubic(F, R1, R2);
    X3 = BisectCubic(F, R2, R);
  } else if (std::fabs(F1) < Tiny * F.TermSize(R1)) {
    // A double root at R1 and one more right of R2.
    if (!RightOf(F2)) return false;
    Count = 2;
    X1 = R1;
    X2 = X3 = BisectCubic(F, R2, R);
  } else {
    // One root left of R1 and a double root at R2.
    if (!LeftOf(F1)) return false;
    Count = 2;
    X1 = BisectCubic(F, L, R1);
    X2 = X3 = R2;
  }
  return true;
}

}  // namespace quorvel
