#include "regress/optim.h"

#include <cmath>

#include "numeric/fmath.h"
#include "numeric/fpguard.h"

namespace quorvel {

namespace {

constexpr double GoldenSection = 0.38196601125010515177;  // 2 - golden ratio
constexpr double GoldenRatio = 1.6180339887498948482;
// phi^1000 is about 1E209: from the bracket 0..1 no finite trial point is lost, and an objective that
// keeps decreasing without a penalty region cannot expand forever.
constexpr int MaxBracketExpansions = 1000;
constexpr double AcceptanceTolerance = 1E-10;
constexpr double LambdaStart = 0.01;
constexpr double LambdaLimit = 1000;
constexpr double LambdaFloor = 1E-10;
constexpr int LineMaxIter = 100;
constexpr double LineTol = 0.01;

// A step is accepted when its value exceeds the current one by less than a relative 1E-10.
bool Acceptable(double Fnew, double F) { return Fnew - F < AcceptanceTolerance * F; }

// The objective along X + t Dir. Its vectors live as long as one minimization, so the searches of every
// try reuse them; elements of the trial point outside Lb..Ub stay 0.
class LineSearch {
 public:
  LineSearch(const TObjectiveFunc& Objective, int Lb, int Ub) : Objective(Objective), Lb(Lb), Ub(Ub) {
    AllocVector(LineOrigin, Ub);
    AllocVector(LineDirection, Ub);
    AllocVector(LinePoint, Ub);
  }

  int Minimize(TVector& X, const TVector& Dir, int MaxIter, double Tol, double& Fmin) {
    CopyVectorRange(LineOrigin, X, Lb, Ub);
    CopyVectorRange(LineDirection, Dir, Lb, Ub);
    const TLineFunc f = [this](double T) { return LineValue(T); };
    double T = 0;
    const int code = GoldenSectionSearch(f, 0, 1, MaxIter, Tol, T, Fmin);
    if (code == 0) {
      for (int i = Lb; i <= Ub; ++i) X[i] = T * Dir[i] + X[i];
    }
    return code;
  }

 private:
  double LineValue(double T) {
    for (int i = Lb; i <= Ub; ++i) LinePoint[i] = T * LineDirection[i] + LineOrigin[i];
    const double Value = Objective(LinePoint);
    CheckArithmetic();
    return Value;
  }

  const TObjectiveFunc& Objective;
  int Lb;
  int Ub;
  TVector LineOrigin;
  TVector LineDirection;
  TVector LinePoint;
};

}  // namespace

bool StepConverged(const TVector& X0, const TVector& X, int Lb, int Ub, double Tol) {
  for (int i = Lb; i <= Ub; ++i) {
    if (!(std::fabs(X[i] - X0[i]) < MaxReal(Tol * std::fabs(X0[i]), Tol))) return false;
  }
  return true;
}

void BracketMinimum(const TLineFunc& f, double& A, double& B, double& C, double& Fa, double& Fb, double& Fc) {
  if (A > B) SwapReals(A, B);
  Fa = f(A);
  Fb = f(B);
  if (Fb > Fa) {
    SwapReals(A, B);
    SwapReals(Fa, Fb);
  }
  C = (B - A) * GoldenRatio + B;
  Fc = f(C);
  for (int n = 0; Fc < Fb && n < MaxBracketExpansions; ++n) {
    A = B;
    B = C;
    Fa = Fb;
    Fb = Fc;
    C = (B - A) * GoldenRatio + B;
    Fc = f(C);
  }
  if (A > C) {
    SwapReals(A, C);
    SwapReals(Fa, Fc);
  }
}

int GoldenSectionSearch(const TLineFunc& f, double A, double B, int MaxIter, double Tol, double& Xmin,
                        double& Ymin) {
  const double MinTol = std::sqrt(RealEpsilon);  // 1.4901161193847656E-8 exactly
  if (Tol < MinTol) Tol = MinTol;
  double C, Fa, Fb, Fc;
  BracketMinimum(f, A, B, C, Fa, Fb, Fc);
  double x0 = A;
  double x3 = C;
  double x1, x2, f1, f2;
  if (B - A < C - B) {
    x1 = B;
    f1 = Fb;
    x2 = (C - B) * GoldenSection + B;
    f2 = f(x2);
  } else {
    x2 = B;
    f2 = Fb;
    x1 = B - (B - A) * GoldenSection;
    f1 = f(x1);
  }
  int n = 0;
  while (n <= MaxIter && std::fabs(x3 - x0) > Tol * (std::fabs(x1) + std::fabs(x2))) {
    if (f2 < f1) {
      x0 = x1;
      x1 = x2;
      f1 = f2;
      x2 = (x3 - x1) * GoldenSection + x1;
      f2 = f(x2);
    } else {
      x3 = x2;
      x2 = x1;
      f2 = f1;
      x1 = x2 - (x2 - x0) * GoldenSection;
      f1 = f(x1);
    }
    ++n;
  }
  if (f1 < f2) {
    Xmin = x1;
    Ymin = f1;
  } else {
    Xmin = x2;
    Ymin = f2;
  }
  return n > MaxIter ? MinimizeIterationLimit : 0;
}

int LineMinimize(const TObjectiveFunc& Objective, TVector& X, const TVector& Dir, int Lb, int Ub, int MaxIter,
                 double Tol, double& Fmin) {
  LineSearch Search(Objective, Lb, Ub);
  return Search.Minimize(X, Dir, MaxIter, Tol, Fmin);
}

int MarquardtMinimize(const TObjectiveFunc& Objective, const TCurvatureProc& Curvature, TVector& X, int Lb, int Ub,
                      int MaxIter, double Tol) {
  double Lambda = LambdaStart;
  TVector X0, G, dX;
  TMatrix H, A, Work;
  AllocVector(X0, Ub);
  AllocVector(G, Ub);
  AllocVector(dX, Ub);
  AllocMatrix(H, Ub, Ub);
  AllocMatrix(A, Ub, Ub);
  AllocMatrix(Work, Ub, Ub);
  LineSearch Search(Objective, Lb, Ub);

  double F = Objective(X);
  CheckArithmetic();
  int code = MinimizeOk;
  int Iter = 1;
  bool Converged = false;
  bool Done = false;
  while (!Done && code == MinimizeOk) {
    // A perfect fit cannot improve: without this the line search along a zero direction runs out of
    // steps and a perfect fit would be reported as not converged.
    if (F == 0) return MinimizeOk;
    CopyVectorRange(X0, X, Lb, Ub);
    Curvature(Objective, X, Lb, Ub, G, H);
    CheckArithmetic();
    CopyMatrixBlock(A, H, Lb, Lb, Ub, Ub);
    for (int i = Lb; i <= Ub; ++i) G[i] = -G[i];

    if (Converged) {
      // The final undamped Gauss-Newton step. It is kept only when it does not make the fit worse: taken
      // blind, it once moved a converged logistic asymptote from -104.5 to -8059.6 (RSS 0.104 -> 32.5).
      code = GaussJordanSolve(A, G, Lb, Ub, Work, dX);
      if (code == MatrixOk) {
        for (int i = Lb; i <= Ub; ++i) X[i] = X0[i] + dX[i];
        CheckArithmetic();
        bool Keep = false;
        try {
          const double Fnew = Objective(X);
          Keep = !ArithmeticFaultRaised() && std::isfinite(Fnew) && Acceptable(Fnew, F);
        } catch (const ArithmeticFault&) {
          // A fault here refuses the step; it does not fail the fit.
        }
        ClearArithmeticFlags();
        if (!Keep) CopyVectorRange(X, X0, Lb, Ub);
      }
      Done = true;
    } else {
      double Fmin = F;
      bool Accepted = false;
      do {
        for (int i = Lb; i <= Ub; ++i) A[i][i] = (1 + Lambda) * H[i][i];
        code = GaussJordanSolve(A, G, Lb, Ub, Work, dX);
        if (code != MatrixOk) break;
        CopyVectorRange(X, X0, Lb, Ub);
        code = Search.Minimize(X, dX, LineMaxIter, LineTol, Fmin);
        Accepted = Acceptable(Fmin, F);
        // The floor keeps lambda from sticking at 0 after some 323 accepted passes have underflowed it.
        if (!Accepted) Lambda = MaxReal(10 * Lambda, LambdaFloor);
        if (Lambda > LambdaLimit) code = MinimizeLambdaLimit;
      } while (!Accepted && code == MinimizeOk);
      Converged = StepConverged(X0, X, Lb, Ub, Tol);
      Lambda = Lambda * 0.1;
      F = Fmin;
    }
    ++Iter;
    if (Iter > MaxIter) code = MinimizeIterationLimit;
  }
  CheckArithmetic();
  return code;
}

}  // namespace quorvel
