#include "models/linearise.h"

namespace quorvel {

bool AbscissasSpread(const TVector& U, const TVector& W, int M) {
  bool Seen = false;
  double First = 0;
  for (int k = 1; k <= M; ++k) {
    if (W[k] == 0) continue;
    if (!Seen) {
      First = U[k];
      Seen = true;
    } else if (U[k] != First) {
      return true;
    }
  }
  return false;
}

}  // namespace quorvel
