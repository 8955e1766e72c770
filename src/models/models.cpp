#include "models/models.h"

#include "models/Logis2.h"
#include "models/Logis3.h"
#include "models/fithill.h"
#include "models/fitiexpo.h"
#include "models/fitlin.h"
#include "models/fitlogis.h"
#include "models/fitpoly.h"
#include "numeric/fpguard.h"
#include "regress/regress.h"

namespace quorvel {

ModelCatalogue::ModelCatalogue() {
  Modules.emplace(0, std::make_unique<FitLin>());
  Modules.emplace(2, std::make_unique<FitPoly>());
  Modules.emplace(5, std::make_unique<FitIExpo>());
  Modules.emplace(10, std::make_unique<FitHill>());
  Modules.emplace(11, std::make_unique<FitLogis>());
  Modules.emplace(13, std::make_unique<Logis2>());
  Modules.emplace(14, std::make_unique<Logis3>());
}

ModelCatalogue::~ModelCatalogue() = default;

CurveModel* ModelCatalogue::Module(int Model) const {
  const auto Found = Modules.find(Model);
  return Found == Modules.end() ? nullptr : Found->second.get();
}

void ModelCatalogue::ChooseModel(int Model, const TVector& Options) {
  Active = Model;
  if (CurveModel* M = Module(Model)) M->SetOptions(Options);
}

int ModelCatalogue::ModelParamLow() const {
  const CurveModel* M = Module(Active);
  return M ? M->ParamLow() : 0;
}

int ModelCatalogue::ModelParamHigh() const {
  const CurveModel* M = Module(Active);
  return M ? M->ParamHigh() : -1;
}

double ModelCatalogue::ModelValue(const TVector& B, double X) const {
  const CurveModel* M = Module(Active);
  return M ? M->Value(B, X) : 0.0;
}

void ModelCatalogue::ModelGradient(const TVector& B, TVector& D, double X, double Y) const {
  if (const CurveModel* M = Module(Active)) M->Gradient(B, D, X, Y);
}

double ModelCatalogue::ModelValueAndGradient(const TVector& B, TVector& D, double X) const {
  const CurveModel* M = Module(Active);
  return M ? M->ValueAndGradient(B, D, X) : 0.0;
}

int ModelCatalogue::ModelPrefit(TVector& X, TVector& Y, int N, TVector& B) {
  CurveModel* M = Module(Active);
  return M ? M->Prefit(PrefitContext{Settings, Reviewer}, X, Y, N, B) : -1;
}

int ModelCatalogue::FitCurve(TVector& X, TVector& Y, int N, int MaxIter, double Tol, TVector& B, const TVector& Bmin,
                             const TVector& Bmax) {
  int Code = ModelPrefit(X, Y, N, B);
  CheckArithmetic();
  // The linear models (below 3) are complete after their prefit.
  const CurveModel* M = Module(Active);
  if (M == nullptr || Active < 3 || MaxIter <= 0 || Code != 0) return Code;
  // The driver calls these once per standard and evaluation: straight to the module, no lookup.
  const auto Value = [M](const TVector& P, double Xk) { return M->Value(P, Xk); };
  const auto Gradient = [M](const TVector& P, TVector& D, double Xk, double Yk) { M->Gradient(P, D, Xk, Yk); };
  return FitNonlinear(Value, Gradient, X, Y, N, M->ParamLow(), M->ParamHigh(), MaxIter, Tol, B, Bmin, Bmax);
}

}  // namespace quorvel
