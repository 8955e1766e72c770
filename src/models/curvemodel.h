// curvemodel: what one module of the catalogue offers. Each module (line, polynomial, risingexp, hill,
// logistic, logistic4, logistic5) implements this interface and keeps its own options as members.
#pragma once

#include <vector>

#include "models/review.h"
#include "numeric/matrices.h"

namespace quorvel {

// The doses of one fit and what every evaluation of a curve at them shares: ln x of each positive dose,
// computed once for the whole fit (in extended precision on the first extended evaluation), and a
// gradient row for the points a module evaluates one by one. Holds a reference to the caller's X[1..N]
// (which must outlive it and keep its values); not for sharing between threads.
class DoseSet {
 public:
  DoseSet(const TVector& X, int N);
  int Size() const { return N; }
  // The dose of point I = 0..N-1 (the caller's X[I + 1]).
  double Dose(int I) const { return X[static_cast<std::size_t>(I) + 1]; }
  // ln x of every point (NaN where x <= 0).
  const double* LnDoses() const;
  const long double* LnDosesExtended() const;
  // A gradient row indexed like the parameters (elements 0..High).
  TVector& Row(int High) const;

 private:
  const TVector& X;
  int N;
  mutable std::vector<double> Ln;
  mutable std::vector<long double> LnExtended;
  mutable TVector Scratch;
};

// ln(x / Centre) = ln x - ln Centre at the points of a set, from their ln x (Centre > 0); Extended: also
// in extended precision.
class LogRatio {
 public:
  LogRatio(const DoseSet& Points, double Centre, bool Extended);
  double operator()(int I) const { return Ln[I] - LnCentre; }
  long double Extended(int I) const { return LnExtended[I] - LnCentreExtended; }

 private:
  const double* Ln;
  double LnCentre;
  const long double* LnExtended = nullptr;
  long double LnCentreExtended = 0;
};

// The values and Jacobian of a curve at every point of a fit, where Evaluate writes them: Values[0..N-1],
// and df_i/dB[ParamLow() + j] at Jacobian[i + j * N] (column by column, as MINPACK keeps it). Extended,
// when not null, receives the values again in extended precision, and ExtendedJacobian (when not null
// too) the Jacobian, laid out the same (where a module has no extended gradient, the double one).
struct EvaluationBlock {
  double* Values;
  double* Jacobian;
  long double* Extended = nullptr;
  long double* ExtendedJacobian = nullptr;
};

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
  // Value and gradient at every point of Points into Out: what ValueAndGradient gives point by point, up
  // to rounding where a module reuses the points' ln x. The default calls ValueAndGradient per point; the
  // nonlinear modules evaluate the whole block without an indirect call per point.
  virtual void Evaluate(const TVector& B, const DoseSet& Points, const EvaluationBlock& Out) const;
  // Initial estimates (or, for the linear models, the complete fit) into B; the linear engine's code.
  // X and Y are the caller's standards (the logistic prefit sorts them in place).
  virtual int Prefit(const PrefitContext& Context, TVector& X, TVector& Y, int N, TVector& B) = 0;

 public:
  // For the modules' block evaluations: every point of Points through M's ValueAndGradient.
  template <class Curve>
  static void EvaluateEach(const Curve& M, const TVector& B, const DoseSet& Points, const EvaluationBlock& Out) {
    for (int i = 0; i < Points.Size(); ++i) EvaluatePoint(M, B, Points, i, Out);
  }
  // Point I of Points through M's ValueAndGradient into Out (a direct call when Curve is a final module).
  template <class Curve>
  static void EvaluatePoint(const Curve& M, const TVector& B, const DoseSet& Points, int I, const EvaluationBlock& Out) {
    const int Lo = M.ParamLow();
    const int Hi = M.ParamHigh();
    TVector& D = Points.Row(Hi);
    const double X = Points.Dose(I);
    if (Out.Extended != nullptr) Out.Extended[I] = M.ValueAndGradient(B, D, X, true);
    Out.Values[I] = static_cast<double>(M.ValueAndGradient(B, D, X, false));
    const std::size_t N = static_cast<std::size_t>(Points.Size());
    for (int j = Lo; j <= Hi; ++j) {
      const std::size_t At = static_cast<std::size_t>(I) + static_cast<std::size_t>(j - Lo) * N;
      Out.Jacobian[At] = D[static_cast<std::size_t>(j)];
      if (Out.Extended != nullptr && Out.ExtendedJacobian != nullptr) Out.ExtendedJacobian[At] = D[static_cast<std::size_t>(j)];
    }
  }
};

}  // namespace quorvel
