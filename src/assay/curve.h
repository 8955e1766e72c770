// curve: the fitted curve of every model — its parameters, its value and its inversion — and the
// polynomial root finders.
#pragma once

#include <array>

#include "assay/workspace.h"

namespace quorvel {

// The fitted parameters of a workspace: FitParams[Low..High], P = High - Low + 1 of them.
struct ParamRange {
  int Low = 0, High = -1;
  int P = 0;
  bool Linear = false;   // linear in its parameters: the line, the polynomials, the logit-log line (1, x, x^2, x^3)
  bool Defined = false;  // W holds a fit of this shape (the spline: its nodes and cubics)
};
// From CurrentModel: the lines 0..1, the polynomial 0..2 or 0..3 by ModelOptions[0], the catalogue's
// nonlinear models the active model's range (undefined unless the catalogue's model is CurrentModel), the
// spline none. Undefined too when FitParams is too short for the range, or for a model outside the table.
ParamRange FittedParamRange(const Workspace& W);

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
