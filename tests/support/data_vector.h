// Data vectors of the 1-based routines.
#pragma once

#include <initializer_list>

#include "numeric/matrices.h"

namespace quorvel::testing {

// Elements 1..N hold Values; element 0 holds a value that must never matter.
inline TVector Data(std::initializer_list<double> Values) {
  TVector V{12345.0};
  V.insert(V.end(), Values);
  return V;
}

}  // namespace quorvel::testing
