/*
 * Checks the statistics of a fitted curve and the concentrations read back from it against
 * independently computed numbers. A test fills a Workspace with standards and gives it a curve,
 * either set directly or produced by RunFit or BuildSpline; ComputeCurveStats summarises it, and
 * EstimateConcentration takes that summary together with the same Workspace. The cases run from a
 * straight line, a weighted quadratic and a logistic to the logit-log line and the spline, with
 * plates for level acceptance, quantification range and flags in between. Where a quantity is
 * undefined the tests expect NaN and a reason, and several also check that no arithmetic fault
 * stays raised.
 */
#include "assay/stats.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "assay/engine.h"
#include "assay/spline.h"
#include "numeric/fpguard.h"
#include "support/expect_close.h"
#include "support/fitted.h"
#include "support/recorders.h"

// Expected values come from closed-form regression formulas and from numpy/scipy run by hand.
namespace quorvel {
namespace {

using testing::SetFit;
using testing::SetStandards;

// The straight line against the textbook formulas: SE(b) = s / sqrt(Sxx), SE(a) = s sqrt(1/n + xbar^2/Sxx).
TEST(CurveStats, StraightLineIsTheClassicalRegression) {
  Workspace W;
  SetStandards(W, {{1, 2.1}, {2, 3.9}, {3, 6.2}, {4, 7.8}, {5, 10.1}, {6, 12.2}});
  SetFit(W, 0, {-0.019999999999998685, 2.0199999999999996});
  const CurveStats S = ComputeCurveStats(W, 0, {});
  EXPECT_EQ(S.N, 6);
  EXPECT_EQ(S.P, 2);
  EXPECT_EQ(S.Nu, 4);
  // The 97.5 % point of Student's t with 6 - 2 = 4 degrees of freedom, so default options mean
  // two-sided 95 % intervals.
  EXPECT_CLOSE(S.T, 2.7764451051977987, 1e-10);
  EXPECT_CLOSE(S.Rss, 0.12799999999999978, 1e-10);
  // s = sqrt(Rss / Nu) = sqrt(0.128 / 4) = 0.1789.
  EXPECT_CLOSE(S.S, 0.178885438199983, 1e-10);
  EXPECT_CLOSE(S.RSquared, 0.9982106661074999, 1e-12);
  ASSERT_EQ(S.Params.size(), 2u);
  EXPECT_EQ(S.Params[0].Name, "B[0]");
  EXPECT_EQ(S.Params[1].Label, "b");
  EXPECT_CLOSE(S.Params[0].Se, 0.16653327995729048, 1e-10);
  EXPECT_CLOSE(S.Params[1].Se, 0.04276179870598786, 1e-10);
  EXPECT_CLOSE(S.Params[1].Lo, 2.0199999999999996 - 2.7764451051977987 * 0.04276179870598786, 1e-10);
  EXPECT_TRUE(S.ParamReason.empty());
  EXPECT_FALSE(S.IllConditioned);
  EXPECT_CLOSE(S.Correlation[0][0], 1, 1e-12);

  // Two wells at 7.0 and 7.4: x = (ybar - a) / b, Vc = s^2 (1/n + (x - xbar)^2 / Sxx) / b^2, Vp adds s^2/m.
  const UnknownStat U = EstimateConcentration(W, 0, S, {}, {7.0, 7.4});
  ASSERT_EQ(U.Roots.size(), 1u);
  const RootStat& R = U.Roots[0];
  EXPECT_CLOSE(U.MeanResponse, 7.2, 1e-15);
  // The mean of the wells is inverted, not each well: (7.2 + 0.02) / 2.02 = 3.5743.
  EXPECT_CLOSE(R.Concentration, 3.5742574257425743, 1e-12);
  // The interval is symmetric in log dose, not in dose: 3.5743 / 3.4752 and 3.6762 / 3.5743 are
  // both 1.0285. Its lower end therefore stays above 0 for a positive dose.
  EXPECT_CLOSE(R.CiLo, 3.4751839242610423, 1e-10);
  EXPECT_CLOSE(R.CiHi, 3.6761553989383335, 1e-10);
  EXPECT_CLOSE(R.PiLo, 3.3789910746702305, 1e-10);
  EXPECT_CLOSE(R.PiHi, 3.7808078989148344, 1e-10);
  // The CV comes from the prediction variance Vp, the wider of the two: s / b * sqrt(1/6 + 1/2 +
  // 0.0003) = 0.07232, and 0.07232 / 3.5743 = 2.023 %. The prediction ends follow from it as x *
  // exp(+-t * CV), with exp(2.7764 * 0.020235) = 1.0578 and 3.5743 * 1.0578 = 3.7808.
  EXPECT_CLOSE(R.Cv, 2.0234606860900577, 1e-10);
  EXPECT_TRUE(R.Reason.empty());
  EXPECT_FALSE(ArithmeticFaultRaised());
}

// The quadratic against (J^T W J)^-1 s_w^2 formed by hand with numpy on the same (unweighted) fit.
struct QuadraticCase {
  // The rule changes the statistics but not the curve: both cases use the same coefficients. Rss
  // and RSquared are the weighted ones, hence 0.0309 under InverseY2 against 0.1814 without
  // weights.
  WeightRule Rule;
  double Rss, RSquared, Condition;
  std::vector<double> Se;
  double Corr01;
};

class QuadraticStats : public ::testing::TestWithParam<QuadraticCase> {};

TEST_P(QuadraticStats, MatchNumpy) {
  const QuadraticCase& C = GetParam();
  Workspace W;
  SetStandards(W, {{0.5, 1.3}, {1, 1.9}, {2, 3.6}, {3, 4.9}, {4, 6.6}, {5, 7.4}, {6, 8.3}, {8, 9.1}});
  SetFit(W, 2, {0.13564829715123713, 1.9912841122489244, -0.10774922826765322}, {2});
  StatOptions Options;
  Options.Weights = C.Rule;
  const CurveStats S = ComputeCurveStats(W, 0, Options);
  EXPECT_EQ(S.P, 3);
  EXPECT_CLOSE(S.Rss, C.Rss, 1e-9);
  EXPECT_CLOSE(S.RSquared, C.RSquared, 1e-10);
  EXPECT_CLOSE(S.Condition, C.Condition, 1e-9);
  ASSERT_EQ(S.Params.size(), 3u);
  for (std::size_t J = 0; J < 3; ++J) EXPECT_CLOSE(S.Params[J].Se, C.Se[J], 1e-9);
  EXPECT_CLOSE(S.Correlation[0][1], C.Corr01, 1e-9);
  EXPECT_CLOSE(S.Correlation[1][0], C.Corr01, 1e-9);

  // Both roots of 5 = c0 + c1 x + c2 x^2 (numpy.roots), each with an interval around it.
  const UnknownStat U = EstimateConcentration(W, 0, S, Options, {5});
  // The parabola opens downwards with its top at 1.99128 / (2 * 0.10775) = 9.24, midway between
  // the roots. The upper root lies beyond the highest standard, 8, and is still reported.
  ASSERT_EQ(U.Roots.size(), 2u);
  EXPECT_CLOSE(U.Roots[0].Concentration, 2.89692595, 1e-8);
  EXPECT_CLOSE(U.Roots[1].Concentration, 15.58380142, 1e-8);
  for (const RootStat& R : U.Roots) {
    EXPECT_LT(R.PiLo, R.Concentration);
    EXPECT_GT(R.PiHi, R.Concentration);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Weights, QuadraticStats,
    ::testing::Values(QuadraticCase{WeightRule::None, 0.18143454058486508, 0.996980557249321, 86.34787274748113,
                                    {0.18101317379605897, 0.10446758847399727, 0.012288703284326415},
                                    -0.8587042242286141},
                      QuadraticCase{WeightRule::InverseY2, 0.030901072780868146, 0.989739567774291,
                                    27.600544429897752,
                                    {0.15108960649102082, 0.17677377534433697, 0.026558891149908805},
                                    -0.8438339561956227}));

// The four-parameter logistic as the window fits it, against (J^T J)^-1 s^2 with J by central differences
// of the model value and the inverse by Gauss-Jordan.
TEST(CurveStats, FourParameterLogisticAgainstFiniteDifferences) {
  Workspace W;
  const std::vector<double> X{0.5, 1, 2, 5, 10, 20, 50, 100};
  const std::vector<double> Y{0.1449, 0.2167, 0.4552, 0.9284, 1.458, 1.8729, 2.2654, 2.3822};
  std::vector<std::pair<double, double>> Standards;
  for (std::size_t I = 0; I < X.size(); ++I) Standards.emplace_back(X[I], Y[I]);
  SetStandards(W, Standards);
  W.CurrentModel = 13;
  PanelInputs Inputs;
  Inputs.ModelItem = 5;
  testing::RecordingMessages Messages;
  // The flags are cleared before the fit so that the check at the end of the test speaks for
  // RunFit and the statistics alone.
  ClearArithmeticFlags();
  ASSERT_TRUE(RunFit(W, Inputs, Messages));
  const CurveStats S = ComputeCurveStats(W, 0, {});

  const int N = 8, P = 4;
  TMatrix JtJ;
  // The sizes given are the highest indexes, so this is a P by P matrix. The sums below add to
  // what it starts with, so it has to come zeroed.
  AllocMatrix(JtJ, P - 1, P - 1);
  double Rss = 0;
  // The standards sit at indexes 1 to N of StdX and StdY, while the parameters start at 0.
  for (int I = 1; I <= N; ++I) {
    const double R = W.StdY[I] - W.Catalogue.ModelValue(W.FitParams, W.StdX[I]);
    Rss += R * R;
    TVector Row(P);
    for (int J = 0; J < P; ++J) {
      TVector Up = W.FitParams, Down = W.FitParams;
      // The step is relative to the parameter, since the four differ in size. A parameter of
      // exactly 0 would give a zero step and a division by 0.
      const double H = 1e-6 * std::fabs(W.FitParams[J]);
      Up[J] += H;
      Down[J] -= H;
      // Dividing by Up[J] - Down[J] instead of 2 * H uses the step that was really taken after
      // rounding.
      Row[J] = (W.Catalogue.ModelValue(Up, W.StdX[I]) - W.Catalogue.ModelValue(Down, W.StdX[I])) / (Up[J] - Down[J]);
    }
    for (int J = 0; J < P; ++J)
      for (int K = 0; K < P; ++K) JtJ[J][K] += Row[J] * Row[K];
  }
  TMatrix Inverse;
  AllocMatrix(Inverse, P - 1, P - 1);
  TVector Rhs(P), Solution(P);
  // The inverse is what the test needs; Rhs and Solution are there because the solver takes them.
  ASSERT_EQ(GaussJordanSolve(JtJ, Rhs, 0, P - 1, Inverse, Solution), MatrixOk);
  const double S2 = Rss / (N - P);
  EXPECT_CLOSE(S.Rss, Rss, 1e-12);
  ASSERT_EQ(S.Params.size(), 4u);
  for (int J = 0; J < P; ++J) {
    // The tolerances are looser than for Rss because the difference quotients carry their own
    // error into the inverse.
    EXPECT_CLOSE(S.Params[J].Se, std::sqrt(S2 * Inverse[J][J]), 1e-6) << J;
    for (int K = 0; K < P; ++K) EXPECT_CLOSE(S.Covariance[J][K], S2 * Inverse[J][K], 1e-5);
  }
  EXPECT_TRUE(std::isfinite(S.Condition));
  EXPECT_FALSE(ArithmeticFaultRaised());
}

// y = x with chosen responses: dose 4 fails recovery, dose 8 fails CV, so [1, 2] and [16, 32] are runs of
// two; the lower wins. Dose 0 is a level of its own outside the runs.
class PlateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetStandards(W, {{0, 0.01}, {0, 0.02}, {1, 0.95}, {1, 1.05}, {2, 2.0}, {2, 2.1}, {4, 5.2}, {4, 5.4},
                     {8, 6}, {8, 10}, {16, 15.5}, {16, 16.5}, {32, 30}, {32, 34}});
    // The curve is set rather than fitted, so a level's recovery is its mean response over its
    // dose: at dose 4 that is 5.3 / 4 = 132.5 %, whatever the other levels hold.
    SetFit(W, 0, {0, 1});
    S = ComputeCurveStats(W, 0, {});
  }
  Workspace W;
  CurveStats S;
};

TEST_F(PlateTest, RecoveryAcceptanceAndRange) {
  struct Expect {
    double Dose, Recovery, Cv;
    bool Edge, Accepted;
    std::string Reason;
  };
  // The standard deviation of two wells is their difference over sqrt(2). At dose 8 that gives 4 /
  // sqrt(2) / 8 = 35.4 %, too high although the recovery is 100 %.
  const double Sqrt2 = std::sqrt(2.0);
  // Dose 0 has no recovery, since that would divide by the dose, and it does not count as an edge:
  // the edges are 1 and 32, the outermost doses above 0.
  const std::vector<Expect> Levels{
      {0, std::numeric_limits<double>::quiet_NaN(), 100 * 0.01 / Sqrt2 / 0.015, false, false, StatReason::ZeroDose},
      {1, 100, 100 * 0.1 / Sqrt2 / 1.0, true, true, ""},
      {2, 102.5, 100 * 0.1 / Sqrt2 / 2.05, false, true, ""},
      {4, 132.5, 100 * 0.2 / Sqrt2 / 5.3, false, false, StatReason::Recovery},
      {8, 100, 100 * 4 / Sqrt2 / 8, false, false, StatReason::HighCv},
      {16, 100, 100 * 1 / Sqrt2 / 16, false, true, ""},
      {32, 100, 100 * 4 / Sqrt2 / 32, true, true, ""}};
  ASSERT_EQ(S.Levels.size(), Levels.size());
  for (std::size_t K = 0; K < Levels.size(); ++K) {
    const LevelStat& L = S.Levels[K];
    EXPECT_EQ(L.Dose, Levels[K].Dose);
    EXPECT_EQ(L.Wells, 2);
    EXPECT_CLOSE(L.Recovery, Levels[K].Recovery, 1e-12) << K;
    EXPECT_CLOSE(L.Cv, Levels[K].Cv, 1e-9) << K;
    EXPECT_EQ(L.Edge, Levels[K].Edge) << K;
    EXPECT_EQ(L.Accepted, Levels[K].Accepted) << K;
    EXPECT_EQ(L.Reason, Levels[K].Reason) << K;
  }
  EXPECT_TRUE(S.HasRange);
  EXPECT_EQ(S.Lloq, 1);
  EXPECT_EQ(S.Uloq, 2);
  EXPECT_EQ(S.ProfileReplicates, 2);
  ASSERT_EQ(S.Profile.size(), 25u);
  EXPECT_EQ(S.Profile.front().Dose, 1);
  EXPECT_EQ(S.Profile.back().Dose, 32);
  // The 25 profile doses are evenly spaced in log dose from 1 to 32, so the middle one is sqrt(32)
  // = 5.657.
  EXPECT_CLOSE(S.Profile[12].Dose, 5.65685424949238, 1e-13);
  EXPECT_CLOSE(S.Profile[12].Cv, 17.320321569653057, 1e-9);
}

// The factor 10 multiplies the dose and the interval ends but not the CV, which is a ratio. With
// 14 - 2 = 12 degrees of freedom t is 2.1788, exp(2.1788 * 0.9035) = 7.16, and the prediction ends
// are 15 / 7.16 = 2.095 and 15 * 7.16 = 107.4.
TEST_F(PlateTest, ADilutedUnknownScalesItsIntervals) {
  const UnknownStat U = EstimateConcentration(W, 0, S, {}, {1.5}, 10);
  ASSERT_EQ(U.Roots.size(), 1u);
  const RootStat& R = U.Roots[0];
  EXPECT_CLOSE(R.Concentration, 15, 1e-15);
  EXPECT_CLOSE(R.CiLo, 8.140747267831498, 1e-10);
  EXPECT_CLOSE(R.CiHi, 27.638740351158777, 1e-10);
  EXPECT_CLOSE(R.PiLo, 2.0949182095719587, 1e-10);
  EXPECT_CLOSE(R.PiHi, 107.40276110635023, 1e-10);
  EXPECT_CLOSE(R.Cv, 90.34900393768227, 1e-10);
  // The range [1, 2] is compared with the undiluted 1.5. Compared with 15, the sample would have
  // been flagged as above the range.
  EXPECT_EQ(U.Flags, 0u);
}

// One sample on the y = x plate with the flags it must raise. NoRange and IllConditioned force
// those conditions on the statistics, as this plate does not produce them by itself.
struct FlagCase {
  std::vector<double> Responses;
  bool NoRange, IllConditioned;
  unsigned Flags;
  std::string Reason;  // of the first root
};

// PlateTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class PlateFlags : public PlateTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(PlateFlags, AreSetAndTheValueStillGiven) {
  const FlagCase& C = GetParam();
  CurveStats Stats = S;
  if (C.NoRange) Stats.HasRange = false;
  if (C.IllConditioned) Stats.IllConditioned = true;
  const UnknownStat U = EstimateConcentration(W, 0, Stats, {}, C.Responses);
  // The whole mask is compared, so a flag raised in addition to the expected one fails the case
  // too.
  EXPECT_EQ(U.Flags, C.Flags);
  ASSERT_EQ(U.Roots.size(), 1u);
  EXPECT_TRUE(std::isfinite(U.Roots[0].Concentration));
  EXPECT_EQ(U.Roots[0].Reason, C.Reason);
}

// The range is [1, 2], and y = x makes the mean response the dose: 0.51 is below it and 3.0 above.
// 1.2 and 1.8 average 1.5, inside the range, but their CV is 0.6 / sqrt(2) / 1.5 = 28 %. Bad
// conditioning is the one flag here that also puts a reason on the root.
INSTANTIATE_TEST_SUITE_P(
    Table, PlateFlags,
    ::testing::Values(FlagCase{{1.5}, false, false, 0, ""}, FlagCase{{0.5, 0.52}, false, false, FlagBelowRange, ""},
                      FlagCase{{3.0}, false, false, FlagAboveRange, ""},
                      FlagCase{{1.2, 1.8}, false, false, FlagHighCv, ""},
                      FlagCase{{1.5}, true, false, FlagNoRange, ""},
                      FlagCase{{1.5}, false, true, FlagIllConditioned, StatReason::IllConditioned}));

// y = x, so every back-calculated dose is the level's mean response (by hand). Anchors at 0.25 (110 %, would
// be accepted) and 64 (40 %); the level at 2.9 has 2.32 / 2.9 = 79.99999999999999 % in binary, printed 80.00.
class AnchorPlate : public ::testing::Test {
 protected:
  void SetUp() override {
    SetStandards(W, {{0.25, 0.27}, {0.25, 0.28}, {1, 1.0}, {1, 1.02}, {2.9, 2.32}, {2.9, 2.32}, {4, 4.0},
                     {4, 4.1}, {8, 8.0}, {8, 8.1}, {64, 25.6}, {64, 25.6}});
    SetFit(W, 0, {0, 1});
  }
  Workspace W;
};

TEST_F(AnchorPlate, AnchorsAreBackCalculatedButNeitherJudgedNorInTheRange) {
  // The anchors' doses as a file gives them, against levels that came through log10 and back.
  SetStandards(W, {{std::log10(0.25), 0.27}, {std::log10(0.25), 0.28}, {0, 1.0}, {0, 1.02}, {std::log10(2.9), 2.32},
                   {std::log10(2.9), 2.32}, {std::log10(4.0), 4.0}, {std::log10(4.0), 4.1}, {std::log10(8.0), 8.0},
                   {std::log10(8.0), 8.1}, {std::log10(64.0), 25.6}, {std::log10(64.0), 25.6}});
  SetFit(W, 0, {0, 1});  // y = log10 dose: the recoveries differ, the anchors' marks are what is checked
  // The 2 has the stored X taken as log10 doses, while the anchors are given as plain doses. Going
  // through log10 and back can change the last bits, so the anchors cannot be matched by exact
  // equality.
  const CurveStats S = ComputeCurveStats(W, 2, {}, {0.25, 64});
  ASSERT_EQ(S.Levels.size(), 6u);
  EXPECT_TRUE(S.HasAnchors);
  EXPECT_TRUE(S.Levels[0].Anchor);
  EXPECT_TRUE(S.Levels[5].Anchor);
  EXPECT_FALSE(S.Levels[1].Anchor);
}

TEST_F(AnchorPlate, TheJudgedLevelsTakeTheEdgesAndTheRange) {
  const CurveStats S = ComputeCurveStats(W, 0, {}, {0.25, 64});
  ASSERT_EQ(S.Levels.size(), 6u);
  const LevelStat& Low = S.Levels[0];
  EXPECT_TRUE(Low.Anchor);
  EXPECT_FALSE(Low.Edge);
  EXPECT_FALSE(Low.Accepted);
  EXPECT_EQ(Low.Reason, StatReason::Anchor);
  EXPECT_CLOSE(Low.BackCalculated, 0.275, 1e-15);
  EXPECT_CLOSE(Low.Recovery, 110, 1e-12);
  // With 0.25 and 64 set aside, the edges move inwards to 1 and 8, the outermost levels that are
  // judged.
  EXPECT_TRUE(S.Levels[1].Edge);
  EXPECT_TRUE(S.Levels[2].Accepted);  // 79.99999999999999 %: on the 20 % limit as printed
  EXPECT_TRUE(S.Levels[4].Edge);
  EXPECT_EQ(S.Levels[5].Reason, StatReason::Anchor);
  EXPECT_TRUE(S.HasRange);
  // The range needs an unbroken run of accepted levels: 1, 2.9, 4, 8. Had 2.9 failed, 1 would have
  // been cut off from 4 and 8.
  EXPECT_EQ(S.Lloq, 1);
  EXPECT_EQ(S.Uloq, 8);

  // Not known as anchors, the same levels are judged: 0.25 is the accepted lowest edge and widens the range.
  const CurveStats Plain = ComputeCurveStats(W, 0, {});
  EXPECT_FALSE(Plain.HasAnchors);
  EXPECT_TRUE(Plain.Levels[0].Edge);
  EXPECT_TRUE(Plain.Levels[0].Accepted);
  // 25.6 / 64 is 40 %, so the upper anchor fails once it is judged and the upper limit stays at 8.
  EXPECT_EQ(Plain.Levels[5].Reason, StatReason::Recovery);
  EXPECT_EQ(Plain.Lloq, 0.25);
  EXPECT_EQ(Plain.Uloq, 8);
}

// Every dose on the plate is named as an anchor, so no judged level is left to be an edge or to
// start a range.
TEST_F(AnchorPlate, NothingButAnchorsHasNoEdgeAndNoRange) {
  const CurveStats S = ComputeCurveStats(W, 0, {}, {0.25, 1, 2.9, 4, 8, 64});
  for (const LevelStat& L : S.Levels) {
    EXPECT_FALSE(L.Edge);
    EXPECT_EQ(L.Reason, StatReason::Anchor);
  }
  EXPECT_FALSE(S.HasRange);
}

TEST(UnknownFlags, NoResultBeyondTheAsymptote) {
  Workspace W;
  SetStandards(W, {{1, 0.2}, {2, 0.5}, {5, 1.1}, {10, 1.6}, {20, 1.9}, {50, 2.2}});
  SetFit(W, 13, {0.05, 1.2, 8, 2.5});
  const CurveStats S = ComputeCurveStats(W, 0, {});
  // The curve levels off at 2.5 and the wells average 3.05, so no dose gives this response.
  const UnknownStat U = EstimateConcentration(W, 0, S, {}, {3.0, 3.1});
  EXPECT_TRUE(U.Roots.empty());
  // Just this bit is tested, which leaves room for other flags on the same sample.
  EXPECT_TRUE(U.Flags & FlagNoResult);
  EXPECT_EQ(U.Reason, StatReason::NoRoot);
  EXPECT_EQ(FlagKeys(FlagNoResult | FlagHighCv), (std::vector<std::string>{"no-result", "high-cv"}));
  EXPECT_EQ(FlagTextChinese(FlagBelowRange | FlagIllConditioned), "低于定量下限、拟合病态");
  EXPECT_FALSE(ArithmeticFaultRaised());
}

// The logit-log line in its own coordinates (log10 dose, logit response): the line formulas there, and the
// interval symmetric in log10 dose.
TEST(CurveStats, LogitLogLineInItsOwnCoordinates) {
  Workspace W;
  SetStandards(W, {{0, 2.0}, {0, 2.1}, {1, 1.85}, {2, 1.7}, {5, 1.3}, {10, 0.95}, {20, 0.6}, {50, 0.3}});
  W.CurrentModel = 101;
  PanelInputs Inputs;
  Inputs.ModelItem = 3;
  testing::RecordingMessages Messages;
  ClearArithmeticFlags();
  RunFit(W, Inputs, Messages);
  ASSERT_TRUE(Messages.Shown.empty());
  const CurveStats S = ComputeCurveStats(W, 0, {});
  // Eight standards, six points: the two wells at dose 0 give OD0 = 2.05, the reference of the
  // logit, and have no log10 dose of their own.
  EXPECT_EQ(S.N, 6);
  ASSERT_EQ(S.Params.size(), 2u);
  // The intercept is the logit at dose 1, where log10 dose is 0. The standard there has ln(1.85 /
  // (2.05 - 1.85)) = 2.22, close to it.
  EXPECT_CLOSE(S.Params[0].Estimate, 2.240646982932605, 1e-12);
  EXPECT_CLOSE(S.Params[0].Se, 0.02865249283797014, 1e-9);
  EXPECT_CLOSE(S.Params[1].Se, 0.028281707973242615, 1e-9);
  EXPECT_TRUE(S.ParamReason.empty());
  // The errors are given, so ParamReason stays empty; the note says in which coordinates they
  // hold.
  EXPECT_EQ(S.ParamNote, StatNote::LogitLog);
  ASSERT_EQ(S.Levels.size(), 6u);
  EXPECT_CLOSE(S.Levels[0].Dose, 1, 1e-15);
  EXPECT_CLOSE(S.Levels[0].MeanResponse, 1.85, 1e-12);  // the OD, not its logit

  const UnknownStat U = EstimateConcentration(W, 0, S, {}, {1.0, 1.1});
  ASSERT_EQ(U.Roots.size(), 1u);
  EXPECT_CLOSE(U.Roots[0].Concentration, 8.3636220002713, 1e-11);
  // Symmetric in log10 dose: 8.3636 / 7.6596 and 9.1324 / 8.3636 are both 1.0919.
  EXPECT_CLOSE(U.Roots[0].PiLo, 7.659557624857884, 1e-9);
  EXPECT_CLOSE(U.Roots[0].PiHi, 9.132403774391603, 1e-9);
  EXPECT_CLOSE(U.Roots[0].Cv, 3.1672643541523304, 1e-9);
  // Above OD0 there is no dose.
  const UnknownStat Above = EstimateConcentration(W, 0, S, {}, {2.2});
  EXPECT_TRUE(Above.Roots.empty());
  EXPECT_EQ(Above.Reason, StatReason::NoRoot);
}

// n - p = 2 - 2 = 0, so the residual variance would be 0 / 0. Everything built on it is NaN with
// the reason FewPoints, while the concentration, which needs just the curve, is still given.
TEST(CurveStats, TwoStandardsLeaveNoDegreeOfFreedom) {
  Workspace W;
  SetStandards(W, {{1, 1}, {2, 2}});
  SetFit(W, 0, {0, 1});
  const CurveStats S = ComputeCurveStats(W, 0, {});
  EXPECT_EQ(S.Nu, 0);
  EXPECT_TRUE(std::isnan(S.T));
  EXPECT_TRUE(std::isnan(S.S));
  ASSERT_EQ(S.Params.size(), 2u);
  EXPECT_TRUE(std::isnan(S.Params[0].Se));
  EXPECT_EQ(S.ParamReason, StatReason::FewPoints);
  const UnknownStat U = EstimateConcentration(W, 0, S, {}, {1.5});
  ASSERT_EQ(U.Roots.size(), 1u);
  EXPECT_EQ(U.Roots[0].Concentration, 1.5);
  EXPECT_TRUE(std::isnan(U.Roots[0].PiLo));
  EXPECT_EQ(U.Roots[0].Reason, StatReason::FewPoints);
}

TEST(CurveStats, SplineGivesRecoveriesButNoUncertainty) {
  Workspace W;
  SetStandards(W, {{1, 0.1}, {2, 0.2}, {4, 0.45}, {8, 0.9}, {16, 1.6}});
  // The statistics take the curve from the current model, so it has to be set to the spline as
  // well as building it.
  W.CurrentModel = 100;
  ASSERT_TRUE(BuildSpline(W));
  const CurveStats S = ComputeCurveStats(W, 0, {});
  EXPECT_EQ(S.P, 0);
  EXPECT_TRUE(S.Params.empty());
  EXPECT_EQ(S.ParamReason, StatReason::Spline);
  EXPECT_TRUE(std::isnan(S.Condition));
  ASSERT_EQ(S.Levels.size(), 5u);
  for (const LevelStat& L : S.Levels) EXPECT_EQ(L.Recovery, 100);  // every node is matched exactly
  const UnknownStat U = EstimateConcentration(W, 0, S, {}, {0.3});
  ASSERT_EQ(U.Roots.size(), 1u);
  // The same dose as inverting the spline at 0.3 gives directly. It comes without intervals, as a
  // spline through every node leaves no residuals to estimate an error from.
  EXPECT_NEAR(U.Roots[0].Concentration, 2.8404328, 1e-7);
  EXPECT_TRUE(std::isnan(U.Roots[0].CiLo));
  EXPECT_EQ(U.Roots[0].Reason, StatReason::Spline);
}

TEST(UnknownIntervals, AnOverflowMakesThemUndefinedWithoutAFlagLeft) {
  // A slope of 1E-300: its square underflows to 0 and the variance divides by it.
  Workspace W;
  SetStandards(W, {{1, 1.1E-300}, {2, 1.9E-300}, {3, 3.2E-300}, {4, 3.9E-300}});
  SetFit(W, 0, {0, 1E-300});
  const CurveStats S = ComputeCurveStats(W, 0, {});
  const UnknownStat U = EstimateConcentration(W, 0, S, {}, {2E-300});
  ASSERT_EQ(U.Roots.size(), 1u);
  EXPECT_CLOSE(U.Roots[0].Concentration, 2, 1e-15);
  EXPECT_TRUE(std::isnan(U.Roots[0].PiLo));
  // The fault raised on the way turns into this reason and NaN ends, and its flag is cleared
  // again, so the next calculation does not take it for its own.
  EXPECT_EQ(U.Roots[0].Reason, StatReason::Fault);
  EXPECT_FALSE(ArithmeticFaultRaised());
}

// The weight uses the size of the response: -4 gives 1 / 4, not a negative weight, and 4 under
// InverseY2 gives 1 / 16. A response of 0 has no weight, and asking for it leaves no fault raised.
TEST(WeightOf, RulesAndTheirUndefinedZero) {
  EXPECT_EQ(WeightOf(WeightRule::None, 0), 1);
  EXPECT_EQ(WeightOf(WeightRule::InverseY, -4), 0.25);
  EXPECT_EQ(WeightOf(WeightRule::InverseY2, 4), 0.0625);
  EXPECT_TRUE(std::isnan(WeightOf(WeightRule::InverseY, 0)));
  EXPECT_TRUE(std::isnan(WeightOf(WeightRule::InverseY2, 0)));
  EXPECT_FALSE(ArithmeticFaultRaised());
}

}  // namespace
}  // namespace quorvel
