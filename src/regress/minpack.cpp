#include "regress/minpack.h"

#include <cminpack-1/cminpack.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <vector>

#include "numeric/fpguard.h"

namespace quorvel {

namespace {

// A Gauss-Newton correction below this (relative, about four units in the last place) moves nothing: the
// point has converged to rounding.
constexpr double MoveLimit = 1E-15;

std::size_t Size(int N) { return static_cast<std::size_t>(N); }

// The model as the problem calls it: at B, Values and Jacobian (column-major, M x P) and, when it returns
// true, Extended with the values in extended precision. Precise: the refinement asks for them.
class ModelAdapter {
 public:
  virtual ~ModelAdapter() = default;
  virtual bool Evaluate(const TVector& B, double* Values, double* Jacobian, long double* Extended, bool Precise) = 0;
};

// A model of the whole block: extended values only when asked for.
class BlockAdapter final : public ModelAdapter {
 public:
  explicit BlockAdapter(const TModelBlockFunc& Model) : Model(Model) {}
  bool Evaluate(const TVector& B, double* Values, double* Jacobian, long double* Extended, bool Precise) override {
    Model(B, Values, Jacobian, Precise ? Extended : nullptr);
    return Precise;
  }

 private:
  const TModelBlockFunc& Model;
};

// A model point by point: its value is extended in every evaluation (the fast model's as it returns it),
// so every residual is formed in that precision and rounded once.
class PointAdapter final : public ModelAdapter {
 public:
  PointAdapter(const TModelValueGradientFunc& Model, const TModelValueGradientFunc& ExtendedModel, const TVector& X,
               int N, int Lb, int Ub)
      : Model(Model), ExtendedModel(ExtendedModel), X(X), N(N), Lb(Lb), Ub(Ub), D(static_cast<std::size_t>(Ub) + 1) {}
  bool Evaluate(const TVector& B, double* Values, double* Jacobian, long double* Extended, bool Precise) override {
    const TModelValueGradientFunc& F = Precise && ExtendedModel ? ExtendedModel : Model;
    const std::size_t Rows = static_cast<std::size_t>(N);
    for (std::size_t i = 0; i < Rows; ++i) {
      const long double f = F(B, D, X[i + 1]);
      Values[i] = static_cast<double>(f);
      Extended[i] = f;
      for (int j = Lb; j <= Ub; ++j) Jacobian[i + static_cast<std::size_t>(j - Lb) * Rows] = D[static_cast<std::size_t>(j)];
    }
    return true;
  }

 private:
  const TModelValueGradientFunc& Model;
  const TModelValueGradientFunc& ExtendedModel;
  const TVector& X;
  int N, Lb, Ub;
  TVector D;
};

// One evaluation: its point, the model's values and the Jacobian rows scaled by sqrt(w).
struct Evaluation {
  std::vector<double> At;
  std::vector<double> Values;
  std::vector<double> Jacobian;  // column-major, M x P
  bool Valid = false;

  bool IsAt(const double* Params) const {
    return Valid && std::memcmp(At.data(), Params, sizeof(double) * At.size()) == 0;
  }
};

// What lmder's callback needs; every buffer is sized once before the run.
struct LmderProblem {
  LmderProblem(ModelAdapter& Model, const TVector& Y, const TVector& W, int M, int Lb, int P,
               const TVector& B)
      : Model(Model), Y(Y), M(M), Lb(Lb), P(P), B(B) {
    if (!W.empty()) {
      Scale.resize(Size(M));
      for (int i = 0; i < M; ++i) Scale[Size(i)] = std::sqrt(W[Size(i) + 1]);
    }
    Extended.resize(Size(M));
    for (Evaluation& E : Slots) {
      E.At.resize(Size(P));
      E.Values.resize(Size(M));
      E.Jacobian.resize(Size(M) * Size(P));
    }
  }

  ModelAdapter& Model;
  const TVector& Y;
  std::vector<double> Scale;  // sqrt(w_i) for point i + 1; empty: all 1
  int M;
  int Lb;
  int P;
  TVector B;
  // Two evaluations: lmder takes the Jacobian of the point it just evaluated and then evaluates trial
  // points, any of which may be rejected; the slot whose Jacobian it took last (Held) is kept, so its
  // final point, which is one of the two, never needs evaluating again.
  Evaluation Slots[2];
  int Last = -1;
  int Held = -1;
  bool StartEvaluated = false;  // the first evaluation (the start) was finite
  std::vector<long double> Extended;
  // The weighted sum of squares of the last extended evaluation and a bound on its own rounding error.
  long double ExtendedRss = 0;
  long double RssRounding = 0;
  // An exception other than an arithmetic fault thrown by the model: rethrown once lmder has returned,
  // since it must not unwind through the C library.
  std::exception_ptr Pending;

  // The evaluation at Params, or null.
  const Evaluation* At(const double* Params) const {
    if (Last >= 0 && Slots[Last].IsAt(Params)) return &Slots[Last];
    if (Held >= 0 && Slots[Held].IsAt(Params)) return &Slots[Held];
    return nullptr;
  }

  // Residuals and Jacobian at Params (residuals from extended-precision values when Precise); false on a
  // non-finite value or an arithmetic fault.
  bool Evaluate(const double* Params, double* Fvec, bool Precise) {
    Last = Held == 0 ? 1 : 0;
    Evaluation& E = Slots[Last];
    E.Valid = false;
    std::memcpy(E.At.data(), Params, sizeof(double) * Size(P));
    for (int j = 0; j < P; ++j) B[Size(Lb + j)] = Params[j];
    // Flags left by lmder's own arithmetic (an underflow, say) belong to no evaluation.
    if (ArithmeticFaultRaised()) ClearArithmeticFlags();
    const bool Long = Model.Evaluate(B, E.Values.data(), E.Jacobian.data(), Extended.data(), Precise);
    const bool Weighted = !Scale.empty();
    if (Long) {
      long double Sum = 0;
      long double Slack = 0;
      for (int i = 0; i < M; ++i) {
        const double s = Weighted ? Scale[Size(i)] : 1.0;
        const long double f = Extended[Size(i)];
        const long double Exact = s * (f - Y[Size(i) + 1]);
        const double r = static_cast<double>(Exact);
        if (!std::isfinite(r)) return false;
        Fvec[i] = r;
        if (Precise) {
          Sum += Exact * Exact;
          Slack += std::fabs(Exact) * s * (std::fabs(f) + std::fabs(Y[Size(i) + 1]));
        }
      }
      // Each value within a few units in the last place of extended precision; the sum's own rounding.
      constexpr long double Eps = std::numeric_limits<long double>::epsilon();
      ExtendedRss = Sum;
      RssRounding = 32 * Eps * Slack + M * Eps * Sum;
    } else if (Weighted) {
      for (int i = 0; i < M; ++i) {
        const double r = Scale[Size(i)] * (E.Values[Size(i)] - Y[Size(i) + 1]);
        if (!std::isfinite(r)) return false;
        Fvec[i] = r;
      }
    } else {
      for (int i = 0; i < M; ++i) {
        const double r = E.Values[Size(i)] - Y[Size(i) + 1];
        if (!std::isfinite(r)) return false;
        Fvec[i] = r;
      }
    }
    double* J = E.Jacobian.data();
    bool Finite = true;
    for (int j = 0; j < P; ++j) {
      double* Column = J + Size(j) * Size(M);
      if (Weighted) {
        for (int i = 0; i < M; ++i) Column[i] *= Scale[Size(i)];
      }
      for (int i = 0; i < M; ++i) Finite = Finite && std::isfinite(Column[i]);
    }
    if (!Finite || ArithmeticFaultRaised()) return false;
    E.Valid = true;
    return true;
  }
};

int Answer(LmderProblem& Problem, int M, int P, const double* Params, double* Fvec, double* Fjac, int Ldfjac,
           int Iflag) {
  if (Iflag == 0) return 0;
  if (Iflag == 1) {
    const bool First = Problem.Last < 0;
    const bool Ok = Problem.Evaluate(Params, Fvec, false);
    if (First) Problem.StartEvaluated = Ok;
    return Ok ? 0 : -1;
  }
  // lmder asks for the Jacobian right after evaluating the same point; fvec must stay as it is.
  const Evaluation* E = Problem.At(Params);
  if (E == nullptr) {
    std::vector<double> Scratch(Size(M));  // not reached by lmder's own sequence
    if (!Problem.Evaluate(Params, Scratch.data(), false)) return -1;
    E = &Problem.Slots[Problem.Last];
  }
  Problem.Held = static_cast<int>(E - Problem.Slots);
  for (int j = 0; j < P; ++j) {
    std::memcpy(Fjac + Size(j) * Size(Ldfjac), E->Jacobian.data() + Size(j) * Size(M), sizeof(double) * Size(M));
  }
  return 0;
}

int Callback(void* Data, int M, int P, const double* Params, double* Fvec, double* Fjac, int Ldfjac, int Iflag) {
  auto& Problem = *static_cast<LmderProblem*>(Data);
  try {
    return Answer(Problem, M, P, Params, Fvec, Fjac, Ldfjac, Iflag);
  } catch (const ArithmeticFault&) {
    return -1;
  } catch (...) {
    Problem.Pending = std::current_exception();
    return -1;
  }
}

// lmder's work arrays, sized once and reused by every run of one fit.
struct LmderBuffers {
  LmderBuffers(int N, int P)
      : M(N),
        Fvec(Size(N)),
        Fjac(Size(N) * Size(P)),
        Diag(Size(P)),
        Qtf(Size(P)),
        Wa1(Size(P)),
        Wa2(Size(P)),
        Wa3(Size(P)),
        Wa4(Size(N)),
        Ipvt(Size(P)) {}

  // One lmder run from x (updated in place); its info, -1 for a stop on a non-finite value.
  // Mode 1: lmder's own variable scaling; Factor bounds the first step.
  int Run(LmderProblem& Problem, std::vector<double>& x, double Ftol, double Xtol, double Gtol, int MaxEvaluations,
          double Factor, int& Nfev, int& Njev) {
    Nfev = 0;
    Njev = 0;
    const int P = static_cast<int>(x.size());
    const int Info = lmder(Callback, &Problem, M, P, x.data(), Fvec.data(), Fjac.data(), M, Ftol, Xtol, Gtol,
                           MaxEvaluations, Diag.data(), 1, Factor, 0, &Nfev, &Njev, Ipvt.data(), Qtf.data(),
                           Wa1.data(), Wa2.data(), Wa3.data(), Wa4.data());
    return Info < 0 ? -1 : Info;
  }

  // The sum of squares of the residuals in Fvec (those at x), NaN when x or a residual is not finite.
  long double FiniteRss(const std::vector<double>& x) const {
    for (const double v : x) {
      if (!std::isfinite(v)) return NAN;
    }
    long double Rss = 0;
    for (const double r : Fvec) Rss += static_cast<long double>(r) * r;
    return std::isfinite(Rss) ? Rss : NAN;
  }

  int M;
  std::vector<double> Fvec, Fjac, Diag, Qtf, Wa1, Wa2, Wa3, Wa4;
  std::vector<int> Ipvt;
};

// Near the optimum the sum of squares is flat to double rounding, so lmder ends (on ftol, or finding
// no reduction it can resolve) up to a few digits short of the point where J^T r vanishes. A Gauss-Newton
// correction needs no resolvable reduction: it solves J d = r at lmder's converged point with MINPACK's
// own QR with column pivoting (qrfac) and its triangular solver (qrsolv, which drops the components of a
// singular R), the same factorization and solver lmder's steps use with the Levenberg-Marquardt parameter
// at zero. It refines lmder's result and is no minimizer of its own: at most a few such corrections from
// a point lmder already accepted as converged. The first comes from lmder's own last evaluation at that
// point (its Jacobian and double residuals: no evaluation when it is negligible), the later ones from
// residuals formed in extended precision; each is kept only when the point stays finite and its sum of
// squares has not grown above that of lmder's point by more than the rounding error of the two sums (a
// difference below it is noise, and rejecting on noise would stop the corrections at random). Returns the
// sum of squares kept (of the double residuals left in Work.Fvec, which belong to x).
long double Polish(LmderProblem& Problem, LmderBuffers& Work, std::vector<double>& x, long double Rss,
                   LmderOutcome& Outcome) {
  constexpr int Corrections = 8;
  const int M = Problem.M;
  const int P = Problem.P;
  // A fault in a refinement's evaluation ends the refinement only.
  const auto Evaluates = [&](const double* At) {
    try {
      return Problem.Evaluate(At, Work.Fvec.data(), true);
    } catch (const ArithmeticFault&) {
      return false;
    }
  };
  std::vector<double> Step(Size(P)), Trial(Size(P));
  // The Gauss-Newton correction from the Jacobian of E and the residuals at its point; true when it moves
  // some parameter by more than MoveLimit.
  const auto Correction = [&](const Evaluation& E, const std::vector<double>& Residuals) {
    double* R = Work.Fjac.data();
    std::memcpy(R, E.Jacobian.data(), sizeof(double) * E.Jacobian.size());
    qrfac(M, P, R, M, 1, Work.Ipvt.data(), P, Work.Wa1.data(), Work.Wa2.data(), Work.Wa3.data());
    // Q^T r from the Householder vectors below the diagonal, then R's diagonal in place, as lmder does.
    std::vector<double>& Qtr = Work.Wa4;
    Qtr = Residuals;
    for (int j = 0; j < P; ++j) {
      const double Pivot = R[j + j * M];
      if (Pivot != 0) {
        double Sum = 0;
        for (int i = j; i < M; ++i) Sum += R[i + j * M] * Qtr[Size(i)];
        const double T = -Sum / Pivot;
        for (int i = j; i < M; ++i) Qtr[Size(i)] += R[i + j * M] * T;
      }
      R[j + j * M] = Work.Wa1[Size(j)];
    }
    std::fill(Work.Diag.begin(), Work.Diag.end(), 0.0);
    qrsolv(P, R, M, Work.Ipvt.data(), Work.Diag.data(), Qtr.data(), Step.data(), Work.Wa2.data(),
           Work.Wa3.data());
    bool Moves = false;
    for (int j = 0; j < P; ++j) {
      Trial[Size(j)] = x[Size(j)] - Step[Size(j)];
      Moves = Moves || std::fabs(Step[Size(j)]) > MoveLimit * std::fabs(x[Size(j)]);
    }
    return Moves;
  };

  // lmder's point is one it evaluated: when the correction from its Jacobian and residuals is negligible,
  // lmder's result stands and nothing is evaluated.
  const Evaluation* AtX = Problem.At(x.data());
  if (AtX != nullptr && !Correction(*AtX, Work.Fvec)) return Rss;
  ++Outcome.Nfev;
  if (!Evaluates(x.data())) return Rss;
  const long double Limit = Problem.ExtendedRss + 2 * Problem.RssRounding;
  std::vector<double> Residuals = Work.Fvec;
  for (int k = 0; k < Corrections; ++k) {
    if (!Correction(Problem.Slots[Problem.Last], Residuals)) break;
    ++Outcome.Nfev;
    ++Outcome.Njev;
    if (!Evaluates(Trial.data()) || !(Problem.ExtendedRss <= Limit)) break;
    x = Trial;
    Residuals = Work.Fvec;
  }
  Work.Fvec = Residuals;
  return Work.FiniteRss(x);
}

// The run behind both entries.
LmderOutcome Fit(ModelAdapter& Model, const TVector& Y, const TVector& W, int N, int Lb, int Ub, TVector& B,
                 const LmderSettings& Settings) {
  CheckArithmetic();
  LmderOutcome Outcome;
  const int P = Ub - Lb + 1;
  if (N < 1 || P < 1) return Outcome;  // info 0: improper input

  LmderProblem Problem(Model, Y, W, N, Lb, P, B);
  std::vector<double> x(B.begin() + Lb, B.begin() + Ub + 1);
  LmderBuffers Work(N, P);
  int Nfev = 0, Njev = 0;
  // Step bound factor 100: MINPACK's recommended default.
  Outcome.Info = Work.Run(Problem, x, Settings.Ftol, Settings.Xtol, Settings.Gtol, Settings.MaxEvaluations, 100.0,
                          Nfev, Njev);
  Outcome.Nfev = Nfev;
  Outcome.Njev = Njev;
  if (Problem.Pending) {
    ClearArithmeticFlags();
    std::rethrow_exception(Problem.Pending);
  }
  long double Rss = Outcome.Info == 0 || !Problem.StartEvaluated ? NAN : Work.FiniteRss(x);
  if (!std::isfinite(Rss)) {
    ClearArithmeticFlags();
    Outcome.Info = Outcome.Info == 0 ? 0 : -1;
    Outcome.Rss = NAN;
    return Outcome;
  }
  if (LmderConverged(Outcome.Info)) {
    try {
      Rss = Polish(Problem, Work, x, Rss, Outcome);
    } catch (...) {
      ClearArithmeticFlags();
      throw;
    }
  }
  ClearArithmeticFlags();
  Outcome.Rss = static_cast<double>(Rss);
  for (int j = 0; j < P; ++j) B[Size(Lb + j)] = x[Size(j)];
  return Outcome;
}

}  // namespace

LmderOutcome LmderFit(const TModelBlockFunc& Model, const TVector& Y, const TVector& W, int N, int Lb, int Ub,
                      TVector& B, const LmderSettings& Settings) {
  BlockAdapter Adapter(Model);
  return Fit(Adapter, Y, W, N, Lb, Ub, B, Settings);
}

LmderOutcome LmderFit(const TModelValueGradientFunc& Model, const TVector& X, const TVector& Y, const TVector& W,
                      int N, int Lb, int Ub, TVector& B, const LmderSettings& Settings,
                      const TModelValueGradientFunc& ExtendedModel) {
  PointAdapter Adapter(Model, ExtendedModel, X, N, Lb, Ub);
  return Fit(Adapter, Y, W, N, Lb, Ub, B, Settings);
}

}  // namespace quorvel
