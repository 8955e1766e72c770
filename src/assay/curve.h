// curve: the fitted curve evaluated and inverted for every model, and the polynomial root finders.
#pragma once

#include <array>

#include "assay/workspace.h"

namespace quorvel {

// Y := value of the fitted curve of W.CurrentModel at X. False when the computation is undefined
// (an arithmetic fault, caught here). The nonlinear catalogue models go through ModelValue.
bool EvaluateCurve(const Workspace& W, double& Y, double X);
// The abscissas where the fitted curve takes the value Y. Count, X2 and X3 only for the polynomials.
bool InvertCurve(const Workspace& W, double& X1, double& X2, double& X3, int& Count, double Y);

// The doses for one response, as the calculator shows them, before the inverse X transform.
struct CurveDoses {
  int Count = 0;                  // 1..3; the quadratic's straight-line case shows its one root twice
  std::array<double, 3> Curve{};  // on the curve's own x axis (log10 of the dose for the logit-log line)
  std::array<double, 3> Dose{};   // in the transformed X coordinates (10^Curve for the logit-log line)
};
// From a response on the curve's own y axis (the logit for the logit-log line): InvertCurve, then 10^
// for the logit-log line. False when there is no dose. An arithmetic fault leaves as ArithmeticFault:
// call under a guard.
bool DosesOnCurve(const Workspace& W, double CurveY, CurveDoses& Doses);
// From a response as the calculator has it (background subtracted, Y transform applied): the logit-log
// line first takes ln(p / (1 - p)) of p = Y / ZeroDoseMean. Faults as for DosesOnCurve.
bool DosesForResponse(const Workspace& W, double Y, CurveDoses& Doses);

// c x^2 + b x + a = 0.
bool SolveQuadratic(double A, double B, double C, double& X1, double& X2, int& Count);
// d t^3 + c t^2 + b t + a = 0; false when a bracket search gives up.
bool SolveCubic(double A, double B, double C, double D, double& X1, double& X2, double& X3, int& Count);

}  // namespace quorvel
