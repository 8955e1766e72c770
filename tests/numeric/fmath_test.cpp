/*
 * Pins down guarded elementary functions, the limits they fall back on and a few small helpers, to
 * the last bit where the result is fixed. Results in double go through a table whose Actual and
 * Expected are compared as bit patterns. Results in extended precision are measured against
 * high-precision reference values in units in the last place, through ExtendedUlps, with a bound
 * for each function. Infinity, NaN and the fallbacks of the extended logarithm are compared
 * directly, since a distance in units says nothing useful there.
 */
#include "numeric/fmath.h"
#include "numeric/extendedmath.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Copies the representation into an integer, as memcpy is a well-defined way to read it. Comparing
// the integers is stricter than comparing doubles: 0 and -0 differ here although they are == as
// doubles, and a NaN matches an identical NaN.
std::uint64_t Bits(double X) {
  std::uint64_t B;
  std::memcpy(&B, &X, sizeof B);
  return B;
}

// Neighbouring positive doubles have consecutive bit patterns, so the difference of the patterns
// counts the steps between them. The subtraction is unsigned: with RealMax first it would wrap to
// a huge number.
TEST(NumericLimits, RealMaxIsFourUnitsInTheLastPlaceBelowTheLargestDouble) {
  EXPECT_EQ(Bits(DBL_MAX) - Bits(RealMax), 4u);
  EXPECT_EQ(RealMax, 1.797693134862315E+308);
}

TEST(NumericLimits, RealEpsilonIsTwoToTheMinus52) { EXPECT_EQ(RealEpsilon, std::ldexp(1.0, -52)); }

// Name becomes part of the test's name, so it must be unique in the table and fit an identifier.
// Actual already holds the result: the guarded call runs while the table is built, not inside the
// test body.
struct GuardedCase {
  const char* Name;
  double Actual;
  double Expected;
};

class GuardedValue : public ::testing::TestWithParam<GuardedCase> {};

// Each expected value is exact: the fallbacks, integral results, or a worked value of the algorithm.
TEST_P(GuardedValue, MatchesToTheLastBit) { EXPECT_EQ(Bits(GetParam().Actual), Bits(GetParam().Expected)); }

// Two rows worked out: the cube of -1E-103 is -1E-309, whose reciprocal -1E309 lies beyond
// double's range, so the answer is RealMax with the sign kept. The plain squares in
// GuardedHypot(1E300, 1E300) would be 1E600, though the result 1.414E300 fits.
INSTANTIATE_TEST_SUITE_P(
    Fmath, GuardedValue,
    ::testing::Values(
        GuardedCase{"ExpAtRealMaxLnIsComputed", GuardedExp(709.782712893384), 1.7976931348622732E+308},
        GuardedCase{"ExpAboveRealMaxLnIsRealMax", GuardedExp(709.8), RealMax},
        GuardedCase{"ExpBelowRealMinLnIsZero", GuardedExp(-709), 0.0},
        // The extended form clamps at double's limits too, and e^0 is exactly 1.
        GuardedCase{"ExtendedExpAboveRealMaxLnIsRealMax", static_cast<double>(GuardedExpL(709.8L)), RealMax},
        GuardedCase{"ExtendedExpBelowRealMinLnIsZero", static_cast<double>(GuardedExpL(-709.0L)), 0.0},
        GuardedCase{"ExtendedExpOfZeroIsOne", static_cast<double>(GuardedExpL(0.0L)), 1.0},
        GuardedCase{"LnOfZeroIsMinusRealMax", GuardedLn(0), -RealMax},
        GuardedCase{"LnOfNegativeIsMinusRealMax", GuardedLn(-1), -RealMax},
        GuardedCase{"Log10OfZeroIsMinusRealMax", GuardedLog10(0), -RealMax},
        GuardedCase{"Log10OfThousandIsThree", GuardedLog10(1000), 3.0},
        GuardedCase{"ZeroToTheZeroIsOne", GuardedPower(0, 0), 1.0},
        GuardedCase{"ZeroToPositiveIsZero", GuardedPower(0, 2.5), 0.0},
        GuardedCase{"ZeroToNegativeIsRealMax", GuardedPower(0, -1), RealMax},
        GuardedCase{"NonzeroToTheZeroIsOne", GuardedPower(-7.5, 0), 1.0},
        GuardedCase{"PowerOneKeepsThirdBitForBit", GuardedPower(1.0 / 3.0, 1), 1.0 / 3.0},
        GuardedCase{"PowerOneKeepsNegativeBitForBit", GuardedPower(-0.1, 1), -0.1},
        GuardedCase{"NegativeBaseIntegralExponent", GuardedPower(-2, 3), -8.0},
        GuardedCase{"NegativeBaseFractionalExponentIsZero", GuardedPower(-8, 1.0 / 3.0), 0.0},
        GuardedCase{"HugeExponentTakesTheLogarithmicPath", GuardedPower(-2, 1E10), 0.0},
        GuardedCase{"InvertedUnderflowIsRealMax", GuardedPower(10, 400), RealMax},
        GuardedCase{"LogarithmicUnderflowIsZero", GuardedPower(2, -1080), 0.0},
        // One unit in the last place below the correctly rounded square root: exp(0.5 ln 2).
        GuardedCase{"SquareRootOfTwoThroughTheLogarithm", GuardedPower(2, 0.5), 1.414213562373095},
        // 10^2 is computed as 1 / (0.1 * 0.1).
        GuardedCase{"IntegerPowerInvertsASmallBase", GuardedPower(10, 2), 99.99999999999999},
        GuardedCase{"IntPowerNegativeExponent", GuardedIntPower(2, -3), 0.125},
        GuardedCase{"IntPowerTinyNegativeInvertsToMinusRealMax", GuardedIntPower(-1E-103, -3), -RealMax},
        GuardedCase{"HypotThreeFour", GuardedHypot(3, 4), 5.0},
        GuardedCase{"HypotZero", GuardedHypot(0, 0), 0.0},
        GuardedCase{"HypotWithoutOverflow", GuardedHypot(1E300, 1E300), 1.4142135623730952E+300}),
    [](const ::testing::TestParamInfo<GuardedCase>& Info) { return std::string(Info.param.Name); });

// Units in the last place of extended precision between Actual and Expected.
double ExtendedUlps(long double Actual, long double Expected) {
  // frexp leaves Expected = M * 2^E with M from 0.5 up to but not including 1, and a 64-bit
  // significand puts the last place at 2^(E - 64). For Expected = 1, E is 1 and the unit is 2^-63.
  // Expected must be finite and nonzero.
  int E = 0;
  std::frexp(Expected, &E);
  return static_cast<double>(std::fabs(Actual - Expected) / std::ldexp(1.0L, E - 64));
}

// X is a double, so widening it to long double is exact: -0.0054 stands for the double nearest to
// it, and Expected belongs to that value.
struct ExtendedCase {
  double X;
  long double Expected;
};

// Arguments across the range (double values), and their function values rounded to 64 bits from 300-bit
// values computed with mpmath.
constexpr ExtendedCase ExpCases[] = {
    {-708.25, 0x942ee0dacb0f86b4p-1085L},
    {-300.5, 0xb14fada9a952a3cdp-497L},
    {-20.125, 0xf9ff065b4590615bp-93L},
    {-1.0, 0xbc5ab1b16779be35p-65L},
    {-0.0054, 0xfe9f0f34a8df56cap-64L},
    {0.001, 0x8020c8cdbf719e74p-63L},
    {0.34657359027997264, 0xb504f333f9de63edp-63L},
    {1.0, 0xadf85458a2bb4a9bp-62L},
    {2.5, 0xc2eb7ec98f05d8eap-60L},
    {17.75, 0xc31188d85bb4af8bp-38L},
    {300.0625, 0xeea35bd45d7b8a36p369L},
    {709.75, 0xf7c2d08f39f969a2p960L},
};
// The small arguments are the hard ones: at 1E-12, rounding 1 + X to 64 bits before taking the
// logarithm would lose far more than the three units allowed.
constexpr ExtendedCase Log1pCases[] = {
    {-0.999, -0xdd0c54cc7ffcfa22p-61L},
    {-0.5, -0xb17217f7d1cf79acp-64L},
    {-0.0078125, -0x8080abac46f38946p-70L},
    {-2.5E-9, -0xabcc77151eb82315p-92L},
    {1E-12, 0x8cbccc096f0328f6p-103L},
    {0.0046875, 0x993dba1c19c51a39p-71L},
    {0.3, 0x86549bdf0dceddafp-65L},
    {1.0, 0xb17217f7d1cf79acp-64L},
    {3.0, 0xb17217f7d1cf79acp-63L},
    {1000.0, 0xdd1484e727c32182p-61L},
    {1E10, 0xb834f15518c27318p-59L},
    {1.7E300, 0xacd3980ff626fccep-54L},
};

TEST(ExtendedMath, ExpIsWithinOneUnitInTheLastPlaceOfExtendedPrecision) {
  // One test walks the whole table, so the failure message adds C.X to tell which argument missed
  // the bound.
  for (const ExtendedCase& C : ExpCases) EXPECT_LE(ExtendedUlps(GuardedExpL(C.X), C.Expected), 1.0) << C.X;
}

TEST(ExtendedMath, Log1pIsWithinThreeUnitsInTheLastPlaceOfExtendedPrecision) {
  for (const ExtendedCase& C : Log1pCases) EXPECT_LE(ExtendedUlps(GuardedLog1pL(C.X), C.Expected), 3.0) << C.X;
}

// ln(1 + X) has no finite value at -1 and no real one below it; both give -RealMax. Infinity and
// NaN must come through instead of landing in such a branch, and NaN needs isnan because it equals
// nothing, itself included.
TEST(ExtendedMath, Log1pFallbacks) {
  EXPECT_EQ(GuardedLog1pL(-1.0L), -static_cast<long double>(RealMax));
  EXPECT_EQ(GuardedLog1pL(-2.0L), -static_cast<long double>(RealMax));
  EXPECT_EQ(GuardedLog1pL(0.0L), 0.0L);
  EXPECT_TRUE(std::isinf(GuardedLog1pL(std::numeric_limits<long double>::infinity())));
  EXPECT_TRUE(std::isnan(GuardedLog1pL(std::numeric_limits<long double>::quiet_NaN())));
  EXPECT_TRUE(std::isnan(GuardedExpL(std::numeric_limits<long double>::quiet_NaN())));
}

// Reading the sign bit would give -1 for -0.0; the rule is negative only when less than zero.
TEST(Fmath, SignOfCountsZeroAndNegativeZeroAsPositive) {
  EXPECT_EQ(SignOf(0.0), 1);
  EXPECT_EQ(SignOf(-0.0), 1);
  EXPECT_EQ(SignOf(-1E-300), -1);
  EXPECT_EQ(SignOf(2.5), 1);
}

// Only the magnitude of the first argument counts. A second argument of -0.0 gives a positive
// result, where std::copysign would give a negative one.
TEST(Fmath, WithSignOfTakesTheSignOfTheSecondArgument) {
  EXPECT_EQ(WithSignOf(-3, 0.0), 3);
  EXPECT_EQ(WithSignOf(-3, -0.0), 3);
  EXPECT_EQ(WithSignOf(3, -2), -3);
}

TEST(Fmath, MinAndMaxReturnTheSecondArgumentOnATie) {
  // 0 and -0 compare equal; the sign bit shows which one came back.
  EXPECT_TRUE(std::signbit(MinReal(0.0, -0.0)));
  // The same zeros swapped: a version that prefers the negative zero whatever the order passes the
  // line above and fails here.
  EXPECT_FALSE(std::signbit(MinReal(-0.0, 0.0)));
  EXPECT_TRUE(std::signbit(MaxReal(0.0, -0.0)));
  EXPECT_FALSE(std::signbit(MaxReal(-0.0, 0.0)));
  EXPECT_EQ(MinReal(1, 2), 1);
  EXPECT_EQ(MaxReal(1, 2), 2);
  EXPECT_EQ(MinInt(3, -4), -4);
}

TEST(Fmath, SwapRealsExchanges) {
  double A = 1, B = 2;
  SwapReals(A, B);
  EXPECT_EQ(A, 2);
  EXPECT_EQ(B, 1);
}

}  // namespace
}  // namespace quorvel
