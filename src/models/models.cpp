/*
 * Owns one module per catalogue model and routes each operation to the active one. Until
 * ChooseModel runs, the active number is 0, the straight line. FitCurve first lets ModelPrefit
 * write estimates into B; nonlinear models then go on to Refine, which hands the module's value
 * and gradient to FitNonlinear and improves the same B.
 */
#include "models/models.h"

#include "models/hill.h"
#include "models/line.h"
#include "models/logistic.h"
#include "models/logistic4.h"
#include "models/logistic5.h"
#include "models/modeltable.h"
#include "models/polynomial.h"
#include "models/risingexp.h"
#include "numeric/fpguard.h"
#include "regress/regress.h"

namespace quorvel {

ModelCatalogue::ModelCatalogue() {
  Modules.emplace(LineModel, std::make_unique<LineCurve>());
  Modules.emplace(PolynomialModel, std::make_unique<PolynomialCurve>());
  Modules.emplace(RisingExpModel, std::make_unique<RisingExpCurve>());
  Modules.emplace(HillModel, std::make_unique<HillCurve>());
  Modules.emplace(LogisticModel, std::make_unique<LogisticCurve>());
  Modules.emplace(Logistic4Model, std::make_unique<Logistic4Curve>());
  Modules.emplace(Logistic5Model, std::make_unique<Logistic5Curve>());
}

ModelCatalogue::~ModelCatalogue() = default;

CurveModel* ModelCatalogue::Module(int Model) const {
  // The map keeps ownership, so the returned pointer is valid only while the catalogue lives.
  const auto Found = Modules.find(Model);
  return Found == Modules.end() ? nullptr : Found->second.get();
}

void ModelCatalogue::ChooseModel(int Model, const TVector& Options) {
  Active = Model;
  // Active is set even for an unknown number, so the previous model does not stay in use by
  // accident. Options are stored in the module itself and persist when another model is chosen.
  if (CurveModel* M = Module(Model)) M->SetOptions(Options);
}

int ModelCatalogue::ModelParamLow() const {
  const CurveModel* M = Module(Active);
  return M ? M->ParamLow() : 0;
}

int ModelCatalogue::ModelParamHigh() const {
  const CurveModel* M = Module(Active);
  // With the lower bound 0 this gives the empty range 0..-1, so a loop over the parameters does
  // not run.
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
  // Floating-point faults can still be pending after the prefit; checking here raises them before
  // its code is returned or the estimates are refined.
  CheckArithmetic();
  // The linear models are complete after their prefit.
  if (Module(Active) == nullptr || !IsNonlinearCatalogueModel(Active) || MaxIter <= 0 || Code != 0) return Code;
  return Refine(X, Y, N, MaxIter, Tol, B, Bmin, Bmax);
}

int ModelCatalogue::Refine(const TVector& X, const TVector& Y, int N, int MaxIter, double Tol, TVector& B,
                           const TVector& Bmin, const TVector& Bmax) const {
  const CurveModel* M = Module(Active);
  if (M == nullptr) return -1;
  // The driver calls these once per standard and evaluation: straight to the module, no lookup.
  const auto Value = [M](const TVector& P, double Xk) { return M->Value(P, Xk); };
  const auto Gradient = [M](const TVector& P, TVector& D, double Xk, double Yk) { M->Gradient(P, D, Xk, Yk); };
  // The range follows the module's current options: the logistic without constant term and
  // exponent is fitted over B[1]..B[3] only.
  return FitNonlinear(Value, Gradient, X, Y, N, M->ParamLow(), M->ParamHigh(), MaxIter, Tol, B, Bmin, Bmax);
}

}  // namespace quorvel
