// fmath: guarded elementary functions, numeric limits and one-line utilities.
//
// The guarded functions never raise an IEEE flag on a bad argument: they test the argument first and
// return a fixed fallback value, and the caller judges the result by its value. The one exception is
// GuardedPower with an exponent so large that Y * ln X itself overflows (|Y| above about 1E+305).
#pragma once

#include <cstdint>

namespace quorvel {

// Decimal literals, not <cfloat> values: RealMax is four units in the last place below DBL_MAX.
inline constexpr double RealMax = 1.797693134862315E+308;
inline constexpr double RealMaxInverse = 5.562684646268006267E-309;
inline constexpr double RealMaxLn = 709.782712893384;
inline constexpr double RealMinLn = -708.3964185322641;
inline constexpr double RealEpsilon = 2.220446049250313E-16;

// e^X; 0 below RealMinLn, RealMax above RealMaxLn.
double GuardedExp(double X);
// ln X; -RealMax for X <= 0.
double GuardedLn(double X);
// log10 X as ln X * log10(e); -RealMax for X <= 0.
double GuardedLog10(double X);
// X^Y. Special cases first (0^0 = 1, 0^+ = 0, 0^- = RealMax, X^0 = 1, X^1 = X bit for bit); integral Y of
// magnitude below 2147483647 through GuardedIntPower; otherwise 0 for X <= 0, else e^(Y ln X) clamped
// to 0 / RealMax outside RealMinLn..RealMaxLn.
double GuardedPower(double X, double Y);
// X^N by repeated squaring of a base of magnitude <= 1; an inverted result below RealMaxInverse gives
// SignOf(R) * RealMax.
double GuardedIntPower(double X, std::int32_t N);
// sqrt(A^2 + B^2) without intermediate overflow.
double GuardedHypot(double A, double B);

// +1 for X >= 0 (negative zero included), -1 for X < 0.
int SignOf(double X);
// |A| when B >= 0, else -|A|.
double WithSignOf(double A, double B);
// The smaller; B on a tie.
std::int32_t MinInt(std::int32_t A, std::int32_t B);
// A if A < B, else B (B when equal).
double MinReal(double A, double B);
// A if A > B, else B (B when equal).
double MaxReal(double A, double B);
void SwapReals(double& A, double& B);

}  // namespace quorvel
