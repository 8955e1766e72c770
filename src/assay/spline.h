// spline: the natural cubic spline through the standards (SplineModel).
#pragma once

#include "assay/workspace.h"

namespace quorvel {

// Merges equal doses into nodes and solves for the cubics (partial pivoting). Throws ArithmeticFault when
// fewer than two nodes remain or the system cannot be solved; otherwise true.
bool BuildSpline(Workspace& W);
// Value of the built spline at X (first and last cubic extrapolated).
double SplineValue(const Workspace& W, double X);
// The dose for the response Y; false when Y lies in no interval.
bool InvertSpline(const Workspace& W, double Y, double& X);

}  // namespace quorvel
