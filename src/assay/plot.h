// plot: the axis algorithm and the curve picture, drawn on an abstract canvas.
#pragma once

#include <string>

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

// How the picture is drawn; the defaults give the window's picture as it always was.
struct PlotOptions {
  // The X axis in decades of X as plotted (the fitted X, after the sheet's X transform; with no transform
  // that is the dose): the axis runs from the power of ten at or below the smallest positive X to the one at
  // or above the largest X, with dotted grid lines at 1, 2 and 5 times each power of ten, labels at the
  // powers (and at 2 and 5 times them when the axis spans fewer than two decades), and the curve sampled
  // evenly in log X, one sample per pixel column. Standards at X <= 0 are drawn as hollow discs on the left
  // frame, with a line saying so under the X title. The fit and the Y axis are unchanged. With no positive
  // X the picture is drawn linear.
  bool LogX = false;
};

// The powers of ten bounding the log X axis: the largest with 10^Lo <= MinPositive and the smallest with
// 10^Hi >= Max, one decade at least. Throws ArithmeticFault when MinPositive is not positive, Max is below
// it, or 10^Hi is beyond the double range.
struct DecadeRange {
  int Lo = 0, Hi = 0;
};
DecadeRange ComputeDecades(double MinPositive, double Max);

// The label of the log-axis tick M * 10^K (M one of 1, 2, 5): the compact number text for -6 <= K <= 6,
// else "ME" followed by K ("1E-7", "5E9").
std::string DecadeLabel(int M, int K);

// Draws the standards and the fitted curve of W on the canvas, titles from the inputs. Throws
// ArithmeticFault when the axes cannot be computed; a failing curve evaluation stops the curve only.
void DrawCurve(const Workspace& W, const PanelInputs& Inputs, Canvas& Picture, const PlotOptions& Options = {});

}  // namespace quorvel
