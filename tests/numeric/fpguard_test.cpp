/*
 * Checks which floating-point operations count as arithmetic faults, and how the guard around them
 * reports, defers and clears them. The shared state is the set of sticky floating-point exception
 * flags, which outlive the operation that raised them, so a test that provokes a fault must leave
 * them clear for the next one. One table runs raw operations and separates faults from underflow.
 * A second runs the guarded functions at the edges of their ranges and expects no flag, so that
 * their fallbacks can be used inside a guarded calculation.
 */
#include "numeric/fpguard.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "numeric/fmath.h"

namespace quorvel {
namespace {

// Volatile operands keep the compiler from folding the operations at compile time.
volatile double Zero = 0;
volatile double One = 1;
// Huge squared is 1E400, beyond double's largest value of about 1.8E308. Tiny squared is 1E-400,
// below the smallest subnormal of about 4.9E-324.
volatile double Huge = 1E200;
volatile double Tiny = 1E-200;
volatile long double ZeroL = 0;
// 1E-4000 needs the wide exponent of the extended format, as a double cannot hold it. Its square,
// 1E-8000, underflows even there.
volatile long double TinyL = 1E-4000L;

// A plain function pointer takes only lambdas without captures, so the operands have to be
// variables at namespace scope.
struct FaultCase {
  const char* Name;
  void (*Operation)();
  bool Faults;
};

class ArithmeticGuard : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ArithmeticGuard, CatchesDivisionInvalidAndOverflowButNotUnderflow) {
  // A fault flag left by earlier code would make the underflow rows look like faults.
  ClearArithmeticFlags();
  GetParam().Operation();
  // Asking must not clear the flags: CheckArithmetic, called next, still has to find the same
  // fault and throw.
  EXPECT_EQ(ArithmeticFaultRaised(), GetParam().Faults);
  if (GetParam().Faults) {
    EXPECT_THROW(CheckArithmetic(), ArithmeticFault);
  } else {
    EXPECT_NO_THROW(CheckArithmetic());
  }
  ClearArithmeticFlags();
}

INSTANTIATE_TEST_SUITE_P(
    Fpguard, ArithmeticGuard,
    ::testing::Values(FaultCase{"LnOfZero", [] { volatile double R = std::log(Zero); (void)R; }, true},
                      FaultCase{"ZeroOverZero", [] { volatile double R = Zero / Zero; (void)R; }, true},
                      FaultCase{"OneOverZero", [] { volatile double R = One / Zero; (void)R; }, true},
                      FaultCase{"OverflowingProduct", [] { volatile double R = Huge * Huge; (void)R; }, true},
                      FaultCase{"UnderflowingProduct", [] { volatile double R = Tiny * Tiny; (void)R; }, false},
                      // Extended precision (the x87 unit, with flags of its own) faults alike.
                      FaultCase{"ExtendedOneOverZero", [] { volatile long double R = 1.0L / ZeroL; (void)R; }, true},
                      FaultCase{"ExtendedZeroOverZero", [] { volatile long double R = ZeroL / ZeroL; (void)R; }, true},
                      FaultCase{"ExtendedUnderflow", [] { volatile long double R = TinyL * TinyL; (void)R; }, false}),
    [](const ::testing::TestParamInfo<FaultCase>& Info) { return std::string(Info.param.Name); });

// While tests are deferred a fault is neither seen nor cleared, by any of the tests; it shows once the scope
// ends (and nested scopes end with the outermost).
TEST(ArithmeticGuard, DeferredTestsLeaveAFaultForTheEnd) {
  ClearArithmeticFlags();
  {
    DeferredArithmeticTests Outer;
    {
      // Inner ends before the checks that follow, which shows that leaving a nested scope does not
      // switch the tests back on while Outer lives.
      DeferredArithmeticTests Inner;
      volatile double R = One / Zero;
      (void)R;
    }
    EXPECT_FALSE(ArithmeticFaultRaised());
    EXPECT_NO_THROW(CheckArithmetic());
    // The division's fault is still pending here, yet the body counts as fault-free because
    // RunGuarded's own test is deferred too.
    EXPECT_TRUE(RunGuarded([] { return true; }));
    // Has no effect inside the scope. If it cleared the flags, the check after the block would
    // find no fault.
    ClearArithmeticFlags();
  }
  EXPECT_TRUE(ArithmeticFaultRaised());
  ClearArithmeticFlags();
  EXPECT_FALSE(ArithmeticFaultRaised());
}

TEST(ArithmeticGuard, ClearingRemovesARaisedFault) {
  volatile double R = One / Zero;
  (void)R;
  ClearArithmeticFlags();
  EXPECT_FALSE(ArithmeticFaultRaised());
}

TEST(ArithmeticGuard, RunGuardedReportsAFaultAndLeavesTheFlagsClear) {
  // Huge * Huge gives infinity, so the body itself returns true; the false comes from the overflow
  // it raised.
  EXPECT_FALSE(RunGuarded([] {
    volatile double R = Huge * Huge;
    return R > 0;
  }));
  EXPECT_FALSE(ArithmeticFaultRaised());
  // A thrown ArithmeticFault ends in false just as a raised flag does. The lambda spells out bool
  // because a body that only throws would be deduced as void, the form tested separately below.
  EXPECT_FALSE(RunGuarded([]() -> bool { throw ArithmeticFault(); }));
  EXPECT_TRUE(RunGuarded([] { return true; }));
}

// A body that returns nothing has only faults to report: true means that it ran to its end without
// one.
TEST(ArithmeticGuard, RunGuardedTakesAProcedureAsFaultFreeUnlessItFaults) {
  bool Ran = false;
  EXPECT_TRUE(RunGuarded([&] { Ran = true; }));
  EXPECT_TRUE(Ran);
  EXPECT_FALSE(RunGuarded([] {
    volatile double Zero = 0;
    volatile double R = 1 / Zero;
    static_cast<void>(R);
  }));
  EXPECT_FALSE(RunGuarded([] { throw ArithmeticFault(); }));
  EXPECT_FALSE(ArithmeticFaultRaised());
}

struct FallbackCase {
  const char* Name;
  double (*Call)();
};

class GuardedFallback : public ::testing::TestWithParam<FallbackCase> {};

// Looks at the flags alone, not at the values returned. Storing the result in a volatile keeps the
// call from being dropped as unused.
TEST_P(GuardedFallback, RaisesNoFlag) {
  ClearArithmeticFlags();
  volatile double R = GetParam().Call();
  (void)R;
  EXPECT_FALSE(ArithmeticFaultRaised());
  ClearArithmeticFlags();
}

volatile double Inf = std::numeric_limits<double>::infinity();

// Factors of the volatile One push the arguments to run time. Huge * 1E100 is 1E300, whose plain
// square would overflow. -2147483647 - 1 is the smallest 32-bit int; its magnitude does not fit in
// one, so the exponent cannot simply be negated in that type.
INSTANTIATE_TEST_SUITE_P(
    Fpguard, GuardedFallback,
    ::testing::Values(
        FallbackCase{"ExpBelowRange", [] { return GuardedExp(-1000 * One); }},
        FallbackCase{"ExpAboveRange", [] { return GuardedExp(1000 * One); }},
        FallbackCase{"ExpOfInfinity", [] { return GuardedExp(Inf); }},
        FallbackCase{"ExpOfMinusInfinity", [] { return GuardedExp(-Inf); }},
        FallbackCase{"LnOfZero", [] { return GuardedLn(Zero); }},
        FallbackCase{"LnOfNegative", [] { return GuardedLn(-One); }},
        FallbackCase{"Log10OfZero", [] { return GuardedLog10(Zero); }},
        FallbackCase{"PowerZeroToNegative", [] { return GuardedPower(Zero, -One); }},
        FallbackCase{"PowerZeroToZero", [] { return GuardedPower(Zero, Zero); }},
        FallbackCase{"PowerInvertedUnderflow", [] { return GuardedPower(10 * One, 400 * One); }},
        FallbackCase{"PowerNegativeInvertedUnderflow", [] { return GuardedPower(-10 * One, 401 * One); }},
        FallbackCase{"PowerLogarithmicUnderflow", [] { return GuardedPower(2 * One, -1080.5 * One); }},
        FallbackCase{"PowerLogarithmicOverflow", [] { return GuardedPower(10 * One, 400.5 * One); }},
        FallbackCase{"PowerNegativeBaseFraction", [] { return GuardedPower(-8 * One, One / 3); }},
        FallbackCase{"PowerHugeExponent", [] { return GuardedPower(-2 * One, 1E10 * One); }},
        FallbackCase{"PowerOfInfinity", [] { return GuardedPower(Inf, 0.5 * One); }},
        FallbackCase{"PowerToMinusInfinity", [] { return GuardedPower(2 * One, -Inf); }},
        FallbackCase{"IntPowerZeroToNegative", [] { return GuardedIntPower(Zero, -3); }},
        FallbackCase{"IntPowerOfInfinity", [] { return GuardedIntPower(Inf, -2); }},
        FallbackCase{"IntPowerLargestExponent", [] { return GuardedIntPower(1.5 * One, -2147483647 - 1); }},
        FallbackCase{"HypotLarge", [] { return GuardedHypot(Huge * 1E100, Huge * 1E100); }},
        FallbackCase{"HypotZero", [] { return GuardedHypot(Zero, Zero); }},
        FallbackCase{"HypotVeryUnequal", [] { return GuardedHypot(Tiny, Huge); }}),
    [](const ::testing::TestParamInfo<FallbackCase>& Info) { return std::string(Info.param.Name); });

// The one fault the guards let through: Y ln X itself overflows.
TEST(GuardedFallback, PowerWithAnExponentBeyondTheRangeOverflows) {
  ClearArithmeticFlags();
  // ln(1E300) is about 690.8, and 1E307 times that is about 6.9E309, past the largest double. The
  // product overflows before it could be compared with the limits of the exponential.
  volatile double R = GuardedPower(1E300 * One, 1E307 * One);
  (void)R;
  EXPECT_TRUE(ArithmeticFaultRaised());
  ClearArithmeticFlags();
}

}  // namespace
}  // namespace quorvel
