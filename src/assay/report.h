// report: the plain-text fit report (lines end in CR LF).
#pragma once

#include <string>

#include "assay/workspace.h"

namespace quorvel {

// Sorts the standards in place (ascending X, ties ascending Y) and builds the whole report.
std::string BuildReport(Workspace& W);

}  // namespace quorvel
