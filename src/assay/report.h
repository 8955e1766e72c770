// report: the plain-text fit report (lines end in CR LF).
#pragma once

#include <string>

#include "assay/workspace.h"

namespace quorvel {

// The report's layout, which the statistics section follows: lines end in CR LF, rules are 66 columns wide.
inline constexpr const char* ReportLineBreak = "\r\n";
inline const std::string ReportDashLine = std::string(66, '-') + ReportLineBreak;
inline const std::string ReportDoubleLine = std::string(66, '=') + ReportLineBreak;

// Sorts the standards in place (ascending X, ties ascending Y) and builds the whole report.
std::string BuildReport(Workspace& W);

// The report's r^2: SSc / SSy of the fitted values and the responses, or its reciprocal when above 1.
// NaN when the responses do not scatter or a fitted value cannot be computed. Leaves no flag raised.
double ResponseRatio(const Workspace& W);

}  // namespace quorvel
