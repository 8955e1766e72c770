// In the order of the definitions: notation, parameters, goodness of fit, concentration of an unknown,
// recovery of the standards and the quantification range, flags of an unknown. Every quantity is computed
// under its own arithmetic guard, so a fault leaves that quantity undefined and nothing else.
#include "assay/stats.h"
#include "models/texts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "assay/curve.h"
#include "assay/numtext.h"
#include "assay/report.h"
#include "assay/sheet.h"
#include "models/modeltable.h"
#include "numeric/distributions.h"
#include "numeric/fpguard.h"

namespace quorvel {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The fit is ill-conditioned when sigma_min < sigma_max max(n, p) ConditionEpsilon (double's machine
// epsilon, as the definition rounds it).
constexpr double ConditionEpsilon = 2.2E-16;
// The central difference of the slope steps 1E-6 |x| either side, at least 1E-6 * 1E-300.
constexpr double SlopeStep = 1E-6;
constexpr double SlopeStepFloor = 1E-300;
// The precision profile: doses evenly spaced in log dose over the non-zero standards.
constexpr int ProfilePoints = 25;

std::size_t At(int I) { return static_cast<std::size_t>(I); }

// --- Notation: the fitted curve f, its gradient in the parameters, its slope, the responses ---

// The fitted curve at X; faults raised before are checked first, since EvaluateCurve clears the flags.
double CurveAt(const Workspace& W, double X) {
  CheckArithmetic();
  double Y = 0;
  if (!EvaluateCurve(W, Y, X)) throw ArithmeticFault();
  return Y;
}

// g = df/dtheta at X into G[0..P-1].
void ParamGradient(const Workspace& W, const ParamRange& R, double X, TVector& G) {
  G.assign(At(R.P), 0.0);
  if (R.Linear) {
    double Power = 1;
    for (int K = 0; K < R.P; ++K, Power *= X) G[At(K)] = Power;
    return;
  }
  // One buffer per thread: this runs for every standard and every unknown.
  thread_local TVector D;
  D.assign(std::max<std::size_t>(W.FitParams.size(), 8), 0.0);
  const double Y = W.Catalogue.ModelValue(W.FitParams, X);  // the Hill module reads the value from here
  W.Catalogue.ModelGradient(W.FitParams, D, X, Y);
  for (int K = 0; K < R.P; ++K) G[At(K)] = D[At(R.Low + K)];
}

// df/dx at X: exact for the lines and polynomials, else a central difference.
double SlopeAt(const Workspace& W, const ParamRange& R, double X) {
  const TVector& B = W.FitParams;
  if (R.Linear) {
    double Slope = 0, Power = 1;
    for (int K = 1; K < R.P; ++K, Power *= X) Slope += K * B[At(K)] * Power;
    return Slope;
  }
  const double H = SlopeStep * std::max(std::fabs(X), SlopeStepFloor);
  return (W.Catalogue.ModelValue(B, X + H) - W.Catalogue.ModelValue(B, X - H)) / (2 * H);
}

double Mean(std::span<const double> V) {
  double Sum = 0;
  for (double Y : V) Sum += Y;
  return Sum / static_cast<double>(V.size());
}

// 100 sd / mean; NaN for one value or a zero mean, with the reason.
double CvOf(std::span<const double> V, std::string& Reason) {
  if (V.size() < 2) {
    Reason = StatReason::OneWell;
    return NaN;
  }
  const double M = Mean(V);
  if (M == 0) {
    Reason = StatReason::ZeroMean;
    return NaN;
  }
  double Sq = 0;
  for (double Y : V) Sq += (Y - M) * (Y - M);
  return std::sqrt(Sq / static_cast<double>(V.size() - 1)) / std::fabs(M) * 100;
}

// The logit-log line keeps the logit of each response; the responses as the calculator takes them are
// OD0 / (1 + e^-y).
double ResponseOfCurveY(const Workspace& W, double Y) {
  return W.CurrentModel == LogitLogModel ? W.ZeroDoseMean / (1 + std::exp(-Y)) : Y;
}
double CurveYOfResponse(const Workspace& W, double Y) {
  if (W.CurrentModel != LogitLogModel) return Y;
  const double P = Y / W.ZeroDoseMean;
  return std::log(P / (1 - P));
}

// A dose in the transformed X coordinates mapped to dose units; NaN when it cannot be.
double DoseUnits(double X, int XTransform) { return UndoTransform(X, XTransform) ? X : NaN; }

// --- Parameters: Cov = s^2 V diag(1/sigma^2) V^T from the SVD of J, SE, intervals, correlation ---

void Parameters(const Workspace& W, const ParamRange& R, const StatOptions& Options, CurveStats& St) {
  const int N = St.N;
  if (W.CurrentModel == SplineModel) {
    St.ParamReason = StatReason::Spline;
    return;
  }
  if (!R.Defined) {
    St.ParamReason = StatReason::NotFitted;
    return;
  }
  const int P = R.P;
  for (int K = 0; K < P; ++K) {
    ParamStat Param;
    Param.Name = "B[" + std::to_string(R.Low + K) + "]";
    Param.Label = std::string(ParamLabel(W.CurrentModel, R.Low + K));
    Param.Estimate = W.FitParams[At(R.Low + K)];
    Param.Se = Param.Lo = Param.Hi = NaN;
    St.Params.push_back(Param);
  }
  std::string Reason;
  const bool Done = RunGuarded([&] {
    if (N < 1) {
      Reason = StatReason::FewPoints;
      return;
    }
    // Zero rows below the standards leave J^T J as it is and give the decomposition its rows >= columns.
    const int Rows = std::max(N, P);
    TMatrix A;
    AllocMatrix(A, Rows - 1, P - 1);
    TVector G;
    for (int I = 1; I <= N; ++I) {
      const double Weight = WeightOf(Options.Weights, W.StdY[At(I)]);
      if (!(Weight >= 0) || !std::isfinite(Weight)) {
        Reason = StatReason::NoWeight;
        return;
      }
      ParamGradient(W, R, W.StdX[At(I)], G);
      const double Root = std::sqrt(Weight);
      for (int K = 0; K < P; ++K) A[At(I - 1)][At(K)] = Root * G[At(K)];
      CheckArithmetic();
    }
    TVector Sigma;
    TMatrix V;
    AllocVector(Sigma, P - 1);
    AllocMatrix(V, P - 1, P - 1);
    if (SingularValueDecompose(A, 0, Rows - 1, P - 1, Sigma, V) != 0) {
      St.IllConditioned = true;
      Reason = StatReason::NoConvergence;
      return;
    }
    CheckArithmetic();
    const double Largest = VectorMax(Sigma, 0, P - 1);
    const double Smallest = VectorMin(Sigma, 0, P - 1);
    St.Condition = Smallest > 0 ? Largest / Smallest : std::numeric_limits<double>::infinity();
    St.IllConditioned = !(Largest > 0) || !std::isfinite(Largest) ||
                        Smallest < Largest * std::max(N, P) * ConditionEpsilon;
    if (St.IllConditioned) {
      Reason = StatReason::IllConditioned;
      return;
    }
    if (St.Nu < 1 || !std::isfinite(St.S)) {
      Reason = St.Nu < 1 ? StatReason::FewPoints : StatReason::NoWeight;
      return;
    }
    const double S2 = St.S * St.S;
    TMatrix Cov;
    AllocMatrix(Cov, P - 1, P - 1);
    for (int J = 0; J < P; ++J)
      for (int K = 0; K < P; ++K) {
        double Sum = 0;
        for (int L = 0; L < P; ++L) Sum += V[At(J)][At(L)] * V[At(K)][At(L)] / (Sigma[At(L)] * Sigma[At(L)]);
        Cov[At(J)][At(K)] = S2 * Sum;
      }
    TMatrix Corr;
    AllocMatrix(Corr, P - 1, P - 1);
    std::vector<double> Se(At(P));
    for (int J = 0; J < P; ++J) Se[At(J)] = std::sqrt(Cov[At(J)][At(J)]);
    for (int J = 0; J < P; ++J)
      for (int K = 0; K < P; ++K) {
        const double Scale = Se[At(J)] * Se[At(K)];
        Corr[At(J)][At(K)] = Scale > 0 ? Cov[At(J)][At(K)] / Scale : NaN;
      }
    CheckArithmetic();
    for (int J = 0; J < P; ++J) {
      ParamStat& Param = St.Params[At(J)];
      Param.Se = Se[At(J)];
      Param.Lo = Param.Estimate - St.T * Param.Se;
      Param.Hi = Param.Estimate + St.T * Param.Se;
    }
    St.Covariance = std::move(Cov);
    St.Correlation = std::move(Corr);
  });
  if (!Done) {
    Reason = StatReason::Fault;
    St.Covariance.clear();
    St.Correlation.clear();
  }
  if (!Reason.empty()) {
    for (ParamStat& Param : St.Params) Param.Se = Param.Lo = Param.Hi = NaN;
  }
  St.ParamReason = Reason;
  if (Reason.empty() && W.CurrentModel == LogitLogModel) St.ParamNote = StatNote::LogitLog;
}

// --- Goodness of fit: RSS, s, R^2 against the weighted mean ---

// Returns why RSS is not given (StatReason), or null.
const char* GoodnessOfFit(const Workspace& W, const StatOptions& Options, CurveStats& St) {
  const char* Reason = nullptr;
  const bool Done = RunGuarded([&] {
    const int N = St.N;
    double SumW = 0, SumWY = 0;
    std::vector<double> Weight(At(N + 1)), Fitted(At(N + 1));
    bool Weighted = true;
    for (int I = 1; I <= N; ++I) {
      Weight[At(I)] = WeightOf(Options.Weights, W.StdY[At(I)]);
      if (!(Weight[At(I)] >= 0) || !std::isfinite(Weight[At(I)])) Weighted = false;
      Fitted[At(I)] = CurveAt(W, W.StdX[At(I)]);
    }
    if (!Weighted || N < 1) {
      St.Rss = St.S = St.RSquared = NaN;
      Reason = N < 1 ? StatReason::FewPoints : StatReason::NoWeight;
      return;
    }
    double Rss = 0;
    for (int I = 1; I <= N; ++I) {
      const double R = W.StdY[At(I)] - Fitted[At(I)];
      Rss += Weight[At(I)] * R * R;
      SumW += Weight[At(I)];
      SumWY += Weight[At(I)] * W.StdY[At(I)];
    }
    const double MeanY = SumWY / SumW;
    double Total = 0;
    for (int I = 1; I <= N; ++I) Total += Weight[At(I)] * (W.StdY[At(I)] - MeanY) * (W.StdY[At(I)] - MeanY);
    St.Rss = Rss;
    St.S = St.Nu >= 1 ? std::sqrt(Rss / St.Nu) : NaN;
    St.RSquared = Total > 0 ? 1 - Rss / Total : NaN;
    CheckArithmetic();
  });
  if (!Done) {
    St.Rss = St.S = St.RSquared = NaN;
    Reason = StatReason::Fault;
  }
  return Reason;
}

// CurveStats::GoodnessReason: each number's reason once, in the order of the numbers.
std::string GoodnessReasons(const Workspace& W, const CurveStats& St, const char* RssReason) {
  std::vector<const char*> Reasons;
  const auto Add = [&Reasons](bool Missing, const char* Reason) {
    if (!Missing || Reason == nullptr) return;
    for (const char* Known : Reasons)
      if (std::string_view(Known) == Reason) return;
    Reasons.push_back(Reason);
  };
  Add(std::isnan(St.T), StatReason::FewPoints);
  Add(std::isnan(St.Rss), RssReason);
  Add(std::isnan(St.S) && !std::isnan(St.Rss), StatReason::FewPoints);
  // With RSS given, R^2 and the ratio of scatters are undefined only when the responses do not scatter.
  Add(!std::isnan(St.Rss) && (std::isnan(St.RSquared) || std::isnan(St.WindowRatio)), StatReason::NoScatter);
  Add(!std::isfinite(St.Condition), W.CurrentModel == SplineModel ? StatReason::Spline
                                    : !St.ParamReason.empty()      ? St.ParamReason.c_str()
                                                                   : StatReason::IllConditioned);
  std::string Text;
  for (const char* Reason : Reasons) (Text += Text.empty() ? "" : "; ") += Reason;
  return Text;
}

// --- Concentration of an unknown: V_c, V_p, the intervals in log dose, the concentration CV ---

// The curve variance and the prediction variance of the dose found at X (curve axis) for the mean of M
// wells with the curve response CurveY.
struct Variances {
  double Vc = NaN, Vp = NaN;
  std::string Reason;
};

Variances VariancesAt(const Workspace& W, const ParamRange& R, const CurveStats& Stats, const StatOptions& Options,
                      double X, double CurveY, int M) {
  Variances V;
  if (W.CurrentModel == SplineModel) V.Reason = StatReason::Spline;
  else if (Stats.Nu < 1) V.Reason = StatReason::FewPoints;
  else if (Stats.IllConditioned) V.Reason = StatReason::IllConditioned;
  else if (!R.Defined || Stats.P != R.P || static_cast<int>(Stats.Covariance.size()) != R.P)
    // Covariance left empty for a reason of the fit's own (a weight, a fault) or by statistics of another fit.
    V.Reason = Stats.ParamReason.empty() ? StatReason::NotFitted : Stats.ParamReason;
  if (!V.Reason.empty()) return V;
  const bool Done = RunGuarded([&] {
    const double Slope = SlopeAt(W, R, X);
    CheckArithmetic();
    if (Slope == 0) {
      V.Reason = StatReason::ZeroSlope;
      return;
    }
    TVector G;
    ParamGradient(W, R, X, G);
    double GCG = 0;
    for (int J = 0; J < R.P; ++J)
      for (int K = 0; K < R.P; ++K) GCG += G[At(J)] * Stats.Covariance[At(J)][At(K)] * G[At(K)];
    V.Vc = GCG / (Slope * Slope);
    const double Weight = WeightOf(Options.Weights, CurveY);
    if (!(Weight > 0) || !std::isfinite(Weight)) {
      V.Reason = StatReason::NoWeight;
      return;
    }
    V.Vp = (GCG + Stats.S * Stats.S / (M * Weight)) / (Slope * Slope);
    CheckArithmetic();
  });
  if (!Done) {
    V = {};
    V.Reason = StatReason::Fault;
  }
  return V;
}

// The interval of a dose found at X on the curve's axis (Dose: the same in the transformed X coordinates)
// for the variance Var, still in the transformed X coordinates.
void IntervalOf(const Workspace& W, double X, double Dose, double T, double Var, double& Lo, double& Hi) {
  const double Half = T * std::sqrt(Var);
  if (W.CurrentModel == LogitLogModel) {
    // The line is fitted in log10 dose, where the interval is symmetric; 10^ makes it positive.
    Lo = std::pow(10.0, X - Half);
    Hi = std::pow(10.0, X + Half);
  } else if (Dose > 0) {
    Lo = Dose * std::exp(-Half / Dose);
    Hi = Dose * std::exp(Half / Dose);
  } else {
    Lo = Dose - Half;
    Hi = Dose + Half;
  }
}

// The concentration CV in percent; on the logit-log line sd(10^u) / 10^u = ln 10 sd(u).
double ConcentrationCv(const Workspace& W, double Dose, double Vp) {
  if (W.CurrentModel == LogitLogModel) return 100 * std::numbers::ln10 * std::sqrt(Vp);
  return Dose > 0 ? 100 * std::sqrt(Vp) / Dose : NaN;
}

// Both ends mapped to dose units and scaled, in ascending order (the reciprocal transform reverses them).
void MapEnds(double& Lo, double& Hi, int XTransform, double Dilution) {
  Lo = DoseUnits(Lo, XTransform) * Dilution;
  Hi = DoseUnits(Hi, XTransform) * Dilution;
  if (Lo > Hi) std::swap(Lo, Hi);
}

// One root of an unknown: its concentration, both intervals and its CV; the range flags into Flags.
RootStat ConcentrationAt(const Workspace& W, const ParamRange& R, int XTransform, const CurveStats& Stats,
                         const StatOptions& Options, double X, double Dose, double CurveY, int Wells, double Dilution,
                         unsigned& Flags) {
  RootStat Root;
  Root.CiLo = Root.CiHi = Root.PiLo = Root.PiHi = Root.Cv = NaN;
  Root.Concentration = NaN;
  const bool Done = RunGuarded([&] {
    const double Units = DoseUnits(Dose, XTransform);
    Root.Concentration = Units * Dilution;
    if (Stats.HasRange && Units < Stats.Lloq) Flags |= FlagBelowRange;
    if (Stats.HasRange && Units > Stats.Uloq) Flags |= FlagAboveRange;
    const Variances V = VariancesAt(W, R, Stats, Options, X, CurveY, Wells);
    Root.Reason = V.Reason;
    if (!std::isnan(V.Vc)) {
      IntervalOf(W, X, Dose, Stats.T, V.Vc, Root.CiLo, Root.CiHi);
      MapEnds(Root.CiLo, Root.CiHi, XTransform, Dilution);
    }
    if (!std::isnan(V.Vp)) {
      IntervalOf(W, X, Dose, Stats.T, V.Vp, Root.PiLo, Root.PiHi);
      MapEnds(Root.PiLo, Root.PiHi, XTransform, Dilution);
      Root.Cv = ConcentrationCv(W, Dose, V.Vp);
      if (std::isnan(Root.Cv)) Root.CvReason = StatReason::NonPositiveDose;
    }
    if (std::isnan(Units) && Root.Reason.empty()) Root.Reason = StatReason::NoDoseUnits;
    CheckArithmetic();
  });
  if (!Done) {
    Root.CiLo = Root.CiHi = Root.PiLo = Root.PiHi = Root.Cv = NaN;
    Root.Reason = StatReason::Fault;
  }
  return Root;
}

// --- Recovery of the standards and the quantification range ---

// A level: the standards of one dose, with their responses as the calculator takes them.
struct Level {
  LevelStat Stat;
  double X = 0;  // the dose in the fitted coordinates
  std::span<const double> Responses;
};

// Levels: the distinct doses of the standards used (exactly equal doses form one level), with their
// dose in dose units, wells, mean response and CV; in ascending dose, undefined doses last. Responses holds
// the responses the levels' spans point into.
std::vector<Level> Levels(const Workspace& W, int XTransform, int N, std::vector<double>& Responses) {
  std::vector<int> Order;
  Order.reserve(At(std::max(N, 0)));
  for (int I = 1; I <= N; ++I) Order.push_back(I);
  std::stable_sort(Order.begin(), Order.end(), [&](int A, int B) { return W.StdX[At(A)] < W.StdX[At(B)]; });
  Responses.assign(Order.size(), NaN);
  std::vector<Level> Found;
  std::vector<std::size_t> Starts;
  RunGuarded([&] {
    for (std::size_t K = 0; K < Order.size(); ++K) {
      const int I = Order[K];
      if (Found.empty() || !(W.StdX[At(I)] == Found.back().X)) {
        Found.push_back({{}, W.StdX[At(I)], {}});
        Starts.push_back(K);
      }
      Responses[K] = ResponseOfCurveY(W, W.StdY[At(I)]);
    }
  });
  Starts.push_back(Order.size());
  for (std::size_t K = 0; K < Found.size(); ++K) {
    Level& L = Found[K];
    L.Responses = std::span<const double>(Responses).subspan(Starts[K], Starts[K + 1] - Starts[K]);
    LevelStat& S = L.Stat;
    S.Wells = static_cast<int>(L.Responses.size());
    S.Dose = S.MeanResponse = S.Cv = S.BackCalculated = S.Recovery = NaN;
    const bool Done = RunGuarded([&] {
      S.Dose = DoseUnits(W.CurrentModel == LogitLogModel ? std::pow(10.0, L.X) : L.X, XTransform);
      S.MeanResponse = Mean(L.Responses);
      S.Cv = CvOf(L.Responses, S.CvReason);
      CheckArithmetic();
    });
    if (!Done) {
      S.Dose = S.MeanResponse = S.Cv = NaN;
      S.CvReason = StatReason::Fault;
    }
  }
  std::stable_sort(Found.begin(), Found.end(), [](const Level& A, const Level& B) {
    return A.Stat.Dose < B.Stat.Dose || (!std::isnan(A.Stat.Dose) && std::isnan(B.Stat.Dose));
  });
  return Found;
}

bool NonZeroDose(const LevelStat& L) { return L.Dose != 0 && !std::isnan(L.Dose); }

// A level that is judged: a non-zero dose that is not an anchor.
bool Judged(const LevelStat& L) { return NonZeroDose(L) && !L.Anchor; }

// Acceptance: each non-zero level's back-calculated dose and recovery; the judged levels accepted when
// |recovery - 100| <= R and CV <= C, with the edge limits for the lowest and the highest judged level.
void Acceptance(const Workspace& W, int XTransform, const StatOptions& Options, std::vector<LevelStat>& Levels) {
  std::vector<std::size_t> Edges;
  for (std::size_t K = 0; K < Levels.size(); ++K)
    if (Judged(Levels[K])) Edges.push_back(K);

  for (std::size_t K = 0; K < Levels.size(); ++K) {
    LevelStat& L = Levels[K];
    if (!NonZeroDose(L)) {
      L.Reason = StatReason::ZeroDose;
      continue;
    }
    ComputeOptimistically(L, [&] {
      L.Edge = !L.Anchor && !Edges.empty() && (K == Edges.front() || K == Edges.back());
      double Back = NaN;
      const bool Done = BackCalculatedDose(W, XTransform, L.MeanResponse, L.Dose, Back);
      if (Done) {
        L.BackCalculated = Back;
        L.Recovery = 100 * Back / L.Dose;
      }
      ClearArithmeticFlags();
      const double R = L.Edge ? Options.EdgeRecovery : Options.InnerRecovery;
      const double C = L.Edge ? Options.EdgeCv : Options.InnerCv;
      if (L.Anchor) L.Reason = StatReason::Anchor;
      else if (!Done) L.Reason = StatReason::Fault;
      else if (std::isnan(L.Recovery)) L.Reason = StatReason::NoBackCalculation;
      else if (!RecoveryWithin(L.Recovery, R)) L.Reason = StatReason::Recovery;
      else if (L.Wells >= 2 && std::isnan(L.Cv)) L.Reason = StatReason::NoCv;
      else if (L.Wells >= 2 && !CvWithin(L.Cv, C)) L.Reason = StatReason::HighCv;
      L.Accepted = L.Reason.empty();
    });
  }
  ClearArithmeticFlags();
}

// The quantification range: the lowest and highest dose of the longest run of consecutive accepted judged
// levels (anchors are neither in a run nor between two); the lower run on a tie. None without an accepted level.
void QuantificationRange(CurveStats& St) {
  std::vector<const LevelStat*> Candidates;
  for (const LevelStat& L : St.Levels)
    if (Judged(L)) Candidates.push_back(&L);
  std::size_t BestStart = 0, BestLength = 0;
  for (std::size_t K = 0; K < Candidates.size();) {
    if (!Candidates[K]->Accepted) {
      ++K;
      continue;
    }
    std::size_t End = K;
    while (End < Candidates.size() && Candidates[End]->Accepted) ++End;
    if (End - K > BestLength) {
      BestStart = K;
      BestLength = End - K;
    }
    K = End;
  }
  St.HasRange = BestLength > 0;
  if (St.HasRange) {
    St.Lloq = Candidates[BestStart]->Dose;
    St.Uloq = Candidates[BestStart + BestLength - 1]->Dose;
  } else {
    St.Lloq = St.Uloq = NaN;
  }
}

// The precision profile's replicate count: the most common number of wells of a level; the smaller on a tie.
int ProfileReplicates(const std::vector<LevelStat>& Levels) {
  std::vector<int> Counts;
  Counts.reserve(Levels.size());
  for (const LevelStat& L : Levels) Counts.push_back(L.Wells);
  std::sort(Counts.begin(), Counts.end());
  // Runs of equal counts in ascending order: a later run wins only when longer, so ties keep the smaller.
  int Best = 1;
  std::size_t BestCount = 0;
  for (std::size_t K = 0; K < Counts.size();) {
    std::size_t End = K;
    while (End < Counts.size() && Counts[End] == Counts[K]) ++End;
    if (End - K > BestCount) {
      Best = Counts[K];
      BestCount = End - K;
    }
    K = End;
  }
  return std::max(Best, 1);
}

// The precision profile: the concentration CV (prediction, ProfileReplicates wells) at ProfilePoints doses
// evenly spaced in log dose over the positive standard doses, where defined.
void PrecisionProfile(const Workspace& W, const ParamRange& R, int XTransform, const StatOptions& Options,
                      CurveStats& St) {
  double Lo = NaN, Hi = NaN;
  for (const LevelStat& L : St.Levels)
    if (L.Dose > 0) {
      if (std::isnan(Lo) || L.Dose < Lo) Lo = L.Dose;
      if (std::isnan(Hi) || L.Dose > Hi) Hi = L.Dose;
    }
  if (!(Lo < Hi)) {
    St.ProfileReason = StatReason::FewDoses;
    return;
  }
  const double LogLo = std::log(Lo), LogHi = std::log(Hi);
  for (int K = 0; K < ProfilePoints; ++K) {
    ProfilePoint Point;
    Point.Dose = K == 0 ? Lo : K == ProfilePoints - 1 ? Hi : std::exp(LogLo + (LogHi - LogLo) * K / (ProfilePoints - 1));
    Point.Cv = NaN;
    // The flags tested once a point, not around each value (fpguard.h).
    ComputeOptimistically(Point, [&] {
      const bool Done = RunGuarded([&] {
        double X = Point.Dose;
        if (!ApplyTransform(X, XTransform)) {
          Point.Reason = StatReason::Fault;
          return;
        }
        const double Dose = X;
        if (W.CurrentModel == LogitLogModel) X = std::log10(X);
        const double CurveY = CurveAt(W, X);
        const Variances V = VariancesAt(W, R, St, Options, X, CurveY, St.ProfileReplicates);
        Point.Reason = V.Reason;
        if (V.Reason.empty()) {
          Point.Cv = ConcentrationCv(W, Dose, V.Vp);
          if (std::isnan(Point.Cv)) Point.Reason = StatReason::NonPositiveDose;
        }
        CheckArithmetic();
      });
      if (!Done) {
        Point.Cv = NaN;
        Point.Reason = StatReason::Fault;
      }
    });
    St.Profile.push_back(Point);
  }
}

}  // namespace

bool BackCalculatedDose(const Workspace& W, int XTransform, double Response, double Near, double& Dose) {
  Dose = NaN;
  return RunGuarded([&] {
    CurveDoses Doses;
    if (!DosesForResponse(W, Response, Doses)) return;
    for (int R = 0; R < Doses.Count; ++R) {
      const double B = DoseUnits(Doses.Dose[At(R)], XTransform);
      if (!std::isnan(B) && (std::isnan(Dose) || std::fabs(B - Near) < std::fabs(Dose - Near))) Dose = B;
    }
    CheckArithmetic();
  });
}

UnknownStat UnfittedUnknown(const std::vector<double>& Responses, const std::string& Reason) {
  UnknownStat U;
  U.Wells = static_cast<int>(Responses.size());
  U.MeanResponse = U.Cv = NaN;
  U.Flags = FlagNotFitted;
  U.Reason = Reason;
  if (U.Wells == 0) {
    U.CvReason = StatReason::NoWells;
    return U;
  }
  if (!RunGuarded([&] {
        U.MeanResponse = Mean(Responses);
        U.Cv = CvOf(Responses, U.CvReason);
      })) {
    U.MeanResponse = U.Cv = NaN;
    U.CvReason = StatReason::Fault;
  }
  return U;
}

const std::string& ParamRemark(const CurveStats& Stats) {
  return Stats.ParamReason.empty() ? Stats.ParamNote : Stats.ParamReason;
}

CurveStats ComputeCurveStats(const Workspace& W, int XTransform, const StatOptions& Options) {
  return ComputeCurveStats(W, XTransform, Options, {});
}

CurveStats ComputeCurveStats(const Workspace& W, int XTransform, const StatOptions& Options,
                             const std::vector<double>& AnchorDoses) {
  CurveStats St;
  St.Model = W.CurrentModel;
  St.N = std::max(std::min({W.StdCount, static_cast<int>(W.StdX.size()) - 1, static_cast<int>(W.StdY.size()) - 1}), 0);
  const ParamRange R = FittedParamRange(W);
  St.P = R.P;
  St.Nu = St.N - St.P;
  St.T = St.Nu >= 1 && Options.Level > 0 && Options.Level < 1 ? StudentQuantile(St.Nu, 1 - (1 - Options.Level) / 2)
                                                              : NaN;
  St.Condition = NaN;
  if (!R.Defined) {
    St.T = St.S = St.Rss = St.RSquared = St.WindowRatio = St.Lloq = St.Uloq = NaN;
    St.ParamReason = St.GoodnessReason = St.ProfileReason = StatReason::NotFitted;
    return St;
  }
  // s comes before the parameters, whose covariance it scales. The flags are tested once a part, a level, a
  // point, not around each value (fpguard.h).
  const char* RssReason = nullptr;
  ComputeOptimistically(St, [&] {
    RssReason = GoodnessOfFit(W, Options, St);
    St.WindowRatio = ResponseRatio(W);
    Parameters(W, R, Options, St);
  });
  St.GoodnessReason = GoodnessReasons(W, St, RssReason);

  std::vector<double> Responses;
  std::vector<Level> Found;
  ComputeOptimistically(Found, [&] { Found = Levels(W, XTransform, St.N, Responses); });
  for (Level& L : Found) {
    L.Stat.Anchor = NonZeroDose(L.Stat) && std::any_of(AnchorDoses.begin(), AnchorDoses.end(),
                                                       [&](double D) { return SameDose(D, L.Stat.Dose); });
    St.HasAnchors = St.HasAnchors || L.Stat.Anchor;
    St.Levels.push_back(std::move(L.Stat));
  }
  Acceptance(W, XTransform, Options, St.Levels);
  QuantificationRange(St);
  St.ProfileReplicates = ProfileReplicates(St.Levels);
  PrecisionProfile(W, R, XTransform, Options, St);
  ClearArithmeticFlags();
  return St;
}

UnknownStat EstimateConcentration(const Workspace& W, int XTransform, const CurveStats& Stats,
                                  const StatOptions& Options, const std::vector<double>& Responses,
                                  double Dilution) {
  UnknownStat U;
  U.Wells = static_cast<int>(Responses.size());
  U.MeanResponse = U.Cv = NaN;
  if (!Stats.HasRange) U.Flags |= FlagNoRange;
  if (Stats.IllConditioned) U.Flags |= FlagIllConditioned;
  if (U.Wells == 0) {
    U.Flags |= FlagNoResult;
    U.Reason = StatReason::NoWells;
    return U;
  }
  const ParamRange R = FittedParamRange(W);
  if (!R.Defined) {
    U.Flags |= FlagNoResult;
    U.Reason = StatReason::NotFitted;
    return U;
  }
  CurveDoses Doses;
  double CurveY = NaN;
  bool Found = false;
  const bool Done = RunGuarded([&] {
    U.MeanResponse = Mean(Responses);
    U.Cv = CvOf(Responses, U.CvReason);
    CheckArithmetic();
    // On the logit-log line a response outside (0, OD0) has no dose, as an asymptote has none.
    if (W.CurrentModel == LogitLogModel) {
      const double Fraction = U.MeanResponse / W.ZeroDoseMean;
      if (!(Fraction > 0 && Fraction < 1)) return;
    }
    CurveY = CurveYOfResponse(W, U.MeanResponse);
    Found = DosesOnCurve(W, CurveY, Doses);
  });
  if (!std::isnan(U.Cv) && !CvWithin(U.Cv, Options.InnerCv)) U.Flags |= FlagHighCv;
  if (!Done && std::isnan(U.Cv)) U.CvReason = StatReason::Fault;
  if (!Done || !Found) {
    U.Flags |= FlagNoResult;
    U.Reason = Done ? StatReason::NoRoot : StatReason::Fault;
    return U;
  }
  for (int K = 0; K < Doses.Count; ++K) {
    const double X = Doses.Curve[At(K)];
    // The quadratic's straight-line case repeats its one root.
    if (K > 0 && X == Doses.Curve[At(K - 1)]) continue;
    U.Roots.push_back(
        ConcentrationAt(W, R, XTransform, Stats, Options, X, Doses.Dose[At(K)], CurveY, U.Wells, Dilution, U.Flags));
  }
  return U;
}

// --- Flags of an unknown ---

std::vector<std::string> FlagKeys(unsigned Flags) {
  static constexpr std::array<const char*, 10> Keys{"below-range", "above-range",       "no-range", "no-result",
                                                    "high-cv",     "ill-conditioned",   "outlier",  "replicate-outlier",
                                                    "hook",        "fit-failed"};
  std::vector<std::string> Out;
  for (std::size_t K = 0; K < Keys.size(); ++K)
    if (Flags & (1u << K)) Out.emplace_back(Keys[K]);
  return Out;
}

std::string FlagTextChinese(unsigned Flags) {
  static constexpr std::array<const char*, 10> Texts{QUORVEL_TRANSLATE_NOOP("Statistics", "低于定量下限"), QUORVEL_TRANSLATE_NOOP("Statistics", "高于定量上限"), QUORVEL_TRANSLATE_NOOP("Statistics", "无定量范围"), QUORVEL_TRANSLATE_NOOP("Statistics", "无结果"),
                                                     QUORVEL_TRANSLATE_NOOP("Statistics", "CV过高"),       QUORVEL_TRANSLATE_NOOP("Statistics", "拟合病态"),     QUORVEL_TRANSLATE_NOOP("Statistics", "离群值"),     QUORVEL_TRANSLATE_NOOP("Statistics", "重复孔离群值"),
                                                     QUORVEL_TRANSLATE_NOOP("Statistics", "钩状效应"),     QUORVEL_TRANSLATE_NOOP("Statistics", "拟合失败")};
  std::string Out;
  for (std::size_t K = 0; K < Texts.size(); ++K)
    if (Flags & (1u << K)) Out += (Out.empty() ? "" : Tr("Statistics", "、")) + Tr("Statistics", Texts[K]);
  return Out;
}

// --- The limits ---

std::int64_t PrintedHundredths(double V) {
  constexpr std::int64_t Far = std::int64_t{1} << 60;
  if (!(std::fabs(V) < 1E12)) return V > 0 ? Far : -Far;
  std::int64_t Digits = 0;
  const std::string Text = FormatFixed(V, 1, 2);
  for (char C : Text)
    if (C >= '0' && C <= '9') Digits = Digits * 10 + (C - '0');
  return Text.front() == '-' ? -Digits : Digits;
}

bool RecoveryWithin(double Recovery, double Limit) {
  if (std::isnan(Recovery) || std::isnan(Limit)) return false;
  const std::int64_t Off = PrintedHundredths(Recovery) - 10000;
  return (Off < 0 ? -Off : Off) <= PrintedHundredths(Limit);
}

bool CvWithin(double Cv, double Limit) {
  if (std::isnan(Cv) || std::isnan(Limit)) return false;
  return PrintedHundredths(Cv) <= PrintedHundredths(Limit);
}

bool SameDose(double A, double B) {
  return A == B || std::fabs(A - B) <= 1E-9 * std::max(std::fabs(A), std::fabs(B));
}

}  // namespace quorvel
