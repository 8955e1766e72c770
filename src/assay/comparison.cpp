/*
 * Judges competing curve fits of the same standards from their points, parameters and weighted
 * RSS. CompareFits passes the list through the information criteria, a lack-of-fit test per fit
 * and, when a 4PL and a 5PL are present, the nested F test; ChooseFourOrFive uses that same F test
 * to settle on one of them. No state is shared. A result that is undefined keeps its NaN and
 * carries a Reason, so check Reason before the numbers.
 */
#include "assay/comparison.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "models/modeltable.h"
#include "numeric/distributions.h"

namespace quorvel {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Shared gate: an infinite or NaN RSS or an empty fit counts as not converged. An RSS of 0 passes;
// the callers deal with it.
bool Usable(const FitSummary& Fit) { return Fit.Converged && std::isfinite(Fit.Rss) && Fit.N > 0; }

}  // namespace

FitSummary SummaryOf(const CurveStats& Stats, bool Converged) {
  FitSummary S;
  S.Model = Stats.Model;
  S.Converged = Converged;
  S.N = Stats.N;
  S.P = Stats.P;
  S.Rss = Stats.Rss;
  return S;
}

// Both fits share N, so the difference in parameters is the difference in degrees of freedom. With
// N = 16, 4 and 5 parameters and RSS 12 and 6, F = (6 / 1) / (6 / 11) = 11.
FTest ExtraSumOfSquares(const FitSummary& Simple, const FitSummary& Complex) {
  FTest T;
  T.Nu1 = Complex.P - Simple.P;
  T.Nu2 = Complex.N - Complex.P;
  if (!Usable(Simple) || !Usable(Complex)) T.Reason = CompareReason::NotConverged;
  else if (Simple.N != Complex.N) T.Reason = CompareReason::DifferentData;
  else if (T.Nu1 < 1) T.Reason = CompareReason::NotNested;
  else if (T.Nu2 < 1) T.Reason = CompareReason::FewDegrees;
  else if (!(Complex.Rss > 0)) T.Reason = CompareReason::ZeroRss;
  if (!T.Reason.empty()) return T;
  T.F = ((Simple.Rss - Complex.Rss) / T.Nu1) / (Complex.Rss / T.Nu2);
  T.P = FisherUpperTail(T.Nu1, T.Nu2, T.F);
  return T;
}

std::vector<InformationCriterion> AkaikeWeights(const std::vector<FitSummary>& Fits) {
  std::vector<InformationCriterion> Out(Fits.size());
  int CommonN = -1;
  for (std::size_t I = 0; I < Fits.size(); ++I) {
    const FitSummary& F = Fits[I];
    InformationCriterion& C = Out[I];
    // The error variance counts as one more parameter. With p = 4, K is 5 and AICc needs at least
    // 7 points.
    const int K = F.P + 1;
    if (!Usable(F)) C.Reason = CompareReason::NotConverged;
    else if (F.N - K - 1 < 1) C.Reason = CompareReason::AiccPoints;
    else if (!(F.Rss > 0)) C.Reason = CompareReason::ZeroRss;
    if (!C.Reason.empty()) continue;
    C.Aicc = F.N * std::log(F.Rss / F.N) + 2.0 * K + 2.0 * K * (K + 1) / (F.N - K - 1);
    if (CommonN < 0) CommonN = F.N;
  }
  double Best = NaN;
  // Best starts as NaN, and ordered comparisons with NaN are false, so the negated >= lets the
  // first candidate in where a plain < would not.
  for (std::size_t I = 0; I < Fits.size(); ++I)
    if (Fits[I].N == CommonN && std::isfinite(Out[I].Aicc) && !(Out[I].Aicc >= Best)) Best = Out[I].Aicc;
  double Sum = 0;
  for (std::size_t I = 0; I < Fits.size(); ++I) {
    if (std::isnan(Out[I].Aicc)) continue;
    if (Fits[I].N != CommonN) {
      Out[I].Reason = CompareReason::DifferentData;
      continue;
    }
    Out[I].Delta = Out[I].Aicc - Best;
    // Deltas of 0 and 2 add 1 and 0.368, giving weights 0.731 and 0.269.
    Sum += std::exp(-Out[I].Delta / 2);
  }
  for (InformationCriterion& C : Out)
    if (std::isfinite(C.Delta)) C.Weight = std::exp(-C.Delta / 2) / Sum;
  return Out;
}

LackOfFit LackOfFitTest(const std::vector<double>& X, const std::vector<double>& Y, const std::vector<double>& Weights,
                        const FitSummary& Fit) {
  LackOfFit L;
  const std::size_t N = std::min(X.size(), Y.size());
  // Sorting indices keeps X, Y and Weights aligned and leaves the caller's vectors alone; each run
  // of equal doses is then one level.
  std::vector<std::size_t> Order(N);
  for (std::size_t I = 0; I < N; ++I) Order[I] = I;
  std::stable_sort(Order.begin(), Order.end(), [&](std::size_t A, std::size_t B) { return X[A] < X[B]; });
  const auto WeightAt = [&](std::size_t I) { return Weights.empty() ? 1.0 : Weights[I]; };
  double PureError = 0;
  bool Replicated = false;
  for (std::size_t Start = 0; Start < N;) {
    std::size_t End = Start;
    double SumW = 0, SumWY = 0;
    while (End < N && X[Order[End]] == X[Order[Start]]) {
      SumW += WeightAt(Order[End]);
      SumWY += WeightAt(Order[End]) * Y[Order[End]];
      ++End;
    }
    const double Mean = SumWY / SumW;
    for (std::size_t K = Start; K < End; ++K) {
      const double D = Y[Order[K]] - Mean;
      PureError += WeightAt(Order[K]) * D * D;
    }
    Replicated = Replicated || End - Start >= 2;
    ++L.Levels;
    Start = End;
  }
  // Doses 1, 1, 2, 2, 5 make 3 levels and NuPure 2. One replicated level is enough to keep NuPure,
  // a divisor below, above 0.
  L.NuPure = static_cast<int>(N) - L.Levels;
  L.NuLack = L.Levels - Fit.P;
  if (!Usable(Fit)) L.Reason = CompareReason::NotConverged;
  else if (!Replicated) L.Reason = CompareReason::NoReplicates;
  if (!L.Reason.empty()) return L;
  // Stored before the next checks, so the pure error is still reported when there are too few
  // levels for F.
  L.PureError = PureError;
  if (L.NuLack < 1) L.Reason = CompareReason::FewLevels;
  else if (!(PureError > 0)) L.Reason = CompareReason::ZeroPureError;
  if (!L.Reason.empty()) return L;
  // The fitted values are constant within a level, so RSS >= pure error; only rounding can cross it.
  L.LackSs = std::max(Fit.Rss - PureError, 0.0);
  L.F = (L.LackSs / L.NuLack) / (PureError / L.NuPure);
  L.P = FisherUpperTail(L.NuLack, L.NuPure, L.F);
  return L;
}

AutoChoice ChooseFourOrFive(const FitSummary& Four, const FitSummary& Five, double Alpha) {
  AutoChoice C;
  C.Alpha = Alpha;
  C.Test = ExtraSumOfSquares(Four, Five);
  // The 4PL is the default, so the branches that keep it set just the reason.
  C.Model = Logistic4Model;
  if (!Usable(Four) && !Usable(Five)) {
    C.Model = 0;
    C.Reason = AutoReason::NoneConverged;
  } else if (!Usable(Four)) {
    C.Model = Logistic5Model;
    C.Reason = AutoReason::FourFailed;
  } else if (!Usable(Five)) {
    C.Reason = AutoReason::FiveFailed;
  } else if (!C.Test.Reason.empty()) {
    C.Reason = AutoReason::TestUndefined;
  } else if (C.Test.P < Alpha) {
    C.Model = Logistic5Model;
    C.Reason = AutoReason::Significant;
  } else {
    C.Reason = AutoReason::NotSignificant;
  }
  return C;
}

ModelComparison CompareFits(const std::vector<FitSummary>& Fits, const std::vector<double>& X,
                            const std::vector<double>& Y, const std::vector<double>& Weights) {
  ModelComparison C;
  C.Fits = Fits;
  C.Information = AkaikeWeights(Fits);
  for (const FitSummary& F : Fits) C.Lack.push_back(LackOfFitTest(X, Y, Weights, F));
  const auto Find = [&](int Model) {
    return std::find_if(Fits.begin(), Fits.end(), [Model](const FitSummary& F) { return F.Model == Model; });
  };
  const auto Four = Find(Logistic4Model), Five = Find(Logistic5Model);
  C.HasNested = Four != Fits.end() && Five != Fits.end();
  if (C.HasNested) C.Nested = ExtraSumOfSquares(*Four, *Five);
  return C;
}

}  // namespace quorvel
