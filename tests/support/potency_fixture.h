// Preparations for the potency tests: doses with their replicate responses, the k-th replicate of each
// dose optionally in block k + 1 (complete randomised blocks).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "assay/potency.h"

namespace quorvel::testing {

struct DoseResponses {
  double Dose;
  std::vector<double> Responses;
};

inline Preparation MakePreparation(const std::string& Name, const std::vector<DoseResponses>& Doses,
                                   double Assigned = PotencyNaN, bool ReplicateBlocks = false) {
  Preparation P;
  P.Name = Name;
  P.Assigned = Assigned;
  for (const DoseResponses& D : Doses)
    for (std::size_t K = 0; K < D.Responses.size(); ++K) {
      PotencyWell W;
      W.Dose = D.Dose;
      W.Response = D.Responses[K];
      if (ReplicateBlocks) W.Block = std::to_string(K + 1);
      P.Wells.push_back(W);
    }
  return P;
}

}  // namespace quorvel::testing
