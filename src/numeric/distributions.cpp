#include "numeric/distributions.h"

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "numeric/fpguard.h"

namespace quorvel {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Tiny = 1E-300;

// Runs Fn with cleared flags and gives its value, or NaN when it faulted; the flags are cleared again after.
template <class F>
double Guarded(F&& Fn) {
  double Result = NaN;
  RunGuarded([&] {
    Result = Fn();
    return true;
  });
  return Result;
}

// ln B(a, 1/2) for a = nu / 2: by the recurrence B(a + 1, 1/2) = B(a, 1/2) a / (a + 1/2) from B(1/2, 1/2)
// = pi and B(1, 1/2) = 2, exact to rounding; for large a the asymptotic series of the gamma ratio.
double LogBetaHalf(int Nu) {
  const double A = Nu / 2.0;
  if (Nu > 4000) {
    // ln Gamma(a + 1/2) - ln Gamma(a) = ln(a) / 2 - 1/(8a) + 1/(192 a^3) + ...
    const double Ratio = 0.5 * std::log(A) - 1 / (8 * A) + 1 / (192 * A * A * A);
    return 0.5 * std::log(std::numbers::pi) - Ratio;
  }
  double B = Nu % 2 == 1 ? std::numbers::pi : 2.0;
  for (double K = Nu % 2 == 1 ? 0.5 : 1.0; K < A; K += 1) B *= K / (K + 0.5);
  return std::log(B);
}

// The continued fraction of the incomplete beta function (modified Lentz), for x < (a + 1) / (a + b + 2).
double BetaFraction(double A, double B, double X) {
  double C = 1, D = 1 - (A + B) * X / (A + 1);
  if (std::fabs(D) < Tiny) D = Tiny;
  D = 1 / D;
  double H = D;
  for (int M = 1; M <= 1000; ++M) {
    const double M2 = 2.0 * M;
    double Aa = M * (B - M) * X / ((A + M2 - 1) * (A + M2));
    D = 1 + Aa * D;
    if (std::fabs(D) < Tiny) D = Tiny;
    C = 1 + Aa / C;
    if (std::fabs(C) < Tiny) C = Tiny;
    D = 1 / D;
    H *= D * C;
    Aa = -(A + M) * (A + B + M) * X / ((A + M2) * (A + M2 + 1));
    D = 1 + Aa * D;
    if (std::fabs(D) < Tiny) D = Tiny;
    C = 1 + Aa / C;
    if (std::fabs(C) < Tiny) C = Tiny;
    D = 1 / D;
    const double Step = D * C;
    H *= Step;
    if (std::fabs(Step - 1) < 1E-16) break;
  }
  return H;
}

// I_x(a, b) from x^a (1 - x)^b / B(a, b) and the fraction on the side where it converges; Y = 1 - x is
// passed separately so callers can form it without cancellation.
double BetaFromSides(double A, double B, double X, double Y, double LogBeta) {
  if (X <= 0) return 0;
  if (Y <= 0) return 1;
  const double Front = std::exp(A * std::log(X) + B * std::log(Y) - LogBeta);
  if (X < (A + 1) / (A + B + 2)) return Front * BetaFraction(A, B, X) / A;
  return 1 - Front * BetaFraction(B, A, Y) / B;
}

// P(T > t) for t >= 0 with nu degrees of freedom: I_x(nu/2, 1/2) / 2 with x = nu / (nu + t^2), taking
// the side of the fraction that converges; 1 - x is formed as t^2 / (nu + t^2), not by a subtraction.
double StudentTail(int Nu, double LogBeta, double T) {
  if (T == 0) return 0.5;
  const double Den = Nu + T * T;
  return 0.5 * BetaFromSides(Nu / 2.0, 0.5, Nu / Den, T * T / Den, LogBeta);
}

double StudentDensity(int Nu, double LogBeta, double T) {
  return std::exp(-(Nu + 1) / 2.0 * std::log1p(T * T / Nu) - LogBeta) / std::sqrt(static_cast<double>(Nu));
}

double LogBeta(double A, double B) { return LogGamma(A) + LogGamma(B) - LogGamma(A + B); }

}  // namespace

double LogGamma(double X) {
  if (!(X > 0) || !std::isfinite(X)) return NaN;
  // Lanczos' approximation (g = 7, nine terms), about 1E-15 relative; the reflection is not needed for x > 0,
  // but x < 0.5 is moved up by one so the series stays in its accurate range.
  static constexpr double Coeff[9] = {0.99999999999980993,  676.5203681218851,     -1259.1392167224028,
                                      771.32342877765313,   -176.61502916214059,   12.507343278686905,
                                      -0.13857109526572012, 9.9843695780195716E-6, 1.5056327351493116E-7};
  if (X < 0.5) return LogGamma(X + 1) - std::log(X);
  const double Z = X - 1;
  double Sum = Coeff[0];
  for (int K = 1; K < 9; ++K) Sum += Coeff[K] / (Z + K);
  const double T = Z + 7.5;
  return 0.5 * std::log(2 * std::numbers::pi) + (Z + 0.5) * std::log(T) - T + std::log(Sum);
}

double RegularizedBeta(double A, double B, double X) {
  if (!(A > 0 && B > 0 && X >= 0 && X <= 1)) return NaN;
  return Guarded([&] { return BetaFromSides(A, B, X, 1 - X, LogBeta(A, B)); });
}

double RegularizedGammaQ(double A, double X) {
  if (!(A > 0 && X >= 0) || std::isnan(X)) return NaN;
  if (X == 0) return 1;
  if (std::isinf(X)) return 0;
  return Guarded([&] {
    const double Front = std::exp(-X + A * std::log(X) - LogGamma(A));
    if (X < A + 1) {
      // The series of P(a, x) = front * sum x^k / (a (a + 1) ... (a + k)).
      double Term = 1 / A, Sum = Term;
      for (int K = 1; K <= 10000; ++K) {
        Term *= X / (A + K);
        Sum += Term;
        if (std::fabs(Term) < std::fabs(Sum) * 1E-17) break;
      }
      return 1 - Front * Sum;
    }
    // The continued fraction of Q(a, x) (modified Lentz).
    double B = X + 1 - A, C = 1 / Tiny, D = 1 / B, H = D;
    for (int K = 1; K <= 10000; ++K) {
      const double An = -K * (K - A);
      B += 2;
      D = An * D + B;
      if (std::fabs(D) < Tiny) D = Tiny;
      C = B + An / C;
      if (std::fabs(C) < Tiny) C = Tiny;
      D = 1 / D;
      const double Step = D * C;
      H *= Step;
      if (std::fabs(Step - 1) < 1E-16) break;
    }
    return Front * H;
  });
}

namespace {

// The quantile itself: a bracket, then Newton steps kept inside it.
double StudentQuantileSearch(int Nu, double P) {
  return Guarded([&] {
    const double Q = P > 0.5 ? 1 - P : P;  // the upper tail to reach
    const double LogBeta = LogBetaHalf(Nu);
    // Bracket [Lo, Hi] with Tail(Lo) > Q >= Tail(Hi), then Newton steps kept inside it.
    double Lo = 0, Hi = 1;
    for (int K = 0; K < 2100 && StudentTail(Nu, LogBeta, Hi) > Q; ++K) {
      Lo = Hi;
      Hi *= 2;
    }
    double T = (Lo + Hi) / 2;
    for (int K = 0; K < 400; ++K) {
      const double Diff = StudentTail(Nu, LogBeta, T) - Q;
      if (Diff > 0) Lo = T;
      else Hi = T;
      const double Density = StudentDensity(Nu, LogBeta, T);
      double Next = Density > 0 ? T + Diff / Density : NaN;
      if (!(Next > Lo && Next < Hi)) Next = (Lo + Hi) / 2;
      const bool Converged = std::fabs(Next - T) <= 1E-15 * std::fabs(Next) || Hi - Lo <= 1E-15 * Hi;
      T = Next;
      if (Converged) break;
    }
    return P > 0.5 ? T : -T;
  });
}

}  // namespace

double StudentQuantile(int Nu, double P) {
  if (Nu < 1 || !(P > 0 && P < 1)) return NaN;
  if (P == 0.5) return 0;
  // The same few quantiles are asked for plate after plate (one level, a few degrees of freedom): the last
  // ones this thread found are kept. Searching one costs as much as a plate's parameter statistics.
  struct Known {
    int Nu = 0;
    double P = 0, T = 0;
  };
  thread_local std::array<Known, 8> Recent{};
  thread_local std::size_t Next = 0;
  for (const Known& K : Recent)
    if (K.Nu == Nu && K.P == P) return K.T;
  const double T = StudentQuantileSearch(Nu, P);
  Recent[Next] = {Nu, P, T};
  Next = (Next + 1) % Recent.size();
  return T;
}

double StudentTwoSidedP(double Nu, double T) {
  if (!(Nu > 0) || std::isnan(T)) return NaN;
  if (std::isinf(T)) return 0;
  return Guarded([&] {
    const double Den = Nu + T * T;
    return BetaFromSides(Nu / 2, 0.5, Nu / Den, T * T / Den, LogBeta(Nu / 2, 0.5));
  });
}

double FisherUpperTail(double Nu1, double Nu2, double F) {
  if (!(Nu1 > 0 && Nu2 > 0) || std::isnan(F)) return NaN;
  if (F <= 0) return 1;
  if (std::isinf(F)) return 0;
  // P(F >= f) = I_x(nu2/2, nu1/2) with x = nu2 / (nu2 + nu1 f); 1 - x formed as nu1 f / (nu2 + nu1 f).
  return Guarded([&] {
    const double Den = Nu2 + Nu1 * F;
    return BetaFromSides(Nu2 / 2, Nu1 / 2, Nu2 / Den, Nu1 * F / Den, LogBeta(Nu2 / 2, Nu1 / 2));
  });
}

double ChiSquareUpperTail(double Nu, double X) {
  if (!(Nu > 0) || std::isnan(X)) return NaN;
  if (X <= 0) return 1;
  return RegularizedGammaQ(Nu / 2, X / 2);
}

}  // namespace quorvel
