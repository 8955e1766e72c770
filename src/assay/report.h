// report: the plain-text fit report (lines end in CR LF).
#pragma once

#include <string>

#include "assay/workspace.h"

namespace quorvel {

// Sorts the standards in place (ascending X, ties ascending Y) and builds the whole report.
std::string BuildReport(Workspace& W);

// The report's r^2: SSc / SSy of the fitted values and the responses, or its reciprocal when above 1.
// NaN when the responses do not scatter or a fitted value cannot be computed. Leaves no flag raised.
double ResponseRatio(const Workspace& W);

}  // namespace quorvel
