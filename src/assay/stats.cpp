#include "assay/stats.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "assay/curve.h"
#include "assay/report.h"
#include "assay/sheet.h"
#include "models/modeltable.h"
#include "numeric/distributions.h"
#include "numeric/fpguard.h"

namespace quorvel {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr int ProfilePoints = 25;

std::size_t At(int I) { return static_cast<std::size_t>(I); }

// Runs Fn with cleared flags; false when it faulted (thrown, or left in the flags). The flags are cleared
// afterwards, so nothing of a failed quantity reaches the next one.
template <class F>
bool WithoutFault(F&& Fn) {
  ClearArithmeticFlags();
  bool Ok = true;
  try {
    Fn();
    Ok = !ArithmeticFaultRaised();
  } catch (const ArithmeticFault&) {
    Ok = false;
  }
  ClearArithmeticFlags();
  return Ok;
}

// The fitted parameters as the statistics see them: P columns over FitParams[Low..Low + P - 1].
struct Shape {
  int P = 0;
  int Low = 0;
  bool Linear = false;  // the straight lines and the polynomials: the design rows 1, x, x^2, x^3
  bool Defined = true;  // false: the workspace holds no fit the statistics can read
};

Shape ShapeOf(const Workspace& W) {
  Shape S;
  switch (W.CurrentModel) {
    case 0:
    case LogitLogModel: S = {2, 0, true, true}; break;
    case 2: S = {W.ModelOptions.size() > 0 && W.ModelOptions[0] == 2 ? 3 : 4, 0, true, true}; break;
    case SplineModel: return {0, 0, false, W.SplineNodes.size() >= 2 && W.SplineCoeffs.size() + 1 >= W.SplineNodes.size()};
    case 5:
    case 10:
    case 11:
    case 13:
    case 14:
      S.Low = W.Catalogue.ModelParamLow();
      S.P = std::max(W.Catalogue.ModelParamHigh() - S.Low + 1, 0);
      S.Defined = W.Catalogue.ActiveModel() == W.CurrentModel && S.P > 0;
      break;
    default: return {0, 0, false, false};
  }
  if (static_cast<int>(W.FitParams.size()) < S.Low + S.P) S.Defined = false;
  if (W.CurrentModel == 2 && W.ModelOptions.empty()) S.Defined = false;
  return S;
}

// The fitted curve at X; faults raised before are checked first, since EvaluateCurve clears the flags.
double CurveAt(const Workspace& W, double X) {
  CheckArithmetic();
  double Y = 0;
  if (!EvaluateCurve(W, Y, X)) throw ArithmeticFault();
  return Y;
}

// g = df/dtheta at X into G[0..P-1].
void ParamGradient(const Workspace& W, const Shape& S, double X, TVector& G) {
  G.assign(At(S.P), 0.0);
  if (S.Linear) {
    double Power = 1;
    for (int K = 0; K < S.P; ++K, Power *= X) G[At(K)] = Power;
    return;
  }
  TVector D(std::max<std::size_t>(W.FitParams.size(), 8), 0.0);
  const double Y = W.Catalogue.ModelValue(W.FitParams, X);  // the Hill module reads the value from here
  W.Catalogue.ModelGradient(W.FitParams, D, X, Y);
  for (int K = 0; K < S.P; ++K) G[At(K)] = D[At(S.Low + K)];
}

// df/dx at X: exact for the lines and polynomials, else a central difference.
double SlopeAt(const Workspace& W, const Shape& S, double X) {
  const TVector& B = W.FitParams;
  if (S.Linear) {
    double Slope = 0, Power = 1;
    for (int K = 1; K < S.P; ++K, Power *= X) Slope += K * B[At(K)] * Power;
    return Slope;
  }
  const double H = 1E-6 * std::max(std::fabs(X), 1E-300);
  return (W.Catalogue.ModelValue(B, X + H) - W.Catalogue.ModelValue(B, X - H)) / (2 * H);
}

double Mean(const std::vector<double>& V) {
  double Sum = 0;
  for (double Y : V) Sum += Y;
  return Sum / static_cast<double>(V.size());
}

// 100 sd / mean; NaN for one value or a zero mean.
double CvOf(const std::vector<double>& V) {
  if (V.size() < 2) return NaN;
  const double M = Mean(V);
  if (M == 0) return NaN;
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

// The curve variance and the prediction variance of the dose found at X (curve axis) for the mean of M
// wells with the curve response CurveY.
struct Variances {
  double Vc = NaN, Vp = NaN;
  std::string Reason;
};

Variances VariancesAt(const Workspace& W, const Shape& S, const CurveStats& Stats, const StatOptions& Options,
                      double X, double CurveY, int M) {
  Variances V;
  if (W.CurrentModel == SplineModel) V.Reason = StatReason::Spline;
  else if (Stats.Nu < 1) V.Reason = StatReason::FewPoints;
  else if (Stats.IllConditioned) V.Reason = StatReason::IllConditioned;
  else if (!S.Defined || Stats.P != S.P || static_cast<int>(Stats.Covariance.size()) != S.P)
    // Covariance left empty for a reason of the fit's own (a weight, a fault) or by statistics of another fit.
    V.Reason = Stats.ParamReason.empty() || Stats.ParamReason == StatReason::LogitLogNote ? StatReason::NotFitted
                                                                                         : Stats.ParamReason;
  if (!V.Reason.empty()) return V;
  const bool Done = WithoutFault([&] {
    const double Slope = SlopeAt(W, S, X);
    CheckArithmetic();
    if (Slope == 0) {
      V.Reason = StatReason::ZeroSlope;
      return;
    }
    TVector G;
    ParamGradient(W, S, X, G);
    double GCG = 0;
    for (int J = 0; J < S.P; ++J)
      for (int K = 0; K < S.P; ++K) GCG += G[At(J)] * Stats.Covariance[At(J)][At(K)] * G[At(K)];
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

// --- The parameters ---

void ParameterStats(const Workspace& W, const Shape& S, const StatOptions& Options, CurveStats& St) {
  const int N = St.N;
  if (W.CurrentModel == SplineModel) {
    St.ParamReason = StatReason::Spline;
    return;
  }
  if (!S.Defined) {
    St.ParamReason = StatReason::NotFitted;
    return;
  }
  const int P = S.P;
  for (int K = 0; K < P; ++K) {
    ParamStat Param;
    Param.Name = "B[" + std::to_string(S.Low + K) + "]";
    Param.Label = std::string(ParamLabel(W.CurrentModel, S.Low + K));
    Param.Estimate = W.FitParams[At(S.Low + K)];
    Param.Se = Param.Lo = Param.Hi = NaN;
    St.Params.push_back(Param);
  }
  std::string Reason;
  const bool Done = WithoutFault([&] {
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
      ParamGradient(W, S, W.StdX[At(I)], G);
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
                        Smallest < Largest * std::max(N, P) * 2.2E-16;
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
  if (Reason.empty() && W.CurrentModel == LogitLogModel) St.ParamReason = StatReason::LogitLogNote;
}

// --- Goodness of fit ---

void GoodnessOfFit(const Workspace& W, const StatOptions& Options, CurveStats& St) {
  const bool Done = WithoutFault([&] {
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
  if (!Done) St.Rss = St.S = St.RSquared = NaN;
}

// --- Levels, range and profile ---

void LevelStats(const Workspace& W, int XTransform, const StatOptions& Options, CurveStats& St) {
  struct Group {
    double X;
    std::vector<double> Responses;
  };
  std::vector<int> Order;
  for (int I = 1; I <= St.N; ++I) Order.push_back(I);
  std::stable_sort(Order.begin(), Order.end(), [&](int A, int B) { return W.StdX[At(A)] < W.StdX[At(B)]; });
  std::vector<Group> Groups;
  WithoutFault([&] {
    for (int I : Order) {
      if (Groups.empty() || !(W.StdX[At(I)] == Groups.back().X)) Groups.push_back({W.StdX[At(I)], {}});
      Groups.back().Responses.push_back(ResponseOfCurveY(W, W.StdY[At(I)]));
    }
  });

  std::vector<std::pair<LevelStat, Group>> Levels;
  for (const Group& G : Groups) {
    LevelStat L;
    L.Wells = static_cast<int>(G.Responses.size());
    L.Dose = L.MeanResponse = L.Cv = L.BackCalculated = L.Recovery = NaN;
    WithoutFault([&] {
      L.Dose = DoseUnits(W.CurrentModel == LogitLogModel ? std::pow(10.0, G.X) : G.X, XTransform);
      L.MeanResponse = Mean(G.Responses);
      L.Cv = CvOf(G.Responses);
      CheckArithmetic();
    });
    Levels.push_back({L, G});
  }
  std::stable_sort(Levels.begin(), Levels.end(), [](const auto& A, const auto& B) {
    return A.first.Dose < B.first.Dose || (!std::isnan(A.first.Dose) && std::isnan(B.first.Dose));
  });

  std::vector<std::size_t> NonZero;
  for (std::size_t K = 0; K < Levels.size(); ++K)
    if (Levels[K].first.Dose != 0 && !std::isnan(Levels[K].first.Dose)) NonZero.push_back(K);

  for (std::size_t K = 0; K < Levels.size(); ++K) {
    LevelStat& L = Levels[K].first;
    if (L.Dose == 0 || std::isnan(L.Dose)) {
      L.Reason = StatReason::ZeroDose;
      continue;
    }
    L.Edge = K == NonZero.front() || K == NonZero.back();
    double Back = NaN;
    const bool Done = WithoutFault([&] {
      CurveDoses Doses;
      if (!DosesForResponse(W, L.MeanResponse, Doses)) return;
      // Of several roots of a polynomial the one closest to the level's own dose is its back-calculation.
      for (int R = 0; R < Doses.Count; ++R) {
        const double B = DoseUnits(Doses.Dose[At(R)], XTransform);
        if (!std::isnan(B) && (std::isnan(Back) || std::fabs(B - L.Dose) < std::fabs(Back - L.Dose))) Back = B;
      }
      CheckArithmetic();
    });
    if (Done) {
      L.BackCalculated = Back;
      L.Recovery = 100 * Back / L.Dose;
    }
    ClearArithmeticFlags();
    const double R = L.Edge ? Options.EdgeRecovery : Options.InnerRecovery;
    const double C = L.Edge ? Options.EdgeCv : Options.InnerCv;
    if (!Done) L.Reason = StatReason::Fault;
    else if (std::isnan(L.Recovery)) L.Reason = StatReason::NoBackCalculation;
    else if (!(std::fabs(L.Recovery - 100) <= R)) L.Reason = StatReason::Recovery;
    else if (L.Wells >= 2 && std::isnan(L.Cv)) L.Reason = StatReason::NoCv;
    else if (L.Wells >= 2 && !(L.Cv <= C)) L.Reason = StatReason::HighCv;
    L.Accepted = L.Reason.empty();
  }
  ClearArithmeticFlags();

  // The longest run of consecutive accepted non-zero levels; the lower one on a tie.
  std::size_t BestStart = 0, BestLength = 0;
  for (std::size_t K = 0; K < NonZero.size();) {
    if (!Levels[NonZero[K]].first.Accepted) {
      ++K;
      continue;
    }
    std::size_t End = K;
    while (End < NonZero.size() && Levels[NonZero[End]].first.Accepted) ++End;
    if (End - K > BestLength) {
      BestStart = K;
      BestLength = End - K;
    }
    K = End;
  }
  St.HasRange = BestLength > 0;
  if (St.HasRange) {
    St.Lloq = Levels[NonZero[BestStart]].first.Dose;
    St.Uloq = Levels[NonZero[BestStart + BestLength - 1]].first.Dose;
  } else {
    St.Lloq = St.Uloq = NaN;
  }

  // The most common replicate count; the smaller on a tie.
  std::vector<int> Counts;
  for (const auto& L : Levels) Counts.push_back(L.first.Wells);
  int Best = 1, BestCount = 0;
  for (int C : Counts) {
    const int Times = static_cast<int>(std::count(Counts.begin(), Counts.end(), C));
    if (Times > BestCount || (Times == BestCount && C < Best)) {
      Best = C;
      BestCount = Times;
    }
  }
  St.ProfileReplicates = std::max(Best, 1);
  for (auto& L : Levels) St.Levels.push_back(std::move(L.first));
}

void PrecisionProfile(const Workspace& W, const Shape& S, int XTransform, const StatOptions& Options,
                      CurveStats& St) {
  double Lo = NaN, Hi = NaN;
  for (const LevelStat& L : St.Levels)
    if (L.Dose > 0) {
      if (std::isnan(Lo) || L.Dose < Lo) Lo = L.Dose;
      if (std::isnan(Hi) || L.Dose > Hi) Hi = L.Dose;
    }
  if (!(Lo < Hi)) return;
  const double LogLo = std::log(Lo), LogHi = std::log(Hi);
  for (int K = 0; K < ProfilePoints; ++K) {
    ProfilePoint Point;
    Point.Dose = K == 0 ? Lo : K == ProfilePoints - 1 ? Hi : std::exp(LogLo + (LogHi - LogLo) * K / (ProfilePoints - 1));
    Point.Cv = NaN;
    WithoutFault([&] {
      double X = Point.Dose;
      if (!ApplyTransform(X, XTransform)) return;
      const double Dose = X;
      if (W.CurrentModel == LogitLogModel) X = std::log10(X);
      const double CurveY = CurveAt(W, X);
      const Variances V = VariancesAt(W, S, St, Options, X, CurveY, St.ProfileReplicates);
      if (V.Reason.empty()) Point.Cv = ConcentrationCv(W, Dose, V.Vp);
      CheckArithmetic();
    });
    St.Profile.push_back(Point);
  }
}

}  // namespace

std::vector<std::string> FlagKeys(unsigned Flags) {
  static constexpr std::array<const char*, 6> Keys{"below-range", "above-range", "no-range",
                                                   "no-result",   "high-cv",     "ill-conditioned"};
  std::vector<std::string> Out;
  for (std::size_t K = 0; K < Keys.size(); ++K)
    if (Flags & (1u << K)) Out.emplace_back(Keys[K]);
  return Out;
}

std::string FlagTextChinese(unsigned Flags) {
  static constexpr std::array<const char*, 6> Texts{"低于定量下限", "高于定量上限", "无定量范围",
                                                    "无结果",       "CV过高",       "拟合病态"};
  std::string Out;
  for (std::size_t K = 0; K < Texts.size(); ++K)
    if (Flags & (1u << K)) Out += (Out.empty() ? "" : "、") + std::string(Texts[K]);
  return Out;
}

CurveStats ComputeCurveStats(const Workspace& W, int XTransform, const StatOptions& Options) {
  CurveStats St;
  St.Model = W.CurrentModel;
  St.N = std::max(std::min({W.StdCount, static_cast<int>(W.StdX.size()) - 1, static_cast<int>(W.StdY.size()) - 1}), 0);
  const Shape S = ShapeOf(W);
  St.P = S.P;
  St.Nu = St.N - St.P;
  St.T = St.Nu >= 1 && Options.Level > 0 && Options.Level < 1 ? StudentQuantile(St.Nu, 1 - (1 - Options.Level) / 2)
                                                              : NaN;
  St.Condition = NaN;
  if (!S.Defined) {
    St.T = St.S = St.Rss = St.RSquared = St.WindowRatio = St.Lloq = St.Uloq = NaN;
    St.ParamReason = StatReason::NotFitted;
    return St;
  }
  GoodnessOfFit(W, Options, St);
  St.WindowRatio = ResponseRatio(W);
  ParameterStats(W, S, Options, St);
  LevelStats(W, XTransform, Options, St);
  PrecisionProfile(W, S, XTransform, Options, St);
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
  const Shape S = ShapeOf(W);
  if (!S.Defined) {
    U.Flags |= FlagNoResult;
    U.Reason = StatReason::NotFitted;
    return U;
  }
  CurveDoses Doses;
  double CurveY = NaN;
  bool Found = false;
  const bool Done = WithoutFault([&] {
    U.MeanResponse = Mean(Responses);
    U.Cv = CvOf(Responses);
    CheckArithmetic();
    // On the logit-log line a response outside (0, OD0) has no dose, as an asymptote has none.
    if (W.CurrentModel == LogitLogModel) {
      const double Fraction = U.MeanResponse / W.ZeroDoseMean;
      if (!(Fraction > 0 && Fraction < 1)) return;
    }
    CurveY = CurveYOfResponse(W, U.MeanResponse);
    Found = DosesOnCurve(W, CurveY, Doses);
  });
  if (U.Cv > Options.InnerCv) U.Flags |= FlagHighCv;
  if (!Done || !Found) {
    U.Flags |= FlagNoResult;
    U.Reason = Done ? StatReason::NoRoot : StatReason::Fault;
    return U;
  }

  for (int K = 0; K < Doses.Count; ++K) {
    const double X = Doses.Curve[At(K)];
    // The quadratic's straight-line case repeats its one root.
    if (K > 0 && X == Doses.Curve[At(K - 1)]) continue;
    const double Dose = Doses.Dose[At(K)];
    RootStat R;
    R.CiLo = R.CiHi = R.PiLo = R.PiHi = R.Cv = NaN;
    R.Concentration = NaN;
    const bool RootDone = WithoutFault([&] {
      const double Units = DoseUnits(Dose, XTransform);
      R.Concentration = Units * Dilution;
      if (Stats.HasRange && Units < Stats.Lloq) U.Flags |= FlagBelowRange;
      if (Stats.HasRange && Units > Stats.Uloq) U.Flags |= FlagAboveRange;
      const Variances V = VariancesAt(W, S, Stats, Options, X, CurveY, U.Wells);
      R.Reason = V.Reason;
      if (!std::isnan(V.Vc)) {
        IntervalOf(W, X, Dose, Stats.T, V.Vc, R.CiLo, R.CiHi);
        MapEnds(R.CiLo, R.CiHi, XTransform, Dilution);
      }
      if (!std::isnan(V.Vp)) {
        IntervalOf(W, X, Dose, Stats.T, V.Vp, R.PiLo, R.PiHi);
        MapEnds(R.PiLo, R.PiHi, XTransform, Dilution);
        R.Cv = ConcentrationCv(W, Dose, V.Vp);
      }
      CheckArithmetic();
    });
    if (!RootDone) {
      R.CiLo = R.CiHi = R.PiLo = R.PiHi = R.Cv = NaN;
      R.Reason = StatReason::Fault;
    }
    U.Roots.push_back(R);
  }
  return U;
}

}  // namespace quorvel
