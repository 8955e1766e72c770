#include "numeric/fpguard.h"

#include <cfenv>

namespace quorvel {

namespace fpguard_detail {

void ClearAllFlags() { std::feclearexcept(FE_ALL_EXCEPT); }

}  // namespace fpguard_detail

bool ArithmeticFaultRaised() {
  return fpguard_detail::Deferred == 0 && std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW) != 0;
}

// Clearing costs some hundred cycles (the x87 environment is stored and reloaded); the fault flags are rarely
// raised, and no one reads the inexact and underflow flags.
void ClearArithmeticFlags() {
  if (ArithmeticFaultRaised()) fpguard_detail::ClearAllFlags();
}

void CheckArithmetic() {
  if (ArithmeticFaultRaised()) throw ArithmeticFault();
}

}  // namespace quorvel
