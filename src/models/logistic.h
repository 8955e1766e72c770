// logistic: the logistic curve (LogisticModel) in four variants, with or without the constant term A and the
// exponent n of the general form:
//   y = [A +] (B - A) / (1 + e^(-a x + b))^[n]        (A reads as 0 without the constant term)
// B[0] = A (only with the constant term), B[1] = B, B[2] = a, B[3] = b, B[4] = n (only in the general form).
#pragma once

#include "models/curvemodel.h"

namespace quorvel {

class LogisticCurve final : public CurveModel {
 public:
  // ConstTerm := (Options[0] = 1.0), GeneralForm := (Options[1] = 1.0); only exactly 1.0 switches on.
  void SetOptions(const TVector& Options) override;
  int ParamLow() const override { return ConstTerm ? 0 : 1; }
  int ParamHigh() const override { return GeneralForm ? 4 : 3; }
  double Value(const TVector& B, double X) const override;
  // Writes D[0..3], and D[4] in the general form; Y is not used. Without the constant term A is 0.
  void Gradient(const TVector& B, TVector& D, double X, double Y) const override;
  // The exponential computed once for value and gradient; the same numbers as Value and Gradient.
  long double ValueAndGradient(const TVector& B, TVector& D, double X, bool Extended) const override;
  // ValueAndGradient at every point, called directly.
  void Evaluate(const TVector& B, const DoseSet& Points, const EvaluationBlock& Out) const override;
  // Sorts the caller's standards by dose (selection sort: the first of equal smallest doses wins), puts
  // the asymptotes beyond the end responses (A := 0 without the constant term), and takes a and b from
  // the weighted line ln(R / (y - A) - 1) = -a x + b (squared ratio in the general form, n := 0.5) through
  // the standards strictly inside the dose range. Returns the line's code (a and b unchanged on failure);
  // -1 whenever fewer than two distinct doses carry weight, whatever the rounding. With
  // ReviewInitialParams the reviewer sees the asymptotes first, then all estimates. A response equal to
  // A, or A = B, divides by zero.
  int Prefit(const PrefitContext& Context, TVector& X, TVector& Y, int N, TVector& B) override;

 private:
  // The gradient at X from E = e^(-a x + b), as both Gradient and ValueAndGradient write it.
  void GradientFrom(const TVector& B, TVector& D, double X, double E) const;

  bool ConstTerm = false;
  bool GeneralForm = false;
};

}  // namespace quorvel
