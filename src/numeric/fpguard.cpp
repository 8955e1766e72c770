#include "numeric/fpguard.h"

#include <cfenv>

namespace quorvel {

// Clearing costs some hundred cycles (the x87 environment is stored and reloaded) and testing a few; the
// fault flags are rarely raised, and no one reads the inexact and underflow flags.
void ClearArithmeticFlags() {
  if (std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW) != 0) std::feclearexcept(FE_ALL_EXCEPT);
}

bool ArithmeticFaultRaised() { return std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW) != 0; }

void CheckArithmetic() {
  if (ArithmeticFaultRaised()) throw ArithmeticFault();
}

}  // namespace quorvel
