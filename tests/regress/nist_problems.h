// NIST StRD nonlinear least-squares reference problems (exponential, logistic, rational and Gaussian
// types): data, the two certified starting points, the certified parameters and residual sum of squares.
// Each set was checked on entry: its certified parameters reproduce the certified residual sum of
// squares to 10 digits, and a Gauss-Newton step from them moves no parameter by more than its certified
// digits allow. bench/peer_scipy.py reads this file for scipy's side of the comparison, so keep its
// layout: one `inline const Problem` block per problem, the arrays in the commented order.
#pragma once

#include <cmath>
#include <vector>

#include "numeric/matrices.h"

namespace quorvel::nist {

// Value at X with the gradient into D[0..p-1]. The value is computed in extended precision, so that
// the residual y - f loses no digits before it is rounded to double once; the gradient is double.
using ModelFunc = long double (*)(const TVector& B, TVector& D, double X);

struct Problem {
  const char* Name;
  std::vector<double> X;
  std::vector<double> Y;
  std::vector<std::vector<double>> Starts;
  std::vector<double> Certified;
  double CertifiedRss;
  ModelFunc Model;
};

// b1 (1 - e^(-b2 x))
inline long double ExponentialRise(const TVector& B, TVector& D, double X) {
  const double E = std::exp(-B[1] * X);
  D[0] = 1 - E;
  D[1] = B[0] * X * E;
  // 1 - e^(-t) without the cancellation for small t.
  return -static_cast<long double>(B[0]) * std::expm1(-static_cast<long double>(B[1]) * X);
}

// b1 / (1 + e^(b2 - b3 x))
inline long double Rat42Model(const TVector& B, TVector& D, double X) {
  const double E = std::exp(B[1] - B[2] * X);
  const double S = 1 + E;
  D[0] = 1 / S;
  D[1] = -B[0] * E / (S * S);
  D[2] = B[0] * X * E / (S * S);
  const long double El = std::exp(static_cast<long double>(B[1]) - static_cast<long double>(B[2]) * X);
  return static_cast<long double>(B[0]) / (1 + El);
}

// b1 / (1 + e^(b2 - b3 x))^(1/b4)
inline long double Rat43Model(const TVector& B, TVector& D, double X) {
  const double E = std::exp(B[1] - B[2] * X);
  const double S = 1 + E;
  const double Power = std::pow(S, -1 / B[3]);
  const double Inner = B[0] / B[3] * Power / S * E;
  D[0] = Power;
  D[1] = -Inner;
  D[2] = Inner * X;
  D[3] = B[0] * Power * std::log(S) / (B[3] * B[3]);
  const long double El = std::exp(static_cast<long double>(B[1]) - static_cast<long double>(B[2]) * X);
  return static_cast<long double>(B[0]) * std::exp(-std::log1p(El) / static_cast<long double>(B[3]));
}

// b1 (x^2 + x b2) / (x^2 + x b3 + b4)
inline long double Mgh09Model(const TVector& B, TVector& D, double X) {
  const double Num = X * X + X * B[1];
  const double Den = X * X + X * B[2] + B[3];
  D[0] = Num / Den;
  D[1] = B[0] * X / Den;
  D[2] = -B[0] * Num * X / (Den * Den);
  D[3] = -B[0] * Num / (Den * Den);
  const long double Xl = X;
  return B[0] * (Xl * Xl + Xl * B[1]) / (Xl * Xl + Xl * B[2] + B[3]);
}

// (b1 / b2) e^(-z^2 / 2), z = (x - b3) / b2
inline long double Eckerle4Model(const TVector& B, TVector& D, double X) {
  const double Z = (X - B[2]) / B[1];
  const double G = std::exp(-0.5 * Z * Z);
  const double F = B[0] / B[1] * G;
  D[0] = G / B[1];
  D[1] = F / B[1] * (Z * Z - 1);
  D[2] = F * Z / B[1];
  const long double Zl = (X - static_cast<long double>(B[2])) / B[1];
  return static_cast<long double>(B[0]) / B[1] * std::exp(-Zl * Zl / 2);
}

// clang-format off
inline const Problem Misra1a{
    "Misra1a",
    // x
    {
      77.6, 114.9, 141.1, 190.8, 239.9, 289.0,
      332.8, 378.4, 434.8, 477.3, 536.8, 593.1,
      689.1, 760.0,
    },
    // y
    {
      10.07, 14.73, 17.94, 23.93, 29.61, 35.18,
      40.02, 44.82, 50.76, 55.05, 61.01, 66.4,
      75.47, 81.78,
    },
    // starts
    {{500.0, 0.0001}, {250.0, 0.0005}},
    // certified
    {238.94212918, 0.00055015643181},
    // rss
    0.12455138894,
    ExponentialRise};

inline const Problem BoxBOD{
    "BoxBOD",
    // x
    {
      1.0, 2.0, 3.0, 5.0, 7.0, 10.0,
    },
    // y
    {
      109.0, 149.0, 149.0, 191.0, 213.0, 224.0,
    },
    // starts
    {{1.0, 1.0}, {100.0, 0.75}},
    // certified
    {213.80940889, 0.54723748542},
    // rss
    1168.0088766,
    ExponentialRise};

inline const Problem Rat42{
    "Rat42",
    // x
    {
      9.0, 14.0, 21.0, 28.0, 42.0, 57.0,
      63.0, 70.0, 79.0,
    },
    // y
    {
      8.93, 10.8, 18.59, 22.33, 39.35, 56.11,
      61.73, 64.62, 67.08,
    },
    // starts
    {{100.0, 1.0, 0.1}, {75.0, 2.5, 0.07}},
    // certified
    {72.462237576, 2.6180768402, 0.067359200066},
    // rss
    8.0565229338,
    Rat42Model};

inline const Problem Rat43{
    "Rat43",
    // x
    {
      1.0, 2.0, 3.0, 4.0, 5.0, 6.0,
      7.0, 8.0, 9.0, 10.0, 11.0, 12.0,
      13.0, 14.0, 15.0,
    },
    // y
    {
      16.08, 33.83, 65.8, 97.2, 191.55, 326.2,
      386.87, 520.53, 590.03, 651.92, 724.93, 699.56,
      689.96, 637.56, 717.41,
    },
    // starts
    {{100.0, 10.0, 1.0, 1.0}, {700.0, 5.0, 0.75, 1.3}},
    // certified
    {699.6415127, 5.2771253025, 0.75962938329, 1.2792483859},
    // rss
    8786.404908,
    Rat43Model};

inline const Problem MGH09{
    "MGH09",
    // x
    {
      4.0, 2.0, 1.0, 0.5, 0.25, 0.167,
      0.125, 0.1, 0.0833, 0.0714, 0.0625,
    },
    // y
    {
      0.1957, 0.1947, 0.1735, 0.16, 0.0844, 0.0627,
      0.0456, 0.0342, 0.0323, 0.0235, 0.0246,
    },
    // starts
    {{25.0, 39.0, 41.5, 39.0}, {0.25, 0.39, 0.415, 0.39}},
    // certified
    {0.19280693458, 0.19128232873, 0.12305650693, 0.13606233068},
    // rss
    0.00030750560385,
    Mgh09Model};

inline const Problem Eckerle4{
    "Eckerle4",
    // x
    {
      400.0, 405.0, 410.0, 415.0, 420.0, 425.0,
      430.0, 435.0, 436.5, 438.0, 439.5, 441.0,
      442.5, 444.0, 445.5, 447.0, 448.5, 450.0,
      451.5, 453.0, 454.5, 456.0, 457.5, 459.0,
      460.5, 462.0, 463.5, 465.0, 470.0, 475.0,
      480.0, 485.0, 490.0, 495.0, 500.0,
    },
    // y
    {
      0.0001575, 0.0001699, 0.000235, 0.0003102, 0.0004917, 0.000871,
      0.0017418, 0.00464, 0.0065895, 0.0097302, 0.0149002, 0.023731,
      0.0401683, 0.0712559, 0.1264458, 0.2073413, 0.2902366, 0.3445623,
      0.3698049, 0.3668534, 0.3106727, 0.2078154, 0.1164354, 0.0616764,
      0.03372, 0.0194023, 0.0117831, 0.0074357, 0.0022732, 0.00088,
      0.0004579, 0.0002345, 0.0001586, 0.0001143, 7.1e-05,
    },
    // starts
    {{1.0, 10.0, 500.0}, {1.5, 5.0, 450.0}},
    // certified
    {1.5543827178, 4.0888321754, 451.54121844},
    // rss
    0.0014635887487,
    Eckerle4Model};

// clang-format on

inline const std::vector<const Problem*>& AllProblems() {
  static const std::vector<const Problem*> All{&Misra1a, &BoxBOD, &Rat42, &Rat43, &MGH09, &Eckerle4};
  return All;
}

// Log relative error of the worst parameter (the number of correct significant digits), capped at the
// 11 digits the certified values carry; 0 for a value without a correct digit or a non-finite one.
inline double CorrectDigits(const std::vector<double>& Estimate, const std::vector<double>& Certified) {
  double Worst = 11;
  for (std::size_t j = 0; j < Certified.size(); ++j) {
    const double Rel = std::fabs(Estimate[j] - Certified[j]) / std::fabs(Certified[j]);
    double Digits = Rel == 0 ? 11 : -std::log10(Rel);
    if (!(Digits >= 0)) Digits = 0;
    if (Digits < Worst) Worst = Digits;
  }
  return Worst;
}

}  // namespace quorvel::nist
