// A plate's wells as the preparations of a potency assay: which wells go where, the names, the assigned
// potencies and design labels, the refusals; and the shipped sample through the adapter gives the numbers
// computed independently from the file itself (tests/assay/potency_sample_test.cpp, numpy).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "assay/potencytext.h"
#include "plate/platepotency.h"
#include "support/expect_close.h"
#include "support/sourcefile.h"

namespace quorvel {
namespace {

PlatePotencyInput Read(const std::string& Csv) {
  const PlateFile File = ReadPlateText(Csv, "p.csv");
  EXPECT_EQ(File.Plates.size(), 1u);
  PlatePotencyInput In;
  std::string Problem;
  EXPECT_TRUE(PlatePreparations(File.Plates.at(0), In, Problem)) << Problem;
  return In;
}

std::string Refusal(const std::string& Csv) {
  const PlateFile File = ReadPlateText(Csv, "p.csv");
  PlatePotencyInput In;
  std::string Problem;
  EXPECT_FALSE(PlatePreparations(File.Plates.at(0), In, Problem));
  return Problem;
}

std::vector<std::string> Names(const PlatePotencyInput& In) {
  std::vector<std::string> Out;
  for (const Preparation& P : In.Preparations) Out.push_back(P.Name);
  return Out;
}

TEST(PlatePreparations, StandardFirstThenTestsInOrderOfAppearanceOtherKindsAndExcludedWellsLeftOut) {
  const PlatePotencyInput In = Read(
      "well,kind,sample,dose,response,assigned,exclude,block,row,column\n"
      "A1,test,乙,1,0.5,,,b1,r1,c1\n"
      "A2,std,,1,0.4,1000,,b1,r1,c2\n"
      "A3,unk,U1,,0.3,,,,,\n"
      "A4,test,甲,2,0.7,250,,b2,r2,c1\n"
      "A5,blank,,,0.05,,,,,\n"
      "A6,std,,2,0.8,,x,b2,r2,c2\n"
      "A7,test,乙,2,0.9,80,,b2,r2,c3\n"
      "A8,qc,Q,1,0.4,,,,,\n");
  EXPECT_EQ(Names(In), (std::vector<std::string>{"S", "乙", "甲"}));
  ASSERT_EQ(In.Preparations[0].Wells.size(), 1u);  // A6 excluded
  EXPECT_EQ(In.Preparations[0].Assigned, 1000);
  EXPECT_EQ(In.Preparations[1].Assigned, 80);  // given by one of its wells only
  EXPECT_EQ(In.Preparations[2].Assigned, 250);
  const PotencyWell& W = In.Preparations[1].Wells[1];
  EXPECT_EQ(W.Well, "A7");
  EXPECT_EQ(W.Dose, 2);
  EXPECT_EQ(W.Response, 0.9);
  EXPECT_EQ(W.Block, "b2");
  EXPECT_EQ(W.Row, "r2");
  EXPECT_EQ(W.Column, "c3");
  EXPECT_TRUE(In.Notes.empty());
}

TEST(PlatePreparations, NamesOfTheStandardAndOfAnUnnamedTest) {
  struct Case {
    const char* Rows;
    std::vector<std::string> Names;
  } Cases[] = {
      // No assigned column: the potencies stay NaN (checked below).
      {"A1,std,,1,0.1\nA2,test,,1,0.2\nA3,test,,2,0.3\n", {"S", "T"}},
      {"A1,std,WHO-3,1,0.1\nA2,std,WHO-3,2,0.1\nA3,test,X,1,0.2\n", {"WHO-3", "X"}},
      {"A1,std,WHO-3,1,0.1\nA2,std,,2,0.1\nA3,test,X,1,0.2\n", {"S", "X"}},  // no common name
      {"A1,std,,1,0.1\nA2,test,S,1,0.2\n", {"标准品", "S"}},                // the test keeps its own name
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Rows);
    const PlatePotencyInput In = Read(std::string("well,kind,sample,dose,response\n") + C.Rows);
    EXPECT_EQ(Names(In), C.Names);
    for (const Preparation& P : In.Preparations) EXPECT_TRUE(std::isnan(P.Assigned));
  }
}

TEST(PlatePreparations, RefusesWhatCannotBeOneAssay) {
  const std::string Header = "well,kind,sample,dose,response,assigned\n";
  struct Case {
    const char* Rows;
    const char* Says;
  } Cases[] = {
      {"A1,test,T,1,0.2,\n", "没有标准品孔"},
      {"A1,std,,1,0.2,\nA2,unk,U,,0.3,\n", "没有供试品孔"},
      {"A1,std,,1,0.2,\nA2,test,T,1,0.3,\n", nullptr},
      {"A1,std,,1,0.2,\nA2,test,T,1,0.3,\nA3,test,,2,0.3,\n", "第 4 行 (孔 A3): 供试品孔没有样品名"},
      {"A1,std,,1,0.2,1000\nA2,std,,2,0.3,1000.0\nA3,test,T,1,0.3,\n", nullptr},  // the same value
      {"A1,std,,1,0.2,1000\nA2,std,,2,0.3,900\nA3,test,T,1,0.3,\n",
       "标准品的标示效价不一致 (第 2 行 1000, 第 3 行 900)"},
      {"A1,std,,1,0.2,\nA2,test,T,1,0.3,5\nA3,test,T,1,0.3,6\n", "供试品 T 的标示效价不一致"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Rows);
    if (!C.Says) {
      Read(Header + C.Rows);
      continue;
    }
    const std::string Problem = Refusal(Header + C.Rows);
    EXPECT_NE(Problem.find(C.Says), std::string::npos) << Problem;
    EXPECT_EQ(Problem.rfind("板 p", 0), 0u) << Problem;  // the plate is named by the file's stem
  }
  // Excluded wells count for nothing: a plate whose only test well is excluded has no test.
  EXPECT_NE(Refusal("kind,sample,dose,response,exclude\nstd,,1,0.2,\ntest,T,1,0.3,x\n").find("没有供试品孔"),
            std::string::npos);
}

TEST(PlatePreparations, AWellWithoutAReadingIsLeftOutWithANote) {
  Plate P{"P7", {}};
  const auto Add = [&](int Line, const char* Well, WellKind Kind, bool Reading) {
    PlateWell W;
    W.Line = Line;
    W.Well = Well;
    W.Kind = Kind;
    W.Sample = Kind == WellKind::Test ? "T" : "";
    W.HasDose = true;
    W.Dose = 1;
    W.HasResponse = Reading;
    W.Response = Reading ? 0.5 : 0;
    P.Wells.push_back(W);
  };
  Add(2, "A1", WellKind::Standard, true);
  Add(3, "A2", WellKind::Standard, false);
  Add(4, "A3", WellKind::Test, true);
  Add(5, "A4", WellKind::Test, false);
  PlatePotencyInput In;
  std::string Problem;
  ASSERT_TRUE(PlatePreparations(P, In, Problem)) << Problem;
  EXPECT_EQ(In.Preparations[0].Wells.size(), 1u);
  EXPECT_EQ(In.Preparations[1].Wells.size(), 1u);
  EXPECT_EQ(In.Notes, (std::vector<std::string>{"板 P7 第 3 行 (孔 A2): 标准品孔没有读数, 未用于计算",
                                                "板 P7 第 5 行 (孔 A4): 供试品孔没有读数, 未用于计算"}));
  // The plate's report says so before the analysis (refused here: one dose a preparation).
  const std::string Report = PlateAssayReport(AnalysePlate(P, {}));
  EXPECT_EQ(Report.rfind("板 P7\r\n说明: 板 P7 第 3 行 (孔 A2): 标准品孔没有读数, 未用于计算\r\n说明: ", 0), 0u) << Report;
}

TEST(PlatePreparations, HasTestWellsCountsExcludedOnesToo) {
  EXPECT_FALSE(HasTestWells(ReadPlateText("kind,dose,response\nstd,1,0.1\n", "p").Plates[0]));
  EXPECT_TRUE(HasTestWells(ReadPlateText("kind,sample,dose,response,exclude\nstd,,1,0.1,\ntest,T,1,0.2,x\n", "p").Plates[0]));
}

TEST(AssignPotency, ByNameAndTheStandardByItsWords) {
  std::vector<Preparation> Preps{{"WHO-3", PotencyNaN, {}}, {"T-A", PotencyNaN, {}}, {"std", PotencyNaN, {}}};
  EXPECT_TRUE(AssignPotency(Preps, "T-A", 400));
  EXPECT_EQ(Preps[1].Assigned, 400);
  EXPECT_TRUE(AssignPotency(Preps, "标准品", 1000));
  EXPECT_EQ(Preps[0].Assigned, 1000);
  EXPECT_TRUE(AssignPotency(Preps, "WHO-3", 1100));
  EXPECT_EQ(Preps[0].Assigned, 1100);
  EXPECT_TRUE(AssignPotency(Preps, "standard", 1200));
  EXPECT_EQ(Preps[0].Assigned, 1200);
  EXPECT_FALSE(AssignPotency(Preps, "T-C", 1));
  // A test called "std" is the standard's word only for the first preparation: it takes the standard's.
  EXPECT_TRUE(AssignPotency(Preps, "std", 5));
  EXPECT_EQ(Preps[0].Assigned, 5);
  EXPECT_TRUE(std::isnan(Preps[2].Assigned));
}

// The sample's plate P1 through the reader and the adapter: the parallel line on the doses 0.5 to 2 gives
// T-A's ln R and limits as numpy gave them from the file (the values of potency_sample_test.cpp).
TEST(PlatePreparations, TheShippedSampleGivesTheIndependentlyComputedPotency) {
  const PlateFile File = ReadPlateFile(testing::SourceFile("samples/potency.csv"));
  ASSERT_EQ(File.Plates.size(), 2u);
  PlatePotencyInput In;
  std::string Problem;
  ASSERT_TRUE(PlatePreparations(File.Plates[0], In, Problem)) << Problem;
  EXPECT_EQ(Names(In), (std::vector<std::string>{"S", "T-A", "T-B"}));
  for (const Preparation& P : In.Preparations) EXPECT_EQ(P.Wells.size(), 16u);
  EXPECT_EQ(In.Preparations[0].Assigned, 1000);
  EXPECT_EQ(In.Preparations[1].Assigned, 500);
  EXPECT_EQ(In.Preparations[2].Assigned, 2000);
  PotencyOptions O;
  O.Doses = {4, 6};
  const PotencyResult R = AnalysePotency(In.Preparations, O);
  ASSERT_TRUE(R.Ok) << R.Message;
  EXPECT_CLOSE(R.Tests[0].M, -0.22687849953346093, 1e-11);
  EXPECT_CLOSE(R.Tests[0].MLo, -0.31346264902529947, 1e-9);
  EXPECT_CLOSE(R.Tests[0].MHi, -0.14198458956956167, 1e-9);
  EXPECT_CLOSE(R.Tests[0].Potency, 500 * std::exp(-0.22687849953346093), 1e-11);
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// Both plates of the sample as assays and T-A's and T-B's combination: the parallel 4PL of each plate, T-A's
// weighted combination as computed by hand from scipy's joint fits (potency_sample_test.cpp: w = 1 / ((U - L)
// / (2 t))^2 with t(42), the combined interval with t(84)).
TEST(PlateAssays, EachPlateAnalysedAndEachTestCombinedOverThePlates) {
  const PlateFile File = ReadPlateFile(testing::SourceFile("samples/potency.csv"));
  PotencyOptions O;
  O.Model = PotencyModel::Logistic4;
  std::vector<PlateAssay> Assays;
  for (const Plate& P : File.Plates) Assays.push_back(AnalysePlate(P, O));
  ASSERT_EQ(Assays.size(), 2u);
  for (const PlateAssay& A : Assays) {
    ASSERT_TRUE(A.Problem.empty()) << A.Problem;
    ASSERT_TRUE(A.Result.Ok) << A.Result.Message;
    const std::string Report = PlateAssayReport(A);
    EXPECT_EQ(Report.rfind("板 " + A.Plate + "\r\n相对效价测定\r\n", 0), 0u);
    EXPECT_EQ(Report.substr(Report.find("\r\n") + 2), BuildPotencyReport(A.Result));
  }
  EXPECT_EQ(Assays[1].Plate, "P2");
  EXPECT_CLOSE(Assays[1].Result.Tests[0].M, -0.20027164507037418, 1e-7);
  const std::vector<TestCombination> C = CombinePlateAssays(Assays, 0.95);
  ASSERT_EQ(C.size(), 2u);
  EXPECT_EQ(C[0].Test, "T-A");
  EXPECT_EQ(C[1].Test, "T-B");
  ASSERT_EQ(C[0].Combined.Used.size(), 2u);
  EXPECT_EQ(C[0].Combined.Used[1].Label, "P2");
  EXPECT_CLOSE(C[0].Combined.Weighted.M, -0.23265722416506726, 1e-6);
  EXPECT_CLOSE(C[0].Combined.Weighted.Potency, 396.21257558467084, 1e-6);
}

TEST(PlateAssays, APlateThatIsNoAssayReportsWhyAndIsLeftOutOfTheCombination) {
  const PlateFile File = ReadPlateText(
      "# note\nplate,well,kind,sample,dose,response\n"
      "Q1,A1,std,,1,0.1\nQ1,A2,std,,2,0.3\nQ1,A3,std,,4,0.5\n"
      "Q2,A1,test,T,1,0.1\n",
      "q.csv");
  const std::vector<PlateAssay> Assays{AnalysePlate(File.Plates[0], {}), AnalysePlate(File.Plates[1], {})};
  EXPECT_EQ(PlateAssayReport(Assays[0]), "板 Q1\r\n板 Q1 没有供试品孔 (类型 test), 不能计算相对效价\r\n");
  EXPECT_NE(Assays[1].Problem.find("没有标准品孔"), std::string::npos);
  EXPECT_TRUE(CombinePlateAssays(Assays, 0.95).empty());
}

// The potency's setting lines: what each value sets, written back as the outputs name it, and what is refused
// (the options left as they were).
TEST(PotencySettings, EachValueAsWrittenBackAndTheRefusals) {
  const struct {
    const char* Key;
    const char* Value;
    const char* Text;  // the setting as the outputs give it back; a refusal's beginning when Refused
    bool Refused;
  } Cases[] = {
      {"potency-model", "4PL", "4pl", false},
      {"potency-model", "parallel-line", "parallel-line", false},
      {"potency-model", "line", "unknown potency model 'line' (parallel-line, 4pl or 5pl)", true},
      {"design", "Latin", "latin", false},
      {"design", "squares", "design must be cr, blocks or latin, not 'squares'", true},
      {"doses", "4-6", "4-6", false},
      {"doses", " 2- ; T-A = 3-5 ; standard=1-2", "2-; T-A=3-5; standard=1-2", false},
      {"doses", "all", "all", false},
      {"doses", "", "all", false},
      {"doses", "6-4", "doses must be ranks", true},
      {"doses", "0-3", "doses must be ranks", true},
      {"doses", "4", "doses must be ranks", true},
      {"doses", "=2-3", "doses must be ranks", true},
      {"equivalence", "0.8,1.25", "slope=0.8,1.25; range=0.8,1.25; asymmetry=0.8,1.25", false},
      {"equivalence", "0.8,1.25; range=0.7,1.4", "slope=0.8,1.25; range=0.7,1.4; asymmetry=0.8,1.25", false},
      {"equivalence", "slope=0.9,1.1; none", "none", false},
      {"equivalence", "1.25,0.8", "equivalence must be LOW,HIGH", true},
      {"equivalence", "0,1.25", "equivalence must be LOW,HIGH", true},
      {"equivalence", "shape=0.8,1.25", "equivalence must be LOW,HIGH", true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Key) + ": " + C.Value);
    PotencyOptions O;
    O.Doses = {2, 3};
    O.Model = PotencyModel::Logistic5;
    const std::string Problem = ApplyPotencySetting(O, C.Key, C.Value);
    if (C.Refused) {
      EXPECT_EQ(Problem.rfind(C.Text, 0), 0u) << Problem;
      EXPECT_EQ(DoseChoiceText(O), "2-3");
      EXPECT_EQ(O.Model, PotencyModel::Logistic5);
      continue;
    }
    EXPECT_EQ(Problem, "");
    const std::string Key = C.Key;
    const std::string Back = Key == "potency-model" ? PotencyModelKey(O.Model)
                             : Key == "design"      ? DesignKey(O.Design)
                             : Key == "doses"       ? DoseChoiceText(O)
                                                    : MarginsText(O.Margins);
    EXPECT_EQ(Back, C.Text);
  }
  // The standard answers to its name and to std; a name no preparation has, to nothing.
  std::vector<Preparation> Preps{Preparation{"Ref", PotencyNaN, {}}, Preparation{"T1", PotencyNaN, {}}};
  EXPECT_EQ(PreparationIndex(Preps, "std"), 0);
  EXPECT_EQ(PreparationIndex(Preps, "Ref"), 0);
  EXPECT_EQ(PreparationIndex(Preps, "T1"), 1);
  EXPECT_EQ(PreparationIndex(Preps, "T2"), -1);
}

}  // namespace
}  // namespace quorvel
