// The quality review's own decisions on small hand-made plates fitted by hand (the straight line y = x, so
// every concentration is the response): the verdict without QCs or after a failed fit, what is refused,
// excluded and diluted wells, which well a flag lands on, the hook against the dose (not the fitted axis),
// the comparison's fits. The review's numbers against scipy are checked on the sample plate
// (plate/plateacceptance_test).
#include "assay/quality.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assay/acceptancetext.h"
#include "models/modeltable.h"
#include "numeric/fpguard.h"
#include "support/fitted.h"

namespace quorvel {
namespace {

using testing::SetFit;
using testing::SetStandards;

constexpr int Reciprocal = 6;  // the X transform 1/x

QualityWell Std(const char* Well, double Dose, double Response, bool Anchor = false) {
  QualityWell W;
  W.Well = Well;
  W.Dose = Dose;
  W.Response = Response;
  W.Anchor = Anchor;
  return W;
}

QualityWell Qc(const char* Well, const char* Sample, double Nominal, double Response, double Dilution = 1) {
  QualityWell W;
  W.Well = Well;
  W.Sample = Sample;
  W.Dose = Nominal;
  W.Response = Response;
  W.Dilution = Dilution;
  return W;
}

// W as a fit of the inputs' standards (not excluded, background and transforms applied) leaves it, with Model
// and Params fitted.
void SetFittedInputs(Workspace& W, const QualityInputs& In, int Model, const TVector& Params) {
  std::vector<StandardPoint> Points;
  std::vector<int> Index;
  ASSERT_TRUE(FittedStandards(In, Points, Index));
  std::vector<double> X, Y;
  for (const StandardPoint& P : Points) {
    X.push_back(P.X);
    Y.push_back(P.Y);
  }
  SetStandards(W, X, Y);
  SetFit(W, Model, Params);
}

// Six levels 1..32 in duplicate on y = x within 2 %.
class LinePlate : public ::testing::Test {
 protected:
  void SetUp() override {
    double Dose = 1;
    const char* Names[] = {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "A10", "A11", "A12"};
    for (int K = 0; K < 6; ++K, Dose *= 2) {
      In.Standards.push_back(Std(Names[2 * K], Dose, Dose * 0.99));
      In.Standards.push_back(Std(Names[2 * K + 1], Dose, Dose * 1.01));
    }
    Fit();
  }
  // The workspace as the fit leaves it for the inputs' standards (not excluded), the line y = x.
  void Fit() { ASSERT_NO_FATAL_FAILURE(SetFittedInputs(W, In, LineModel, {0, 1})); }
  QualityReview Review(bool Converged = true, const QualityOptions& Options = {}) {
    return ReviewRun(W, Converged, In, Options, nullptr);
  }
  QualityInputs In;
  Workspace W;
};

TEST_F(LinePlate, WithoutQcsThereIsNoVerdict) {
  const QualityReview R = Review();
  ASSERT_EQ(R.Problem, "");
  EXPECT_TRUE(R.Verdict.Standards.Passed);
  EXPECT_FALSE(R.Verdict.Decided);
  const std::string Text = BuildQualitySections(R, {});
  EXPECT_NE(Text.find("结论: 不作判定 (没有质控孔; 接受一个运行需要质控)\r\n"), std::string::npos);
  EXPECT_NE(Text.find("质控\r\n没有质控孔\r\n"), std::string::npos);
  EXPECT_EQ(Text.find("原因"), std::string::npos);
  EXPECT_EQ(Text.find("模型比较"), std::string::npos);  // a straight line: nothing to compare
}

// Nothing the rules judge rests on a failed fit, though the window keeps its curve: the failure is the run's one
// reason, though E2 (found 9 for a nominal 4 on y = x) would fail the QCs' shares on its own; the QCs are still
// listed, without concentrations, and no level is judged (as the batch tool reviews a plate it could not fit).
TEST_F(LinePlate, AFailedFitRejectsTheRunForThatAlone) {
  In.Qcs = {Qc("E1", "QC", 4, 4), Qc("E2", "QC", 4, 9)};
  const QualityReview R = Review(false);
  EXPECT_TRUE(R.Verdict.Decided);
  EXPECT_FALSE(R.Verdict.Accepted);
  ASSERT_EQ(R.Verdict.Reasons.size(), 1u);
  EXPECT_EQ(R.Verdict.Reasons[0].Key, AcceptReason::FitFailed);
  ASSERT_EQ(R.Verdict.Qcs.Wells.size(), 2u);
  for (const JudgedQc& Q : R.Verdict.Qcs.Wells) {
    EXPECT_TRUE(std::isnan(Q.Qc.Found)) << Q.Qc.Well;
    EXPECT_EQ(Q.Qc.Reason, StatReason::NotFitted) << Q.Qc.Well;
  }
  EXPECT_EQ(R.Verdict.Standards.Judged, 0);
  const std::string Text = BuildQualitySections(R, {});
  const std::size_t Reason = Text.find("  原因: ");
  EXPECT_EQ(Text.substr(Reason, Text.find("\r\n", Reason) - Reason), "  原因: 标准曲线拟合没有收敛");
  EXPECT_EQ(Text.find("原因", Text.find("\r\n", Reason)), std::string::npos);
  EXPECT_NE(Text.find("\r\nQC          E2 "), std::string::npos);
}

TEST_F(LinePlate, BackgroundTransformAndDilutionReachTheQcs) {
  In.Background = 0.5;
  for (QualityWell& S : In.Standards) S.Response += 0.5;
  // Found = (response - 0.5) x dilution against the nominal: 100 %, 80 % (on the limit), 79.99 %, 125 % at the top.
  In.Qcs = {Qc("E1", "L", 2, 2.5), Qc("E2", "L", 2, 1.3, 2), Qc("E3", "M", 8, 6.8992), Qc("E4", "H", 32, 40.5)};
  const QualityReview R = Review();
  const QcVerdict& Q = R.Verdict.Qcs;
  ASSERT_EQ(Q.Wells.size(), 4u);
  EXPECT_DOUBLE_EQ(Q.Wells[0].Qc.Found, 2);
  EXPECT_DOUBLE_EQ(Q.Wells[1].Qc.Found, 1.6);
  EXPECT_TRUE(Q.Wells[1].Accepted);
  EXPECT_FALSE(Q.Wells[2].Accepted);
  EXPECT_TRUE(Q.Wells[3].Edge);
  EXPECT_TRUE(Q.Wells[3].Accepted);
  EXPECT_EQ(QcCountText(Q), "3 of 4 QCs; L 2/2, M 0/1, H 1/1");
  EXPECT_FALSE(R.Verdict.Accepted);  // M has none of its one well
}

TEST_F(LinePlate, ExcludedWellsAreNeitherFittedNorJudged) {
  In.Standards[3].Excluded = true;
  In.Standards[3].Response = 1E6;  // would spoil the level if it counted
  Fit();
  In.Qcs = {Qc("E1", "QC", 4, 4), Qc("E2", "QC", 4, 0.1), Qc("E3", "QC", 4, 4.1)};
  In.Qcs[1].Excluded = true;
  const QualityReview R = Review();
  ASSERT_EQ(R.Problem, "");
  EXPECT_EQ(R.Stats.N, 11);
  EXPECT_EQ(R.QcOfVerdict, (std::vector<int>{0, 2}));
  ASSERT_EQ(R.QcStats.size(), 3u);
  EXPECT_EQ(R.QcStats[1].Reason, StatReason::NoWells);
  EXPECT_EQ(R.Verdict.Qcs.Total, 2);
  EXPECT_TRUE(R.Verdict.Accepted);
}

TEST_F(LinePlate, AnchorsAreNotJudgedUnlessAStandardSharesTheirDose) {
  In.Standards.push_back(Std("B1", 64, 40, true));
  In.Standards.push_back(Std("B2", 64, 41, true));
  In.Standards.push_back(Std("B3", 1, 1, true));  // at a standard's dose: judged with that level
  Fit();
  In.Qcs = {Qc("E1", "QC", 4, 4), Qc("E2", "QC", 4, 4.1)};
  const QualityReview R = Review();
  EXPECT_EQ(R.AnchorDoses, std::vector<double>{64});
  ASSERT_EQ(R.Stats.Levels.size(), 7u);
  EXPECT_TRUE(R.Stats.Levels[6].Anchor);
  EXPECT_FALSE(R.Stats.Levels[0].Anchor);
  EXPECT_EQ(R.Stats.Uloq, 32);
  EXPECT_TRUE(R.Verdict.Accepted);  // the anchor's 63 % does not count
}

TEST_F(LinePlate, StandardsOtherThanTheFitsAreRefused) {
  In.Standards[0].Response = 0.5;
  QualityReview R = Review();
  EXPECT_EQ(R.Problem, QualityReason::OtherStandards);
  EXPECT_EQ(BuildQualitySections(R, {}), "运行判定\r\n" + std::string(66, '=') +
                                             "\r\n说明: 给出的标准品与拟合所用的不同\r\n" + std::string(66, '=') + "\r\n");
  Workspace Empty;
  R = ReviewRun(Empty, true, In, {}, nullptr);
  EXPECT_EQ(R.Problem, QualityReason::NotFitted);
}

TEST_F(LinePlate, EachFlagLandsOnItsOwnWell) {
  // Four wells of one QC level, the last far off: Grubbs G = 1.49980 (numpy) against 1.48125 for m = 4.
  In.Qcs = {Qc("E1", "QC", 4, 3.0), Qc("E2", "QC", 4, 3.02), Qc("E3", "QC", 4, 3.01), Qc("E4", "QC", 4, 4.5)};
  QualityWell U;
  U.Sample = "S1";
  for (double Y : {2.0, 2.01, 1.99, 2.0}) {
    U.Response = Y;
    In.Unknowns.push_back(U);
  }
  In.Unknowns.push_back(U);  // a fifth, of another dilution: a sample of its own
  In.Unknowns.back().Dilution = 2;
  In.Unknowns.back().Response = 9;
  const QualityReview R = Review();
  EXPECT_EQ(R.QcFlags, (std::vector<unsigned>{0, 0, 0, FlagReplicateOutlier}));
  EXPECT_EQ(R.UnknownFlags, std::vector<unsigned>(5, 0));
  ASSERT_EQ(R.Outliers.Replicates.size(), 2u);
  EXPECT_EQ(R.Outliers.Replicates[0].Group, "QC");
  EXPECT_EQ(R.Outliers.Replicates[1].Group, "S1");
  EXPECT_EQ(R.Outliers.Replicates[1].M, 4);
}

// The hook: the top level falls 1.01 below the one before; pooled SD sqrt(0.0014 / 4) by hand, threshold 0.0374.
TEST(QualityHook, IsFlaggedOnThePlateAgainstTheDoseEvenOnAReciprocalAxis) {
  for (int Transform : {0, Reciprocal}) {
    QualityInputs In;
    In.XTransform = Transform;
    const double Levels[][3] = {{1, 1.0, 1.02}, {2, 2.0, 2.02}, {4, 4.0, 4.04}, {8, 3.0, 3.02}};
    for (const auto& L : Levels) {
      In.Standards.push_back(Std("", L[0], L[1]));
      In.Standards.push_back(Std("", L[0], L[2]));
    }
    Workspace W;
    // Rising with the dose: y = x, or y = 5 - 4 / dose on the reciprocal axis (falling along that axis).
    ASSERT_NO_FATAL_FAILURE(SetFittedInputs(W, In, LineModel, Transform == 0 ? TVector{0, 1} : TVector{5, -4}));
    const QualityReview R = ReviewRun(W, true, In, {}, nullptr);
    EXPECT_TRUE(R.Outliers.Hook.Flagged) << Transform;
    EXPECT_NEAR(R.Outliers.Hook.Drop, 1.01, 1e-12);
    EXPECT_NEAR(R.Outliers.Hook.Threshold, 2 * std::sqrt(0.0014 / 4), 1e-12);
    EXPECT_EQ(R.PlateFlags, unsigned{FlagHook}) << Transform;
  }
}

// A 4PL's comparison fits the 5PL by the caller's route; a route that fails leaves it unconverged.
TEST(QualityComparison, TheOtherModelByTheCallersFitAndOnlyThen) {
  QualityInputs In;
  const double Doses[] = {0.5, 1, 2, 4, 8, 16, 32, 64};
  for (double D : Doses) {
    const double Y = 0.1 + 1.9 / (1 + std::pow(D / 6, -1.2));
    In.Standards.push_back(Std("", D, Y * 1.02));
    In.Standards.push_back(Std("", D, Y * 0.98));
  }
  Workspace W;
  ASSERT_NO_FATAL_FAILURE(SetFittedInputs(W, In, Logistic4Model, {0.1, -1.2, 6, 2.0}));
  int Fits = 0;
  const QualityFit Failing = [&Fits](Workspace& Other) {
    ++Fits;
    EXPECT_EQ(Other.CurrentModel, Logistic5Model);
    EXPECT_EQ(Other.StdCount, 16);
    EXPECT_EQ(Other.Catalogue.Reviewer, nullptr);
    return false;
  };
  QualityReview R = ReviewRun(W, true, In, {}, Failing);
  EXPECT_EQ(Fits, 1);
  ASSERT_TRUE(R.Compared);
  ASSERT_EQ(R.Comparison.Fits.size(), 2u);
  EXPECT_TRUE(R.Comparison.Fits[0].Converged);
  EXPECT_FALSE(R.Comparison.Fits[1].Converged);
  EXPECT_EQ(R.Comparison.Nested.Reason, CompareReason::NotConverged);

  QualityOptions Off;
  Off.CompareModels = false;
  R = ReviewRun(W, true, In, Off, Failing);
  EXPECT_FALSE(R.Compared);
  EXPECT_EQ(Fits, 1);
  R = ReviewRun(W, true, In, {}, nullptr);
  EXPECT_FALSE(R.Compared);

  // A thrown fault is a failed fit, and leaves no flag behind.
  R = ReviewRun(W, true, In, {}, [](Workspace&) -> bool { throw ArithmeticFault(); });
  EXPECT_FALSE(R.Comparison.Fits.at(1).Converged);
  EXPECT_FALSE(ArithmeticFaultRaised());
}

}  // namespace
}  // namespace quorvel
