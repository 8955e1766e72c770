// curve: the fitted curve evaluated and inverted for every model, and the polynomial root finders.
#pragma once

#include "assay/workspace.h"

namespace quorvel {

// Y := value of the fitted curve of W.CurrentModel at X. False when the computation is undefined
// (an arithmetic fault, caught here). The nonlinear catalogue models go through ModelValue.
bool EvaluateCurve(const Workspace& W, double& Y, double X);
// The abscissas where the fitted curve takes the value Y. Count, X2 and X3 only for the polynomials.
bool InvertCurve(const Workspace& W, double& X1, double& X2, double& X3, int& Count, double Y);

// c x^2 + b x + a = 0.
bool SolveQuadratic(double A, double B, double C, double& X1, double& X2, int& Count);
// d t^3 + c t^2 + b t + a = 0; false when a bracket search gives up.
bool SolveCubic(double A, double B, double C, double D, double& X1, double& X2, double& X3, int& Count);

}  // namespace quorvel
