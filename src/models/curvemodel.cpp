/*
 * Keeps the logarithms that evaluations of a curve share and supplies the default block
 * evaluation. A DoseSet computes each table of ln x on the first request and returns the same
 * storage afterwards. LogRatio holds bare pointers into that storage, so the DoseSet must outlive
 * it.
 */
#include "models/curvemodel.h"

#include <cmath>
#include <limits>

namespace quorvel {

DoseSet::DoseSet(const TVector& X, int N) : X(X), N(N) {}

const double* DoseSet::LnDoses() const {
  if (Ln.empty() && N > 0) {
    Ln.resize(static_cast<std::size_t>(N));
    for (int i = 0; i < N; ++i) {
      const double x = Dose(i);
      Ln[static_cast<std::size_t>(i)] = x > 0 ? std::log(x) : std::numeric_limits<double>::quiet_NaN();
    }
  }
  return Ln.data();
}

const long double* DoseSet::LnDosesExtended() const {
  if (LnExtended.empty() && N > 0) {
    LnExtended.resize(static_cast<std::size_t>(N));
    for (int i = 0; i < N; ++i) {
      const double x = Dose(i);
      LnExtended[static_cast<std::size_t>(i)] =
          x > 0 ? std::log(static_cast<long double>(x)) : std::numeric_limits<long double>::quiet_NaN();
    }
  }
  return LnExtended.data();
}

TVector& DoseSet::Row(int High) const {
  // The row only grows and keeps its old values between calls, so gradient code must write each
  // element that is read afterwards.
  if (static_cast<int>(Scratch.size()) < High + 1) Scratch.assign(static_cast<std::size_t>(High) + 1, 0.0);
  return Scratch;
}

LogRatio::LogRatio(const DoseSet& Points, double Centre, bool Extended)
    : Ln(Points.LnDoses()), LnCentre(std::log(Centre)) {
  if (Extended) {
    LnExtended = Points.LnDosesExtended();
    LnCentreExtended = std::log(static_cast<long double>(Centre));
  }
}

void CurveModel::Evaluate(const TVector& B, const DoseSet& Points, const EvaluationBlock& Out) const {
  EvaluateEach(*this, B, Points, Out);
}

}  // namespace quorvel
