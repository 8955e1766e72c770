#include "numeric/fpguard.h"

#include <cfenv>

namespace quorvel {

void ClearArithmeticFlags() { std::feclearexcept(FE_ALL_EXCEPT); }

bool ArithmeticFaultRaised() { return std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW) != 0; }

void CheckArithmetic() {
  if (ArithmeticFaultRaised()) throw ArithmeticFault();
}

}  // namespace quorvel
