#include "regress/minpack.h"

#include <cminpack-1/cminpack.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <vector>

#include "numeric/fpguard.h"

namespace quorvel {

namespace {


std::size_t Size(int N) { return static_cast<std::size_t>(N); }

// Whether all N values are finite: from their exponent bits, without a branch per value.
bool AllFinite(const double* V, int N) {
  constexpr std::uint64_t Exponent = 0x7ff0000000000000;
  std::uint64_t Bad = 0;
  for (int i = 0; i < N; ++i) {
    std::uint64_t Bits;
    std::memcpy(&Bits, V + i, sizeof Bits);
    Bad |= static_cast<std::uint64_t>((Bits & Exponent) == Exponent);
  }
  return Bad == 0;
}

// The model as the problem calls it: at B, Values and Jacobian (column-major, M x P) and, when it returns
// true, Extended and ExtendedJacobian with both in extended precision. Precise: the refinement asks for
// them.
class ModelAdapter {
 public:
  virtual ~ModelAdapter() = default;
  virtual bool Evaluate(const TVector& B, double* Values, double* Jacobian, long double* Extended,
                        long double* ExtendedJacobian, bool Precise) = 0;
};

// A model of the whole block: extended values only when asked for.
class BlockAdapter final : public ModelAdapter {
 public:
  explicit BlockAdapter(const TModelBlockFunc& Model) : Model(Model) {}
  bool Evaluate(const TVector& B, double* Values, double* Jacobian, long double* Extended,
                long double* ExtendedJacobian, bool Precise) override {
    Model(B, Values, Jacobian, Precise ? Extended : nullptr, Precise ? ExtendedJacobian : nullptr);
    return Precise;
  }

 private:
  const TModelBlockFunc& Model;
};

// A model point by point: its value is extended in every evaluation (the fast model's as it returns it),
// so every residual is formed in that precision and rounded once; its gradient is double.
class PointAdapter final : public ModelAdapter {
 public:
  PointAdapter(const TModelValueGradientFunc& Model, const TModelValueGradientFunc& ExtendedModel, const TVector& X,
               int N, int Lb, int Ub)
      : Model(Model), ExtendedModel(ExtendedModel), X(X), N(N), Lb(Lb), Ub(Ub), D(static_cast<std::size_t>(Ub) + 1) {}
  bool Evaluate(const TVector& B, double* Values, double* Jacobian, long double* Extended,
                long double* ExtendedJacobian, bool Precise) override {
    const TModelValueGradientFunc& F = Precise && ExtendedModel ? ExtendedModel : Model;
    const std::size_t Rows = static_cast<std::size_t>(N);
    for (std::size_t i = 0; i < Rows; ++i) {
      const long double f = F(B, D, X[i + 1]);
      Values[i] = static_cast<double>(f);
      if (Extended != nullptr) Extended[i] = f;
      for (int j = Lb; j <= Ub; ++j) {
        const std::size_t At = i + static_cast<std::size_t>(j - Lb) * Rows;
        Jacobian[At] = D[static_cast<std::size_t>(j)];
        if (Precise && ExtendedJacobian != nullptr) ExtendedJacobian[At] = D[static_cast<std::size_t>(j)];
      }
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
    ExtendedJacobian.resize(Size(M) * Size(P));
    Residuals.resize(Size(M));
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
  // The Jacobian of the last extended evaluation in extended precision, rows scaled by sqrt(w).
  std::vector<long double> ExtendedJacobian;
  // The residuals (weighted) of the last extended evaluation, unrounded.
  std::vector<long double> Residuals;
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

  // The Jacobian J (M x P) with its rows scaled by sqrt(w); whether it is finite.
  bool ScaledJacobianFinite(double* J) const {
    if (!Scale.empty()) {
      for (int j = 0; j < P; ++j) {
        double* Column = J + Size(j) * Size(M);
        for (int i = 0; i < M; ++i) Column[i] *= Scale[Size(i)];
      }
    }
    return AllFinite(J, M * P);
  }

  // The model's Jacobian alone at Params into J (M x P, rows scaled by sqrt(w)), Values its scratch; false
  // on a non-finite value or an arithmetic fault. No slot changes.
  bool JacobianAt(const double* Params, double* Values, double* J) {
    for (int j = 0; j < P; ++j) B[Size(Lb + j)] = Params[j];
    if (ArithmeticFaultRaised()) ClearArithmeticFlags();
    Model.Evaluate(B, Values, J, nullptr, nullptr, false);
    return ScaledJacobianFinite(J) && !ArithmeticFaultRaised();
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
    const bool Long =
        Model.Evaluate(B, E.Values.data(), E.Jacobian.data(), Extended.data(), ExtendedJacobian.data(), Precise);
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
          Residuals[Size(i)] = Exact;
          Sum += Exact * Exact;
          Slack += std::fabs(Exact) * s * (std::fabs(f) + std::fabs(Y[Size(i) + 1]));
        }
      }
      // Each value within a few units in the last place of extended precision; the sum's own rounding.
      constexpr long double Eps = std::numeric_limits<long double>::epsilon();
      ExtendedRss = Sum;
      RssRounding = 32 * Eps * Slack + M * Eps * Sum;
    } else {
      const double* F = E.Values.data();
      const double* Yd = Y.data() + 1;
      if (Weighted) {
        for (int i = 0; i < M; ++i) Fvec[i] = Scale[Size(i)] * (F[i] - Yd[i]);
      } else {
        for (int i = 0; i < M; ++i) Fvec[i] = F[i] - Yd[i];
      }
      if (!AllFinite(Fvec, M)) return false;
    }
    bool Finite = ScaledJacobianFinite(E.Jacobian.data());
    if (Long && Precise) {
      for (int j = 0; j < P; ++j) {
        long double* Column = ExtendedJacobian.data() + Size(j) * Size(M);
        if (Weighted) {
          for (int i = 0; i < M; ++i) Column[i] *= Scale[Size(i)];
        }
        for (int i = 0; i < M; ++i) Finite = Finite && std::isfinite(Column[i]);
      }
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

// Near the optimum the sum of squares is flat to double rounding, so lmder ends (on ftol or xtol, or
// finding no reduction it can resolve) some digits short of the point where the gradient J^T r
// vanishes: its parameters are settled to about the square root of the rounding, not to the rounding.
// The refinement finds that point from lmder's converged one without minimizing anything: Newton's
// method on the gradient, with residuals formed in extended precision. The gradient is summed in extended
// precision from the Jacobian and those residuals; the Hessian J^T J + S, S = sum r_i d2f_i, is taken
// once at lmder's point, S by differences of the Jacobian along each parameter (lmder's own
// Gauss-Newton matrix lacks it, and with it the steps converge quadratically instead of linearly at the
// rate S sets). The Hessian only sets how fast the steps converge; the point they converge to is where
// the extended gradient vanishes. Each step is kept only while the point stays finite and its sum of
// squares has not grown above lmder's by more than the rounding error of the two sums (a difference
// below it is noise); the steps end when one no longer changes the parameters in double. Returns the sum
// of squares kept (of the double residuals left in Work.Fvec, which belong to x).
class Refinement {
 public:
  Refinement(LmderProblem& Problem, LmderBuffers& Work, LmderOutcome& Outcome)
      : Problem(Problem), Work(Work), Outcome(Outcome), M(Problem.M), P(Problem.P),
        Gradient(Size(P)), Hessian(Size(P) * Size(P)), Factor(Size(P) * Size(P)), Scale(Size(P)),
        Trial(Size(P)), Scratch(Size(M)), Shifted(Size(M) * Size(P)) {}

  long double Run(std::vector<double>& x, long double Rss) {
    constexpr int Steps = 16;
    constexpr double NearlyConverged = 16 * std::numeric_limits<double>::epsilon();
    ++Outcome.Nfev;
    if (!Evaluates(x.data())) return Rss;
    const long double Limit = Problem.ExtendedRss + 2 * Problem.RssRounding;
    TakeGradient();
    // The Gauss-Newton matrix first: when its step changes nothing, neither would Newton's; when it is a few
    // units in the last place, its steps reach the rounding as soon as Newton's would, without the curvature's
    // evaluations (the next step is smaller by the rate the curvature sets).
    const Evaluation& E0 = Problem.Slots[Problem.Last];
    Jacobian0 = E0.Jacobian;
    Residuals0 = Work.Fvec;
    NormalMatrix(Jacobian0.data());
    if (!Factorise() || !Solve(x)) return Finish(x);
    if (StepSize > NearlyConverged) {
      Curvature(x);
      if (!Factorise()) {
        NormalMatrix(Jacobian0.data());
        if (!Factorise()) return Finish(x);
      }
    }
    // Steps that stop shrinking have reached the rounding of the gradient itself.
    double Previous = std::numeric_limits<double>::infinity();
    for (int k = 0; k < Steps; ++k) {
      if (!Solve(x) || !(StepSize < Previous)) break;
      Previous = StepSize;
      ++Outcome.Nfev;
      ++Outcome.Njev;
      Kept = Work.Fvec;
      if (!Evaluates(Trial.data()) || !(Problem.ExtendedRss <= Limit)) {
        Work.Fvec = Kept;
        break;
      }
      x = Trial;
      TakeGradient();
    }
    return Finish(x);
  }

 private:
  // An extended evaluation at At into Work.Fvec; a fault in it ends the refinement only.
  bool Evaluates(const double* At) {
    try {
      return Problem.Evaluate(At, Work.Fvec.data(), true);
    } catch (const ArithmeticFault&) {
      return false;
    }
  }

  long double Finish(const std::vector<double>& x) const { return Work.FiniteRss(x); }

  // J^T r at the point of the last extended evaluation, from its Jacobian and residuals in extended
  // precision (a double Jacobian's rounding would move the point where it vanishes by up to the
  // condition number's share of the residuals).
  void TakeGradient() {
    for (int j = 0; j < P; ++j) {
      const long double* Column = Problem.ExtendedJacobian.data() + Size(j) * Size(M);
      long double Sum = 0;
      for (int i = 0; i < M; ++i) Sum += Column[i] * Problem.Residuals[Size(i)];
      Gradient[Size(j)] = Sum;
    }
  }

  // Hessian := J^T J of the columns in J. In double: the Hessian only sets how fast the steps converge.
  void NormalMatrix(const double* J) {
    for (int j = 0; j < P; ++j) {
      for (int k = 0; k <= j; ++k) {
        const double* A = J + Size(j) * Size(M);
        const double* B = J + Size(k) * Size(M);
        double Sum = 0;
        for (int i = 0; i < M; ++i) Sum += A[i] * B[i];
        Hessian[Size(j) * Size(P) + Size(k)] = Hessian[Size(k) * Size(P) + Size(j)] = Sum;
      }
    }
  }

  // Hessian += S, S = sum r_i d2f_i at x: column j from the Jacobian one small step along parameter j
  // (the residuals those of x), then made symmetric. A column whose step cannot be evaluated stays out.
  void Curvature(const std::vector<double>& x) {
    std::vector<long double> S(Size(P) * Size(P), 0.0L);
    std::vector<double> At = x;
    for (int j = 0; j < P; ++j) {
      const double Xj = x[Size(j)];
      At[Size(j)] = Xj + 1.4901161193847656E-8 * (Xj != 0 ? std::fabs(Xj) : 1.0);
      const long double H = static_cast<long double>(At[Size(j)]) - Xj;
      ++Outcome.Nfev;
      ++Outcome.Njev;
      bool Ok = false;
      try {
        Ok = Problem.JacobianAt(At.data(), Scratch.data(), Shifted.data());
      } catch (const ArithmeticFault&) {
      }
      At[Size(j)] = Xj;
      if (!Ok) continue;
      const double* J = Shifted.data();
      for (int k = 0; k < P; ++k) {
        const double* Column = J + Size(k) * Size(M);
        const double* Column0 = Jacobian0.data() + Size(k) * Size(M);
        double Sum = 0;
        for (int i = 0; i < M; ++i) Sum += (Column[i] - Column0[i]) * Residuals0[Size(i)];
        S[Size(k) * Size(P) + Size(j)] = Sum / H;
      }
    }
    for (int j = 0; j < P; ++j) {
      for (int k = 0; k < P; ++k) {
        Hessian[Size(j) * Size(P) + Size(k)] += (S[Size(j) * Size(P) + Size(k)] + S[Size(k) * Size(P) + Size(j)]) / 2;
      }
    }
  }

  // The Cholesky factor of the Hessian scaled to a unit diagonal; false when it is not positive
  // definite to extended precision.
  bool Factorise() {
    for (int j = 0; j < P; ++j) {
      const long double D = Hessian[Size(j) * Size(P) + Size(j)];
      if (!(D > 0)) return false;
      Scale[Size(j)] = 1 / std::sqrt(D);
    }
    for (int j = 0; j < P; ++j) {
      for (int k = 0; k <= j; ++k) {
        long double Sum = Hessian[Size(j) * Size(P) + Size(k)] * Scale[Size(j)] * Scale[Size(k)];
        for (int l = 0; l < k; ++l) Sum -= Factor[Size(j) * Size(P) + Size(l)] * Factor[Size(k) * Size(P) + Size(l)];
        if (k == j) {
          if (!(Sum > 64 * std::numeric_limits<long double>::epsilon())) return false;
          Factor[Size(j) * Size(P) + Size(j)] = std::sqrt(Sum);
        } else {
          Factor[Size(j) * Size(P) + Size(k)] = Sum / Factor[Size(k) * Size(P) + Size(k)];
        }
      }
    }
    return true;
  }

  // Trial := x - Hessian^-1 Gradient and StepSize its largest change relative to the parameter; false when
  // Trial equals x (the step is below double's rounding) or is not finite.
  bool Solve(const std::vector<double>& x) {
    std::vector<long double> Z(Size(P));
    for (int j = 0; j < P; ++j) {
      long double Sum = Gradient[Size(j)] * Scale[Size(j)];
      for (int l = 0; l < j; ++l) Sum -= Factor[Size(j) * Size(P) + Size(l)] * Z[Size(l)];
      Z[Size(j)] = Sum / Factor[Size(j) * Size(P) + Size(j)];
    }
    for (int j = P - 1; j >= 0; --j) {
      long double Sum = Z[Size(j)];
      for (int l = j + 1; l < P; ++l) Sum -= Factor[Size(l) * Size(P) + Size(j)] * Z[Size(l)];
      Z[Size(j)] = Sum / Factor[Size(j) * Size(P) + Size(j)];
    }
    bool Moves = false;
    StepSize = 0;
    for (int j = 0; j < P; ++j) {
      const double Xj = x[Size(j)];
      const double T = static_cast<double>(Xj - Z[Size(j)] * Scale[Size(j)]);
      if (!std::isfinite(T)) return false;
      Trial[Size(j)] = T;
      Moves = Moves || T != Xj;
      if (T != Xj) StepSize = std::max(StepSize, std::fabs(T - Xj) / (Xj != 0 ? std::fabs(Xj) : 1.0));
    }
    return Moves;
  }

  LmderProblem& Problem;
  LmderBuffers& Work;
  LmderOutcome& Outcome;
  int M, P;
  std::vector<long double> Gradient, Hessian, Factor, Scale;
  // lmder's point: its Jacobian and residuals (rounded from extended precision).
  std::vector<double> Trial, Scratch, Shifted, Jacobian0, Residuals0, Kept;
  double StepSize = 0;
};

long double Polish(LmderProblem& Problem, LmderBuffers& Work, std::vector<double>& x, long double Rss,
                   LmderOutcome& Outcome) {
  return Refinement(Problem, Work, Outcome).Run(x, Rss);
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
