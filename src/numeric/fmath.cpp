/*
 * Bounds exponentials, logarithms and powers by testing arguments before the standard library sees
 * them. Both powers settle their special cases in SpecialPower; GuardedPower then sends whole
 * exponents to repeated multiplication and the others through a logarithm.
 */
#include "numeric/fmath.h"

#include <cmath>

namespace quorvel {

namespace {

// The special cases shared by both powers; true when one applies (its value in Result).
bool SpecialPower(double X, double Y, double& Result) {
  if (X == 0) {
    if (Y == 0) {
      Result = 1;
    } else {
      Result = Y > 0 ? 0 : RealMax;
    }
    return true;
  }
  if (Y == 0) {
    Result = 1;
    return true;
  }
  if (Y == 1) {
    Result = X;
    return true;
  }
  return false;
}

}  // namespace

double GuardedExp(double X) {
  // NaN fails both comparisons and passes through std::exp as NaN.
  if (X < RealMinLn) return 0;
  if (X > RealMaxLn) return RealMax;
  return std::exp(X);
}

double GuardedLn(double X) {
  if (X <= 0) return -RealMax;
  return std::log(X);
}

double GuardedLog10(double X) {
  if (X <= 0) return -RealMax;
  return std::log(X) * 0.43429448190325182765;
}

double GuardedIntPower(double X, std::int32_t N) {
  double R;
  if (SpecialPower(X, static_cast<double>(N), R)) return R;
  bool Invert = N < 0;
  // For 2^10 the base becomes 0.5, R ends as 1/1024, and the final inversion gives 1024.
  if (std::fabs(X) > 1) {
    X = 1 / X;
    Invert = !Invert;
  }
  // |X| <= 1 from here, so no product can overflow; 64 bits keep |N| of -2147483648.
  R = 1;
  std::int64_t M = N < 0 ? -static_cast<std::int64_t>(N) : N;
  // Walks the binary digits of M: for 5 = 101b, R takes X and X^4 and skips X^2.
  while (M > 0) {
    if (M % 2 == 1) R = R * X;
    X = X * X;
    M = M / 2;
  }
  if (Invert) {
    // For 10^400, R has underflowed to 0; this test avoids dividing by it and gives RealMax.
    if (std::fabs(R) < RealMaxInverse) {
      R = SignOf(R) * RealMax;
    } else {
      R = 1 / R;
    }
  }
  return R;
}

double GuardedPower(double X, double Y) {
  double R;
  if (SpecialPower(X, Y, R)) return R;
  // The range test comes before the cast, which is undefined for values an int32 cannot hold.
  // Negative bases keep their sign here: (-2)^3 = -8.
  if (std::fabs(Y) < 2147483647.0 && std::trunc(Y) == Y) return GuardedIntPower(X, static_cast<std::int32_t>(Y));
  if (X <= 0) return 0;
  const double L = Y * std::log(X);
  if (L < RealMinLn) return 0;
  if (L > RealMaxLn) return RealMax;
  return std::exp(L);
}

double GuardedHypot(double A, double B) {
  const double a = std::fabs(A);
  const double b = std::fabs(B);
  // Dividing by the larger side keeps the ratio at most 1: 3E200 and 4E200 give 4E200 * 1.25 =
  // 5E200, with no square of either formed.
  if (a > b) {
    const double r = b / a;
    return a * std::sqrt(1 + r * r);
  }
  if (b == 0) return 0;
  const double r = a / b;
  return b * std::sqrt(1 + r * r);
}

int SignOf(double X) { return X < 0 ? -1 : 1; }

double WithSignOf(double A, double B) { return B >= 0 ? std::fabs(A) : -std::fabs(A); }

std::int32_t MinInt(std::int32_t A, std::int32_t B) { return A < B ? A : B; }

// A NaN on either side fails the comparison and returns B, so the argument order matters: (NaN, 1)
// gives 1, (1, NaN) gives NaN.
double MinReal(double A, double B) { return A < B ? A : B; }

double MaxReal(double A, double B) { return A > B ? A : B; }

void SwapReals(double& A, double& B) {
  const double T = A;
  A = B;
  B = T;
}

}  // namespace quorvel
