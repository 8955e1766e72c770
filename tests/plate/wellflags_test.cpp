// The wells a plate's picture marks: from the fit alone, and from the run's review of it.
#include "plate/wellflags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assay/stats.h"
#include "models/modeltable.h"
#include "support/fitted.h"

namespace quorvel {
namespace {

// The flagged wells of P, each with its reason.
std::vector<std::string> Flagged(const Plate& P, const std::vector<WellFlag>& Flags) {
  std::vector<std::string> Out;
  EXPECT_EQ(Flags.size(), P.Wells.size());
  for (std::size_t I = 0; I < Flags.size() && I < P.Wells.size(); ++I) {
    EXPECT_EQ(Flags[I].Flagged, !Flags[I].Reason.empty()) << P.Wells[I].Well;
    if (Flags[I].Flagged) Out.push_back(P.Wells[I].Well + ": " + Flags[I].Reason);
  }
  return Out;
}

// The line y = x as the fit, standards at 1, 2 and 4 read on it and at 8 read 12 (recovery 150 %, beyond the edge
// level's 25 %): the quantification range is 1 to 4. Unknowns read on the line: S at dilution 1 (2, 2) inside it;
// S at dilution 10 (6, 6: dose 6 before the dilution) above it; T (2, 4: CV 100 * sqrt(2) / 3 = 47 %) too variable;
// an excluded well is not judged.
TEST(FittedWellFlags, StandardsByTheirLevelUnknownsBySampleAndDilution) {
  Workspace W;
  testing::SetStandards(W, {1, 1, 2, 2, 4, 4, 8, 8}, {1, 1, 2, 2, 4, 4, 12, 12});
  testing::SetFit(W, LineModel, {0, 1});
  const PlateFile File = ReadPlateText(
      "well,kind,sample,dose,response,dilution,exclude\n"
      "A1,std,,1,1,,\nA2,std,,1,1,,\nB1,std,,2,2,,\nB2,std,,2,2,,\nC1,std,,4,4,,\nC2,std,,4,4,,\n"
      "D1,std,,8,12,,\nD2,std,,8,12,,\n"
      "E1,unk,S,,2,1,\nE2,unk,S,,2,1,\nF1,unk,S,,6,10,\nF2,unk,S,,6,10,\nG1,unk,T,,2,,\nG2,unk,T,,4,,\n"
      "H1,unk,U,,100,,x\n",
      "flags.csv");
  const Plate& P = File.Plates.at(0);
  EXPECT_EQ(Flagged(P, FittedWellFlags(W, PanelInputs{}, P)), (std::vector<std::string>{"D1: 回收率超出范围, 回收率 150.0%, CV 0.0%",
                                                "D2: 回收率超出范围, 回收率 150.0%, CV 0.0%", "F1: 高于定量上限",
                                                "F2: 高于定量上限", "G1: CV过高", "G2: CV过高"}));
}


// A review made by hand on the line y = x, so that only where its verdicts land is tested: level 2 rejected by the
// rules, the anchor level 0.5 not judged, C2 a curve outlier, the hook on the plate (the highest level, 8, is
// marked, anchors included as they are fitted), E2 a QC rejected at 70 %, G3 a replicate outlier of T, and H1
// (read 20) above the standards' range 0.5 .. 8 of the statistics with the anchor known.
TEST(ReviewedWellFlags, EachVerdictOnItsWell) {
  const PlateFile File = ReadPlateText(
      "well,kind,sample,dose,response\n"
      "A1,anchor,,0.5,0.5\nA2,std,,1,1\nA3,std,,1,1\nB1,std,,2,2.34\nB2,std,,2,2.34\nC1,std,,4,4\nC2,std,,4,4.4\n"
      "D1,std,,8,8\nD2,anchor,,8,8\nE1,qc,LQC,2,2\nE2,qc,HQC,6,4.2\n"
      "F1,unk,S,,2\nF2,unk,S,,2\nG1,unk,T,,3\nG2,unk,T,,3\nG3,unk,T,,3.9\nH1,unk,U,,20\n",
      "review.csv");
  const Plate& P = File.Plates.at(0);
  QualityWellPlaces Places;
  const QualityInputs In = PlateQualityInputs(P, 0, 0, 0, &Places);
  ASSERT_EQ(In.Standards.size(), 9u);
  Workspace W;
  std::vector<double> X, Y;
  for (const QualityWell& S : In.Standards) {
    X.push_back(S.Dose);
    Y.push_back(S.Response);
  }
  testing::SetStandards(W, X, Y);
  testing::SetFit(W, LineModel, {0, 1});

  QualityReview R;
  R.Stats = ComputeCurveStats(W, 0, R.Options, {0.5});
  const auto Level = [](double Dose, bool Judged, bool Accepted) {
    JudgedLevel L;
    L.Level.Dose = Dose;
    L.Judged = Judged;
    L.Accepted = Accepted;
    return L;
  };
  R.Verdict.Standards.Levels = {Level(0.5, false, false), Level(1, true, true), Level(2, true, false),
                                Level(4, true, true), Level(8, true, true)};
  JudgedLevel& Two = R.Verdict.Standards.Levels[2];
  Two.Reason = StatReason::Recovery;
  Two.Level.Recovery = 117;
  Two.Level.Cv = 0;
  R.StandardFlags.assign(9, 0);
  R.StandardFlags[6] = FlagOutlier;
  R.UnknownFlags.assign(6, 0);
  R.UnknownFlags[4] = FlagReplicateOutlier;
  R.QcFlags.assign(2, 0);
  R.PlateFlags = FlagHook;
  R.QcOfVerdict = {0, 1};
  R.Verdict.Qcs.Wells.resize(2);
  R.Verdict.Qcs.Wells[0].Accepted = true;
  R.Verdict.Qcs.Wells[1].Reason = StatReason::Recovery;
  R.Verdict.Qcs.Wells[1].Recovery = 70;

  EXPECT_EQ(Flagged(P, ReviewedWellFlags(W, PanelInputs{}, P, Places, R)),
            (std::vector<std::string>{"B1: 回收率超出范围, 回收率 117.00%, CV 0.00%",
                                      "B2: 回收率超出范围, 回收率 117.00%, CV 0.00%", "C2: 离群值", "D1: 钩状效应",
                                      "D2: 钩状效应", "E2: 质控不合格: 回收率超出范围, 回收率 70.00%",
                                      "G3: 重复孔离群值", "H1: 高于定量上限"}));
}

}  // namespace
}  // namespace quorvel
