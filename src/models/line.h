// line: the straight line y = B[0] + B[1] x (LineModel), fitted directly by linear least squares.
#pragma once

#include "models/curvemodel.h"

namespace quorvel {

class LineCurve final : public CurveModel {
 public:
  int ParamLow() const override { return 0; }
  int ParamHigh() const override { return 1; }
  double Value(const TVector& B, double X) const override { return B[1] * X + B[0]; }
  // The complete fit: FitLine's code (0, or -1 with B unchanged when the abscissas do not spread).
  int Prefit(const PrefitContext& Context, TVector& X, TVector& Y, int N, TVector& B) override;
};

}  // namespace quorvel
