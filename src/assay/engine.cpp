#include "assay/engine.h"

#include <cmath>
#include <limits>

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
  Messages.ShowInfo("Info", NotConvergedMessage);
  ClearArithmeticFlags();
  return false;
}

// The window's minimizer on the sqrt(w)-scaled problem: abscissas 1..N stand for the standards, so the
// value callback knows which weight and dose belong to the point it is asked for.
int WeightedWindowFit(const ModelCatalogue& Catalogue, const TVector& X, const TVector& Y, const TVector& Wt, int N,
                      TVector& B, const TVector& Bmin, const TVector& Bmax) {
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
  return FitNonlinear(Value, Gradient, Index, Scaled, N, Lo, Hi, WindowMaxIter, WindowTol, B, Bmin, Bmax);
}

// The window engine from the estimates in W.FitParams; its code.
int WindowFit(Workspace& W, WeightRule Weights, const TVector& Bmin, const TVector& Bmax) {
  if (Weights == WeightRule::None)
    return W.Catalogue.Refine(W.StdX, W.StdY, W.StdCount, WindowMaxIter, WindowTol, W.FitParams, Bmin, Bmax);
  return WeightedWindowFit(W.Catalogue, W.StdX, W.StdY, ResponseWeights(W, Weights), W.StdCount, W.FitParams, Bmin,
                           Bmax);
}

bool InsideBounds(const TVector& B, int Lo, int Hi, const TVector& Bmin, const TVector& Bmax) {
  for (int i = Lo; i <= Hi; ++i) {
    if (!(B[i] >= Bmin[i] && B[i] <= Bmax[i])) return false;
  }
  return true;
}

// One lmder run from B; true when it converged inside the bounds (B then holds its point). Every
// evaluation is one call of the module for all standards, with ln x taken once per fit from Points.
bool LmderRun(const Workspace& W, const DoseSet& Points, const TVector& Wt, const LmderSettings& Settings,
              TVector& B, const TVector& Bmin, const TVector& Bmax, FitPath& Path) {
  const CurveModel* M = W.Catalogue.Module(W.CurrentModel);
  const int Lo = M->ParamLow();
  const int Hi = M->ParamHigh();
  const TModelBlockFunc Model = [M, &Points](const TVector& P, double* Values, double* Jacobian,
                                             long double* Extended) {
    M->Evaluate(P, Points, EvaluationBlock{Values, Jacobian, Extended});
  };
  TVector Trial = B;
  const LmderOutcome Outcome = LmderFit(Model, W.StdY, Wt, W.StdCount, Lo, Hi, Trial, Settings);
  Path.LmderInfo = Outcome.Info;
  Path.Evaluations += Outcome.Nfev + Outcome.Njev;
  if (!LmderConverged(Outcome.Info) || !InsideBounds(Trial, Lo, Hi, Bmin, Bmax)) return false;
  B = Trial;
  return true;
}

bool PreciseFit(Workspace& W, MessageSink& Messages, WeightRule Weights, const LmderSettings& Settings,
                const TVector& Bmin, const TVector& Bmax, FitPath& Path) {
  Path.Route = "lmder";
  // The prefit alone: the window's initial estimates.
  const int PrefitCode = W.Catalogue.FitCurve(W.StdX, W.StdY, W.StdCount, 0, WindowTol, W.FitParams, Bmin, Bmax);
  if (PrefitCode != 0) return ReportNotConverged(Messages);
  // The prefit may have reordered the standards: weights follow the responses as they now stand.
  const TVector Wt = Weights == WeightRule::None ? TVector() : ResponseWeights(W, Weights);
  const TVector Start = W.FitParams;
  const DoseSet Points(W.StdX, W.StdCount);
  if (LmderRun(W, Points, Wt, Settings, W.FitParams, Bmin, Bmax, Path)) return true;

  Path.Route = "window+lmder";
  W.FitParams = Start;
  Path.WindowCode = WindowFit(W, Weights, Bmin, Bmax);
  const bool WindowOk = FitCodeAccepted(W.CurrentModel, Path.WindowCode);
  if (LmderRun(W, Points, Wt, Settings, W.FitParams, Bmin, Bmax, Path)) return true;
  return WindowOk ? true : ReportNotConverged(Messages);
}

// The dispatch behind RunFit and RunFitWith, with the flags as the caller left them.
bool FitStandards(Workspace& W, const PanelInputs& Inputs, MessageSink& Messages, FitEngine Engine,
                  WeightRule Weights, FitPath& Path, const LmderSettings& Settings) {
  Path = FitPath{};
  const bool Weighted = Weights != WeightRule::None;
  if (W.CurrentModel == SplineModel || W.CurrentModel == LogitLogModel) {
    Path.Route = W.CurrentModel == SplineModel ? "spline" : "logit-log";
    if (Weighted) {
      Messages.ShowError(WeightsRefusedMessage);
      return false;
    }
    return W.CurrentModel == SplineModel ? BuildSpline(W) : FitLogitLog(W, Messages);
  }
  if (RefusesTinyDoses(W, Messages)) return false;
  if (Weighted && !WeightsFinite(W, Weights)) {
    Messages.ShowError(ZeroResponseWeightMessage);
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
      Messages.ShowError(TinyDoseMessage);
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
