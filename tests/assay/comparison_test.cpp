// Model comparison: the F test, AICc and lack of fit of the 4PL against the 5PL on the public DNase run-2
// standards, against scipy; the "auto" rule and the undefined cases on summaries.
#include "assay/comparison.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "models/modeltable.h"
#include "support/dnase.h"
#include "support/expect_close.h"
#include "support/precise_fit.h"

namespace quorvel {
namespace {

using testing::DnaseRun2;
using testing::FitPrecise;

// The expected values were computed with /usr/bin/python3 (scipy 1.10, numpy):
//   x, y = the 16 DNase run-2 standards (tests/support/dnase.h)
//   f4 = lambda b, x: b[3] + (b[0] - b[3]) / (1 + (x / b[2])**b[1])
//   f5 = lambda b, x: b[3] + (b[0] - b[3]) / (1 + (x / b[2])**b[1])**b[4]
//   r4 = scipy.optimize.least_squares(lambda b: f4(b, x) - y, [0, 1, 3, 2.3], method='lm',
//                                     xtol=1e-15, ftol=1e-15, gtol=1e-15)
//   r5 = the same for f5, the best of 64 starts: b[1] = +-1 (asymptotes swapped for -1), n0 in 0.3..5,
//        C0 in 1..10. The best 5PL has a falling slope factor (B = -1.159, A = 2.4226 the top, n = 0.8685):
//        starts with B > 0 only stop at RSS 0.00203276, a worse minimum.
//   rss = sum(fun**2); F = (rss4 - rss5) / (rss5 / 11); p = scipy.stats.f.sf(F, 1, 11)
//   AICc = N ln(rss/N) + 2K + 2K(K+1)/(N-K-1), K = p + 1; w = exp(-d/2) / sum(exp(-d/2))
//   pure error over the 8 duplicated levels; lack of fit F = (sslof/(8-p)) / (sspe/8), p = f.sf(F, 8-p, 8)
constexpr double Rss4 = 0.0020517503335890173;
constexpr double Rss5 = 0.002005656589531308;
constexpr double F45 = 0.2528005977101428;
constexpr double P45 = 0.6250240912583233;
constexpr double Aicc4 = -127.38641201770707;
constexpr double Aicc5 = -122.41662695461078;
constexpr double Delta5 = 4.969785063096296;
constexpr double Weight4 = 0.9230759205923658;
constexpr double Weight5 = 0.07692407940763424;
constexpr double PureError = 0.001751000000000003;
constexpr double LackF4 = 0.34351837074701747, LackP4 = 0.8414724061949117;
constexpr double LackF5 = 0.3878265212736412, LackP5 = 0.764999944836572;

std::vector<std::pair<double, double>> DnasePoints() {
  std::vector<std::pair<double, double>> Points;
  for (const auto& Well : DnaseRun2()) Points.emplace_back(Well.Dose, Well.Response);
  return Points;
}

struct DnaseFits : ::testing::Test {
  void SetUp() override {
    Converged4 = FitPrecise(W4, "4pl", DnasePoints());
    Converged5 = FitPrecise(W5, "5pl", DnasePoints());
    Four = SummaryOf(ComputeCurveStats(W4, 0, {}), Converged4);
    Five = SummaryOf(ComputeCurveStats(W5, 0, {}), Converged5);
    for (int I = 1; I <= W4.StdCount; ++I) {
      X.push_back(W4.StdX[static_cast<std::size_t>(I)]);
      Y.push_back(W4.StdY[static_cast<std::size_t>(I)]);
    }
  }
  Workspace W4, W5;
  bool Converged4 = false, Converged5 = false;
  FitSummary Four, Five;
  std::vector<double> X, Y;
};

TEST_F(DnaseFits, FTestAndAiccMatchScipy) {
  ASSERT_TRUE(Converged4);
  ASSERT_TRUE(Converged5);
  EXPECT_EQ(Four.N, 16);
  EXPECT_EQ(Four.P, 4);
  EXPECT_EQ(Five.P, 5);
  EXPECT_CLOSE(Four.Rss, Rss4, 1e-9);
  EXPECT_CLOSE(Five.Rss, Rss5, 1e-9);

  const FTest T = ExtraSumOfSquares(Four, Five);
  EXPECT_TRUE(T.Reason.empty());
  EXPECT_EQ(T.Nu1, 1);
  EXPECT_EQ(T.Nu2, 11);
  EXPECT_CLOSE(T.F, F45, 1e-6);  // a difference of two RSS 2 % apart: 1E-9 of each is 1E-7 of F
  EXPECT_CLOSE(T.P, P45, 1e-6);

  const std::vector<InformationCriterion> Ic = AkaikeWeights({Four, Five});
  ASSERT_EQ(Ic.size(), 2u);
  EXPECT_CLOSE(Ic[0].Aicc, Aicc4, 1e-10);
  EXPECT_CLOSE(Ic[1].Aicc, Aicc5, 1e-10);
  EXPECT_EQ(Ic[0].Delta, 0);
  EXPECT_CLOSE(Ic[1].Delta, Delta5, 1e-8);
  EXPECT_CLOSE(Ic[0].Weight, Weight4, 1e-9);
  EXPECT_CLOSE(Ic[1].Weight, Weight5, 1e-8);
}

TEST_F(DnaseFits, LackOfFitMatchesScipy) {
  const LackOfFit L4 = LackOfFitTest(X, Y, {}, Four);
  EXPECT_TRUE(L4.Reason.empty());
  EXPECT_EQ(L4.Levels, 8);
  EXPECT_EQ(L4.NuPure, 8);
  EXPECT_EQ(L4.NuLack, 4);
  EXPECT_CLOSE(L4.PureError, PureError, 1e-12);
  EXPECT_CLOSE(L4.LackSs, Rss4 - PureError, 1e-7);
  EXPECT_CLOSE(L4.F, LackF4, 1e-7);
  EXPECT_CLOSE(L4.P, LackP4, 1e-7);
  const LackOfFit L5 = LackOfFitTest(X, Y, {}, Five);
  EXPECT_EQ(L5.NuLack, 3);
  EXPECT_CLOSE(L5.F, LackF5, 1e-7);
  EXPECT_CLOSE(L5.P, LackP5, 1e-7);
  // Weights of 1 are no weights.
  const LackOfFit Ones = LackOfFitTest(X, Y, std::vector<double>(X.size(), 1.0), Four);
  EXPECT_EQ(Ones.PureError, L4.PureError);
}

TEST_F(DnaseFits, AutoKeepsTheFourParameterCurve) {
  const AutoChoice C = ChooseFourOrFive(Four, Five);
  EXPECT_EQ(C.Model, Logistic4Model);
  EXPECT_EQ(C.Reason, AutoReason::NotSignificant);
  EXPECT_CLOSE(C.Test.P, P45, 1e-6);

  const ModelComparison All = CompareFits({Four, Five}, X, Y, {});
  EXPECT_TRUE(All.HasNested);
  EXPECT_CLOSE(All.Nested.F, F45, 1e-6);
  ASSERT_EQ(All.Lack.size(), 2u);
  EXPECT_CLOSE(All.Lack[1].F, LackF5, 1e-7);
}

// Standards from a clearly asymmetric curve (a 5PL with n = 0.3, B = 1.5, C = 10, A = 0.05, D = 2.5, plus fixed
// deviations of about 0.01, rounded to 4 decimals) at 8 doses in duplicate. scipy, as above with 16 starts for
// the 4PL and 96 for the 5PL (both slope signs): RSS4 0.0053382726386806585; the 5PL's least RSS
// 0.0008745388480287119 (B = 1.478, n = 0.314), F = 56.14510070976216, p = f.sf(F, 1, 11) = 1.210515498533575e-05.
// The 5PL has a second minimum with the slope's sign mirrored (B = -0.7643, n = 3.160; scipy started there stays
// there): RSS 0.0011864669297491997, F = 38.49231837241341, p = 6.676246716703957e-05. The precise engine from
// the catalogue's prefit may reach either; the F test must be the one of the fit it reached, and both say 5PL.
TEST(AsymmetricStandards, AutoKeepsTheFiveParameterCurve) {
  const std::vector<double> Doses{0.1, 0.1, 0.3, 0.3, 1, 1, 3, 3, 10, 10, 30, 30, 100, 100, 300, 300};
  const std::vector<double> Responses{0.0627, 0.0427, 0.0588, 0.0428, 0.0818, 0.0688, 0.1523, 0.1693,
                                      0.513,  0.504,  1.0905, 1.0735, 1.6338, 1.6458, 1.9747, 1.9677};
  std::vector<std::pair<double, double>> Points;
  for (std::size_t I = 0; I < Doses.size(); ++I) Points.emplace_back(Doses[I], Responses[I]);
  Workspace W4, W5;
  const bool Converged4 = FitPrecise(W4, "4pl", Points);
  const bool Converged5 = FitPrecise(W5, "5pl", Points);
  const FitSummary Four = SummaryOf(ComputeCurveStats(W4, 0, {}), Converged4);
  const FitSummary Five = SummaryOf(ComputeCurveStats(W5, 0, {}), Converged5);
  EXPECT_CLOSE(Four.Rss, 0.0053382726386806585, 1e-8);
  const bool Least = testing::IsClose(Five.Rss, 0.0008745388480287119, 1e-8);
  EXPECT_TRUE(Least || testing::IsClose(Five.Rss, 0.0011864669297491997, 1e-8)) << Five.Rss;
  const AutoChoice C = ChooseFourOrFive(Four, Five);
  EXPECT_EQ(C.Model, Logistic5Model);
  EXPECT_EQ(C.Reason, AutoReason::Significant);
  EXPECT_CLOSE(C.Test.F, Least ? 56.14510070976216 : 38.49231837241341, 1e-7);
  EXPECT_CLOSE(C.Test.P, Least ? 1.210515498533575e-05 : 6.676246716703957e-05, 1e-6);
}

// The rule on summaries: every path, including the F test's undefined cases.
struct AutoCase {
  const char* Name;
  FitSummary Four, Five;
  int Model;
  const char* Reason;
  const char* TestReason;
};

class AutoRule : public ::testing::TestWithParam<AutoCase> {};

TEST_P(AutoRule, KeepsTheFivePlOnlyWhenItConvergedAndIsSignificant) {
  const AutoCase& C = GetParam();
  const AutoChoice Choice = ChooseFourOrFive(C.Four, C.Five);
  EXPECT_EQ(Choice.Model, C.Model);
  EXPECT_EQ(Choice.Reason, C.Reason);
  EXPECT_EQ(Choice.Test.Reason, C.TestReason);
}

// F = ((1 - 0.5) / 1) / (0.5 / 10) = 10 with (1, 10) degrees: p = f.sf(10, 1, 10) = 0.01012 (scipy) < 0.05.
// F = ((1 - 0.8) / 1) / (0.8 / 10) = 2.5: p = 0.14489 >= 0.05.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoRule,
    ::testing::Values(
        AutoCase{"Significant", {13, true, 15, 4, 1.0}, {14, true, 15, 5, 0.5}, 14, AutoReason::Significant, ""},
        AutoCase{"NotSignificant", {13, true, 15, 4, 1.0}, {14, true, 15, 5, 0.8}, 13, AutoReason::NotSignificant, ""},
        AutoCase{"FiveWorse", {13, true, 15, 4, 1.0}, {14, true, 15, 5, 1.2}, 13, AutoReason::NotSignificant, ""},
        AutoCase{"FiveFailed", {13, true, 15, 4, 1.0}, {14, false, 15, 5, 0.5}, 13, AutoReason::FiveFailed,
                 CompareReason::NotConverged},
        AutoCase{"FourFailed", {13, false, 15, 4, 1.0}, {14, true, 15, 5, 0.5}, 14, AutoReason::FourFailed,
                 CompareReason::NotConverged},
        AutoCase{"NoneConverged", {13, false, 15, 4, 1.0}, {14, false, 15, 5, 0.5}, 0, AutoReason::NoneConverged,
                 CompareReason::NotConverged},
        AutoCase{"ExactFive", {13, true, 15, 4, 1.0}, {14, true, 15, 5, 0.0}, 13, AutoReason::TestUndefined,
                 CompareReason::ZeroRss},
        AutoCase{"NoDegreesLeft", {13, true, 5, 4, 1.0}, {14, true, 5, 5, 0.5}, 13, AutoReason::TestUndefined,
                 CompareReason::FewDegrees},
        AutoCase{"OtherPoints", {13, true, 15, 4, 1.0}, {14, true, 14, 5, 0.5}, 13, AutoReason::TestUndefined,
                 CompareReason::DifferentData}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(FTest, PValuesOfTheSummaries) {
  const FTest T = ExtraSumOfSquares({13, true, 15, 4, 1.0}, {14, true, 15, 5, 0.5});
  EXPECT_CLOSE(T.F, 10, 1e-15);
  EXPECT_CLOSE(T.P, 0.010119559735433716, 1e-10);  // scipy.stats.f.sf(10, 1, 10)
  const FTest Worse = ExtraSumOfSquares({13, true, 15, 4, 1.0}, {14, true, 15, 5, 1.2});
  EXPECT_LT(Worse.F, 0);
  EXPECT_EQ(Worse.P, 1);
}

TEST(Akaike, UndefinedEntriesTakeNoWeight) {
  // K = 6 with N = 7: N - K - 1 = 0. The other two: weights from their own AICc only.
  const std::vector<InformationCriterion> Ic =
      AkaikeWeights({{14, true, 7, 5, 0.1}, {13, true, 20, 4, 0.5}, {0, true, 20, 2, 0.9}, {13, false, 20, 4, 0.1}});
  EXPECT_EQ(Ic[0].Reason, CompareReason::AiccPoints);
  EXPECT_TRUE(std::isnan(Ic[0].Weight));
  EXPECT_EQ(Ic[3].Reason, CompareReason::NotConverged);
  // K = 5: 20 ln(0.5/20) + 10 + 2*5*6/14; K = 3: 20 ln(0.9/20) + 6 + 2*3*4/16; by hand.
  const double A = 20 * std::log(0.025) + 10 + 60.0 / 14, B = 20 * std::log(0.045) + 6 + 24.0 / 16;
  EXPECT_CLOSE(Ic[1].Aicc, A, 1e-14);
  EXPECT_CLOSE(Ic[2].Aicc, B, 1e-14);
  EXPECT_CLOSE(Ic[1].Weight + Ic[2].Weight, 1, 1e-15);
  EXPECT_CLOSE(Ic[2].Weight / Ic[1].Weight, std::exp(-(B - A) / 2), 1e-12);
}

TEST(LackOfFit, NeedsReplicatesAndLevelsBeyondTheParameters) {
  const FitSummary Line{0, true, 4, 2, 0.3};
  EXPECT_EQ(LackOfFitTest({1, 2, 3, 4}, {1, 2, 3, 5}, {}, Line).Reason, CompareReason::NoReplicates);
  EXPECT_EQ(LackOfFitTest({1, 1, 2, 2}, {1, 1.1, 2, 2.1}, {}, Line).Reason, CompareReason::FewLevels);
  EXPECT_EQ(LackOfFitTest({1, 1, 2, 3}, {1, 1, 2, 3}, {}, Line).Reason, CompareReason::ZeroPureError);
  // Weighted: levels {1: y 1, 3 with w 1, 3}, {2: 2}, {3: 4}; weighted mean 2.5, pure error 1 * 1.5^2 + 3 * 0.5^2 = 3.
  const LackOfFit L = LackOfFitTest({1, 1, 2, 3}, {1, 3, 2, 4}, {1, 3, 1, 1}, {0, true, 4, 1, 5.0});
  EXPECT_CLOSE(L.PureError, 3, 1e-15);
  EXPECT_EQ(L.NuPure, 1);
  EXPECT_EQ(L.NuLack, 2);
  EXPECT_CLOSE(L.F, (2.0 / 2) / (3.0 / 1), 1e-15);
}

}  // namespace
}  // namespace quorvel
