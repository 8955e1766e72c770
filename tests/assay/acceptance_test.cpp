// Run acceptance: the comparisons at the limits, the shares, the standards' and the QCs' rules on a hand-made
// plate that sits on each boundary (exactly 2/3, exactly half a level, exactly +-20 %), both ways.
#include "assay/acceptance.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// --- Limits and shares ----------------------------------------------------------------------------------

struct LimitCase {
  double Found, Nominal, Limit;
  bool Within;
};

// The values were chosen with python: 100 * 2.32 / 2.9 is 79.99999999999999 and 100 * 0.84 / 0.7 is
// 120.00000000000001 in binary, both printed 80.00 / 120.00 and so on the limit; 2.3197 / 2.9 is 79.99 %;
// 79.995 is 79.99500000000000454... in binary (printed 80.00), 79.994999 is printed 79.99.
TEST(Limits, RecoveryIsJudgedAsPrinted) {
  ASSERT_LT(100 * 2.32 / 2.9, 80.0);  // the fixture is what it claims: a naive comparison would reject it
  ASSERT_GT(100 * 0.84 / 0.7, 120.0);
  const LimitCase Cases[] = {
      {2.32, 2.9, 20, true},    {2.4, 3, 20, true},      {2.3197, 2.9, 20, false}, {0.84, 0.7, 20, true},
      {0.8407, 0.7, 20, false}, {3.6, 3, 20, true},      {0.75, 1, 25, true},      {0.7499, 1, 25, false},
      {0.85, 1, 15, true},      {0.8499, 1, 15, false},  {1.15, 1, 15, true},      {-1, 1, 20, false},
      {0.79995, 1, 20, true},   {0.79994999, 1, 20, false},
  };
  for (const LimitCase& C : Cases)
    EXPECT_EQ(RecoveryWithin(100 * C.Found / C.Nominal, C.Limit), C.Within) << C.Found << " of " << C.Nominal;
  EXPECT_FALSE(RecoveryWithin(NaN, 20));
  EXPECT_FALSE(RecoveryWithin(1E300, 20));
  EXPECT_TRUE(CvWithin(20, 20));
  EXPECT_TRUE(CvWithin(20.004, 20));
  EXPECT_TRUE(CvWithin(20.005, 20));  // 20.00499999999999900524... in binary: printed 20.00
  EXPECT_FALSE(CvWithin(20.006, 20));
  EXPECT_FALSE(CvWithin(NaN, 20));
}

TEST(Shares, ExactFractionsOfWholeCounts) {
  EXPECT_TRUE(Reaches(4, 6, {2, 3}));
  EXPECT_FALSE(Reaches(3, 5, {2, 3}));
  EXPECT_TRUE(Reaches(2, 3, {2, 3}));
  EXPECT_TRUE(Reaches(1, 2, {1, 2}));
  EXPECT_FALSE(Reaches(1, 3, {1, 2}));
  EXPECT_TRUE(Reaches(6, 8, {3, 4}));
  EXPECT_FALSE(Reaches(5, 7, {3, 4}));
  EXPECT_TRUE(Reaches(0, 0, {2, 3}));
}

TEST(Shares, PercentagesAsGuidelinesPrintThem) {
  struct Case {
    double Percent;
    Share Expected;
  };
  const Case Cases[] = {{67, {2, 3}},    {66.7, {2, 3}},     {66.67, {2, 3}}, {66.6, {333, 500}}, {66, {33, 50}},
                        {50, {1, 2}},    {75, {3, 4}},       {62.5, {5, 8}},  {33, {1, 3}},       {33.33, {1, 3}},
                        {83, {5, 6}},    {16.7, {1, 6}},     {100, {1, 1}},   {0, {0, 1}},        {80, {4, 5}}};
  for (const Case& C : Cases) {
    Share S;
    ASSERT_TRUE(ShareOfPercent(C.Percent, S)) << C.Percent;
    EXPECT_EQ(S, C.Expected) << C.Percent;
  }
  Share S{7, 9};
  EXPECT_FALSE(ShareOfPercent(101, S));
  EXPECT_FALSE(ShareOfPercent(-1, S));
  EXPECT_FALSE(ShareOfPercent(NaN, S));
  EXPECT_EQ(S, (Share{7, 9}));
  // "67" lets 4 of 6 pass; a literal 0.67 would not.
  ASSERT_TRUE(ShareOfPercent(67, S));
  EXPECT_TRUE(Reaches(4, 6, S));
  EXPECT_EQ(ShareText({4, 6}), "2/3");
}

TEST(Guidelines, PresetsAndKeys) {
  const AcceptanceRules Lba = RulesFor(Guideline::LigandBinding);
  EXPECT_EQ(Lba.QcLimit, 20);
  EXPECT_EQ(Lba.QcEdgeLimit, 25);
  EXPECT_EQ(Lba.StandardEdgeCv, 25);
  EXPECT_EQ(Lba.QcShare, (Share{2, 3}));
  const AcceptanceRules Chrom = RulesFor(Guideline::Chromatography);
  EXPECT_EQ(Chrom.QcLimit, 15);
  EXPECT_EQ(Chrom.QcEdgeLimit, 20);
  EXPECT_EQ(Chrom.StandardRecovery, 15);
  EXPECT_EQ(Chrom.StandardEdgeRecovery, 20);
  EXPECT_EQ(Chrom.MinStandardLevels, 6);
  Guideline G = Guideline::LigandBinding;
  EXPECT_TRUE(GuidelineByKey(" Chromatography\r", G));
  EXPECT_EQ(G, Guideline::Chromatography);
  EXPECT_TRUE(GuidelineByKey("LBA", G));
  EXPECT_EQ(G, Guideline::LigandBinding);
  EXPECT_FALSE(GuidelineByKey("hplc", G));
  StatOptions Options;
  ApplyStandardLimits(Chrom, Options);
  EXPECT_EQ(Options.InnerRecovery, 15);
  EXPECT_EQ(Options.EdgeCv, 20);
}

// --- The hand-made plate --------------------------------------------------------------------------------

// Eight standard levels 0.7 .. 89.6 in duplicate, all recovered within 10 %.
std::vector<StandardLevel> GoodStandards() {
  std::vector<StandardLevel> Levels;
  double Dose = 0.7;
  for (int K = 0; K < 8; ++K, Dose *= 2) Levels.push_back({Dose, 2, 100 + (K % 3 - 1) * 4.0, 5, false, ""});
  return Levels;
}

QcWell Qc(const char* Well, const char* Sample, double Nominal, double Found) { return {Well, Sample, Nominal, Found, ""}; }

// Six QCs, three levels in duplicate; LQC A1 sits at exactly 80 % (79.99999999999999 in binary).
std::vector<QcWell> TwoThirdsPlate(double LqcFound) {
  return {Qc("E1", "LQC", 2.9, LqcFound), Qc("E2", "LQC", 2.9, 3.0),  Qc("E3", "MQC", 11.6, 11.6),
          Qc("E4", "MQC", 11.6, 20),      Qc("E5", "HQC", 70, 70),    Qc("E6", "HQC", 70, 100)};
}

TEST(Plate, ExactlyTwoThirdsAndExactlyHalfEachLevelIsAccepted) {
  const RunVerdict V = JudgeRun(GoodStandards(), TwoThirdsPlate(2.32), {});
  EXPECT_TRUE(V.Standards.Passed);
  EXPECT_TRUE(V.Qcs.Passed);
  EXPECT_TRUE(V.Accepted);
  EXPECT_TRUE(V.Reasons.empty());
  EXPECT_EQ(V.Qcs.Accepted, 4);
  EXPECT_EQ(V.Qcs.Total, 6);
  EXPECT_TRUE(V.Qcs.Wells[0].Accepted);
  EXPECT_EQ(V.Qcs.Wells[0].Limit, 20);
  EXPECT_EQ(QcCountText(V.Qcs), "4 of 6 QCs; LQC 2/2, MQC 1/2, HQC 1/2");
  EXPECT_EQ(LevelCountText(V.Standards), "8 of 8 levels");
}

TEST(Plate, OneHundredthOfAPercentBelowIsRejected) {
  // LQC at 79.99 %: 3 of 6 is below 2/3, though LQC still has half of its wells.
  const RunVerdict V = JudgeRun(GoodStandards(), TwoThirdsPlate(2.3197), {});
  EXPECT_FALSE(V.Accepted);
  EXPECT_EQ(V.Qcs.Wells[0].Reason, StatReason::Recovery);
  ASSERT_EQ(V.Reasons.size(), 1u);
  EXPECT_EQ(V.Reasons[0], (RunReason{AcceptReason::QcShare, 3, 6, "", 0}));
  EXPECT_EQ(QcCountText(V.Qcs), "3 of 6 QCs; LQC 1/2, MQC 1/2, HQC 1/2");
}

TEST(Plate, ALevelWithoutHalfItsWellsRejectsTheRun) {
  // 4 of 6 overall, but MQC 0 of 2; the same at 1 of 2 passes (above).
  const std::vector<QcWell> Qcs{Qc("E1", "LQC", 2.9, 2.9),  Qc("E2", "LQC", 2.9, 3.0),   Qc("E3", "MQC", 11.6, 5),
                                Qc("E4", "MQC", 11.6, 20),  Qc("E5", "HQC", 70, 70),     Qc("E6", "HQC", 70, 84)};
  const RunVerdict V = JudgeRun(GoodStandards(), Qcs, {});
  EXPECT_FALSE(V.Accepted);
  ASSERT_EQ(V.Reasons.size(), 1u);
  EXPECT_EQ(V.Reasons[0], (RunReason{AcceptReason::QcLevelShare, 0, 2, "MQC", 11.6}));
  EXPECT_TRUE(V.Qcs.Wells[5].Accepted);  // 84 / 70 = 120 %
}

TEST(Plate, EdgeQcsGetTheWiderLimit) {
  // Nominal 0.7 is the lowest standard, 89.6 the highest: +-25 %. The highest standard's dose here came
  // through a transform and back, a few units in the last place off.
  std::vector<StandardLevel> Levels = GoodStandards();
  Levels.back().Dose = std::pow(10.0, std::log10(89.6));
  const std::vector<QcWell> Qcs{Qc("F1", "", 0.7, 0.525),  Qc("F2", "", 0.7, 0.5249), Qc("F3", "", 89.6, 112),
                                Qc("F4", "", 11.6, 8.7)};
  const QcVerdict V = JudgeRun(Levels, Qcs, {}).Qcs;
  EXPECT_TRUE(V.Wells[0].Edge);
  EXPECT_EQ(V.Wells[0].Limit, 25);
  EXPECT_TRUE(V.Wells[0].Accepted);   // 75 %
  EXPECT_FALSE(V.Wells[1].Accepted);  // 74.99 %
  EXPECT_TRUE(V.Wells[2].Edge);
  EXPECT_TRUE(V.Wells[2].Accepted);   // 125 %
  EXPECT_FALSE(V.Wells[3].Edge);
  EXPECT_FALSE(V.Wells[3].Accepted);  // 75 % inside the range
  // Without sample names the nominal groups the wells, and the level is named by it.
  ASSERT_EQ(V.Levels.size(), 3u);
  EXPECT_EQ(V.Levels[0].Label, "0.7");
  EXPECT_EQ(V.Levels[0].Wells, 2);
  EXPECT_EQ(V.Levels[2].Label, "89.6");
  EXPECT_EQ(QcCountText(V), "2 of 4 QCs; 0.7 1/2, 11.6 0/1, 89.6 1/1");
}

// The half rule is per nominal level: one name on two nominals makes two levels, each labelled with its nominal.
TEST(Plate, ANameOnTwoNominalsIsTwoLevels) {
  const std::vector<QcWell> Qcs{Qc("E1", "QC", 2.9, 2.9), Qc("E2", "QC", 2.9, 2.9), Qc("E3", "QC", 70, 70),
                                Qc("E4", "QC", 70, 7)};
  const QcVerdict V = JudgeRun(GoodStandards(), Qcs, {}).Qcs;
  ASSERT_EQ(V.Levels.size(), 2u);
  EXPECT_EQ(QcCountText(V), "3 of 4 QCs; QC (2.9) 2/2, QC (70) 1/2");
  EXPECT_TRUE(V.Passed);
}

TEST(Plate, ChromatographicRulesAreNarrower) {
  const std::vector<QcWell> Qcs{Qc("E1", "LQC", 2.9, 2.465), Qc("E2", "LQC", 2.9, 2.4),  // 85 %, 82.8 %
                                Qc("E3", "HQC", 70, 80.5),   Qc("E4", "HQC", 70, 70)};   // 115 %
  const QcVerdict Lba = JudgeRun(GoodStandards(), Qcs, {}).Qcs;
  EXPECT_EQ(Lba.Accepted, 4);
  const QcVerdict Chrom = JudgeRun(GoodStandards(), Qcs, RulesFor(Guideline::Chromatography)).Qcs;
  EXPECT_EQ(Chrom.Accepted, 3);
  EXPECT_FALSE(Chrom.Wells[1].Accepted);
  EXPECT_EQ(Chrom.Wells[1].Limit, 15);
}

TEST(Plate, QcsThatCannotBeJudged) {
  std::vector<QcWell> Qcs{Qc("E1", "LQC", 2.9, NaN), Qc("E2", "LQC", 0, 1), Qc("E3", "LQC", 2.9, 2.9)};
  Qcs[0].Reason = StatReason::NoRoot;
  const RunVerdict V = JudgeRun(GoodStandards(), Qcs, {});
  EXPECT_EQ(V.Qcs.Wells[0].Reason, StatReason::NoRoot);
  EXPECT_EQ(V.Qcs.Wells[1].Reason, AcceptReason::NoNominal);
  EXPECT_TRUE(std::isnan(V.Qcs.Wells[1].Recovery));
  EXPECT_EQ(V.Qcs.Accepted, 1);
  EXPECT_FALSE(V.Accepted);
  ASSERT_EQ(V.Reasons.size(), 2u);
  EXPECT_EQ(V.Reasons[0].Key, AcceptReason::QcShare);
  EXPECT_EQ(V.Reasons[1].Key, AcceptReason::QcLevelShare);

}

// Accepting a run needs QCs: without them passing standards give no verdict, failing standards still reject.
TEST(Plate, WithoutQcsOnlyFailingStandardsDecide) {
  const RunVerdict None = JudgeRun(GoodStandards(), {}, {});
  EXPECT_FALSE(None.Decided);
  EXPECT_FALSE(None.Accepted);
  EXPECT_TRUE(None.Reasons.empty());
  ASSERT_EQ(None.Qcs.Reasons.size(), 1u);
  EXPECT_EQ(None.Qcs.Reasons[0].Key, AcceptReason::NoQcs);

  std::vector<StandardLevel> Levels = GoodStandards();
  Levels.back().Recovery = 125.01;
  const RunVerdict Rejected = JudgeRun(Levels, {}, {});
  EXPECT_TRUE(Rejected.Decided);
  EXPECT_FALSE(Rejected.Accepted);
  ASSERT_EQ(Rejected.Reasons.size(), 1u);
  EXPECT_EQ(Rejected.Reasons[0].Key, AcceptReason::HighestLevel);

  const RunVerdict Accepted = JudgeRun(GoodStandards(), TwoThirdsPlate(2.32), {});
  EXPECT_TRUE(Accepted.Decided);
  EXPECT_TRUE(Accepted.Accepted);
}

// --- The standards' rule --------------------------------------------------------------------------------

struct StandardsCase {
  const char* Name;
  std::vector<double> Recoveries;  // one per level, ascending dose 0.7 .. ; NaN: undefined
  bool Passed;
  std::vector<const char*> Reasons;
};

class StandardsRule : public ::testing::TestWithParam<StandardsCase> {};

TEST_P(StandardsRule, SeventyFivePercentSixLevelsAndBothEnds) {
  const StandardsCase& C = GetParam();
  std::vector<StandardLevel> Levels;
  double Dose = 0.7;
  for (double R : C.Recoveries) {
    Levels.push_back({Dose, 2, R, 5, false, std::isnan(R) ? StatReason::NoRoot : ""});
    Dose *= 2;
  }
  const StandardsVerdict V = JudgeStandards(Levels, {});
  EXPECT_EQ(V.Passed, C.Passed);
  ASSERT_EQ(V.Reasons.size(), C.Reasons.size());
  for (std::size_t K = 0; K < C.Reasons.size(); ++K) EXPECT_EQ(V.Reasons[K].Key, C.Reasons[K]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StandardsRule,
    ::testing::Values(
        // 6 of 8 is exactly 75 %; the ends within 25 %, an inner level at 121 % fails its 20 %.
        StandardsCase{"SixOfEight", {125, 100, 121, 100, 100, 79, 100, 75}, true, {}},
        StandardsCase{"FiveOfEight", {100, 121, 121, 100, 100, 79, 100, 100}, false,
                      {AcceptReason::StandardShare, AcceptReason::StandardCount}},
        // 6 of 7 (86 %) and 6 accepted, but the top fails.
        StandardsCase{"TopFails", {100, 100, 100, 100, 100, 100, 125.01}, false, {AcceptReason::HighestLevel}},
        StandardsCase{"BottomUndefined", {NaN, 100, 100, 100, 100, 100, 100}, false, {AcceptReason::LowestLevel}},
        // All of 5 accepted: 100 %, but fewer than six.
        StandardsCase{"FiveLevels", {100, 100, 100, 100, 100}, false, {AcceptReason::StandardCount}},
        StandardsCase{"None", {}, false, {AcceptReason::NoStandards}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(Standards, AnchorsAndZeroDoseAreFittedNotJudged) {
  // Anchors below and above the range, far off; the judged ends are 1 and 32 and take the edge limits.
  std::vector<StandardLevel> Levels{{0, 2, NaN, 3, false, StatReason::ZeroDose},
                                    {0.25, 2, 160, 3, true, ""},
                                    {1, 2, 124, 3, false, ""},
                                    {2, 2, 100, 3, false, ""},
                                    {4, 2, 100, 20, false, ""},
                                    {8, 2, 100, 20.01, false, ""},
                                    {16, 2, 100, 3, false, ""},
                                    {32, 2, 76, 25, false, ""},
                                    {64, 2, 40, 3, true, ""},
                                    {3, 2, 100, 3, false, ""}};  // out of order on purpose
  const StandardsVerdict V = JudgeStandards(Levels, {});
  EXPECT_EQ(V.Judged, 7);
  EXPECT_EQ(V.Accepted, 6);
  EXPECT_EQ(V.LowestDose, 1);
  EXPECT_EQ(V.HighestDose, 32);
  EXPECT_TRUE(V.Passed);
  ASSERT_EQ(V.Levels.size(), 10u);
  EXPECT_EQ(V.Levels[0].Reason, StatReason::ZeroDose);
  EXPECT_EQ(V.Levels[1].Reason, AcceptReason::Anchor);
  EXPECT_FALSE(V.Levels[1].Judged);
  EXPECT_TRUE(V.Levels[2].Edge);
  EXPECT_TRUE(V.Levels[2].Accepted);
  EXPECT_EQ(V.Levels[4].Level.Dose, 3);
  EXPECT_TRUE(V.Levels[5].Accepted);            // CV 20 at its limit
  EXPECT_EQ(V.Levels[6].Reason, StatReason::HighCv);  // CV 20.01
  EXPECT_TRUE(V.Levels[8].Edge);
  EXPECT_EQ(V.Levels[9].Reason, AcceptReason::Anchor);
  EXPECT_EQ(LevelCountText(V), "6 of 7 levels");

  // The QCs' edges follow the judged range, not the anchors.
  const QcVerdict Q = JudgeQcs({Qc("E1", "", 32, 40), Qc("E2", "", 64, 80)}, V.LowestDose, V.HighestDose, {});
  EXPECT_TRUE(Q.Wells[0].Edge);
  EXPECT_FALSE(Q.Wells[1].Edge);
}

TEST(Standards, LevelsFromTheStatistics) {
  CurveStats Stats;
  LevelStat A;
  A.Dose = 0.25;
  A.Wells = 2;
  A.Recovery = 150;
  A.Cv = 4;
  LevelStat B = A;
  B.Dose = 1;
  B.Recovery = NaN;
  B.Reason = StatReason::NoBackCalculation;
  LevelStat C = A;
  C.Dose = 2;
  C.Recovery = 99;
  C.Reason = "";
  Stats.Levels = {A, B, C};
  const std::vector<StandardLevel> Levels = StandardLevelsOf(Stats, {std::pow(10.0, std::log10(0.25))});
  ASSERT_EQ(Levels.size(), 3u);
  EXPECT_TRUE(Levels[0].Anchor);
  EXPECT_FALSE(Levels[1].Anchor);
  EXPECT_EQ(Levels[1].Reason, StatReason::NoBackCalculation);
  EXPECT_EQ(Levels[2].Recovery, 99);
  EXPECT_EQ(Levels[2].Cv, 4);
}

}  // namespace
}  // namespace quorvel
