// The decimal separator of the number texts, set for one test.
#pragma once

#include <string>
#include <utility>

#include "assay/numtext.h"

namespace quorvel::testing {

// Sets the separator; restores the default "." when the test's scope ends.
class SeparatorGuard {
 public:
  explicit SeparatorGuard(std::string Separator) { SetDecimalSeparator(std::move(Separator)); }
  ~SeparatorGuard() { SetDecimalSeparator("."); }
  SeparatorGuard(const SeparatorGuard&) = delete;
  SeparatorGuard& operator=(const SeparatorGuard&) = delete;
};

}  // namespace quorvel::testing
