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

// Clears every IEEE exception flag when a fault flag is raised (the inexact and underflow flags alone are left:
// nothing reads them).
void ClearArithmeticFlags();
// True when FE_DIVBYZERO, FE_INVALID or FE_OVERFLOW is raised.
bool ArithmeticFaultRaised();
// Throws ArithmeticFault when ArithmeticFaultRaised(); the flags stay as they are.
void CheckArithmetic();

// Clears the flags on construction; use at the start of a command.
class ArithmeticScope {
 public:
  ArithmeticScope() { ClearArithmeticFlags(); }
  ArithmeticScope(const ArithmeticScope&) = delete;
  ArithmeticScope& operator=(const ArithmeticScope&) = delete;
};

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
    if (ArithmeticFaultRaised()) ok = false;
  } catch (const ArithmeticFault&) {
    ok = false;
  }
  ClearArithmeticFlags();
  return ok;
}

}  // namespace quorvel
