// What the potency analysis refuses, and the warnings that must travel with the numbers they concern:
// g >= 1, a failed validity condition, a test with one dose, a preparation without replicates, a design that
// does not match the data. Also the invariances the definitions promise (any logarithm, doses as dilutions).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "assay/potency.h"
#include "support/expect_close.h"
#include "support/potency_fixture.h"

namespace quorvel {
namespace {

using testing::MakePreparation;

// A clean assay: S at 1, 2, 4 and T at the same doses with R = 1.25 (y = 10 + 5 ln(R z) +- 0.1).
std::vector<Preparation> Clean() {
  return {MakePreparation("S", {{1, {10.1, 9.9}}, {2, {13.55, 13.35}}, {4, {17.03, 16.83}}}),
          MakePreparation("T", {{1, {11.2, 11.0}}, {2, {14.67, 14.47}}, {4, {18.14, 17.94}}})};
}

TEST(PotencyChecks, RefusesWhatCannotBeAnalysed) {
  struct Case {
    const char* Name;
    std::vector<Preparation> Preps;
    PotencyOptions Options;
    std::string Message;
  };
  std::vector<Case> Cases;
  const PotencyOptions Defaults;
  Cases.push_back({"standard only", {Clean()[0]}, Defaults, "相对效价测定需要一个标准品和至少一个供试品"});
  Cases.push_back({"empty test", {Clean()[0], Preparation{"T", PotencyNaN, {}}}, Defaults, "制剂 T 没有数据"});
  {
    auto P = Clean();
    P[1].Wells[1].Dose = 0;
    Cases.push_back({"zero dose", P, Defaults, "制剂 T 的孔 #2: 剂量必须是大于0的数"});
  }
  {
    auto P = Clean();
    P[0].Wells[2].Response = -1;
    P[0].Wells[2].Well = "C7";
    PotencyOptions O;
    O.Transform = 2;
    Cases.push_back({"log of a negative response", P, O, "制剂 S 的孔 C7: 反应值不能做所选的变换"});
  }
  {
    PotencyOptions O;
    O.Design = AssayDesign::RandomisedBlocks;
    Cases.push_back({"no block labels", Clean(), O, "随机区组设计: 制剂 S 的孔 #1 没有区组"});
    auto P = Clean();
    for (PotencyWell& W : P[0].Wells) W.Block = "1";
    for (PotencyWell& W : P[1].Wells) W.Block = "2";
    Cases.push_back({"blocks confounded with preparations", P, O, "制剂与区组混杂, 设计与数据不符"});
  }
  {
    PotencyOptions O;
    O.Design = AssayDesign::LatinSquare;
    Cases.push_back({"no rows and columns", Clean(), O, "拉丁方设计: 制剂 S 的孔 #1 没有行和列"});
    auto P = Clean();
    const char* Wells[] = {"A1", "B2", "A2", "B3", "A3", "B1"};
    for (std::size_t I = 0; I < 6; ++I) P[0].Wells[I].Well = Wells[I];
    const char* Others[] = {"C1", "D2", "C2", "D3", "C3", "D1"};
    for (std::size_t I = 0; I < 6; ++I) P[1].Wells[I].Well = Others[I];
    Cases.push_back({"rows confounded with preparations", P, O, "制剂与行或列混杂, 设计与数据不符"});
  }
  Cases.push_back({"a single dose everywhere",
                   {MakePreparation("S", {{1, {10, 11}}}), MakePreparation("T", {{2, {12, 13}}})},
                   Defaults,
                   "每个制剂都只有一个剂量, 不能估计斜率"});
  {
    PotencyOptions O;
    O.Doses = {4, 0};
    Cases.push_back({"doses beyond the series", Clean(), O, "所选的剂量使制剂 S 没有数据"});
    O.Doses = {3, 2};
    Cases.push_back({"reversed ranks", Clean(), O, "制剂 S 的剂量选择无效"});
  }
  {
    PotencyOptions O;
    O.DosesAreDilutions = true;
    Cases.push_back({"dilutions without assigned potency", Clean(), O, "剂量按稀释度给出时, 制剂 S 必须有标示效价"});
    O.DosesAreDilutions = false;
    O.Model = PotencyModel::Logistic4;
    O.Design = AssayDesign::RandomisedBlocks;
    Cases.push_back({"blocks with curves", Clean(), O, "随机区组和拉丁方设计只用于平行线模型"});
  }
  {
    auto P = Clean();
    P[1].Name = "S";
    Cases.push_back({"two preparations of one name", P, Defaults, "制剂名称重复: S"});
    PotencyOptions O;
    O.DosesOf["T9"] = {1, 2};
    Cases.push_back({"doses chosen for a preparation that is not there", Clean(), O, "剂量选择中的制剂 T9 不存在"});
  }
  {
    auto P = Clean();
    P[1].Assigned = -3;
    Cases.push_back({"negative assumed potency", P, Defaults, "制剂 T 的标示效价必须是大于0的数"});
  }
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const PotencyResult R = AnalysePotency(C.Preps, C.Options);
    EXPECT_FALSE(R.Ok);
    EXPECT_EQ(R.Message, C.Message);
    EXPECT_TRUE(R.Tests.empty());
  }
}

TEST(PotencyChecks, GAtLeastOneGivesTheEstimateWithoutInterval) {
  // Responses that do not rise with the dose: the common slope is small against its error.
  const std::vector<Preparation> Preps = {
      MakePreparation("S", {{1, {5.1, 4.2}}, {2, {4.8, 5.6}}, {4, {5.3, 4.9}}}),
      MakePreparation("T", {{1, {5.4, 4.9}}, {2, {5.2, 5.5}}, {4, {5.9, 5.0}}})};
  const PotencyResult R = AnalysePotency(Preps, {});
  ASSERT_TRUE(R.Ok) << R.Message;
  const PotencyEstimate& E = R.Tests[0];
  // numpy: t^2 s^2 (X^T X)^-1_bb / b^2 of fit (3), s^2 = 0.23 from the treatment means, t(6, 0.975) by brentq
  // on scipy.stats.t.sf (scipy 1.10's t.ppf is 1E-9 off at 6 degrees of freedom).
  EXPECT_CLOSE(E.G, 4.896344354392679, 1e-12);
  EXPECT_CLOSE(E.M, 1.2322616543287894, 1e-10);
  EXPECT_EQ(E.Reason, PotencyReason::Unbounded);
  EXPECT_TRUE(E.Flags & FlagUnbounded);
  EXPECT_TRUE(std::isfinite(E.Potency));
  EXPECT_TRUE(std::isnan(E.PotencyLo));
  EXPECT_TRUE(std::isnan(E.PotencyHi));
  EXPECT_TRUE(std::isnan(E.OfEstimateLo));
  EXPECT_TRUE(R.Flags & FlagUnbounded);
  EXPECT_TRUE(R.Flags & FlagRegressionNotSignificant);
  // A slope of rounding size: ln R beyond the numbers, undefined with its reason, never a fault.
  const std::vector<Preparation> Flat = {MakePreparation("S", {{1, {5.0, 4.0}}, {4, {5.0, 4.0}}}),
                                         MakePreparation("T", {{1, {6.0, 5.0}}, {4, {6.0, 5.0}}})};
  const PotencyResult F = AnalysePotency(Flat, {});
  ASSERT_TRUE(F.Ok) << F.Message;
  EXPECT_TRUE(std::isnan(F.Tests[0].R));
  EXPECT_FALSE(F.Tests[0].Reason.empty());
}

TEST(PotencyChecks, FailedValidityConditionsAreFlaggedBesideThePotency) {
  // T rises 2.4 times as steeply as S: non-parallel.
  const std::vector<Preparation> Preps = {
      MakePreparation("S", {{1, {10.1, 9.9}}, {2, {13.55, 13.35}}, {4, {17.03, 16.83}}}),
      MakePreparation("T", {{1, {10.1, 9.9}}, {2, {18.4, 18.2}}, {4, {26.7, 26.5}}})};
  const PotencyResult R = AnalysePotency(Preps, {});
  ASSERT_TRUE(R.Ok);
  EXPECT_TRUE(R.Flags & FlagNonParallel);
  EXPECT_FALSE(R.Flags & FlagRegressionNotSignificant);
  EXPECT_TRUE(std::isfinite(R.Tests[0].PotencyLo));
  // Curvature: the middle doses bent away from the line in both preparations.
  const std::vector<Preparation> Bent = {
      MakePreparation("S", {{1, {10.1, 9.9}}, {2, {15.55, 15.35}}, {4, {17.03, 16.83}}}),
      MakePreparation("T", {{1, {11.2, 11.0}}, {2, {16.67, 16.47}}, {4, {18.14, 17.94}}})};
  const PotencyResult B = AnalysePotency(Bent, {});
  ASSERT_TRUE(B.Ok);
  EXPECT_TRUE(B.Flags & FlagNonLinear);
  EXPECT_FALSE(B.Flags & FlagNonParallel);
  EXPECT_TRUE(std::isfinite(B.Tests[0].PotencyLo));
  // The clean assay passes every condition.
  EXPECT_EQ(AnalysePotency(Clean(), {}).Flags, 0u);
}

TEST(PotencyChecks, ATestWithOneDoseIsFlaggedAndItsParallelismUntested) {
  auto Preps = Clean();
  Preps[1] = MakePreparation("T", {{2, {14.67, 14.47, 14.6}}});
  PotencyOptions O;
  O.Margins.Slope = {0.8, 1.25};
  const PotencyResult R = AnalysePotency(Preps, O);
  ASSERT_TRUE(R.Ok) << R.Message;
  const PotencyEstimate& E = R.Tests[0];
  EXPECT_TRUE(E.Flags & FlagOneDose);
  EXPECT_TRUE(R.Flags & FlagNoValidityTest);
  EXPECT_TRUE(std::isfinite(E.M));
  for (const AnovaRow& Row : R.Line.Anova)
    if (Row.Source == "non-parallelism") {
      EXPECT_EQ(Row.Df, 0);
      EXPECT_EQ(Row.Reason, PotencyReason::NoDf);
    }
  ASSERT_EQ(E.Equivalence.Ratios.size(), 1u);
  EXPECT_FALSE(E.Equivalence.Ratios[0].Tested);
  EXPECT_EQ(E.Equivalence.Ratios[0].Reason, PotencyReason::OneDose);
  EXPECT_TRUE(std::isnan(R.Line.Slopes[1]));
}

TEST(PotencyChecks, PreparationsWithoutReplicates) {
  // T alone without replicates: the error comes from S; flagged.
  auto Preps = Clean();
  Preps[1] = MakePreparation("T", {{1, {11.1}}, {2, {14.57}}, {4, {18.04}}});
  const PotencyResult R = AnalysePotency(Preps, {});
  ASSERT_TRUE(R.Ok);
  EXPECT_TRUE(R.Tests[0].Flags & FlagNoReplicates);
  EXPECT_TRUE(std::isfinite(R.Tests[0].PotencyLo));
  EXPECT_TRUE(std::isnan(R.Preparations[1].Groups[0].Cv));
  // Nobody replicated: no residual error, the estimate alone with its reason.
  const std::vector<Preparation> Single = {MakePreparation("S", {{1, {10.0}}, {2, {13.4}}, {4, {16.9}}}),
                                           MakePreparation("T", {{1, {11.1}}, {2, {14.57}}, {4, {18.04}}})};
  const PotencyResult N = AnalysePotency(Single, {});
  ASSERT_TRUE(N.Ok);
  EXPECT_EQ(N.Line.Nu, 0);
  EXPECT_EQ(N.Tests[0].Reason, PotencyReason::NoResidual);
  EXPECT_TRUE(std::isfinite(N.Tests[0].M));
  EXPECT_TRUE(std::isnan(N.Tests[0].RLo));
  EXPECT_TRUE(N.Flags & FlagNoReplicates);
  EXPECT_TRUE(N.Flags & FlagNoValidityTest);
}

TEST(PotencyChecks, IncompleteBlocksAreAnalysedAndFlagged) {
  auto Preps = Clean();
  // Each block holds every treatment once; the replicates' +-0.1 is not a block effect.
  const char* Blocks[] = {"1", "2", "1", "2", "1", "2"};
  for (std::size_t I = 0; I < 6; ++I) {
    Preps[0].Wells[I].Block = Blocks[I];
    Preps[1].Wells[I].Block = Blocks[5 - I];
  }
  PotencyOptions O;
  O.Design = AssayDesign::RandomisedBlocks;
  EXPECT_EQ(AnalysePotency(Preps, O).Flags, 0u);
  Preps[1].Wells.pop_back();
  const PotencyResult R = AnalysePotency(Preps, O);
  ASSERT_TRUE(R.Ok);
  EXPECT_EQ(R.Flags, FlagIncompleteDesign);
}

TEST(PotencyChecks, TwoDosesLeaveLinearityUntestedWithoutAFlag) {
  const std::vector<Preparation> Preps = {MakePreparation("S", {{1, {10.1, 9.9}}, {4, {17.03, 16.83}}}),
                                          MakePreparation("T", {{1, {11.2, 11.0}}, {4, {18.14, 17.94}}})};
  const PotencyResult R = AnalysePotency(Preps, {});
  ASSERT_TRUE(R.Ok);
  for (const AnovaRow& Row : R.Line.Anova)
    if (Row.Source == "non-linearity") {
      EXPECT_EQ(Row.Reason, PotencyReason::NoDf);
    }
  EXPECT_EQ(R.Flags, 0u);
}

TEST(PotencyChecks, AnyLogarithmGivesTheSamePotency) {
  PotencyOptions Log2, Log10;
  Log2.Transform = 1;
  Log10.Transform = 2;
  const PotencyResult A = AnalysePotency(Clean(), Log2), B = AnalysePotency(Clean(), Log10);
  ASSERT_TRUE(A.Ok && B.Ok);
  EXPECT_CLOSE(A.Tests[0].M, B.Tests[0].M, 1e-12);
  EXPECT_CLOSE(A.Tests[0].MLo, B.Tests[0].MLo, 1e-12);
  EXPECT_CLOSE(A.Tests[0].MHi, B.Tests[0].MHi, 1e-12);
  EXPECT_CLOSE(A.Line.Slope / B.Line.Slope, std::log2(10.0), 1e-12);
}

TEST(PotencyChecks, DilutionsTimesTheAssignedPotencyAreDosesInUnits) {
  // S at 80 IU/ml, T assumed 100 IU/ml, both diluted 1/80, 1/40, 1/20: in units S gets 1, 2, 4 IU and T
  // 1.25, 2.5, 5 assumed IU.
  auto Units = Clean();
  for (PotencyWell& W : Units[1].Wells) W.Dose *= 1.25;
  Units[1].Assigned = 100;
  auto Dilutions = Clean();
  Dilutions[0].Assigned = 80;
  Dilutions[1].Assigned = 100;
  for (Preparation& P : Dilutions)
    for (PotencyWell& W : P.Wells) W.Dose /= 80;
  PotencyOptions O;
  O.DosesAreDilutions = true;
  const PotencyResult A = AnalysePotency(Units, {}), B = AnalysePotency(Dilutions, O);
  ASSERT_TRUE(A.Ok && B.Ok) << B.Message;
  EXPECT_CLOSE(A.Tests[0].M, B.Tests[0].M, 1e-12);
  EXPECT_CLOSE(B.Tests[0].Potency, 100 * B.Tests[0].R, 1e-14);
  EXPECT_CLOSE(B.Tests[0].PotencyLo, 100 * B.Tests[0].RLo, 1e-14);
  // The responses of T match S's at 1.25 times the dose in S's units: R = 1.25 / 1.25 = 1 in assumed units.
  EXPECT_NEAR(A.Tests[0].R, 1.0, 0.02);
  EXPECT_EQ(B.Preparations[1].Groups[0].Dose, 1.0 / 80);
}

TEST(PotencyChecks, TheLinearPartIsTheChosenDoseRanks) {
  // Five doses, the outer two off the line: ranks 2..4 analyse the middle three, as if alone.
  const std::vector<Preparation> Full = {
      MakePreparation("S", {{0.5, {9.0, 9.2}}, {1, {10.1, 9.9}}, {2, {13.55, 13.35}}, {4, {17.03, 16.83}},
                            {8, {18.0, 18.3}}}),
      MakePreparation("T", {{0.5, {9.9, 10.3}}, {1, {11.2, 11.0}}, {2, {14.67, 14.47}}, {4, {18.14, 17.94}},
                            {8, {19.0, 19.2}}})};
  PotencyOptions O;
  O.Doses = {2, 4};
  const PotencyResult A = AnalysePotency(Full, O), B = AnalysePotency(Clean(), {});
  ASSERT_TRUE(A.Ok && B.Ok);
  EXPECT_CLOSE(A.Tests[0].M, B.Tests[0].M, 1e-12);
  EXPECT_CLOSE(A.Tests[0].MHi, B.Tests[0].MHi, 1e-12);
  EXPECT_EQ(A.Preparations[0].Doses, 3);
  EXPECT_FALSE(A.Preparations[0].Groups[0].Used);
  EXPECT_TRUE(A.Preparations[0].Groups[1].Used);
  // Per preparation: T's ranks 2..4 of five given by name, S's 1..3 of the clean series by default.
  PotencyOptions Per;
  Per.DosesOf["T"] = {2, 4};
  auto Mixed = Clean();
  Mixed[1] = Full[1];
  const PotencyResult C = AnalysePotency(Mixed, Per);
  ASSERT_TRUE(C.Ok);
  EXPECT_CLOSE(C.Tests[0].M, B.Tests[0].M, 1e-12);
}

// Extreme numbers end in a message or a reason, never in a crash, an exception or an unflagged number.
TEST(PotencyChecks, ExtremeNumbersAreMessagesOrReasons) {
  for (PotencyModel Model : {PotencyModel::ParallelLine, PotencyModel::Logistic4, PotencyModel::Logistic5}) {
    PotencyOptions O;
    O.Model = Model;
    auto Huge = Clean();
    Huge[0].Wells[0].Response = 1e300;
    auto Infinite = Clean();
    Infinite[1].Wells[3].Response = INFINITY;
    auto Tiny = Clean();
    for (Preparation& P : Tiny)
      for (PotencyWell& W : P.Wells) W.Dose *= 1e-300;
    auto Same = Clean();
    for (Preparation& P : Same)
      for (PotencyWell& W : P.Wells) W.Response = 1;
    for (const auto& Preps : {Huge, Infinite, Tiny, Same}) {
      PotencyResult R;
      ASSERT_NO_THROW(R = AnalysePotency(Preps, O));
      if (!R.Ok) {
        EXPECT_FALSE(R.Message.empty());
        continue;
      }
      for (const PotencyEstimate& E : R.Tests) {
        if (!std::isfinite(E.RLo)) {
          EXPECT_TRUE(!E.Reason.empty() || E.Flags != 0);
        }
      }
    }
  }
}

}  // namespace
}  // namespace quorvel
