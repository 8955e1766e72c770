// distributions: the probability distributions behind the reported intervals and tests — Student's t,
// Fisher's F and the chi-square — from the regularized incomplete beta and gamma functions.
//
// Every routine is a pure function: no state, safe in threads, no IEEE flag left raised. An argument
// outside the domain gives NaN.
#pragma once

namespace quorvel {

// The P quantile of Student's t with Nu >= 1 degrees of freedom (0 < P < 1): the t with P(T <= t) = P,
// to about 1E-15 relative.
double StudentQuantile(int Nu, double P);

// P(|T| >= |t|) for Student's t with Nu > 0 degrees of freedom: the two-sided p-value of a t statistic.
double StudentTwoSidedP(double Nu, double T);

// P(F >= f) for Fisher's F with Nu1, Nu2 > 0 degrees of freedom: the p-value of an F statistic (1 for f <= 0).
double FisherUpperTail(double Nu1, double Nu2, double F);

// P(X >= x) for the chi-square with Nu > 0 degrees of freedom (1 for x <= 0).
double ChiSquareUpperTail(double Nu, double X);

// The regularized incomplete beta function I_x(a, b), a, b > 0, 0 <= x <= 1.
double RegularizedBeta(double A, double B, double X);

// The regularized upper incomplete gamma function Q(a, x) = Gamma(a, x) / Gamma(a), a > 0, x >= 0.
double RegularizedGammaQ(double A, double X);

// ln Gamma(x) for x > 0.
double LogGamma(double X);

}  // namespace quorvel
