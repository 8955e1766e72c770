// Outliers: studentized residuals against leave-one-out refits (closed form for a weighted straight line, the
// precise engine for the DNase 4PL) and numpy, Grubbs' critical values against the published table, the hook,
// and the refit without the flagged standards.
#include "assay/outliers.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "models/modeltable.h"
#include "numeric/fpguard.h"
#include "support/dnase.h"
#include "support/expect_close.h"
#include "support/precise_fit.h"

namespace quorvel {
namespace {

using testing::DnaseRun2;
using testing::FitPrecise;

std::size_t At(int I) { return static_cast<std::size_t>(I); }

std::vector<StandardPoint> Standards(const std::vector<std::pair<double, double>>& Points) {
  std::vector<StandardPoint> Out;
  for (std::size_t I = 0; I < Points.size(); ++I) {
    std::string Name = "P";  // not "P" + to_string: GCC 12 warns of a memcpy overlap that is not there
    Name += std::to_string(I + 1);
    Out.push_back({Name, Points[I].first, Points[I].second});
  }
  return Out;
}

std::vector<std::pair<double, double>> DnasePoints(double B3 = 1.116) {
  std::vector<std::pair<double, double>> Points;
  for (const auto& Well : DnaseRun2()) Points.emplace_back(Well.Dose, Well.Well == "B3" ? B3 : Well.Response);
  return Points;
}

std::vector<StandardPoint> DnaseStandards(double B3 = 1.116) {
  std::vector<StandardPoint> Out;
  for (const auto& Well : DnaseRun2()) Out.push_back({Well.Well, Well.Dose, Well.Well == "B3" ? B3 : Well.Response});
  return Out;
}

// The DNase 4PL fitted by the precise engine (B3's response as given) and its curve points.
CurvePoints DnaseCurve(Workspace& W, double B3 = 1.116) {
  CurvePoints Curve;
  std::string Reason;
  EXPECT_TRUE(FitPrecise(W, "4pl", DnasePoints(B3)));
  EXPECT_TRUE(CurvePointsOf(W, DnaseStandards(B3), WeightRule::None, Curve, Reason)) << Reason;
  return Curve;
}

// --- Curve outliers -------------------------------------------------------------------------------------

// The externally studentized residual is the leave-one-out prediction error in units of its own standard
// error: fit the weighted line without point i (closed form), then t_i = (y_i - a - b x_i) /
// (s_(i) sqrt(1/w_i + 1/Sw + (x_i - xbar_w)^2 / Sxx_w)), s_(i)^2 the refit's weighted RSS / (n - 3).
double LeaveOneOutT(const std::vector<std::pair<double, double>>& Points, const std::vector<double>& Weights,
                    std::size_t I, double& Deleted) {
  double Sw = 0, Swx = 0, Swy = 0;
  for (std::size_t K = 0; K < Points.size(); ++K)
    if (K != I) {
      Sw += Weights[K];
      Swx += Weights[K] * Points[K].first;
      Swy += Weights[K] * Points[K].second;
    }
  const double Xbar = Swx / Sw, Ybar = Swy / Sw;
  double Sxx = 0, Sxy = 0;
  for (std::size_t K = 0; K < Points.size(); ++K)
    if (K != I) {
      Sxx += Weights[K] * (Points[K].first - Xbar) * (Points[K].first - Xbar);
      Sxy += Weights[K] * (Points[K].first - Xbar) * (Points[K].second - Ybar);
    }
  const double B = Sxy / Sxx, A = Ybar - B * Xbar;
  double Rss = 0;
  for (std::size_t K = 0; K < Points.size(); ++K)
    if (K != I) Rss += Weights[K] * std::pow(Points[K].second - A - B * Points[K].first, 2);
  Deleted = std::sqrt(Rss / static_cast<double>(Points.size() - 3));
  const double Dx = Points[I].first - Xbar;
  return (Points[I].second - A - B * Points[I].first) / (Deleted * std::sqrt(1 / Weights[I] + 1 / Sw + Dx * Dx / Sxx));
}

struct LineCase {
  const char* Name;
  WeightRule Rule;
};

class StudentizedLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(StudentizedLine, StudentizedResidualsAreTheLeaveOneOutOnes) {
  const std::vector<std::pair<double, double>> Points{{1, 2.1}, {2, 3.9}, {3, 6.2},  {4, 7.8},
                                                      {5, 10.1}, {6, 15.0}, {7, 14.2}, {8, 16.1}};
  Workspace W;
  ASSERT_TRUE(FitPrecise(W, "line", Points, GetParam().Rule));
  CurvePoints Curve;
  std::string Reason;
  ASSERT_TRUE(CurvePointsOf(W, Standards(Points), GetParam().Rule, Curve, Reason)) << Reason;
  const CurveOutlierTest T = StudentizedResiduals(Curve);
  ASSERT_TRUE(T.Reason.empty()) << T.Reason;
  EXPECT_EQ(T.N, 8);
  EXPECT_EQ(T.P, 2);
  EXPECT_EQ(T.Nu, 6);
  EXPECT_CLOSE(T.Critical, 4.525716258673637, 1e-10);  // scipy.stats.t.ppf(1 - 0.05/16, 5)
  for (std::size_t I = 0; I < Points.size(); ++I) {
    double Deleted = 0;
    const double Expected = LeaveOneOutT(Points, Curve.Weights, I, Deleted);
    EXPECT_CLOSE(T.Points[I].Value, Expected, 1e-9) << "point " << I;
    EXPECT_CLOSE(T.Points[I].Deleted, Deleted, 1e-9) << "point " << I;
    EXPECT_EQ(T.Points[I].Flagged, I == 5) << "point " << I;
  }
}

INSTANTIATE_TEST_SUITE_P(Weights, StudentizedLine,
                         ::testing::Values(LineCase{"Unweighted", WeightRule::None},
                                           LineCase{"InverseY", WeightRule::InverseY},
                                           LineCase{"InverseY2", WeightRule::InverseY2}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// numpy on the same line, unweighted: r / (s_(i) sqrt(1 - h_ii)) from the hat matrix X (X^T X)^-1 X^T.
TEST(StudentizedLineNumpy, UnweightedMatchesNumpy) {
  const std::vector<std::pair<double, double>> Points{{1, 2.1}, {2, 3.9}, {3, 6.2},  {4, 7.8},
                                                      {5, 10.1}, {6, 15.0}, {7, 14.2}, {8, 16.1}};
  const std::vector<double> Expected{0.1100408143710654,  -0.2191651168393529, -0.0397002913074684,
                                     -0.5217672781156759, -0.3515880334375874, 16.68339933862733,
                                     -0.5353900833285634, -0.8867619136606447};
  Workspace W;
  ASSERT_TRUE(FitPrecise(W, "line", Points));
  CurvePoints Curve;
  std::string Reason;
  ASSERT_TRUE(CurvePointsOf(W, Standards(Points), WeightRule::None, Curve, Reason));
  const CurveOutlierTest T = StudentizedResiduals(Curve);
  for (std::size_t I = 0; I < Expected.size(); ++I) EXPECT_CLOSE(T.Points[I].Value, Expected[I], 1e-9);
}

// The DNase 4PL, against numpy at scipy's optimum (analytic Jacobian, hat matrix J (J^T J)^-1 J^T):
//   h = diag(J inv(J^T J) J^T); s2 = r.r / 12; sdel = sqrt((12 s2 - r^2/(1-h)) / 11); t = r / (sdel sqrt(1-h))
TEST(DnaseFourPl, StudentizedResidualsMatchNumpy) {
  const std::vector<double> Leverage{0.3381981028833,   0.3381981028833,   0.151356684110507, 0.151356684110507,
                                     0.142443598174865, 0.142443598174865, 0.198899489324374, 0.198899489324374,
                                     0.19461948939639,  0.19461948939639,  0.244408645914196, 0.244408645914196,
                                     0.264695236739459, 0.264695236739459, 0.465378753456903, 0.465378753456903};
  const std::vector<double> Expected{-0.688581349056017, -0.224689461817246, 1.19440722228664,  0.011002249472857,
                                     0.6883744431196,    -0.769101154277873, 0.835669884847112, -0.675789652832063,
                                     -0.928606075004606, -0.160099620886795, 2.622235100889939, -1.218713556604768,
                                     1.123681949257698,  -1.447460642982656, 0.936381197576962, -0.936634322729274};
  Workspace W;
  const CurvePoints Curve = DnaseCurve(W);
  const CurveOutlierTest T = StudentizedResiduals(Curve);
  ASSERT_TRUE(T.Reason.empty());
  EXPECT_CLOSE(T.Critical, 3.7654430288789222, 1e-10);  // scipy.stats.t.ppf(1 - 0.05/32, 11)
  for (std::size_t I = 0; I < Expected.size(); ++I) {
    EXPECT_CLOSE(T.Points[I].Leverage, Leverage[I], 1e-8) << Curve.Wells[I];
    EXPECT_CLOSE(T.Points[I].Value, Expected[I], 1e-6) << Curve.Wells[I];
    EXPECT_FALSE(T.Points[I].Flagged);
  }
}

// Against refits without each point by the precise engine: the deleted residual's scale s_(i) is the refit's
// own residual SD to within 0.1 % (the curve is not a line, so the one-step formula is close, not exact; numpy
// put the largest difference at 0.02 %), and t_i the refit's prediction error over its standard error
// (sqrt(s_(i)^2 (1 + g^T (J^T J)^-1 g)) at the refit) to within 1 % (numpy: 0.43 % at most).
TEST(DnaseFourPl, StudentizedResidualsAgreeWithLeaveOneOutRefits) {
  const auto Points = DnasePoints();
  Workspace W;
  const CurveOutlierTest T = StudentizedResiduals(DnaseCurve(W));
  for (std::size_t I = 0; I < Points.size(); ++I) {
    auto Rest = Points;
    Rest.erase(Rest.begin() + static_cast<std::ptrdiff_t>(I));
    Workspace Loo;
    ASSERT_TRUE(FitPrecise(Loo, "4pl", Rest));
    const CurveStats S = ComputeCurveStats(Loo, 0, {});
    ASSERT_EQ(S.Covariance.size(), 4u);
    TVector G(8, 0.0);
    const double Predicted = Loo.Catalogue.ModelValue(Loo.FitParams, Points[I].first);
    Loo.Catalogue.ModelGradient(Loo.FitParams, G, Points[I].first, Predicted);
    double GCG = 0;  // g^T Cov g = s^2 g^T (J^T J)^-1 g
    for (int J = 0; J < 4; ++J)
      for (int K = 0; K < 4; ++K) GCG += G[At(J)] * S.Covariance[At(J)][At(K)] * G[At(K)];
    const double LooT = (Points[I].second - Predicted) / std::sqrt(S.S * S.S + GCG);
    EXPECT_CLOSE(T.Points[I].Deleted, S.S, 1e-3) << DnaseRun2()[I].Well;
    EXPECT_CLOSE(T.Points[I].Value, LooT, 1e-2) << DnaseRun2()[I].Well;
  }
}

// B3 read as 1.25 instead of 1.116: numpy puts its t at 13.62 against 3.765, every other |t| below 1.4.
TEST(DnaseFourPl, AWrongWellIsFlaggedAlone) {
  Workspace W;
  const CurvePoints Curve = DnaseCurve(W, 1.25);
  const OutlierReport R = FindOutliers(Curve, {}, {}, true);
  ASSERT_EQ(R.Flags.size(), 1u);
  EXPECT_EQ(R.Flags[0].Well, "B3");
  EXPECT_EQ(R.Flags[0].Test, StudentizedTest);
  EXPECT_EQ(R.Flags[0].Flag, OutlierFlagKey);
  EXPECT_CLOSE(R.Flags[0].Value, 13.62274738573697, 1e-5);
  EXPECT_CLOSE(R.Flags[0].Critical, 3.7654430288789222, 1e-10);
}

TEST(CurveOutliers, UndefinedCases) {
  CurvePoints Two;  // a line through three points: nu = 1, nu - 1 = 0
  Two.Residuals = {0.1, -0.2, 0.1};
  Two.Jacobian = {{1, 1}, {1, 2}, {1, 3}};
  EXPECT_EQ(StudentizedResiduals(Two).Reason, OutlierReason::FewDegrees);

  CurvePoints Collinear;  // two equal columns
  Collinear.Residuals = {0.1, -0.2, 0.1, 0.3, -0.1};
  Collinear.Jacobian = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
  EXPECT_EQ(StudentizedResiduals(Collinear).Reason, StatReason::IllConditioned);

  // A point alone at its dose under a line with a per-point intercept column has leverage 1.
  CurvePoints Lever;
  Lever.Residuals = {0.1, -0.1, 0.2, -0.2, 0};
  Lever.Jacobian = {{1, 1, 0}, {1, 2, 0}, {1, 3, 0}, {1, 4, 0}, {1, 5, 1}};
  const CurveOutlierTest T = StudentizedResiduals(Lever);
  EXPECT_TRUE(T.Reason.empty());
  EXPECT_EQ(T.Points[4].Reason, OutlierReason::Leverage);
  EXPECT_TRUE(std::isnan(T.Points[4].Value));
  EXPECT_FALSE(ArithmeticFaultRaised());
}

TEST(CurveOutliers, PointsOfEachKindOfFit) {
  Workspace Spline;
  Spline.CurrentModel = SplineModel;
  CurvePoints Curve;
  std::string Reason;
  EXPECT_FALSE(CurvePointsOf(Spline, {{"A1", 1, 1}}, WeightRule::None, Curve, Reason));
  EXPECT_EQ(Reason, StatReason::Spline);
  Workspace Unfitted;
  Unfitted.CurrentModel = Logistic4Model;
  EXPECT_FALSE(CurvePointsOf(Unfitted, {{"A1", 1, 1}}, WeightRule::None, Curve, Reason));
  EXPECT_EQ(Reason, StatReason::NotFitted);

  // The logit-log line: zero-dose wells set OD0 and are no points; the others on its axes.
  const std::vector<std::pair<double, double>> Points{{0, 2.0}, {0, 2.2}, {1, 1.6}, {3, 1.1}, {10, 0.5}, {30, 0.2}};
  Workspace W;
  FitPrecise(W, "logit-log", Points);
  ASSERT_EQ(W.CurrentModel, LogitLogModel);
  ASSERT_TRUE(CurvePointsOf(W, Standards(Points), WeightRule::None, Curve, Reason)) << Reason;
  ASSERT_EQ(Curve.Wells, (std::vector<std::string>{"P3", "P4", "P5", "P6"}));
  for (std::size_t I = 0; I < 4; ++I) {
    const double X = std::log10(Points[I + 2].first), P = Points[I + 2].second / 2.1;
    EXPECT_CLOSE(Curve.X[I], X, 1e-15);
    EXPECT_CLOSE(Curve.Residuals[I], std::log(P / (1 - P)) - W.FitParams[0] - W.FitParams[1] * X, 1e-12);
    EXPECT_EQ(Curve.Jacobian[I], (TVector{1, Curve.X[I]}));
  }
}

// --- Grubbs ---------------------------------------------------------------------------------------------

// The two-sided 5 % critical values of Grubbs' test (Grubbs 1969, Table 1; ASTM E178, the upper 2.5 % column),
// printed to three decimals, and the same formula evaluated with scipy to full precision:
//   t = scipy.stats.t.ppf(1 - 0.05 / (2m), m - 2); (m - 1) / sqrt(m) * sqrt(t^2 / (m - 2 + t^2))
TEST(Grubbs, CriticalValuesMatchThePublishedTable) {
  struct Row {
    int M;
    double Table, Scipy;
  };
  const Row Rows[] = {{3, 1.155, 1.1543048513440386},  {4, 1.481, 1.4812499999999997}, {5, 1.715, 1.7150373121065823},
                      {6, 1.887, 1.8871451177924219},  {7, 2.020, 2.019968507680656},  {8, 2.126, 2.1266450871956257},
                      {9, 2.215, 2.215004223325564},   {10, 2.290, 2.28995408447961}};
  for (const Row& R : Rows) {
    EXPECT_NEAR(GrubbsCritical(R.M), R.Table, 1e-3) << R.M;  // the table's last digit
    EXPECT_CLOSE(GrubbsCritical(R.M), R.Scipy, 1e-9) << R.M;
  }
  EXPECT_TRUE(std::isnan(GrubbsCritical(2)));
}

TEST(Grubbs, FlagsTheFarthestReplicate) {
  // G = max |y - mean| / sd with numpy (ddof = 1).
  const GrubbsTest Out = Grubbs({10.1, 10.3, 12.0, 10.2});
  EXPECT_CLOSE(Out.G, 1.4938650049657194, 1e-12);
  EXPECT_CLOSE(Out.Critical, 1.4812499999999997, 1e-9);
  EXPECT_EQ(Out.Suspect, 2);
  EXPECT_TRUE(Out.Flagged);

  const GrubbsTest Three = Grubbs({1.2, 1.25, 1.22});
  EXPECT_CLOSE(Three.G, 1.059625885652032, 1e-12);
  EXPECT_FALSE(Three.Flagged);

  EXPECT_EQ(Grubbs({1.0, 5.0}).Reason, OutlierReason::FewWells);
  const GrubbsTest Same = Grubbs({2.0, 2.0, 2.0});
  EXPECT_EQ(Same.Reason, OutlierReason::NoSpread);
  EXPECT_FALSE(Same.Flagged);
  EXPECT_EQ(Same.Suspect, -1);
  EXPECT_FALSE(ArithmeticFaultRaised());
}

// --- Hook -----------------------------------------------------------------------------------------------

TEST(Hook, HighestLevelBelowTheNextByTwoPooledSds) {
  // Pooled SD over three duplicates each 0.1 apart: sqrt(3 * 0.005 / 3) = 0.070711; threshold 0.141421.
  const std::vector<HookLevel> Hooked{{40, {1.5, 1.6}}, {10, {1.0, 1.1}}, {20, {1.9, 2.0}}};
  const HookTest H = HookEffect(Hooked, true);
  EXPECT_TRUE(H.Flagged);
  EXPECT_CLOSE(H.PooledSd, std::sqrt(0.005), 1e-12);
  EXPECT_CLOSE(H.Drop, 0.4, 1e-12);
  EXPECT_CLOSE(H.Threshold, 2 * std::sqrt(0.005), 1e-12);

  // A drop of 0.1 is within the scatter.
  EXPECT_FALSE(HookEffect({{10, {1.0, 1.1}}, {20, {1.9, 2.0}}, {40, {1.8, 1.9}}}, true).Flagged);
  EXPECT_EQ(HookEffect(Hooked, false).Reason, OutlierReason::NotIncreasing);
  EXPECT_EQ(HookEffect({{10, {1.0}}, {20, {2.0}}, {40, {1.0}}}, true).Reason, OutlierReason::NoReplicates);
  EXPECT_EQ(HookEffect({{10, {1.0, 1.1}}, {10, {1.2}}}, true).Reason, OutlierReason::FewLevels);
}

TEST(Hook, DirectionOfTheFittedCurve) {
  Workspace Rising, Falling;
  ASSERT_TRUE(FitPrecise(Rising, "4pl", DnasePoints()));
  EXPECT_TRUE(CurveIncreasing(Rising));
  ASSERT_TRUE(FitPrecise(Falling, "line", {{1, 5}, {2, 4}, {3, 2.5}}));
  EXPECT_FALSE(CurveIncreasing(Falling));
}

// --- All flags and the refit ----------------------------------------------------------------------------

TEST(FindOutliers, ListsEveryFlaggedWellWithItsTest) {
  Workspace W;
  const CurvePoints Curve = DnaseCurve(W, 1.25);
  const std::vector<ReplicateGroup> Groups{{"S1", {"D1", "D2", "D3", "D4"}, {10.1, 10.3, 12.0, 10.2}},
                                           {"S2", {"D5", "D6"}, {1.0, 3.0}}};
  const OutlierReport R = FindOutliers(Curve, Groups, {{1, {1.0, 1.1}}, {2, {2.0, 2.1}}}, true);
  ASSERT_EQ(R.Flags.size(), 2u);
  EXPECT_EQ(R.Flags[0].Well, "B3");
  EXPECT_EQ(R.Flags[1].Well, "D3");
  EXPECT_EQ(R.Flags[1].Group, "S1");
  EXPECT_EQ(R.Flags[1].Test, GrubbsTestKey);
  EXPECT_EQ(R.Flags[1].Flag, ReplicateOutlierFlagKey);
  EXPECT_CLOSE(R.Flags[1].Value, 1.4938650049657194, 1e-12);
  ASSERT_EQ(R.Replicates.size(), 1u);  // duplicates have only the CV flag
  EXPECT_EQ(R.Replicates[0].Group, "S1");
  EXPECT_FALSE(R.Hook.Flagged);
}

struct RefitTest : ::testing::Test {
  static bool Fit4(Workspace& W) {
    PanelInputs Inputs;
    Inputs.ModelItem = ModelByKey("4pl")->Item;
    W.CurrentModel = Logistic4Model;
    testing::RecordingMessages Messages;
    FitPath Path;
    return RunFitWith(W, Inputs, Messages, FitEngine::Precise, WeightRule::None, Path);
  }
};

TEST_F(RefitTest, LeavesOutTheFlaggedStandardsOnceAndKeepsTheFirstFit) {
  Workspace First;
  ASSERT_TRUE(FitPrecise(First, "4pl", DnasePoints(1.25)));
  const TVector FirstParams = First.FitParams;
  const std::vector<OutlierFlag> Flags{{"B3", "", StudentizedTest, OutlierFlagKey, 13.6, 3.77},
                                       {"D3", "S1", GrubbsTestKey, ReplicateOutlierFlagKey, 1.49, 1.48}};
  Workspace Second;
  const OutlierRefit R = RefitWithoutFlagged(First, DnaseStandards(1.25), Flags, Fit4, Second);
  ASSERT_TRUE(R.Refitted) << R.Reason;
  ASSERT_EQ(R.Exclusions.size(), 1u);  // D3 is an unknown's well: not a standard
  EXPECT_EQ(R.Exclusions[0].Standard.Well, "B3");
  EXPECT_EQ(R.Exclusions[0].Standard.Y, 1.25);
  EXPECT_EQ(R.Exclusions[0].Why.Test, StudentizedTest);
  EXPECT_EQ(First.FitParams, FirstParams);
  EXPECT_EQ(Second.StdCount, 15);

  // The refit is the fit of the other 15 standards.
  auto Rest = DnasePoints();
  Rest.erase(Rest.begin() + 10);
  Workspace Direct;
  ASSERT_TRUE(FitPrecise(Direct, "4pl", Rest));
  for (int K = 0; K < 4; ++K) EXPECT_CLOSE(Second.FitParams[At(K)], Direct.FitParams[At(K)], 1e-12);
}

TEST_F(RefitTest, NoRefitWhenNothingIsFlaggedTooFewRemainOrTheFitFails) {
  Workspace First;
  ASSERT_TRUE(FitPrecise(First, "4pl", DnasePoints()));
  Workspace Second;
  EXPECT_EQ(RefitWithoutFlagged(First, DnaseStandards(), {}, Fit4, Second).Reason, RefitReason::NothingFlagged);

  // 5 standards, 2 flagged: 3 left for 4 parameters.
  std::vector<StandardPoint> Five = DnaseStandards();
  Five.resize(5);
  const std::vector<OutlierFlag> Two{{"A1", "", StudentizedTest, OutlierFlagKey, 9, 5},
                                     {"A2", "", StudentizedTest, OutlierFlagKey, 9, 5}};
  const OutlierRefit Few = RefitWithoutFlagged(First, Five, Two, Fit4, Second);
  EXPECT_FALSE(Few.Refitted);
  EXPECT_EQ(Few.Reason, RefitReason::TooFew);
  EXPECT_EQ(Few.Exclusions.size(), 2u);

  const auto Faulting = [](Workspace&) -> bool { throw ArithmeticFault(); };
  const OutlierRefit Failed = RefitWithoutFlagged(First, DnaseStandards(), Two, Faulting, Second);
  EXPECT_FALSE(Failed.Refitted);
  EXPECT_EQ(Failed.Reason, RefitReason::Failed);
  EXPECT_FALSE(ArithmeticFaultRaised());
}

}  // namespace
}  // namespace quorvel
