// curvemodel: what one module of the catalogue offers. Each module (line, polynomial, risingexp, hill,
// logistic, logistic4, logistic5) implements this interface and keeps its own options as members.
#pragma once

#include "models/review.h"
#include "numeric/matrices.h"

namespace quorvel {

// What a prefit may read besides the data: the fit-button settings and the reviewer (may be null).
struct PrefitContext {
  const FitSettings& Settings;
  ParamReviewer* Reviewer;
};

class CurveModel {
 public:
  virtual ~CurveModel() = default;
  // Takes over the options the model reads (ModelOptions elements 0 and 1); default: none.
  virtual void SetOptions(const TVector& /*Options*/) {}
  virtual int ParamLow() const = 0;
  virtual int ParamHigh() const = 0;
  virtual double Value(const TVector& B, double X) const = 0;
  // dY/dB[j] into D for the fitted range; Y is the model value at X from the driver's cache.
  // Linear models have no gradient (never called for them).
  virtual void Gradient(const TVector& /*B*/, TVector& /*D*/, double /*X*/, double /*Y*/) const {}
  // The value at X, with the gradient written into D in the same pass: what Value and then Gradient with
  // that value give, up to rounding where a module shares its intermediate terms. For the engines whose
  // inner loop needs both at every point. Extended: the value is computed in extended precision (a
  // residual formed from it then loses no digits), at the price of slower functions; the gradient stays
  // double. Modules without such a value return the double one.
  virtual long double ValueAndGradient(const TVector& B, TVector& D, double X, bool Extended = false) const {
    static_cast<void>(Extended);
    const double Y = Value(B, X);
    Gradient(B, D, X, Y);
    return Y;
  }
  // Initial estimates (or, for the linear models, the complete fit) into B; the linear engine's code.
  // X and Y are the caller's standards (the logistic prefit sorts them in place).
  virtual int Prefit(const PrefitContext& Context, TVector& X, TVector& Y, int N, TVector& B) = 0;
};

}  // namespace quorvel
