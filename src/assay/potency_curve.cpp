// The parallel 4PL / 5PL model: the standard's curve f(z) and each test's f(R z), one shape and one ln R
// per test fitted jointly by the precise engine (lmder); each preparation fitted alone for the parallelism
// F test and the equivalence ratios.
//
// The curves are the catalogue's own modules, reached through their value-and-gradient interface: a test's
// point is the standard's curve at R z, so its gradient in ln R is f'(R z) R z = -C df/dC, read from the
// module's gradient in C. Doses are divided by the geometric mean of the standard's doses before fitting
// (the module takes doses below 1E-7 for zero, and lmder's scaling works best near 1); C is reported back
// in the dose units of the analysis.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "assay/potency_internal.h"
#include "models/models.h"
#include "models/modeltable.h"
#include "numeric/distributions.h"
#include "numeric/fpguard.h"
#include "regress/designfit.h"
#include "regress/minpack.h"
#include "regress/regress.h"

namespace quorvel::potency_detail {

namespace {

std::size_t At(int I) { return static_cast<std::size_t>(I); }

constexpr int SlopeIndex = 1, InflectionIndex = 2, TopIndex = 0, BottomIndex = 3, AsymmetryIndex = 4;

// One preparation's points (1-based, as the engine takes them): scaled doses and responses.
struct Points {
  TVector Z{0.0}, Y{0.0};
  int N = 0;
  int Doses = 0;
};

struct Setting {
  CurveModel* Model = nullptr;
  int P = 0;  // shape parameters
  int K = 0;  // tests
  std::vector<Points> Preps;
  // The joint problem: point i is preparation Of[i] at scaled dose Z[i].
  TVector Z{0.0}, Y{0.0};
  std::vector<int> Of{0};
  int N = 0;
};

TModelValueGradientFunc Alone(const CurveModel* M, bool Extended) {
  return [M, Extended](const TVector& B, TVector& D, double X) { return M->ValueAndGradient(B, D, X, Extended); };
}

// The joint model over point numbers: B = shape, then ln R of each test.
TModelValueGradientFunc Joint(const Setting& S, bool Extended) {
  return [&S, Extended](const TVector& B, TVector& D, double Index) -> long double {
    const int I = static_cast<int>(Index);
    const int Prep = S.Of[At(I)];
    double Z = S.Z[At(I)];
    if (Prep > 0) Z *= std::exp(B[At(S.P + Prep - 1)]);
    const long double Value = S.Model->ValueAndGradient(B, D, Z, Extended);
    for (int T = 0; T < S.K; ++T) D[At(S.P + T)] = 0;
    if (Prep > 0) D[At(S.P + Prep - 1)] = -B[InflectionIndex] * D[InflectionIndex];
    return Value;
  };
}

bool Finite(const TVector& B) {
  for (double V : B)
    if (!std::isfinite(V)) return false;
  return true;
}

// One lmder run of the preparation alone from B; true (B its point) when it converged to a finite curve.
bool FitAlone(const Setting& S, const Points& Pts, TVector& B, double& Rss) {
  TVector Trial = B;
  const LmderOutcome O =
      LmderFit(Alone(S.Model, false), Pts.Z, Pts.Y, TVector(), Pts.N, 0, S.P - 1, Trial, {}, Alone(S.Model, true));
  if (!LmderConverged(O.Info) || !Finite(Trial) || !(Trial[InflectionIndex] > 0)) return false;
  B = Trial;
  Rss = O.Rss;
  return true;
}

// The module's own initial estimates for the points; false when they fault (one dose, flat responses).
bool Prefit(const Setting& S, const Points& Pts, TVector& B) {
  TVector X = Pts.Z, Y = Pts.Y;
  AllocVector(B, S.P - 1);
  const FitSettings Settings;
  const PrefitContext Context{Settings, nullptr};
  return RunGuarded([&] { return S.Model->Prefit(Context, X, Y, Pts.N, B) == 0 && Finite(B); });
}

// A generalized inverse of J^T J at B of the model over the given points (empty when rank deficient).
TMatrix JacobianInverse(const TModelValueGradientFunc& F, const TVector& X, int N, int Params, const TVector& B) {
  TMatrix J;
  AllocMatrix(J, N - 1, Params - 1);
  TVector D;
  AllocVector(D, Params - 1);
  for (int I = 1; I <= N; ++I) {
    F(B, D, X[At(I)]);
    for (int J2 = 0; J2 < Params; ++J2) J[At(I - 1)][At(J2)] = D[At(J2)];
  }
  TVector Zero;
  AllocVector(Zero, N - 1);
  const DesignFit Fit = FitDesign(J, Zero, N, Params, true);
  if (Fit.Code != 0 || Fit.Rank < Params) return {};
  return Fit.Inverse;
}

// lmder on the joint problem from B; when it fails, as the engine does for one curve, the window's minimizer
// from the same start and lmder again from its result. True (B the fit, O lmder's outcome) on convergence to a
// finite curve with C > 0.
bool JointFit(const Setting& S, const TVector& Index, TVector& B, LmderOutcome& O) {
  const int Params = S.P + S.K;
  const auto Accepted = [&](const TVector& Trial) {
    return LmderConverged(O.Info) && Finite(Trial) && Trial[InflectionIndex] > 0;
  };
  const TVector Start = B;
  TVector Trial = B;
  O = LmderFit(Joint(S, false), Index, S.Y, TVector(), S.N, 0, Params - 1, Trial, {}, Joint(S, true));
  if (Accepted(Trial)) {
    B = Trial;
    return true;
  }
  Trial = Start;
  TVector Scratch, Bmin, Bmax;
  AllocVector(Scratch, Params - 1);
  AllocVector(Bmin, Params - 1);
  AllocVector(Bmax, Params - 1);
  for (int J = 0; J < Params; ++J) {
    Bmin[At(J)] = -1E6;
    Bmax[At(J)] = 1E6;
  }
  const TModelValueGradientFunc F = Joint(S, false);
  const auto Value = [&](const TVector& P, double I) { return static_cast<double>(F(P, Scratch, I)); };
  const auto Gradient = [&](const TVector& P, TVector& D, double I, double) { F(P, D, I); };
  // The window engine's settings: 4000 iterations, tolerance 0.001; a fault ends only this attempt.
  if (!RunGuarded([&] {
        FitNonlinear(Value, Gradient, Index, S.Y, S.N, 0, Params - 1, 4000, 0.001, Trial, Bmin, Bmax);
        return Finite(Trial);
      }))
    return false;
  O = LmderFit(F, Index, S.Y, TVector(), S.N, 0, Params - 1, Trial, {}, Joint(S, true));
  if (!Accepted(Trial)) return false;
  B = Trial;
  return true;
}

// The ln R with the least sum of squares of the test's points on the standard's curve, over a grid of
// +-8 around the shift that matches the geometric means of the doses.
double StartingShift(const Setting& S, const TVector& Shape, int Test) {
  const Points& Std = S.Preps[0];
  const Points& Pts = S.Preps[At(Test)];
  double MeanS = 0, MeanT = 0;
  for (int I = 1; I <= Std.N; ++I) MeanS += std::log(Std.Z[At(I)]);
  for (int I = 1; I <= Pts.N; ++I) MeanT += std::log(Pts.Z[At(I)]);
  const double Centre = MeanS / Std.N - MeanT / Pts.N;
  double Best = Centre, BestRss = -1;
  for (int Step = -160; Step <= 160; ++Step) {
    const double L = Centre + Step * 0.05;
    double Rss = 0;
    for (int I = 1; I <= Pts.N; ++I) {
      const double R = Pts.Y[At(I)] - S.Model->Value(Shape, Pts.Z[At(I)] * std::exp(L));
      Rss += R * R;
    }
    if (std::isfinite(Rss) && (BestRss < 0 || Rss < BestRss)) {
      Best = L;
      BestRss = Rss;
    }
  }
  return Best;
}

// The ratio u_T / u_S of two independent estimates with its delta-method interval at t.
void RatioInterval(double U, double VarU, double V, double VarV, double T, double& Ratio, double& Lo, double& Hi,
                   std::string& Reason) {
  Ratio = Lo = Hi = PotencyNaN;
  if (!(V != 0)) {
    Reason = PotencyReason::ZeroDenominator;
    return;
  }
  Ratio = U / V;
  const double Var = (VarU + Ratio * Ratio * VarV) / (V * V);
  if (!std::isfinite(T) || !(Var >= 0)) {
    Reason = PotencyReason::NoResidual;
    return;
  }
  Lo = Ratio - T * std::sqrt(Var);
  Hi = Ratio + T * std::sqrt(Var);
}

void Equivalence(const Setting& S, const CurveAnalysis& C, const PotencyOptions& Options, int Test,
                 PotencyEstimate& E) {
  E.Equivalence.Run = true;
  const SeparateFit& Fs = C.Separate[0];
  const SeparateFit& Ft = C.Separate[At(Test)];
  const double S2 = C.NuFull >= 1 ? C.RssFull / C.NuFull : PotencyNaN;
  const double T = TwoSidedT(C.NuFull, 0.9);
  std::string Why;
  if (!Fs.Converged || !Ft.Converged) Why = Fs.Converged ? Ft.Reason : Fs.Reason;
  else if (Fs.Inverse.empty() || Ft.Inverse.empty()) Why = PotencyReason::IllConditioned;
  else if (!std::isfinite(S2)) Why = PotencyReason::NoResidual;
  const auto Add = [&](const std::string& Name, const Margin& Limits, auto Numerator) {
    double Ratio = PotencyNaN, Lo = PotencyNaN, Hi = PotencyNaN;
    std::string Reason = Why;
    if (Why.empty()) {
      double VarU = 0, VarV = 0;
      const double U = Numerator(Ft, VarU), V = Numerator(Fs, VarV);
      RatioInterval(U, S2 * VarU, V, S2 * VarV, T, Ratio, Lo, Hi, Reason);
    }
    E.Equivalence.Ratios.push_back(JudgeRatio(Name, Ratio, Lo, Hi, Limits, Reason));
  };
  Add("slope", Options.Margins.Slope, [](const SeparateFit& F, double& Var) {
    Var = F.Inverse[SlopeIndex][SlopeIndex];
    return F.Params[SlopeIndex];
  });
  Add("range", Options.Margins.Range, [](const SeparateFit& F, double& Var) {
    const TMatrix& V = F.Inverse;
    Var = V[TopIndex][TopIndex] + V[BottomIndex][BottomIndex] - 2 * V[TopIndex][BottomIndex];
    return F.Params[TopIndex] - F.Params[BottomIndex];
  });
  if (S.P > AsymmetryIndex)
    Add("asymmetry", Options.Margins.Asymmetry, [](const SeparateFit& F, double& Var) {
      Var = F.Inverse[AsymmetryIndex][AsymmetryIndex];
      return F.Params[AsymmetryIndex];
    });
  ConcludeEquivalence(E);
}

}  // namespace

bool AnalyseParallelCurves(const AssayData& Data, const PotencyOptions& Options, PotencyResult& Result) {
  const int ModelNumber = Options.Model == PotencyModel::Logistic5 ? Logistic5Model : Logistic4Model;
  ModelCatalogue Catalogue;
  Setting S;
  S.Model = Catalogue.Module(ModelNumber);
  S.P = S.Model->ParamHigh() - S.Model->ParamLow() + 1;
  S.K = Data.Preps - 1;
  S.Preps.resize(At(Data.Preps));

  double LogSum = 0;
  int StdCount = 0;
  for (const AnalysedWell& W : Data.Wells)
    if (W.Prep == 0) {
      LogSum += W.X;
      ++StdCount;
    }
  const double Scale = std::exp(LogSum / StdCount);
  for (const AnalysedWell& W : Data.Wells) {
    Points& Pts = S.Preps[At(W.Prep)];
    Pts.Z.push_back(W.Z / Scale);
    Pts.Y.push_back(W.Y);
    ++Pts.N;
    S.Z.push_back(W.Z / Scale);
    S.Y.push_back(W.Y);
    S.Of.push_back(W.Prep);
    ++S.N;
  }
  for (int P = 0; P < Data.Preps; ++P) S.Preps[At(P)].Doses = Result.Preparations[At(P)].Doses;

  CurveAnalysis& C = Result.Curve;
  C.N = S.N;
  const int Params = S.P + S.K;
  C.Nu = S.N - Params;
  const unsigned StandardFlags = Result.Preparations[0].Flags & (FlagOneDose | FlagNoReplicates);
  for (int P = 1; P <= S.K; ++P) {
    PotencyEstimate E;
    E.Test = Data.Names[At(P)];
    E.Assumed = Data.Assumed[At(P)];
    E.Nu = C.Nu;
    E.Flags = StandardFlags | (Result.Preparations[At(P)].Flags & (FlagOneDose | FlagNoReplicates));
    Result.Tests.push_back(E);
  }
  const auto Fail = [&](const char* Reason) {
    C.Reason = Reason;
    C.FReason = Reason;
    Result.Flags |= FlagFitFailed | FlagNoValidityTest;
    for (PotencyEstimate& E : Result.Tests) {
      E.Reason = Reason;
      E.Flags |= FlagFitFailed;
    }
    return true;
  };

  // The standard alone, from the module's estimates, gives the shape to start from.
  TVector Shape;
  double StdRss = 0;
  if (S.Preps[0].N < S.P) return Fail(PotencyReason::TooFewPoints);
  if (!Prefit(S, S.Preps[0], Shape) || !FitAlone(S, S.Preps[0], Shape, StdRss)) return Fail(PotencyReason::FitFailed);
  if (S.N < Params) return Fail(PotencyReason::TooFewPoints);

  TVector B;
  AllocVector(B, Params - 1);
  for (int J = 0; J < S.P; ++J) B[At(J)] = Shape[At(J)];
  for (int T = 1; T <= S.K; ++T) B[At(S.P + T - 1)] = StartingShift(S, Shape, T);
  TVector Index;
  AllocVector(Index, S.N);
  for (int I = 1; I <= S.N; ++I) Index[At(I)] = I;
  LmderOutcome O;
  if (!JointFit(S, Index, B, O)) return Fail(PotencyReason::FitFailed);
  C.Converged = true;
  C.Rss = O.Rss;
  if (C.Nu >= 1) C.S2 = C.Rss / C.Nu;
  const TMatrix Inverse = JacobianInverse(Joint(S, false), Index, S.N, Params, B);

  for (int J = 0; J < S.P; ++J) {
    CurveParameter Param;
    Param.Name = std::string(ParamLabel(ModelNumber, J));
    const double Unit = J == InflectionIndex ? Scale : 1;
    Param.Estimate = B[At(J)] * Unit;
    if (!Inverse.empty()) Param.Se = std::sqrt(C.S2 * Inverse[At(J)][At(J)]) * Unit;
    C.Shape.push_back(Param);
  }
  const double T = TwoSidedT(C.Nu, Options.Level);
  for (int K = 1; K <= S.K; ++K) {
    PotencyEstimate& E = Result.Tests[At(K - 1)];
    E.M = B[At(S.P + K - 1)];
    E.T = T;
    if (Inverse.empty()) {
      E.Reason = PotencyReason::IllConditioned;
    } else if (C.Nu < 1) {
      E.Reason = PotencyReason::NoResidual;
    } else {
      E.Se = std::sqrt(C.S2 * Inverse[At(S.P + K - 1)][At(S.P + K - 1)]);
      E.MLo = E.M - T * E.Se;
      E.MHi = E.M + T * E.Se;
    }
    CompleteEstimate(E);
  }

  // Each preparation alone, from the joint curve (a test's at C / R): its sum of squares can then only fall
  // below its share of the joint fit's; the module's own estimates are the second start.
  bool AllSeparate = true;
  C.RssFull = 0;
  for (int P = 0; P < Data.Preps; ++P) {
    const Points& Pts = S.Preps[At(P)];
    SeparateFit F;
    F.Name = Data.Names[At(P)];
    F.N = Pts.N;
    TVector Start(B.begin(), B.begin() + S.P);
    if (P > 0) Start[InflectionIndex] = B[InflectionIndex] / std::exp(B[At(S.P + P - 1)]);
    double Rss = 0;
    if (Pts.Doses < S.P) {
      F.Reason = Pts.Doses == 1 ? PotencyReason::OneDose : PotencyReason::TooFewPoints;
    } else if (FitAlone(S, Pts, Start, Rss) || (Prefit(S, Pts, Start) && FitAlone(S, Pts, Start, Rss))) {
      F.Converged = true;
      F.Rss = Rss;
      F.Inverse = JacobianInverse(Alone(S.Model, false), Pts.Z, Pts.N, S.P, Start);
      if (F.Inverse.empty()) F.Reason = PotencyReason::IllConditioned;
      Start[InflectionIndex] *= Scale;
      for (TVector& Row : F.Inverse) Row[InflectionIndex] *= Scale;
      if (!F.Inverse.empty())
        for (int J = 0; J < S.P; ++J) F.Inverse[InflectionIndex][At(J)] *= Scale;
      F.Params = Start;
    } else {
      F.Reason = PotencyReason::FitFailed;
      Result.Flags |= FlagFitFailed;
    }
    AllSeparate = AllSeparate && F.Converged;
    if (F.Converged) C.RssFull += F.Rss;
    C.Separate.push_back(std::move(F));
  }
  C.NuFull = S.N - Data.Preps * S.P;
  if (!AllSeparate) {
    C.RssFull = PotencyNaN;
    for (const SeparateFit& F : C.Separate)
      if (!F.Converged) C.FReason = F.Reason;
  } else if (C.NuFull < 1) {
    C.FReason = PotencyReason::NoResidual;
  } else if (!(C.RssFull > 0)) {
    C.FReason = PotencyReason::ZeroResidual;
  } else {
    const int Df = C.Nu - C.NuFull;
    C.F = (std::max(C.Rss - C.RssFull, 0.0) / Df) / (C.RssFull / C.NuFull);
    C.P = FisherUpperTail(Df, C.NuFull, C.F);
  }
  if (std::isnan(C.P)) Result.Flags |= FlagNoValidityTest;
  else if (C.P < 0.05) Result.Flags |= FlagNonParallel;

  if (Options.Margins.Any())
    for (int K = 1; K <= S.K; ++K) Equivalence(S, C, Options, K, Result.Tests[At(K - 1)]);
  return true;
}

}  // namespace quorvel::potency_detail
