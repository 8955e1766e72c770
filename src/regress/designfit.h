// designfit: linear least squares with a general design matrix, through the SVD. Rank-revealing, so that
// nested models whose columns overlap (a full set of block indicators beside the intercept, rows and
// columns of a Latin square together) need no reference levels: the rank gives the degrees of freedom,
// and every estimable function of the coefficients comes out the same whatever solution is taken.
//
// Unlike the data vectors of regress.h, the design's rows and the responses start at index 0.
#pragma once

#include "numeric/matrices.h"

namespace quorvel {

// Columns are scaled to unit length before the decomposition, and singular values below this fraction of
// the largest count as zero: indicator and centred-dose columns that are not exactly dependent stay far
// above it, dependent ones fall to rounding.
inline constexpr double DesignRankTolerance = 1E-10;

struct DesignFit {
  int Code = 0;     // 0, or the decomposition's nonzero code (nothing else is then filled)
  int Rank = 0;     // the number of independent columns
  double Rss = 0;   // the sum of squared residuals, formed from the residuals themselves
  TVector Coef;     // Cols coefficients: a least-squares solution (the minimum-norm one of the scaled design)
  // Cols x Cols, when asked: a generalized inverse of X^T X. c^T Inverse c is the variance factor of c^T Coef
  // for every estimable c (one that is a combination of the design's rows), whichever inverse is taken.
  TMatrix Inverse;
  double Condition = 0;  // largest / smallest non-zero singular value of the scaled design
};

// Fits Y[0..Rows-1] by X[0..Rows-1][0..Cols-1] (Cols >= 1). Throws ArithmeticFault when the data are not
// finite or a sum overflows.
DesignFit FitDesign(const TMatrix& X, const TVector& Y, int Rows, int Cols, bool WithInverse);

// c^T Inverse d for coefficient vectors c, d of the fit's columns.
double InverseForm(const DesignFit& Fit, const TVector& C, const TVector& D);

}  // namespace quorvel
