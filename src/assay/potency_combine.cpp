// The combination of independent assays of one test: weighted, semi-weighted and unweighted means of
// ln R with the homogeneity chi-square.
#include <cmath>
#include <cstddef>

#include "assay/potency.h"
#include "assay/potency_internal.h"
#include "numeric/distributions.h"

namespace quorvel {

using namespace potency_detail;

namespace {

// R and the potency from M, and M -+ t sqrt(Variance) with theirs (a zero variance leaves no interval).
void Finish(CombinedEstimate& E, double Assumed, bool SameAssumed) {
  if (!std::isfinite(E.M)) return;
  // ln potency was combined when the assumed potencies differ: R then has no single assumed potency.
  const double Shift = SameAssumed ? std::log(Assumed) : 0;
  if (SameAssumed) E.R = std::exp(E.M);
  else E.Reason = PotencyReason::AssumedDiffer;
  E.Potency = std::exp(E.M + Shift);
  if (!(E.Variance > 0) || !std::isfinite(E.Variance) || !std::isfinite(E.T)) return;
  const double Half = E.T * std::sqrt(E.Variance);
  E.Lo = E.M - Half;
  E.Hi = E.M + Half;
  if (SameAssumed) {
    E.RLo = std::exp(E.Lo);
    E.RHi = std::exp(E.Hi);
  }
  E.PotencyLo = std::exp(E.Lo + Shift);
  E.PotencyHi = std::exp(E.Hi + Shift);
}

CombinedEstimate WeightedMean(const std::vector<double>& Values, const std::vector<double>& Weights, double T,
                              int Nu) {
  CombinedEstimate E;
  double Sw = 0, Swm = 0;
  for (std::size_t I = 0; I < Values.size(); ++I) {
    Sw += Weights[I];
    Swm += Weights[I] * Values[I];
  }
  E.M = Swm / Sw;
  E.Variance = 1 / Sw;
  E.T = T;
  E.Nu = Nu;
  return E;
}

}  // namespace

AssayLogPotency LogPotencyOf(const PotencyEstimate& Estimate, const std::string& Label) {
  AssayLogPotency A;
  A.Label = Label;
  A.M = Estimate.M;
  A.Lo = Estimate.MLo;
  A.Hi = Estimate.MHi;
  A.T = Estimate.T;
  A.Nu = Estimate.Nu;
  A.Assumed = Estimate.Assumed;
  return A;
}

Combination CombineAssays(const std::vector<AssayLogPotency>& Assays, double Level) {
  Combination C;
  for (const AssayLogPotency& A : Assays) {
    const bool Usable = std::isfinite(A.M) && std::isfinite(A.Lo) && std::isfinite(A.Hi) && A.Hi > A.Lo &&
                        std::isfinite(A.T) && A.T > 0 && A.Nu >= 1 && A.Assumed > 0 && std::isfinite(A.Assumed);
    if (Usable) C.Used.push_back(A);
    else C.Left.push_back(A.Label);
  }
  for (const AssayLogPotency& A : C.Used) {
    const double Half = (A.Hi - A.Lo) / (2 * A.T);
    C.Variances.push_back(Half * Half);
    C.Weights.push_back(1 / (Half * Half));
  }
  const int M = static_cast<int>(C.Used.size());
  if (M < 2) {
    C.Reason = PotencyReason::FewAssays;
    return C;
  }
  for (const AssayLogPotency& A : C.Used) C.SameAssumed = C.SameAssumed && A.Assumed == C.Used[0].Assumed;
  const double Assumed = C.Used[0].Assumed;
  // With different assumed potencies the assays' ln potencies are combined instead of their ln R.
  std::vector<double> Values;
  int NuSum = 0;
  for (const AssayLogPotency& A : C.Used) {
    Values.push_back(C.SameAssumed ? A.M : A.M + std::log(A.Assumed));
    NuSum += A.Nu;
  }

  // The sum of the assays' degrees of freedom for the weighted and the semi-weighted means.
  const double T = TwoSidedT(NuSum, Level);
  C.Weighted = WeightedMean(Values, C.Weights, T, NuSum);
  double Chi = 0;
  for (int I = 0; I < M; ++I) {
    const double D = Values[static_cast<std::size_t>(I)] - C.Weighted.M;
    Chi += C.Weights[static_cast<std::size_t>(I)] * D * D;
  }
  C.ChiSquare = Chi;
  C.ChiDf = M - 1;
  C.ChiP = ChiSquareUpperTail(C.ChiDf, Chi);
  C.Homogeneous = C.ChiP >= 0.05;

  double Mean = 0, SumV = 0;
  for (int I = 0; I < M; ++I) {
    Mean += Values[static_cast<std::size_t>(I)];
    SumV += C.Variances[static_cast<std::size_t>(I)];
  }
  Mean /= M;
  double Spread = 0;
  for (double V : Values) Spread += (V - Mean) * (V - Mean);
  C.SStar2 = std::max(0.0, Spread / (M - 1) - SumV / M);
  for (double V : C.Variances) C.SemiWeights.push_back(1 / (V + C.SStar2));
  C.SemiWeighted = WeightedMean(Values, C.SemiWeights, T, NuSum);

  C.Unweighted.M = Mean;
  C.Unweighted.Variance = Spread / (static_cast<double>(M) * (M - 1));
  C.Unweighted.Nu = M - 1;
  C.Unweighted.T = TwoSidedT(M - 1, Level);
  if (!(Spread > 0)) C.Unweighted.Reason = PotencyReason::NoSpread;

  Finish(C.Weighted, Assumed, C.SameAssumed);
  Finish(C.SemiWeighted, Assumed, C.SameAssumed);
  Finish(C.Unweighted, Assumed, C.SameAssumed);
  return C;
}

}  // namespace quorvel
