// regress: linear least squares (straight lines, polynomials) and the nonlinear least-squares driver.
//
// Data vectors X, Y, W use elements 1..N; element 0 is never read. Result code 0 is success. The linear
// fits throw ArithmeticFault (B untouched) when their sums or powers overflow or the data are not finite
// (values near 1E154 and above); the nonlinear fit checks after every objective and curvature call.
#pragma once

#include <functional>

#include "numeric/matrices.h"

namespace quorvel {

// The objective's value outside the bounds and the ceiling of every sum of squares.
inline constexpr double BoundPenalty = 1E30;

// Model value at X for parameters B.
using TModelValueFunc = std::function<double(const TVector& B, double X)>;
// Writes dy/dB[j] at X into D[j] for the fitted range; Y is the model value at X (from the driver's cache).
using TModelGradientProc = std::function<void(const TVector& B, TVector& D, double X, double Y)>;

// Unweighted straight line Y = B[0] + B[1] X over points 1..N, from uncentred sums. Returns 0, or -1 when
// the normal determinant Sw Sxx - Sx^2 is not positive (B untouched).
int FitLine(const TVector& X, const TVector& Y, int N, TVector& B);
// Weighted straight line (weights W[1..N] multiply the squared residuals). Returns 0 or -1 as FitLine.
int FitLineWeighted(const TVector& X, const TVector& Y, const TVector& W, int N, TVector& B);
// Polynomial B[0] + B[1] x + ... + B[Deg] x^Deg through the SVD of the design matrix of raw powers, with
// singular values below N * RealEpsilon times the largest set to zero (minimum-norm solution when rank
// deficient). Writes B[0..Deg] only. Returns 0, or the SVD's nonzero code (B untouched).
int FitPolynomial(const TVector& X, const TVector& Y, int N, int Deg, TVector& B);
// Weighted polynomial: minimizes sum W[k] (Y[k] - p(X[k]))^2 through the SVD of the design matrix and
// responses with row k scaled by sqrt(W[k]), the same cutoff and codes as FitPolynomial (W all 1 gives
// FitPolynomial's coefficients). Weights are finite and non-negative.
int FitPolynomialWeighted(const TVector& X, const TVector& Y, const TVector& W, int N, int Deg, TVector& B);

// Minimizes the sum of squared residuals of the model over B[Lb..Ub] with MarquardtMinimize, from the
// estimates in B. Parameters outside Bmin..Bmax make the objective BoundPenalty. Returns the minimizer's
// code unchanged; B holds what the minimizer left, also on failure.
int FitNonlinear(const TModelValueFunc& ModelValue, const TModelGradientProc& ModelGradient, const TVector& X,
                 const TVector& Y, int N, int Lb, int Ub, int MaxIter, double Tol, TVector& B, const TVector& Bmin,
                 const TVector& Bmax);

}  // namespace quorvel
