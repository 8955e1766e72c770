// The quality review on the sample plate samples/qc-run.csv, as the batch tool will run it: the plate's wells
// through the adapter, the four-parameter logistic fitted by the precise engine, every number against scipy.
//
// The plate was made for this (see the guide): a 4PL (A 0.05, B 1.1, C 15, D 2.8) with 1.5 % noise drawn by
// numpy (seed 18) and rounded to three decimals; anchors at 0.390625 and 800; the well A8 raised to 0.975 (a
// curve outlier); QCs at 4.5, 40 and 160 in duplicate, read off the fitted curve at 96/105, 98/70 and 103/94 %
// of nominal; the unknown S3 in four wells, D8 off its replicates. Expected values: scipy 1.10's curve_fit
// (xtol = ftol = 1E-15, gtol = 0) on the standards and anchors, then by hand from its parameters (recoveries
// through the inverse 4PL, h_ii from J (J^T J)^-1 J^T, F and t from scipy.stats, Grubbs' critical value from
// its formula).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assay/engine.h"
#include "assay/quality.h"
#include "models/modeltable.h"
#include "plate/plateacceptance.h"
#include "support/expect_close.h"
#include "support/recorders.h"
#include "support/sourcefile.h"

namespace quorvel {
namespace {

using testing::RecordingMessages;
using testing::SourceFile;

// The standards loaded as the tool loads them (file order, excluded ones left out), fitted by the precise engine.
class SamplePlate : public ::testing::Test {
 protected:
  void SetUp() override {
    File = ReadPlateFile(SourceFile("samples/qc-run.csv"));
    ASSERT_EQ(File.Plates.size(), 1u);
    const Plate& P = File.Plates[0];
    std::vector<double> X, Y;
    for (const PlateWell* Well : PlateCurveStandards(P))
      if (!Well->Excluded) {
        X.push_back(Well->Dose);
        Y.push_back(Well->Response);
      }
    AllocVector(W.StdX, static_cast<int>(X.size()));
    AllocVector(W.StdY, static_cast<int>(Y.size()));
    for (std::size_t I = 0; I < X.size(); ++I) {
      W.StdX[I + 1] = X[I];
      W.StdY[I + 1] = Y[I];
    }
    W.StdCount = static_cast<int>(X.size());
    W.CurrentModel = Logistic4Model;
    Panel.ModelItem = ModelByKey("4pl")->Item;
    RecordingMessages Messages;
    FitPath Path;
    ASSERT_TRUE(RunFitWith(W, Panel, Messages, FitEngine::Precise, WeightRule::None, Path));
    for (const auto& [Key, Value] : File.Settings) ASSERT_EQ(ApplyQualitySetting(Settings, Key, Value), "") << Key;
    Inputs = PlateQualityInputs(P, 0, 0, 0);
  }
  QualityReview Review(const QualityOptions& Options) {
    return ReviewRun(W, true, Inputs, Options, SilentFit(Panel, FitEngine::Precise));
  }

  PlateFile File;
  Workspace W;
  PanelInputs Panel;
  QualitySettings Settings;
  QualityInputs Inputs;
};

TEST_F(SamplePlate, TheAdapterTakesStandardsAnchorsQcsAndUnknownsByName) {
  ASSERT_EQ(Inputs.Standards.size(), 20u);
  EXPECT_EQ(Inputs.Standards[0].Well, "A1");
  EXPECT_TRUE(Inputs.Standards[0].Anchor);
  EXPECT_FALSE(Inputs.Standards[2].Anchor);
  EXPECT_TRUE(Inputs.Standards[19].Anchor);
  ASSERT_EQ(Inputs.Qcs.size(), 6u);
  EXPECT_EQ(Inputs.Qcs[3].Well, "C4");
  EXPECT_EQ(Inputs.Qcs[3].Sample, "MQC");
  EXPECT_EQ(Inputs.Qcs[3].Dose, 40);
  ASSERT_EQ(Inputs.Unknowns.size(), 10u);
  EXPECT_EQ(Inputs.Unknowns[2].Dilution, 10);
  // The file's setting lines are the ligand-binding defaults written out.
  EXPECT_EQ(RulesOf(Settings).QcLimit, 20);
  EXPECT_EQ(RulesOf(Settings).QcEdgeLimit, 25);
  EXPECT_EQ(RulesOf(Settings).QcShare, (Share{2, 3}));
  EXPECT_EQ(RulesOf(Settings).QcLevelShare, (Share{1, 2}));
}

TEST_F(SamplePlate, TheRunIsAcceptedWithItsCountsAndRecoveries) {
  const QualityReview R = Review(QualityOptionsOf(Settings));
  ASSERT_EQ(R.Problem, "");
  // scipy's A 0.0229197, B 1.04915, D 2.82340 is the same curve as the engine's A 2.82340, B -1.04915, D 0.0229197.
  EXPECT_CLOSE(W.FitParams[0], 2.823402956972629, 1e-8);
  EXPECT_CLOSE(W.FitParams[1], -1.049152337332247, 1e-7);
  EXPECT_CLOSE(W.FitParams[2], 14.215521833151854, 1e-7);
  EXPECT_CLOSE(W.FitParams[3], 0.022919688583420497, 1e-6);

  // Levels: the anchors 0.390625 (117.85 %) and 800 (81.97 %) are back-calculated, not judged.
  const double Recovery[] = {117.85204481962609, 94.27857408467246, 94.83534871238689, 105.90969335067356,
                             100.2273850371494,  96.71365367264355, 98.72876401246232, 108.28053377663187,
                             101.00792267090338, 81.96632995850361};
  ASSERT_EQ(R.Stats.Levels.size(), 10u);
  for (std::size_t K = 0; K < 10; ++K) EXPECT_CLOSE(R.Stats.Levels[K].Recovery, Recovery[K], 1e-7) << K;
  EXPECT_TRUE(R.Stats.Levels[0].Anchor);
  EXPECT_TRUE(R.Stats.Levels[9].Anchor);
  EXPECT_TRUE(R.Stats.Levels[1].Edge);
  EXPECT_TRUE(R.Stats.Levels[8].Edge);
  EXPECT_EQ(R.Stats.Lloq, 1.5625);
  EXPECT_EQ(R.Stats.Uloq, 200);

  EXPECT_TRUE(R.Verdict.Decided);
  EXPECT_TRUE(R.Verdict.Accepted);
  EXPECT_EQ(LevelCountText(R.Verdict.Standards), "8 of 8 levels");
  EXPECT_EQ(QcCountText(R.Verdict.Qcs), "5 of 6 QCs; LQC 2/2, MQC 1/2, HQC 2/2");
  const double QcRecovery[] = {96.04335106832772,  105.08995783130887, 97.98996866774685,
                               69.98894495712325,  102.75617769579515, 94.00651920244154};
  ASSERT_EQ(R.Verdict.Qcs.Wells.size(), 6u);
  for (std::size_t K = 0; K < 6; ++K) EXPECT_CLOSE(R.Verdict.Qcs.Wells[K].Recovery, QcRecovery[K], 1e-7) << K;
  EXPECT_EQ(R.Verdict.Qcs.Wells[3].Reason, StatReason::Recovery);
  EXPECT_EQ(R.QcOfVerdict, (std::vector<int>{0, 1, 2, 3, 4, 5}));

  const std::string Text = BuildQualitySections(R, QualityOptionsOf(Settings));
  EXPECT_NE(Text.find("结论: 接受\r\n"), std::string::npos);
  EXPECT_NE(Text.find("6 个质控孔中 5 个合格; LQC 2/2, MQC 1/2, HQC 2/2: 通过\r\n"), std::string::npos);
  EXPECT_NE(Text.find("模型比较\r\n"), std::string::npos);
  EXPECT_NE(Text.find("离群值\r\n"), std::string::npos);
}

TEST_F(SamplePlate, TheFiveParameterCurveIsNotBetter) {
  const QualityReview R = Review(QualityOptionsOf(Settings));
  ASSERT_TRUE(R.Compared);
  const ModelComparison& C = R.Comparison;
  ASSERT_EQ(C.Fits.size(), 2u);
  EXPECT_EQ(C.Fits[0].Model, Logistic4Model);
  EXPECT_EQ(C.Fits[1].Model, Logistic5Model);
  EXPECT_TRUE(C.Fits[1].Converged);
  EXPECT_CLOSE(C.Fits[0].Rss, 0.02534183860782713, 1e-9);
  // The 5PL as the engine orients it (A the upper asymptote, B < 0, the asymmetry on the low-dose side): scipy
  // from A 2.82, B -1.05, C 14.2, D 0.0229, n 1 (started from B > 0, scipy finds the other 5PL, RSS 0.0252857).
  EXPECT_CLOSE(C.Fits[1].Rss, 0.025245796338441182, 1e-8);
  ASSERT_TRUE(C.HasNested);
  EXPECT_EQ(C.Nested.Nu1, 1);
  EXPECT_EQ(C.Nested.Nu2, 15);
  EXPECT_CLOSE(C.Nested.F, 0.05706431365746263, 1e-5);
  EXPECT_CLOSE(C.Nested.P, 0.814430566725739, 1e-6);
  EXPECT_CLOSE(C.Information[0].Aicc, -119.13490216917846, 1e-9);
  EXPECT_CLOSE(C.Information[1].Aicc, -115.03501938486674, 1e-9);
  EXPECT_CLOSE(C.Information[0].Weight, 0.8859416965897216, 1e-7);
  // Ten levels, nine replicated: pure error 0.018895 on 10 degrees of freedom, lack of fit on 6.
  EXPECT_CLOSE(C.Lack[0].PureError, 0.01889500000000001, 1e-12);
  EXPECT_CLOSE(C.Lack[0].F, 0.5686547241622227, 1e-7);
  EXPECT_CLOSE(C.Lack[0].P, 0.7472301769121708, 1e-6);
  EXPECT_EQ(ChooseFourOrFive(C.Fits[0], C.Fits[1]).Model, Logistic4Model);
}

TEST_F(SamplePlate, TheRaisedStandardAndTheOddReplicateAreFlagged) {
  const QualityReview R = Review(QualityOptionsOf(Settings));
  const OutlierReport& O = R.Outliers;
  ASSERT_EQ(O.Flags.size(), 2u);
  EXPECT_EQ(O.Flags[0].Well, "A8");
  EXPECT_EQ(O.Flags[0].Flag, OutlierFlagKey);
  EXPECT_CLOSE(O.Flags[0].Value, 6.068769497488468, 1e-5);
  EXPECT_CLOSE(O.Flags[0].Critical, 3.6239176066202763, 1e-8);  // the quantile to 1E-9
  EXPECT_EQ(O.Flags[1].Well, "D8");
  EXPECT_EQ(O.Flags[1].Group, "S3");
  EXPECT_CLOSE(O.Flags[1].Value, 1.4974593003158012, 1e-12);
  EXPECT_CLOSE(O.Flags[1].Critical, 1.4812499999999997, 1e-9);
  EXPECT_FALSE(O.Hook.Flagged);
  // Each flag on its own well of the inputs, nothing on the plate.
  for (std::size_t I = 0; I < R.StandardFlags.size(); ++I)
    EXPECT_EQ(R.StandardFlags[I], I == 7 ? unsigned{FlagOutlier} : 0u) << I;
  for (std::size_t I = 0; I < R.UnknownFlags.size(); ++I)
    EXPECT_EQ(R.UnknownFlags[I], I == 7 ? unsigned{FlagReplicateOutlier} : 0u) << I;
  EXPECT_EQ(R.QcFlags, std::vector<unsigned>(6, 0));
  EXPECT_EQ(R.PlateFlags, 0u);
  EXPECT_FALSE(R.TriedRefit);
}

TEST_F(SamplePlate, ExcludingTheOutliersRefitsWithoutTheStandardOnly) {
  ASSERT_EQ(ApplyQualitySetting(Settings, "exclude-outliers", "yes"), "");
  const QualityReview R = Review(QualityOptionsOf(Settings));
  ASSERT_TRUE(R.TriedRefit);
  ASSERT_TRUE(R.Refit.Refitted);
  ASSERT_EQ(R.Refit.Exclusions.size(), 1u);  // D8 is an unknown's well
  EXPECT_EQ(R.Refit.Exclusions[0].Standard.Well, "A8");
  ASSERT_TRUE(R.Refitted);
  EXPECT_EQ(R.Refitted->StdCount, 19);
  // scipy on the nineteen other standards.
  const double Loo[] = {2.8132438642528985, -1.090274659333202, 14.676687625120495, 0.0422596806026208};
  for (int K = 0; K < 4; ++K) EXPECT_CLOSE(R.Refitted->FitParams[static_cast<std::size_t>(K)], Loo[K], 1e-6) << K;
  // The first fit stays as it was.
  EXPECT_EQ(W.StdCount, 20);
  EXPECT_CLOSE(W.FitParams[0], 2.823402956972629, 1e-8);
}

TEST_F(SamplePlate, ChromatographicRulesThenNarrowerQcLimits) {
  // +-15 % (20 % at the ends): every judged level is within 9 % and its CV below 15 %, the QCs as before.
  ASSERT_EQ(ApplyQualitySetting(Settings, "guideline", "chromatography"), "");
  QualityReview R = Review(QualityOptionsOf(Settings));
  EXPECT_EQ(R.Options.InnerRecovery, 15);
  EXPECT_EQ(R.Options.EdgeCv, 20);
  EXPECT_TRUE(R.Verdict.Accepted);
  EXPECT_EQ(QcCountText(R.Verdict.Qcs), "5 of 6 QCs; LQC 2/2, MQC 1/2, HQC 2/2");
  // +-5 %: 96.04, 97.99 and 102.76 % pass, 105.09, 69.99 and 94.01 % fail; 3 of 6 is below two thirds.
  ASSERT_EQ(ApplyQualitySetting(Settings, "qc", "5"), "");
  R = Review(QualityOptionsOf(Settings));
  EXPECT_TRUE(R.Verdict.Decided);
  EXPECT_FALSE(R.Verdict.Accepted);
  EXPECT_EQ(QcCountText(R.Verdict.Qcs), "3 of 6 QCs; LQC 1/2, MQC 1/2, HQC 1/2");
  ASSERT_EQ(R.Verdict.Reasons.size(), 1u);
  EXPECT_EQ(R.Verdict.Reasons[0], (RunReason{AcceptReason::QcShare, 3, 6, "", 0}));
}

struct SettingCase {
  const char* Key;
  const char* Value;
  const char* Problem;  // "" when applied
};

class QualitySettingLines : public ::testing::TestWithParam<SettingCase> {};

TEST_P(QualitySettingLines, AreAppliedOrRefusedWithTheReason) {
  QualitySettings S;
  EXPECT_EQ(ApplyQualitySetting(S, GetParam().Key, GetParam().Value), GetParam().Problem);
}

INSTANTIATE_TEST_SUITE_P(
    Table, QualitySettingLines,
    ::testing::Values(SettingCase{"guideline", " Chromatography ", ""}, SettingCase{"qc", "15,20", ""},
                      SettingCase{"qc", "20", ""}, SettingCase{"qc-fraction", "67,50", ""},
                      SettingCase{"compare", "4PL, 5pl ,hill", ""}, SettingCase{"exclude-outliers", "是", ""},
                      SettingCase{"model", "auto", ""},  // not a quality key: left to the plate settings
                      SettingCase{"guideline", "fda", "guideline must be lba or chromatography, not 'fda'"},
                      SettingCase{"qc", "20;25", "qc must be one or two percentages 0..100, e.g. 20,25, not '20;25'"},
                      SettingCase{"cv", "120", "cv must be one or two percentages 0..100, e.g. 20,25, not '120'"},
                      SettingCase{"qc-fraction", "67,", "qc-fraction must be one or two percentages 0..100, e.g. 67,50, not '67,'"},
                      SettingCase{"compare", "4pl", "compare needs two models or more, e.g. 4pl,5pl"},
                      SettingCase{"compare", "4pl,6pl", "unknown model '6pl'"},
                      SettingCase{"compare", "4pl,spline",
                                  "model 'spline' cannot be compared (line, logistic, 4pl, 5pl, hill, exp)"},
                      SettingCase{"exclude-outliers", "maybe", "exclude-outliers must be yes or no, not 'maybe'"}));

TEST(QualitySettings, APresetFirstThenTheLimitsGiven) {
  QualitySettings S;
  ASSERT_EQ(ApplyQualitySetting(S, "qc", "10,12"), "");
  ASSERT_EQ(ApplyQualitySetting(S, "guideline", "chromatography"), "");  // later in the file, still under the limits
  ASSERT_EQ(ApplyQualitySetting(S, "qc-fraction", "75"), "");
  ASSERT_EQ(ApplyQualitySetting(S, "compare", "5pl,4pl"), "");
  const AcceptanceRules R = RulesOf(S);
  EXPECT_EQ(R.QcLimit, 10);
  EXPECT_EQ(R.QcEdgeLimit, 12);
  EXPECT_EQ(R.StandardRecovery, 15);
  EXPECT_EQ(R.StandardEdgeRecovery, 20);
  EXPECT_EQ(R.QcShare, (Share{3, 4}));
  EXPECT_EQ(R.QcLevelShare, (Share{3, 4}));
  EXPECT_EQ(QualityOptionsOf(S).Compare, (std::vector<int>{Logistic5Model, Logistic4Model}));
  EXPECT_TRUE(IsQualityKey("qc-fraction"));
  EXPECT_FALSE(IsQualityKey("model"));
}

}  // namespace
}  // namespace quorvel
