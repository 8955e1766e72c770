#include "assay/engine.h"
#include "models/texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "assay/logitlog.h"
#include "assay/spline.h"
#include "models/logistic4.h"
#include "models/modeltable.h"
#include "numeric/fmath.h"
#include "numeric/fpguard.h"
#include "regress/regress.h"

namespace quorvel {

namespace {

// The window's minimizer: iterations and tolerance; and the bounds of every fitted parameter.
constexpr int WindowMaxIter = 4000;
constexpr double WindowTol = 0.001;
constexpr double ParamBound = 1000000.0;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

bool WeightsFinite(const Workspace& W, WeightRule Rule) {
  for (int i = 1; i <= W.StdCount; ++i) {
    if (!std::isfinite(WeightOf(Rule, W.StdY[i]))) return false;
  }
  return true;
}

TVector ResponseWeights(const Workspace& W, WeightRule Rule) {
  TVector Wt;
  AllocVector(Wt, W.StdCount);
  for (int i = 1; i <= W.StdCount; ++i) Wt[i] = WeightOf(Rule, W.StdY[i]);
  return Wt;
}

// The catalogue set-up: ModelOptions from the inputs, the settings, the active model, a fresh FitParams
// and the bounds over the fitted range.
void SetUpCatalogue(Workspace& W, const PanelInputs& Inputs, TVector& Bmin, TVector& Bmax) {
  AllocVector(W.ModelOptions, 4);
  switch (W.CurrentModel) {
    case PolynomialModel: W.ModelOptions[0] = Inputs.ModelItem + 1; break;
    case RisingExpModel: W.ModelOptions[0] = Inputs.ConstTerm ? 1.0 : 0.0; break;
    case LogisticModel:
      W.ModelOptions[0] = Inputs.ConstTerm ? 1.0 : 0.0;
      W.ModelOptions[1] = Inputs.GeneralForm ? 1.0 : 0.0;
      break;
    default: break;
  }
  W.Catalogue.Settings = W.Settings;
  W.Catalogue.ChooseModel(W.CurrentModel, W.ModelOptions);
  const int Hi = W.Catalogue.ModelParamHigh();
  const int Lo = W.Catalogue.ModelParamLow();
  AllocVector(W.FitParams, Hi);
  AllocVector(Bmin, Hi);
  AllocVector(Bmax, Hi);
  for (int i = Lo; i <= Hi; ++i) {
    Bmin[i] = -ParamBound;
    Bmax[i] = ParamBound;
  }
}

// For the nonlinear models -1 is a failed prefit or a singular first pass, never a fit: the parameters are
// still the initial estimates. The straight line and the polynomials keep -1 accepted.
bool FitCodeAccepted(int Model, int Code) { return !(Code < -1 || (Code == -1 && IsNonlinearCatalogueModel(Model))); }

bool ReportNotConverged(MessageSink& Messages) {
  CheckArithmetic();
  Messages.ShowInfo("Info", Tr("Fit", NotConvergedMessage));
  ClearArithmeticFlags();
  return false;
}

// The window's minimizer on the sqrt(w)-scaled problem: abscissas 1..N stand for the standards, so the
// value callback knows which weight and dose belong to the point it is asked for.
int WeightedWindowFit(const ModelCatalogue& Catalogue, const TVector& X, const TVector& Y, const TVector& Wt, int N,
                      int MaxIter, TVector& B, const TVector& Bmin, const TVector& Bmax) {
  const int Lo = Catalogue.ModelParamLow();
  const int Hi = Catalogue.ModelParamHigh();
  TVector Index, Scaled, Root;
  AllocVector(Index, N);
  AllocVector(Scaled, N);
  AllocVector(Root, N);
  for (int i = 1; i <= N; ++i) {
    Index[i] = i;
    Root[i] = std::sqrt(Wt[i]);
    Scaled[i] = Root[i] * Y[i];
  }
  const auto Value = [&](const TVector& P, double T) {
    const int i = static_cast<int>(T);
    return Root[i] * Catalogue.ModelValue(P, X[i]);
  };
  // The gradient gets the unscaled model value it may use (Hill's does).
  const auto Gradient = [&](const TVector& P, TVector& D, double T, double /*ScaledValue*/) {
    const int i = static_cast<int>(T);
    Catalogue.ModelGradient(P, D, X[i], Catalogue.ModelValue(P, X[i]));
    for (int j = Lo; j <= Hi; ++j) D[j] = Root[i] * D[j];
  };
  return FitNonlinear(Value, Gradient, Index, Scaled, N, Lo, Hi, MaxIter, WindowTol, B, Bmin, Bmax);
}

// The window engine from the estimates in W.FitParams, at most MaxIter iterations; its code.
int WindowFit(Workspace& W, WeightRule Weights, const TVector& Bmin, const TVector& Bmax,
              int MaxIter = WindowMaxIter) {
  if (Weights == WeightRule::None)
    return W.Catalogue.Refine(W.StdX, W.StdY, W.StdCount, MaxIter, WindowTol, W.FitParams, Bmin, Bmax);
  return WeightedWindowFit(W.Catalogue, W.StdX, W.StdY, ResponseWeights(W, Weights), W.StdCount, MaxIter,
                           W.FitParams, Bmin, Bmax);
}

// The precise engine's work on a plate that does not converge is bounded (a few milliseconds at a dozen
// standards): each of its own lmder runs stops after RunEvaluations function evaluations (a converging
// run needs a few dozen), each further start after StartEvaluations, and the further starts share
// StartsBudget.
constexpr int RunEvaluations = 600;
constexpr int StartEvaluations = 150;
constexpr int StartsBudget = 1500;
// The window engine, a start for lmder there, gets this many of its iterations (it needs far fewer where
// it converges at all).
constexpr int StartIterations = 100;
// A curve whose centre lies this many times beyond the doses, or an asymptote this many response ranges
// beyond the responses, is no curve the standards determine; nor one that varies over the standards by
// less than this fraction of their response range.
constexpr double EscapeFactor = 1000;
constexpr double FlatFraction = 1E-3;

// What an lmder run reached: its point, weighted sum of squares, info, and why its point is degenerate
// (empty when it is not).
struct RunResult {
  TVector B;
  double Rss = NaN;
  int Info = 0;
  std::string Degenerate;
  bool Accepted() const { return LmderConverged(Info) && Degenerate.empty(); }
};

std::string Figure(double V) {
  char Text[32];
  std::snprintf(Text, sizeof Text, "%.3G", V);
  return Text;
}

// The doses and responses the degeneracy of a curve is judged against (ordered comparisons with NaN
// would raise the invalid flag: the ranges start empty, from infinities).
constexpr double Inf = std::numeric_limits<double>::infinity();
struct DataRange {
  double LowDose = Inf;  // the smallest positive dose (Inf: none)
  double LowestDose = Inf;
  double HighDose = -Inf;
  double LowResponse = Inf;
  double HighResponse = -Inf;
};

DataRange RangeOf(const Workspace& W) {
  DataRange R;
  for (int i = 1; i <= W.StdCount; ++i) {
    const double X = W.StdX[i];
    const double Y = W.StdY[i];
    if (X > 0) R.LowDose = std::min(R.LowDose, X);
    R.LowestDose = std::min(R.LowestDose, X);
    R.HighDose = std::max(R.HighDose, X);
    R.LowResponse = std::min(R.LowResponse, Y);
    R.HighResponse = std::max(R.HighResponse, Y);
  }
  return R;
}

// Why B is a degenerate curve of W's model over these standards, in words, or empty: a parameter at the
// bounds, the centre escaping the doses or an asymptote the responses by orders of magnitude, or a curve
// flat over the standards.
std::string Degeneracy(const Workspace& W, const DataRange& R, const TVector& B) {
  const int Model = W.CurrentModel;
  const CurveModel* M = W.Catalogue.Module(Model);
  std::string Why;
  const auto Add = [&Why](const std::string& Text) { Why += (Why.empty() ? "" : ", ") + Text; };
  const auto Name = [Model](int Index) {
    const std::string_view Label = ParamLabel(Model, Index);
    return Label.empty() ? "B[" + std::to_string(Index) + "]" : std::string(Label);
  };
  for (int i = M->ParamLow(); i <= M->ParamHigh(); ++i) {
    if (!(B[i] >= -ParamBound && B[i] <= ParamBound)) Add(Name(i) + " = " + Figure(B[i]) + " beyond its bound");
  }
  const double Span = R.HighResponse - R.LowResponse;
  const auto Asymptote = [&](const std::string& Label, double A) {
    if (!(A >= R.LowResponse - EscapeFactor * Span && A <= R.HighResponse + EscapeFactor * Span)) {
      Add(Label + " = " + Figure(A) + " far outside the responses " + Figure(R.LowResponse) + " to " +
          Figure(R.HighResponse));
    }
  };
  const auto Centre = [&](const std::string& Label, double C, bool LogScale) {
    const double Low = LogScale ? R.LowDose : R.LowestDose;
    const bool Inside = LogScale ? C >= Low / EscapeFactor && C <= R.HighDose * EscapeFactor
                                 : C >= Low - EscapeFactor * (R.HighDose - Low) &&
                                       C <= R.HighDose + EscapeFactor * (R.HighDose - Low);
    if (!Inside) Add(Label + " = " + Figure(C) + " far outside the doses " + Figure(Low) + " to " + Figure(R.HighDose));
  };
  const bool HasDoses = R.LowDose < Inf && R.HighDose > R.LowDose;
  switch (Model) {
    case Logistic4Model:
    case Logistic5Model:
      if (HasDoses) Centre(Name(2), B[2], true);
      Asymptote(Name(0), B[0]);
      Asymptote(Name(3), B[3]);
      break;
    case HillModel:
      if (HasDoses) Centre(Name(1), B[1], true);
      Asymptote(Name(0), B[0]);
      break;
    case LogisticModel:
      // y runs from A (0 without the constant term) to B, half-way at x = b / a.
      if (R.HighDose > R.LowestDose && B[2] != 0) Centre("b/a", B[3] / B[2], false);
      if (M->ParamLow() == 0) Asymptote(Name(0), B[0]);
      Asymptote(Name(1), B[1]);
      break;
    case RisingExpModel:
      // y rises from its value at x = 0 towards Ymin + A (A without the constant term).
      Asymptote(M->ParamLow() == 0 ? Name(0) + " + " + Name(1) : Name(1), (M->ParamLow() == 0 ? B[0] : 0) + B[1]);
      break;
    default: break;
  }
  if (!Why.empty()) return Why;
  // The curve over the standards.
  double Low = Inf, High = -Inf;
  const bool Finite = RunGuarded([&] {
    for (int i = 1; i <= W.StdCount; ++i) {
      const double V = W.Catalogue.ModelValue(B, W.StdX[i]);
      if (!std::isfinite(V)) return false;
      Low = std::min(Low, V);
      High = std::max(High, V);
    }
    return true;
  });
  if (!Finite) return "a curve without finite values at the standards";
  if (High - Low < FlatFraction * (R.HighResponse - R.LowResponse)) return "a curve flat over the standards";
  return Why;
}

// One lmder run from Start limited to Evaluations function evaluations (and the caller's limit): its
// point and sum of squares when finite (else the start, Rss NaN), its info, and its degeneracy when it
// converged.
RunResult LmderRun(const Workspace& W, const DoseSet& Points, const TVector& Wt, const LmderSettings& Settings,
                   int Evaluations, const TVector& Start, const DataRange& Range, FitPath& Path) {
  const CurveModel* M = W.Catalogue.Module(W.CurrentModel);
  const int Lo = M->ParamLow();
  const int Hi = M->ParamHigh();
  // Every evaluation is one call of the module for all standards, with ln x taken once per fit.
  const TModelBlockFunc Model = [M, &Points](const TVector& P, double* Values, double* Jacobian,
                                             long double* Extended, long double* ExtendedJacobian) {
    M->Evaluate(P, Points, EvaluationBlock{Values, Jacobian, Extended, ExtendedJacobian});
  };
  LmderSettings Limited = Settings;
  Limited.MaxEvaluations = std::min(Settings.MaxEvaluations, Evaluations);
  RunResult Run;
  Run.B = Start;
  const LmderOutcome Outcome = LmderFit(Model, W.StdY, Wt, W.StdCount, Lo, Hi, Run.B, Limited);
  Run.Info = Outcome.Info;
  Run.Rss = Outcome.Rss;
  Path.LmderInfo = Outcome.Info;
  Path.Evaluations += Outcome.Nfev + Outcome.Njev;
  if (LmderConverged(Run.Info)) Run.Degenerate = Degeneracy(W, Range, Run.B);
  return Run;
}

// Further starts for a curve with asymptotes, a slope and a centre (4PL, 5PL, Hill) around the prefit
// Start: its asymptotes set wider apart, then a grid of slopes and centres over the doses. None for the
// other models.
std::vector<TVector> FurtherStarts(const Workspace& W, const DataRange& R, const TVector& Start) {
  std::vector<TVector> Starts;
  const int Model = W.CurrentModel;
  const bool Logistic = Model == Logistic4Model || Model == Logistic5Model;
  if (!(Logistic || Model == HillModel) || !(R.LowDose < Inf && R.HighDose > R.LowDose)) return Starts;
  const double Span = R.HighResponse - R.LowResponse;
  if (!(Span > 0)) return Starts;
  // The prefit's orientation: does the curve rise from its zero-dose end?
  const bool Rising = Logistic ? (Start[0] < Start[3]) == (Start[1] > 0) : Start[2] > 0;
  const double LnLow = std::log(R.LowDose);
  const double LnHigh = std::log(R.HighDose);
  const auto Curve = [&](double Margin, double Slope, double Centre) {
    TVector B = Start;
    const double Low = R.LowResponse - Margin * Span;
    const double High = R.HighResponse + Margin * Span;
    if (Logistic) {
      // Zero-dose end A, far end D, positive slope.
      B[0] = Rising ? Low : High;
      B[3] = Rising ? High : Low;
      B[1] = Slope;
      B[2] = Centre;
    } else {
      B[0] = High;
      B[1] = Centre;
      B[2] = Rising ? Slope : -Slope;
    }
    return B;
  };
  const double Centre = std::exp(0.5 * (LnLow + LnHigh));
  for (const double Margin : {0.5, 2.0}) Starts.push_back(Curve(Margin, 1.0, Centre));
  for (const double Slope : {0.5, 1.0, 2.0}) {
    for (const double Where : {0.2, 0.5, 0.8}) {
      Starts.push_back(Curve(0.05, Slope, std::exp(LnLow + Where * (LnHigh - LnLow))));
    }
  }
  return Starts;
}

// The model as the precise engine's messages name it.
std::string CurveName(int Model) {
  switch (Model) {
    case Logistic4Model: return "4PL";
    case Logistic5Model: return "5PL";
    case HillModel: return "Hill";
    case LogisticModel: return "logistic";
    case RisingExpModel: return "exponential";
    default: return "nonlinear";
  }
}

bool ReportFailure(MessageSink& Messages, const std::string& Text) {
  CheckArithmetic();
  Messages.ShowInfo("Info", Text);
  ClearArithmeticFlags();
  return false;
}

// The precise engine: lmder from the prefit; failing that, from the window engine's result; failing that,
// from further starts, the best converged one. A fit is a converged lmder point that is no degenerate
// curve; otherwise the plate fails with the reason.
bool PreciseFit(Workspace& W, MessageSink& Messages, WeightRule Weights, const LmderSettings& Settings,
                const TVector& Bmin, const TVector& Bmax, FitPath& Path) {
  Path.Route = "lmder";
  const int Parameters = W.Catalogue.ModelParamHigh() - W.Catalogue.ModelParamLow() + 1;
  if (W.StdCount < Parameters) {
    return ReportFailure(Messages, std::to_string(W.StdCount) + " standards cannot determine the " +
                                       std::to_string(Parameters) + " parameters of the curve");
  }
  // The prefit alone: the window's initial estimates.
  const int PrefitCode = W.Catalogue.FitCurve(W.StdX, W.StdY, W.StdCount, 0, WindowTol, W.FitParams, Bmin, Bmax);
  if (PrefitCode != 0) return ReportNotConverged(Messages);
  // The prefit may have reordered the standards: weights follow the responses as they now stand.
  const TVector Wt = Weights == WeightRule::None ? TVector() : ResponseWeights(W, Weights);
  const TVector Start = W.FitParams;
  const DoseSet Points(W.StdX, W.StdCount);
  const DataRange Range = RangeOf(W);
  const auto Run = [&](int Evaluations, const TVector& From) {
    return LmderRun(W, Points, Wt, Settings, Evaluations, From, Range, Path);
  };
  RunResult Best = Run(RunEvaluations, Start);
  if (Best.Accepted()) {
    W.FitParams = Best.B;
    return true;
  }
  // The lowest sum of squares any run reached, converged or not.
  RunResult Lowest = Best;
  const auto Keep = [&](RunResult&& R) {
    if (std::isfinite(R.Rss) && (!std::isfinite(Lowest.Rss) || R.Rss < Lowest.Rss)) Lowest = R;
    const bool Better = R.Accepted() && (!Best.Accepted() || R.Rss < Best.Rss);
    if (Better) Best = std::move(R);
  };

  // The window engine is only a start here: a fault of its own ends neither the plate nor the search.
  Path.Route = "window+lmder";
  bool WindowFaulted = false;
  try {
    Path.WindowCode = WindowFit(W, Weights, Bmin, Bmax, StartIterations);
  } catch (const ArithmeticFault&) {
    ClearArithmeticFlags();
    Path.WindowCode = WindowFaultCode;
    WindowFaulted = true;
  }
  const TVector WindowResult = W.FitParams;
  W.FitParams = Start;
  if (!WindowFaulted) {
    Keep(Run(RunEvaluations, WindowResult));
    if (Best.Accepted()) {
      W.FitParams = Best.B;
      return true;
    }
  }

  int Budget = StartsBudget;
  for (const TVector& From : FurtherStarts(W, Range, Start)) {
    if (Budget <= 0) break;
    const int Before = Path.Evaluations;
    Keep(Run(std::min(StartEvaluations, Budget), From));
    Budget -= Path.Evaluations - Before;
  }
  if (Best.Accepted()) {
    Path.Route = "starts+lmder";
    Path.LmderInfo = Best.Info;
    W.FitParams = Best.B;
    return true;
  }

  // Why not: the lowest point reached, when it is a degenerate curve, names it.
  const std::string Model = CurveName(W.CurrentModel);
  if (std::isfinite(Lowest.Rss)) {
    const std::string Why = Degeneracy(W, Range, Lowest.B);
    if (!Why.empty()) {
      return ReportFailure(Messages, "the data do not determine a " + Model +
                                         " curve: the least squares run to a degenerate curve (" + Why + ")");
    }
  }
  return ReportFailure(Messages, "lmder did not converge to a " + Model + " curve (info " + std::to_string(Lowest.Info) +
                                     ") from the initial estimates, the window's result or further starts");
}

// The dispatch behind RunFit and RunFitWith, with the flags as the caller left them.
bool FitStandards(Workspace& W, const PanelInputs& Inputs, MessageSink& Messages, FitEngine Engine,
                  WeightRule Weights, FitPath& Path, const LmderSettings& Settings) {
  Path = FitPath{};
  const bool Weighted = Weights != WeightRule::None;
  if (W.CurrentModel == SplineModel || W.CurrentModel == LogitLogModel) {
    Path.Route = W.CurrentModel == SplineModel ? "spline" : "logit-log";
    if (Weighted) {
      Messages.ShowError(Tr("Fit", WeightsRefusedMessage));
      return false;
    }
    return W.CurrentModel == SplineModel ? BuildSpline(W) : FitLogitLog(W, Messages);
  }
  if (RefusesTinyDoses(W, Messages)) return false;
  if (Weighted && !WeightsFinite(W, Weights)) {
    Messages.ShowError(Tr("Fit", ZeroResponseWeightMessage));
    return false;
  }

  TVector Bmin, Bmax;
  SetUpCatalogue(W, Inputs, Bmin, Bmax);
  const int Model = W.CurrentModel;
  if (!IsNonlinearCatalogueModel(Model)) {
    Path.Route = "linear";
    int Code = 0;
    if (!Weighted) {
      Code = W.Catalogue.FitCurve(W.StdX, W.StdY, W.StdCount, WindowMaxIter, WindowTol, W.FitParams, Bmin, Bmax);
    } else if (Model == LineModel) {
      Code = FitLineWeighted(W.StdX, W.StdY, ResponseWeights(W, Weights), W.StdCount, W.FitParams);
    } else if (Model == PolynomialModel) {
      Code = FitPolynomialWeighted(W.StdX, W.StdY, ResponseWeights(W, Weights), W.StdCount,
                                   W.Catalogue.ModelParamHigh(), W.FitParams);
    } else {
      Code = -1;  // outside the catalogue: nothing to weight
    }
    Path.WindowCode = Code;
    return FitCodeAccepted(Model, Code) ? true : ReportNotConverged(Messages);
  }

  if (Engine == FitEngine::Precise) return PreciseFit(W, Messages, Weights, Settings, Bmin, Bmax, Path);

  Path.Route = "window";
  int Code = 0;
  if (!Weighted) {
    Code = W.Catalogue.FitCurve(W.StdX, W.StdY, W.StdCount, WindowMaxIter, WindowTol, W.FitParams, Bmin, Bmax);
  } else {
    Code = W.Catalogue.FitCurve(W.StdX, W.StdY, W.StdCount, 0, WindowTol, W.FitParams, Bmin, Bmax);
    if (Code == 0) Code = WindowFit(W, Weights, Bmin, Bmax);
  }
  Path.WindowCode = Code;
  return FitCodeAccepted(Model, Code) ? true : ReportNotConverged(Messages);
}

}  // namespace

std::string DegenerateCurve(const Workspace& W, const TVector& B) { return Degeneracy(W, RangeOf(W), B); }

double WeightOf(WeightRule Rule, double Y) {
  const double A = std::fabs(Y);
  switch (Rule) {
    case WeightRule::InverseY:
      // Below the smallest normal number 1/|y| could overflow.
      return A >= std::numeric_limits<double>::min() && std::isfinite(A) ? 1 / A : NaN;
    case WeightRule::InverseY2: return A > 1E-150 && A < 1E150 ? 1 / (A * A) : NaN;
    default: return 1;
  }
}

// Molar doses (1E-10 .. 1E-7) would otherwise be fitted as blanks, giving a nearly flat curve without any
// warning.
bool RefusesTinyDoses(const Workspace& W, MessageSink& Messages) {
  if (W.CurrentModel != Logistic4Model && W.CurrentModel != Logistic5Model) return false;
  for (int i = 1; i <= W.StdCount; ++i) {
    if (W.StdX[i] != 0 && std::fabs(W.StdX[i]) < ZeroDoseBelow) {
      Messages.ShowError(Tr("Fit", TinyDoseMessage));
      return true;
    }
  }
  return false;
}

bool RunFit(Workspace& W, const PanelInputs& Inputs, MessageSink& Messages) {
  FitPath Path;
  return FitStandards(W, Inputs, Messages, FitEngine::Window, WeightRule::None, Path, LmderSettings{});
}

bool RunFitWith(Workspace& W, const PanelInputs& Inputs, MessageSink& Messages, FitEngine Engine,
                WeightRule Weights, FitPath& Path) {
  return RunFitWith(W, Inputs, Messages, Engine, Weights, Path, LmderSettings{});
}

bool RunFitWith(Workspace& W, const PanelInputs& Inputs, MessageSink& Messages, FitEngine Engine,
                WeightRule Weights, FitPath& Path, const LmderSettings& Settings) {
  ArithmeticScope Scope;
  return FitStandards(W, Inputs, Messages, Engine, Weights, Path, Settings);
}

}  // namespace quorvel
