// Models: the model catalogue. Holds the active model and forwards every model operation to its module,
// so that callers never name a model module. Its models are the numbers of modeltable.h from LineModel to
// Logistic5Model; the spline and the logit-log line are the main window's own.
#pragma once

#include <map>
#include <memory>

#include "models/curvemodel.h"
#include "models/review.h"
#include "numeric/matrices.h"

namespace quorvel {

class ModelCatalogue {
 public:
  ModelCatalogue();
  ~ModelCatalogue();
  ModelCatalogue(const ModelCatalogue&) = delete;
  ModelCatalogue& operator=(const ModelCatalogue&) = delete;

  // The fit-button settings and the reviewer the prefits use (no reviewer: review requests change nothing).
  FitSettings Settings;
  ParamReviewer* Reviewer = nullptr;

  // Makes Model active and hands Options to its module (the polynomial, the rising exponential and the
  // logistic read them). A number outside
  // the catalogue makes every operation a no-op (ranges 0..-1, value 0, prefit code -1).
  void ChooseModel(int Model, const TVector& Options);
  int ActiveModel() const { return Active; }
  int ModelParamLow() const;
  int ModelParamHigh() const;
  double ModelValue(const TVector& B, double X) const;
  void ModelGradient(const TVector& B, TVector& D, double X, double Y) const;
  // The value at X with the gradient into D, computed together (0 and D untouched outside the catalogue).
  double ModelValueAndGradient(const TVector& B, TVector& D, double X) const;
  int ModelPrefit(TVector& X, TVector& Y, int N, TVector& B);

  // The complete fit: the prefit, then (nonlinear models, MaxIter > 0, prefit code 0) FitNonlinear over
  // ModelParamLow..ModelParamHigh within Bmin..Bmax. Returns the first nonzero code met, else 0.
  // An arithmetic fault in the prefit or the refinement leaves as ArithmeticFault.
  int FitCurve(TVector& X, TVector& Y, int N, int MaxIter, double Tol, TVector& B, const TVector& Bmin,
               const TVector& Bmax);
  // FitCurve's refinement alone: FitNonlinear of the active model from the estimates in B; its code
  // (-1 outside the catalogue, B untouched). Faults leave as ArithmeticFault.
  int Refine(const TVector& X, const TVector& Y, int N, int MaxIter, double Tol, TVector& B, const TVector& Bmin,
             const TVector& Bmax) const;

  // The module of a catalogue number, or null.
  CurveModel* Module(int Model) const;

 private:
  int Active = 0;
  std::map<int, std::unique_ptr<CurveModel>> Modules;
};

}  // namespace quorvel
