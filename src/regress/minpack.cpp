#include "regress/minpack.h"

#include <cminpack-1/cminpack.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <vector>

#include "numeric/fpguard.h"

namespace quorvel {

namespace {

// What lmder's callback needs; every buffer is sized once before the run.
struct LmderProblem {
  const TModelValueGradientFunc* Model;  // the one evaluations use now
  const TVector& X;
  const TVector& Y;
  std::vector<double> Scale;  // sqrt(w_i) for point i + 1
  int M;
  int Lb;
  int P;
  TVector B;
  TVector D;
  // The Jacobian of the last evaluation (column-major, M x P) and the point it belongs to.
  std::vector<double> Jacobian;
  std::vector<double> JacobianAt;
  bool JacobianValid = false;
  // The weighted sum of squares of the last evaluation, from the residuals before they are rounded, and
  // a bound on its own rounding error: a change below it cannot be told from noise.
  long double ExtendedRss = 0;
  long double RssRounding = 0;
  bool Refining = false;  // the sums above are formed only for the refinement
  // An exception other than an arithmetic fault thrown by the model: rethrown once lmder has returned,
  // since it must not unwind through the C library.
  std::exception_ptr Pending;

  // Residuals and Jacobian at Params; false on a non-finite value or an arithmetic fault.
  bool Evaluate(const double* Params, double* Fvec) {
    for (int j = 0; j < P; ++j) B[Lb + j] = Params[j];
    JacobianValid = false;
    // Flags left by lmder's own arithmetic (an underflow, say) belong to no evaluation.
    ClearArithmeticFlags();
    double* J = Jacobian.data();
    long double Sum = 0;
    long double Slack = 0;
    for (int i = 0; i < M; ++i) {
      const double s = Scale[i];
      const long double f = (*Model)(B, D, X[i + 1]);
      const long double Exact = s * (f - Y[i + 1]);
      const double r = static_cast<double>(Exact);
      if (!std::isfinite(r)) return false;
      Fvec[i] = r;
      if (Refining) {
        Sum += Exact * Exact;
        Slack += std::fabs(Exact) * s * (std::fabs(f) + std::fabs(Y[i + 1]));
      }
      for (int j = 0; j < P; ++j) {
        const double g = s * D[Lb + j];
        if (!std::isfinite(g)) return false;
        J[i + j * M] = g;
      }
    }
    if (ArithmeticFaultRaised()) return false;
    ExtendedRss = Sum;
    // Each value within a few units in the last place of extended precision; the sum's own rounding.
    constexpr long double Eps = std::numeric_limits<long double>::epsilon();
    RssRounding = 32 * Eps * Slack + M * Eps * Sum;
    std::memcpy(JacobianAt.data(), Params, sizeof(double) * static_cast<std::size_t>(P));
    JacobianValid = true;
    return true;
  }
};

int Answer(LmderProblem& Problem, int M, int P, const double* Params, double* Fvec, double* Fjac, int Ldfjac,
           int Iflag) {
  if (Iflag == 0) return 0;
  if (Iflag == 1) return Problem.Evaluate(Params, Fvec) ? 0 : -1;
  // lmder asks for the Jacobian right after evaluating the same point; fvec must stay as it is.
  const std::size_t Bytes = sizeof(double) * static_cast<std::size_t>(P);
  if (!Problem.JacobianValid || std::memcmp(Problem.JacobianAt.data(), Params, Bytes) != 0) {
    std::vector<double> Scratch(static_cast<std::size_t>(M));  // not reached by lmder's own sequence
    if (!Problem.Evaluate(Params, Scratch.data())) return -1;
  }
  for (int j = 0; j < P; ++j) {
    std::memcpy(Fjac + static_cast<std::size_t>(j) * static_cast<std::size_t>(Ldfjac),
                Problem.Jacobian.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(M),
                sizeof(double) * static_cast<std::size_t>(M));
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
        Fvec(static_cast<std::size_t>(N)),
        Fjac(static_cast<std::size_t>(N) * static_cast<std::size_t>(P)),
        Diag(static_cast<std::size_t>(P)),
        Qtf(static_cast<std::size_t>(P)),
        Wa1(static_cast<std::size_t>(P)),
        Wa2(static_cast<std::size_t>(P)),
        Wa3(static_cast<std::size_t>(P)),
        Wa4(static_cast<std::size_t>(N)),
        Ipvt(static_cast<std::size_t>(P)) {}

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

  // The sum of squares of the residuals lmder left (those at x), NaN when x or a residual is not finite.
  double FiniteRss(const std::vector<double>& x) const {
    for (const double v : x) {
      if (!std::isfinite(v)) return NAN;
    }
    long double Rss = 0;
    for (const double r : Fvec) Rss += static_cast<long double>(r) * r;
    return std::isfinite(Rss) ? static_cast<double>(Rss) : NAN;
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
// a point lmder already accepted as converged, each kept only when the point stays finite and its sum of
// squares, summed from the extended-precision residuals, has not grown above that of lmder's point by
// more than the rounding error of the two sums (a difference below it is noise, and rejecting on noise
// would stop the corrections at random). Returns the sum of squares kept (of the double residuals left
// in Work.Fvec, which belong to x).
double Polish(LmderProblem& Problem, const TModelValueGradientFunc* ExtendedModel, LmderBuffers& Work,
              std::vector<double>& x, double Rss, LmderOutcome& Outcome) {
  constexpr int Corrections = 8;
  const int M = Problem.M;
  const int P = Problem.P;
  // A fault in a refinement's evaluation ends the refinement only.
  const auto Evaluates = [&](const double* At) {
    try {
      return Problem.Evaluate(At, Work.Fvec.data());
    } catch (const ArithmeticFault&) {
      return false;
    }
  };
  std::vector<double> Step(static_cast<std::size_t>(P)), Trial(static_cast<std::size_t>(P));
  // The Gauss-Newton correction from the Jacobian and residuals of the last evaluation; true when it
  // moves some parameter by more than the digits that matter (1E-13 relative, beyond certified values').
  const auto Correction = [&](const std::vector<double>& Residuals) {
    double* R = Work.Fjac.data();
    std::memcpy(R, Problem.Jacobian.data(), sizeof(double) * Problem.Jacobian.size());
    qrfac(M, P, R, M, 1, Work.Ipvt.data(), P, Work.Wa1.data(), Work.Wa2.data(), Work.Wa3.data());
    // Q^T r from the Householder vectors below the diagonal, then R's diagonal in place, as lmder does.
    std::vector<double>& Qtr = Work.Wa4;
    Qtr = Residuals;
    for (int j = 0; j < P; ++j) {
      const double Pivot = R[j + j * M];
      if (Pivot != 0) {
        double Sum = 0;
        for (int i = j; i < M; ++i) Sum += R[i + j * M] * Qtr[i];
        const double T = -Sum / Pivot;
        for (int i = j; i < M; ++i) Qtr[i] += R[i + j * M] * T;
      }
      R[j + j * M] = Work.Wa1[j];
    }
    std::fill(Work.Diag.begin(), Work.Diag.end(), 0.0);
    qrsolv(P, R, M, Work.Ipvt.data(), Work.Diag.data(), Qtr.data(), Step.data(), Work.Wa2.data(),
           Work.Wa3.data());
    bool Moves = false;
    for (int j = 0; j < P; ++j) {
      Trial[j] = x[j] - Step[j];
      Moves = Moves || std::fabs(Step[j]) > 1E-13 * std::fabs(x[j]);
    }
    return Moves;
  };
  // lmder's last evaluation is mostly its final point: when the correction from it is negligible, lmder's
  // result stands and nothing is evaluated.
  const std::size_t Bytes = sizeof(double) * static_cast<std::size_t>(P);
  if (Problem.JacobianValid && std::memcmp(Problem.JacobianAt.data(), x.data(), Bytes) == 0 &&
      !Correction(Work.Fvec)) {
    return Rss;
  }
  Problem.Refining = true;
  if (ExtendedModel != nullptr) Problem.Model = ExtendedModel;
  ++Outcome.Nfev;
  if (!Evaluates(x.data())) return Rss;
  const long double Limit = Problem.ExtendedRss + 2 * Problem.RssRounding;
  std::vector<double> Residuals = Work.Fvec;
  for (int k = 0; k < Corrections; ++k) {
    if (!Correction(Residuals)) break;
    ++Outcome.Nfev;
    ++Outcome.Njev;
    if (!Evaluates(Trial.data()) || !(Problem.ExtendedRss <= Limit)) break;
    x = Trial;
    Residuals = Work.Fvec;
  }
  Work.Fvec = Residuals;
  return Work.FiniteRss(x);
}

}  // namespace

LmderOutcome LmderFit(const TModelValueGradientFunc& Model, const TVector& X, const TVector& Y, const TVector& W,
                      int N, int Lb, int Ub, TVector& B, const LmderSettings& Settings,
                      const TModelValueGradientFunc& ExtendedModel) {
  CheckArithmetic();
  LmderOutcome Outcome;
  const int P = Ub - Lb + 1;
  if (N < 1 || P < 1) return Outcome;  // info 0: improper input

  LmderProblem Problem{&Model, X, Y, {}, N, Lb, P, B, {}, {}, {}, false, 0, 0, false, {}};
  Problem.D.assign(B.size(), 0.0);
  Problem.Scale.resize(static_cast<std::size_t>(N));
  for (int i = 0; i < N; ++i) Problem.Scale[i] = W.empty() ? 1.0 : std::sqrt(W[i + 1]);
  Problem.Jacobian.resize(static_cast<std::size_t>(N) * static_cast<std::size_t>(P));
  Problem.JacobianAt.resize(static_cast<std::size_t>(P));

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
  double Rss = Work.FiniteRss(x);
  if (Outcome.Info == 0 || Outcome.Info == -1 || !std::isfinite(Rss)) {
    ClearArithmeticFlags();
    Outcome.Info = Outcome.Info == 0 ? 0 : -1;
    Outcome.Rss = NAN;
    return Outcome;
  }
  if (LmderConverged(Outcome.Info)) {
    try {
      Rss = Polish(Problem, ExtendedModel ? &ExtendedModel : nullptr, Work, x, Rss, Outcome);
    } catch (...) {
      ClearArithmeticFlags();
      throw;
    }
  }
  ClearArithmeticFlags();
  Outcome.Rss = Rss;
  for (int j = 0; j < P; ++j) B[Lb + j] = x[j];
  return Outcome;
}

}  // namespace quorvel
