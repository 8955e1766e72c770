// separator: another decimal separator for the length of a test; the default "." again afterwards.
#pragma once

#include <string>
#include <utility>

#include "assay/numtext.h"

namespace quorvel::testing {

class SeparatorGuard {
 public:
  explicit SeparatorGuard(std::string Separator) { SetDecimalSeparator(std::move(Separator)); }
  ~SeparatorGuard() { SetDecimalSeparator("."); }
  SeparatorGuard(const SeparatorGuard&) = delete;
  SeparatorGuard& operator=(const SeparatorGuard&) = delete;
};

}  // namespace quorvel::testing
