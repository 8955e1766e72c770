// The parallel-line model against independent computations: the pharmacopoeia's contrast formulas for
// balanced assays (written out below), a least-squares fit by numpy for an unbalanced one, Fieller's
// interval against the delta method and against its defining quadratic; and the warnings that must come
// with every number they concern.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "assay/potency.h"
#include "numeric/distributions.h"
#include "support/potency_fixture.h"
#include "support/expect_close.h"

namespace quorvel {
namespace {

using testing::DoseResponses;
using testing::MakePreparation;

const AnovaRow& RowOf(const PotencyResult& R, const std::string& Source) {
  for (const AnovaRow& Row : R.Line.Anova)
    if (Row.Source == Source) return Row;
  static const AnovaRow None{};
  ADD_FAILURE() << "no row " << Source;
  return None;
}

// Generated with numpy (default_rng(19)): y = 10 + 5 ln(R z) + block effect (0, 0.6, -0.4, 0.2 for the four
// replicates) + N(0, 0.3), rounded to 2 decimals; R = 1 (S), 0.8 (T1, its doses 1.5 times S's), 1.3 (T2).
// Y[p][j][r]: preparation p, dose j (ascending, ratio 2), replicate r.
const std::vector<std::vector<std::vector<double>>> Balanced = {
    {{9.89, 10.9, 9.72, 10.01}, {13.67, 13.63, 13.24, 13.5}, {17.12, 17.66, 16.3, 17.29}},
    {{11.01, 11.32, 11.11, 11.35}, {14.02, 14.68, 14.07, 14.67}, {17.63, 18.81, 17.47, 17.78}},
    {{11.2, 11.86, 10.45, 11.26}, {14.23, 15.29, 14.56, 14.59}, {18.34, 18.49, 17.79, 18.29}}};
const std::vector<double> FirstDose = {1, 1.5, 1};

std::vector<Preparation> BalancedPreparations(bool Blocks) {
  const char* Names[] = {"S", "T1", "T2"};
  std::vector<Preparation> Preps;
  for (std::size_t P = 0; P < Balanced.size(); ++P) {
    std::vector<DoseResponses> Doses;
    for (std::size_t J = 0; J < 3; ++J) Doses.push_back({FirstDose[P] * std::pow(2.0, J), Balanced[P][J]});
    Preps.push_back(MakePreparation(Names[P], Doses, PotencyNaN, Blocks));
  }
  return Preps;
}

// The contrast formulas of a balanced assay: h preparations, d doses in the ratio e^I, n replicates
// (in n complete blocks when Blocks). T_pj the totals of the treatments, P_p of the preparations, G the grand
// total, c_j = j - (d + 1) / 2 and C = sum c_j^2, L_p = sum_j c_j T_pj.
struct ContrastAnova {
  double Preparations, Regression, NonParallelism, NonLinearity, Treatments, Blocks, Residual, Total;
  int ResidualDf;
  double Slope, S2;
  std::vector<double> A, V11, V12;  // per test: a = alpha_T - alpha_S and its variance factors
  double V22;
};

ContrastAnova Contrasts(const std::vector<std::vector<std::vector<double>>>& Y, const std::vector<double>& First,
                        double I, bool Blocks) {
  const int H = static_cast<int>(Y.size()), D = static_cast<int>(Y[0].size()), N1 = static_cast<int>(Y[0][0].size());
  const double N = H * D * N1;
  double G = 0, SumSq = 0, TreatSq = 0, PrepSq = 0, SumL = 0, LSq = 0;
  double C = 0;
  for (int J = 0; J < D; ++J) C += (J + 1 - (D + 1) / 2.0) * (J + 1 - (D + 1) / 2.0);
  std::vector<double> BlockTotal(static_cast<std::size_t>(N1), 0.0), Mean(static_cast<std::size_t>(H), 0.0);
  for (int P = 0; P < H; ++P) {
    double Prep = 0, L = 0;
    for (int J = 0; J < D; ++J) {
      double T = 0;
      for (int R = 0; R < N1; ++R) {
        const double V = Y[P][J][R];
        T += V;
        SumSq += V * V;
        BlockTotal[R] += V;
      }
      TreatSq += T * T;
      Prep += T;
      L += (J + 1 - (D + 1) / 2.0) * T;
    }
    G += Prep;
    PrepSq += Prep * Prep;
    SumL += L;
    LSq += L * L;
    Mean[P] = Prep / (D * N1);
  }
  ContrastAnova A{};
  const double Correction = G * G / N;
  A.Total = SumSq - Correction;
  A.Preparations = PrepSq / (D * N1) - Correction;
  A.Regression = SumL * SumL / (N1 * H * C);
  A.NonParallelism = LSq / (N1 * C) - A.Regression;
  A.Treatments = TreatSq / N1 - Correction;
  A.NonLinearity = A.Treatments - A.Preparations - A.Regression - A.NonParallelism;
  double BlockSq = 0;
  for (double B : BlockTotal) BlockSq += B * B;
  A.Blocks = Blocks ? BlockSq / (H * D) - Correction : 0;
  A.Residual = A.Total - A.Treatments - A.Blocks;
  A.ResidualDf = static_cast<int>(N) - H * D - (Blocks ? N1 - 1 : 0);
  A.S2 = A.Residual / A.ResidualDf;
  // Slope per unit of ln dose; x-bar of a preparation is ln(first dose) + I (d - 1) / 2.
  A.Slope = SumL / (N1 * H * C * I);
  const double Sxx = H * N1 * C * I * I;
  A.V22 = 1 / Sxx;
  for (int P = 1; P < H; ++P) {
    const double Dx = std::log(First[P]) - std::log(First[0]);
    A.A.push_back(Mean[P] - Mean[0] - A.Slope * Dx);
    A.V11.push_back(2.0 / (D * N1) + Dx * Dx / Sxx);
    A.V12.push_back(-Dx / Sxx);
  }
  return A;
}

// The roots of (a - M b)^2 = t^2 s^2 (v11 - 2 M v12 + M^2 v22), a quadratic in M.
void QuadraticRoots(double A, double B, double V11, double V22, double V12, double S2, double T, double& Lo,
                    double& Hi) {
  const double K = T * T * S2;
  const double Qa = B * B - K * V22, Qb = -2 * (A * B - K * V12), Qc = A * A - K * V11;
  const double Disc = std::sqrt(Qb * Qb - 4 * Qa * Qc);
  Lo = (-Qb - Disc) / (2 * Qa);
  Hi = (-Qb + Disc) / (2 * Qa);
}

TEST(PotencyParallelLine, BalancedAssaysMatchTheContrastFormulas) {
  // t(27, 0.975) and t(24, 0.975) from scipy.stats.t.ppf.
  struct Case {
    AssayDesign Design;
    double T;
  } Cases[] = {{AssayDesign::CompletelyRandomised, 2.0518305164802833},
               {AssayDesign::RandomisedBlocks, 2.0638985616280205}};
  for (const Case& C : Cases) {
    const bool Blocks = C.Design == AssayDesign::RandomisedBlocks;
    SCOPED_TRACE(Blocks ? "blocks" : "completely randomised");
    PotencyOptions Options;
    Options.Design = C.Design;
    const PotencyResult R = AnalysePotency(BalancedPreparations(Blocks), Options);
    ASSERT_TRUE(R.Ok) << R.Message;
    const ContrastAnova E = Contrasts(Balanced, FirstDose, std::log(2.0), Blocks);
    EXPECT_CLOSE(RowOf(R, "preparations").Ss, E.Preparations, 1e-10);
    EXPECT_CLOSE(RowOf(R, "regression").Ss, E.Regression, 1e-10);
    EXPECT_CLOSE(RowOf(R, "non-parallelism").Ss, E.NonParallelism, 1e-8);
    EXPECT_CLOSE(RowOf(R, "non-linearity").Ss, E.NonLinearity, 1e-8);
    EXPECT_CLOSE(RowOf(R, "treatments").Ss, E.Treatments, 1e-10);
    EXPECT_CLOSE(RowOf(R, "residual").Ss, E.Residual, 1e-9);
    EXPECT_CLOSE(RowOf(R, "total").Ss, E.Total, 1e-12);
    EXPECT_EQ(RowOf(R, "preparations").Df, 2);
    EXPECT_EQ(RowOf(R, "regression").Df, 1);
    EXPECT_EQ(RowOf(R, "non-parallelism").Df, 2);
    EXPECT_EQ(RowOf(R, "non-linearity").Df, 3);
    EXPECT_EQ(RowOf(R, "treatments").Df, 8);
    EXPECT_EQ(RowOf(R, "residual").Df, E.ResidualDf);
    EXPECT_EQ(RowOf(R, "total").Df, 35);
    if (Blocks) {
      EXPECT_CLOSE(RowOf(R, "blocks").Ss, E.Blocks, 1e-9);
      EXPECT_EQ(RowOf(R, "blocks").Df, 3);
    }
    const AnovaRow& Reg = RowOf(R, "regression");
    EXPECT_CLOSE(Reg.F, E.Regression / E.S2, 1e-9);
    EXPECT_CLOSE(Reg.P, FisherUpperTail(1, E.ResidualDf, E.Regression / E.S2), 1e-9);
    EXPECT_CLOSE(RowOf(R, "non-parallelism").F, E.NonParallelism / 2 / E.S2, 1e-8);
    EXPECT_CLOSE(R.Line.Slope, E.Slope, 1e-12);
    EXPECT_CLOSE(R.Line.S2, E.S2, 1e-9);
    EXPECT_EQ(R.Line.Nu, E.ResidualDf);
    EXPECT_CLOSE(R.Line.AbsR, std::sqrt(E.Regression / (E.Total - E.Blocks - E.Preparations)), 1e-10);
    // Each line through its preparation's mean at its mean ln dose: the first dose's log plus I (d - 1) / 2.
    for (std::size_t P = 0; P < 3; ++P) {
      double Sum = 0;
      for (const auto& Dose : Balanced[P])
        for (double Y : Dose) Sum += Y;
      EXPECT_CLOSE(R.Line.Intercepts[P], Sum / 12 - E.Slope * (std::log(FirstDose[P]) + std::log(2.0)), 1e-12);
    }
    ASSERT_EQ(R.Tests.size(), 2u);
    for (std::size_t K = 0; K < 2; ++K) {
      const PotencyEstimate& T = R.Tests[K];
      EXPECT_CLOSE(T.T, C.T, 1e-12);
      EXPECT_CLOSE(T.M, E.A[K] / E.Slope, 1e-11);
      EXPECT_CLOSE(T.G, C.T * C.T * E.S2 * E.V22 / (E.Slope * E.Slope), 1e-9);
      double Lo = 0, Hi = 0;
      QuadraticRoots(E.A[K], E.Slope, E.V11[K], E.V22, E.V12[K], E.S2, C.T, Lo, Hi);
      EXPECT_CLOSE(T.MLo, Lo, 1e-9);
      EXPECT_CLOSE(T.MHi, Hi, 1e-9);
      EXPECT_CLOSE(T.R, std::exp(T.M), 1e-14);
      EXPECT_CLOSE(T.Relative, 100 * std::exp(T.M), 1e-14);
      EXPECT_CLOSE(T.OfEstimateLo, 100 * std::exp(Lo - T.M), 1e-9);
      EXPECT_CLOSE(T.OfEstimateHi, 100 * std::exp(Hi - T.M), 1e-9);
      EXPECT_EQ(T.Flags, 0u);
    }
    // The generating potencies 0.8 and 1.3 lie inside the intervals.
    EXPECT_LT(R.Tests[0].RLo, 0.8);
    EXPECT_GT(R.Tests[0].RHi, 0.8);
    EXPECT_LT(R.Tests[1].RLo, 1.3);
    EXPECT_GT(R.Tests[1].RHi, 1.3);
    EXPECT_EQ(R.Flags, 0u);
  }
}

// A 6 x 6 Latin square (treatment (r + c) mod 6 in row r, column c; S then T at doses 1, 2, 4), generated with
// numpy (default_rng(7)): y = 10 + 5 ln(R z) + row effect + column effect + N(0, 0.25), R = 1 and 1.2.
TEST(PotencyParallelLine, LatinSquareMatchesTheContrastFormulas) {
  const double Y[6][6] = {{10.3, 14.44, 17.36, 10.69, 15.06, 18.2}, {12.98, 17.37, 10.49, 13.42, 17.97, 9.89},
                          {16.86, 11.18, 14.47, 17.62, 10.06, 13.55}, {11.04, 15.25, 18.18, 10.24, 14.25, 17.9},
                          {13.62, 17.6, 8.77, 12.23, 16.62, 10.44}, {17.26, 10.28, 13.22, 16.23, 11.48, 14.28}};
  std::vector<Preparation> Preps(2);
  Preps[0].Name = "S";
  Preps[1].Name = "T";
  std::vector<std::vector<std::vector<double>>> ByTreatment(2, std::vector<std::vector<double>>(3));
  double RowTotal[6] = {}, ColumnTotal[6] = {};
  for (int Rw = 0; Rw < 6; ++Rw)
    for (int Cl = 0; Cl < 6; ++Cl) {
      const int T = (Rw + Cl) % 6;
      PotencyWell W;
      W.Well = std::to_string(Cl + 1);
      W.Well.insert(W.Well.begin(), static_cast<char>('A' + Rw));
      W.Dose = std::pow(2.0, T % 3);
      W.Response = Y[Rw][Cl];
      Preps[static_cast<std::size_t>(T / 3)].Wells.push_back(W);
      ByTreatment[static_cast<std::size_t>(T / 3)][static_cast<std::size_t>(T % 3)].push_back(Y[Rw][Cl]);
      RowTotal[Rw] += Y[Rw][Cl];
      ColumnTotal[Cl] += Y[Rw][Cl];
    }
  PotencyOptions Options;
  Options.Design = AssayDesign::LatinSquare;
  const PotencyResult R = AnalysePotency(Preps, Options);
  ASSERT_TRUE(R.Ok) << R.Message;
  // Rows and columns: sum of squared totals / 6 - G^2 / 36; the residual what remains of the total.
  const ContrastAnova E = Contrasts(ByTreatment, {1, 1}, std::log(2.0), false);
  double G = 0, RowSq = 0, ColumnSq = 0;
  for (int I = 0; I < 6; ++I) {
    G += RowTotal[I];
    RowSq += RowTotal[I] * RowTotal[I];
    ColumnSq += ColumnTotal[I] * ColumnTotal[I];
  }
  const double Rows = RowSq / 6 - G * G / 36, Columns = ColumnSq / 6 - G * G / 36;
  const double Residual = E.Total - E.Treatments - Rows - Columns;
  EXPECT_CLOSE(RowOf(R, "rows").Ss, Rows, 1e-9);
  EXPECT_CLOSE(RowOf(R, "columns").Ss, Columns, 1e-9);
  EXPECT_EQ(RowOf(R, "rows").Df, 5);
  EXPECT_EQ(RowOf(R, "columns").Df, 5);
  EXPECT_CLOSE(RowOf(R, "residual").Ss, Residual, 1e-9);
  EXPECT_EQ(RowOf(R, "residual").Df, 20);
  EXPECT_CLOSE(RowOf(R, "regression").Ss, E.Regression, 1e-10);
  EXPECT_CLOSE(RowOf(R, "non-parallelism").Ss, E.NonParallelism, 1e-8);
  EXPECT_CLOSE(RowOf(R, "non-linearity").Ss, E.NonLinearity, 1e-8);
  const double S2 = Residual / 20, T = 2.0859634472658364;  // t(20, 0.975), scipy
  ASSERT_EQ(R.Tests.size(), 1u);
  EXPECT_CLOSE(R.Tests[0].M, E.A[0] / E.Slope, 1e-11);
  double Lo = 0, Hi = 0;
  QuadraticRoots(E.A[0], E.Slope, E.V11[0], E.V22, E.V12[0], S2, T, Lo, Hi);
  EXPECT_CLOSE(R.Tests[0].MLo, Lo, 1e-9);
  EXPECT_CLOSE(R.Tests[0].MHi, Hi, 1e-9);
  EXPECT_EQ(R.Flags & FlagIncompleteDesign, 0u);
}

// Unequal replicates and dose counts. Expected values from numpy.linalg.lstsq on the design matrices of the
// fits (1) to (5) written with reference-free indicators (one intercept per preparation, not centred),
// RSS from the residuals, (X^T X)^-1 of fits (3) and (4) by numpy.linalg.inv, t and F tails from scipy.stats,
// and Fieller's limits as numpy.roots of (b^2 - K v22) M^2 - 2 (a b - K v12) M + (a^2 - K v11), K = t^2 s^2.
TEST(PotencyParallelLine, UnbalancedAssayMatchesNumpy) {
  std::vector<Preparation> Preps = {
      MakePreparation("S", {{1, {20.1, 21.3, 19.8}}, {2, {24.9, 25.6}}, {4, {30.2, 29.1, 31.0}}, {8, {34.8}}}),
      MakePreparation("T1", {{0.5, {22.4, 23.1}}, {1, {27.9, 26.8, 27.2}}, {2, {31.5, 32.6}}}),
      MakePreparation("T2", {{1, {18.2}}, {2, {22.9, 24.1}}, {4, {27.5, 28.3, 27.0}}, {8, {32.2, 33.0}}})};
  PotencyOptions Options;
  Options.Margins.Slope = {0.8, 1.25};
  const PotencyResult R = AnalysePotency(Preps, Options);
  ASSERT_TRUE(R.Ok) << R.Message;
  struct Expected {
    const char* Source;
    int Df;
    double Ss, F, P;
  } Rows[] = {{"preparations", 2, 4.383551587301554, 4.255875327477236, 0.037865123758365114},
              {"regression", 1, 472.8255643506304, 918.1078919429714, 1.9116152999976357e-13},
              {"non-parallelism", 2, 0.12376639872368234, 0.12016155215891486, 0.8877506485600289},
              {"non-linearity", 5, 0.5217009966777457, 0.20260232880689147, 0.9556157759933478},
              {"treatments", 10, 477.8545833333334, 92.78729773462781, 2.0651013984823557e-10}};
  for (const Expected& E : Rows) {
    SCOPED_TRACE(E.Source);
    const AnovaRow& Row = RowOf(R, E.Source);
    EXPECT_EQ(Row.Df, E.Df);
    EXPECT_CLOSE(Row.Ss, E.Ss, 1e-9);
    EXPECT_CLOSE(Row.F, E.F, 1e-8);
    EXPECT_CLOSE(Row.P, E.P, 1e-7);
  }
  EXPECT_EQ(RowOf(R, "residual").Df, 13);
  EXPECT_CLOSE(RowOf(R, "residual").Ss, 6.695000000000002, 1e-10);
  EXPECT_CLOSE(RowOf(R, "total").Ss, 484.5495833333333, 1e-12);
  EXPECT_CLOSE(R.Line.Slope, 6.836623465531858, 1e-12);
  EXPECT_CLOSE(R.Line.S2, 0.5150000000000001, 1e-10);
  // Fit (3)'s intercepts (ln z = 0), which the lines drawn through the preparations' means reproduce here.
  const double Intercepts[] = {20.519261213720313, 27.357142857142847, 18.3571240105541};
  for (std::size_t P = 0; P < 3; ++P) EXPECT_CLOSE(R.Line.Intercepts[P], Intercepts[P], 1e-12);
  ASSERT_EQ(R.Tests.size(), 2u);
  struct Test {
    double M, G, Lo, Hi, Ratio, RatioLo, RatioHi;
  } Tests[] = {{1.0001840349840854, 0.0050834904838276684, 0.8858683010360058, 1.116063307422157,
                0.9643115505184453, 0.815323546152577, 1.1274216921317657},
               {-0.31625804961572646, 0.0050834904838276684, -0.42653450908369656, -0.20547504163847957,
                0.9705329153605015, 0.8500582387891289, 1.1052208397422127}};
  for (std::size_t K = 0; K < 2; ++K) {
    const PotencyEstimate& E = R.Tests[K];
    EXPECT_CLOSE(E.T, 2.1603686564610127, 1e-12);
    EXPECT_CLOSE(E.M, Tests[K].M, 1e-11);
    EXPECT_CLOSE(E.G, Tests[K].G, 1e-9);
    EXPECT_CLOSE(E.MLo, Tests[K].Lo, 1e-9);
    EXPECT_CLOSE(E.MHi, Tests[K].Hi, 1e-9);
    ASSERT_TRUE(E.Equivalence.Run);
    ASSERT_EQ(E.Equivalence.Ratios.size(), 1u);
    const EquivalenceRatio& Slope = E.Equivalence.Ratios[0];
    EXPECT_CLOSE(Slope.Ratio, Tests[K].Ratio, 1e-10);
    EXPECT_CLOSE(Slope.Lo, Tests[K].RatioLo, 1e-9);
    EXPECT_CLOSE(Slope.Hi, Tests[K].RatioHi, 1e-9);
    EXPECT_TRUE(Slope.Tested);
  }
  // T1's slope ratio interval 0.815..1.127 lies within 0.8..1.25, T2's too.
  EXPECT_TRUE(R.Tests[0].Equivalence.Equivalent);
  EXPECT_TRUE(R.Tests[1].Equivalence.Equivalent);
  // T2 has one well at its lowest dose but replicates elsewhere: no flag.
  EXPECT_EQ(R.Flags, 0u);
}

// Where g is small Fieller's limits approach the delta method's M -+ t s sqrt(v11 - 2 M v12 + M^2 v22) / |b|:
// they differ by terms of order g. Where g is large they are still the two roots of the defining quadratic.
TEST(PotencyFieller, ApproachesTheDeltaMethodAsGVanishes) {
  const double A = 0.7, B = 2.0, V11 = 0.25, V22 = 0.1, V12 = -0.04, T = 2.05;
  double Previous = 1;
  for (double S : {0.5, 0.15, 0.05, 0.015}) {
    SCOPED_TRACE(S);
    const FiellerInterval F = Fieller(A, B, V11, V22, V12, S, T);
    const double M = A / B;
    const double Half = T * S / B * std::sqrt(V11 - 2 * M * V12 + M * M * V22);
    EXPECT_CLOSE(F.G, T * T * S * S * V22 / (B * B), 1e-14);
    const double Gap = std::max(std::fabs(F.Lo - (M - Half)), std::fabs(F.Hi - (M + Half)));
    // Expanding the limits in g: the gap is g |M - v12 / v22| + O(g t s / |b|), and relative to the half-width
    // (of order sqrt(g)) it shrinks.
    EXPECT_LT(Gap, F.G * (std::fabs(M) + std::fabs(V12 / V22) + 2 * Half));
    EXPECT_LT(Gap / Half, Previous);
    Previous = Gap / Half;
  }
}

TEST(PotencyFieller, LimitsAreTheRootsOfTheDefiningQuadratic) {
  struct Case {
    double A, B, V11, V22, V12, S, T;
  } Cases[] = {{0.7, 2.0, 0.25, 0.1, -0.04, 1.0, 2.05},     // g = 0.105
               {-1.3, 0.9, 0.4, 0.3, 0.2, 0.55, 2.2},      // g = 0.54
               {2.5, -1.1, 0.3, 0.5, -0.1, 0.7, 2.1},      // g = 0.89, negative slope
               {0.0, 1.5, 0.2, 0.05, 0.01, 1.2, 1.96}};    // M = 0
  for (const Case& C : Cases) {
    const FiellerInterval F = Fieller(C.A, C.B, C.V11, C.V22, C.V12, C.S, C.T);
    ASSERT_TRUE(F.Reason.empty()) << F.Reason;
    ASSERT_LT(F.G, 1);
    EXPECT_LT(F.Lo, F.Ratio);
    EXPECT_GT(F.Hi, F.Ratio);
    const double K = C.T * C.T * C.S * C.S;
    for (double M : {F.Lo, F.Hi}) {
      const double Left = (C.A - M * C.B) * (C.A - M * C.B);
      const double Right = K * (C.V11 - 2 * M * C.V12 + M * M * C.V22);
      EXPECT_CLOSE(Left, Right, 1e-12);
    }
  }
}

TEST(PotencyFieller, GAtLeastOneLeavesTheIntervalUnbounded) {
  // g = 2.05^2 * 1 * 0.5 / 0.8^2 = 3.28: the slope is not significantly different from zero.
  const FiellerInterval F = Fieller(0.4, 0.8, 0.3, 0.5, 0.0, 1.0, 2.05);
  EXPECT_CLOSE(F.G, 2.05 * 2.05 * 0.5 / 0.64, 1e-14);
  EXPECT_EQ(F.Reason, PotencyReason::Unbounded);
  EXPECT_DOUBLE_EQ(F.Ratio, 0.5);
  EXPECT_TRUE(std::isnan(F.Lo));
  EXPECT_TRUE(std::isnan(F.Hi));
  EXPECT_EQ(Fieller(0.4, 0.0, 0.3, 0.5, 0.0, 1.0, 2.05).Reason, PotencyReason::ZeroSlope);
}

}  // namespace
}  // namespace quorvel
