// The arithmetic-fault mechanism: a division by zero, an invalid operation or an overflow ends the
// running command; underflow and inexact results are silent.
//
// A command clears the IEEE sticky flags when it starts; CheckArithmetic() runs after each step that may
// fault (every objective and curvature call, each prefit, each calculator value, each plotted column) and
// throws ArithmeticFault when FE_DIVBYZERO, FE_INVALID or FE_OVERFLOW is raised. Before a dialog or a
// message box in the middle of a command: check, then clear afterwards (a nested event loop may leave
// flags of its own).
#pragma once

#include <stdexcept>
#include <type_traits>

namespace quorvel {

class ArithmeticFault : public std::runtime_error {
 public:
  ArithmeticFault() : std::runtime_error("arithmetic fault") {}
};

namespace fpguard_detail {
// Deferred tests on this thread: see DeferredArithmeticTests.
inline thread_local int Deferred = 0;
// Every IEEE exception flag cleared, whether tests are deferred or not.
void ClearAllFlags();
}  // namespace fpguard_detail

// The tests are calls (not inline): the compiler finishes the arithmetic whose result a caller stores
// before a call it cannot see into, and a fault then is raised before the test reads the flags.
//
// True when FE_DIVBYZERO, FE_INVALID or FE_OVERFLOW is raised (false while tests are deferred).
bool ArithmeticFaultRaised();
// Clears every IEEE exception flag when a fault flag is raised (the inexact and underflow flags alone are left:
// nothing reads them); nothing while tests are deferred.
void ClearArithmeticFlags();
// Throws ArithmeticFault when ArithmeticFaultRaised(); the flags stay as they are.
void CheckArithmetic();

// While one lives, this thread's tests of the flags find no fault and clear nothing (reading the flags costs
// as much as some dozen multiplications, and a plate's statistics test them around every value): a fault
// raised meanwhile stays raised. For a block whose owner tests the flags when the scope ends and, when a fault
// shows, computes the block again under the ordinary tests. Both give the same values: only a fault changes
// what a test says, and its block is computed anew. Scopes nest.
class DeferredArithmeticTests {
 public:
  DeferredArithmeticTests() { ++fpguard_detail::Deferred; }
  ~DeferredArithmeticTests() { --fpguard_detail::Deferred; }
  DeferredArithmeticTests(const DeferredArithmeticTests&) = delete;
  DeferredArithmeticTests& operator=(const DeferredArithmeticTests&) = delete;
};

// Clears the flags on construction; use at the start of a command.
class ArithmeticScope {
 public:
  ArithmeticScope() { ClearArithmeticFlags(); }
  ArithmeticScope(const ArithmeticScope&) = delete;
  ArithmeticScope& operator=(const ArithmeticScope&) = delete;
};

// Computes Item with Compute() (which writes nothing but Item, and the same from the same inputs) with the
// flag tests inside deferred; when a fault shows at the end, Item is put back and Compute() runs again under
// the ordinary tests, which then find that fault where they always did. One test or two instead of the dozens
// inside, the same Item either way. Flags raised before (a fault of the caller's) leave the tests as they are.
template <class T, class F>
void ComputeOptimistically(T& Item, F&& Compute) {
  if (ArithmeticFaultRaised()) {
    Compute();
    return;
  }
  T Before = Item;
  {
    DeferredArithmeticTests Deferred;
    Compute();
  }
  if (!ArithmeticFaultRaised()) return;
  fpguard_detail::ClearAllFlags();  // as the ordinary run found them: clean
  Item = std::move(Before);
  Compute();
}

// Runs f() with cleared flags and reports whether it finished without an arithmetic fault (thrown or
// left in the flags) and, when f returns a value, with a true one; the flags are cleared again
// afterwards. For per-value guards (calculator rows, plotted columns, each statistic) that show "------"
// or leave a value undefined instead of ending the command.
template <class F>
bool RunGuarded(F&& f) {
  ClearArithmeticFlags();
  bool ok = true;
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
      f();
    } else {
      ok = static_cast<bool>(f());
    }
  } catch (const ArithmeticFault&) {
    ok = false;
  }
  if (ArithmeticFaultRaised()) {
    ok = false;
    fpguard_detail::ClearAllFlags();
  }
  return ok;
}

}  // namespace quorvel
