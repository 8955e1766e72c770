// logitlog: the logit-log straight line (LogitLogModel), computed by the main window itself.
#pragma once

#include "assay/platform.h"
#include "assay/workspace.h"

namespace quorvel {

// Replaces the standards by log10(dose), logit(response / OD0) of the non-zero doses and fits the line
// into FitParams[0..1]; ZeroDoseMean := OD0. Shows its two messages; numeric failures leave as
// ArithmeticFault. Returns false every time it completes.
bool FitLogitLog(Workspace& W, MessageSink& Messages);

}  // namespace quorvel
