// toolplates: every plate of a quorvel-fit run, fitted and kept (tests only: the tool itself keeps none).
#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tool/run.h"

namespace quorvel::testing {

// The outcomes of Options' inputs in input order, without pictures; throws what OpenInputs and FitInOrder throw.
inline std::vector<PlateOutcome> FitToolPlates(const ToolOptions& Options) {
  std::istringstream In;
  std::ostringstream Notes;
  std::vector<ToolInput> Inputs = OpenInputs(Options, In, Notes);
  std::vector<PlateOutcome> Plates;
  FitInOrder(
      Inputs, Options, nullptr, nullptr, [](const PlateOutcome&) { return std::string(); },
      [&Plates](PlateOutcome& P, std::string&) { Plates.push_back(std::move(P)); });
  return Plates;
}

}  // namespace quorvel::testing
