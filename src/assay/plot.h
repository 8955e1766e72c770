// plot: the axis algorithm and the curve picture, drawn on an abstract canvas.
#pragma once

#include "assay/platform.h"
#include "assay/workspace.h"

namespace quorvel {

struct Axis {
  double Step = 0, Lo = 0, Hi = 0;
  int Intervals = 0;
};
// Round decimal steps from vmin..vmax (computed directly, however far from 0). Throws ArithmeticFault
// when the range is zero or not finite.
Axis ComputeAxis(double VMin, double VMax);

// Draws the standards and the fitted curve of W on the canvas, titles from the inputs. Throws
// ArithmeticFault when the axes cannot be computed; a failing curve evaluation stops the curve only.
void DrawCurve(const Workspace& W, const PanelInputs& Inputs, Canvas& Picture);

}  // namespace quorvel
