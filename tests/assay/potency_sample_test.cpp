// The shipped worked example, samples/potency.csv (made by scripts/potency-sample.py: two plates of a standard
// and two tests, true R 0.8 and 1.25), against numbers computed independently with numpy and scipy:
// - the parallel line on the doses 0.5, 1, 2 (ranks 4..6 of the eight): numpy.linalg.lstsq of the fits (1) to (5)
//   with one intercept per preparation, the F tails from scipy.stats.f.sf, Fieller's limits as numpy.roots of
//   the defining quadratic with t by brentq on scipy.stats.t.sf;
// - the parallel 4PL: scipy.optimize.least_squares(method='lm', tolerances 1e-15) of all wells of a plate,
//   started at A, B, C, D = 2.6, -1.2, 1.0, 0.08 and ln R = 0, covariance s^2 (J^T J)^-1;
// - the weighted combination of T-A's two 4PL estimates: w = 1 / ((U - L) / (2 t))^2, t(84, 0.975).
// The plate reader does not know the kind "test" and the column "assigned" yet: this test reads the file itself.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "assay/potency.h"
#include "support/expect_close.h"
#include "support/sourcefile.h"

namespace quorvel {
namespace {

// The preparations of each plate: the standard first, then the tests in order of appearance.
std::map<std::string, std::vector<Preparation>> ReadSample() {
  std::map<std::string, std::vector<Preparation>> Plates;
  const std::string Path = testing::SourceFile("samples/potency.csv");
  EXPECT_FALSE(Path.empty()) << "samples/potency.csv not found";
  std::ifstream In(Path);
  std::string Line;
  std::getline(In, Line);
  EXPECT_EQ(Line, "plate,well,kind,sample,dose,response,assigned");
  while (std::getline(In, Line)) {
    std::vector<std::string> Cells;
    std::stringstream Row(Line);
    for (std::string Cell; std::getline(Row, Cell, ',');) Cells.push_back(Cell);
    if (Cells.size() != 7) {
      ADD_FAILURE() << Line;
      continue;
    }
    std::vector<Preparation>& Preps = Plates[Cells[0]];
    const std::string Name = Cells[2] == "std" ? "S" : Cells[3];
    if (Preps.empty()) Preps.push_back(Preparation{"S", PotencyNaN, {}});
    Preparation* P = nullptr;
    for (Preparation& Q : Preps)
      if (Q.Name == Name) P = &Q;
    if (!P) P = &Preps.emplace_back(Preparation{Name, PotencyNaN, {}});
    P->Assigned = std::stod(Cells[6]);
    P->Wells.push_back(PotencyWell{Cells[1], std::stod(Cells[4]), std::stod(Cells[5]), "", "", ""});
  }
  return Plates;
}

TEST(PotencySample, ParallelLineOnTheMiddleDoses) {
  const auto Plates = ReadSample();
  ASSERT_EQ(Plates.size(), 2u);
  PotencyOptions O;
  O.Doses = {4, 6};
  struct Expected {
    const char* Plate;
    double PReg, PPar, PLin, Slope;
    double M[2], Lo[2], Hi[2];
  } Cases[] = {{"P1", 3.693199328504152e-11, 0.9033388182814029, 0.17303332685057501, 0.6993464210709249,
                {-0.22687849953346093, 0.2631027977782976},
                {-0.31346264902529947, 0.17795769272701037},
                {-0.14198458956956167, 0.3502080125342539}},
               {"P2", 1.98990759446773e-11, 0.20012991248147452, 0.6794459179136236, 0.6762633004167016,
                {-0.17818503521594367, 0.23955166560151633},
                {-0.2583561731491433, 0.160212937881955},
                {-0.09916948954151329, 0.32044396963577154}}};
  for (const Expected& E : Cases) {
    SCOPED_TRACE(E.Plate);
    const PotencyResult R = AnalysePotency(Plates.at(E.Plate), O);
    ASSERT_TRUE(R.Ok) << R.Message;
    EXPECT_EQ(R.Line.Nu, 9);
    const double P[] = {R.Line.Anova[1].P, R.Line.Anova[2].P, R.Line.Anova[3].P};
    EXPECT_CLOSE(P[0], E.PReg, 1e-6);
    EXPECT_CLOSE(P[1], E.PPar, 1e-9);
    EXPECT_CLOSE(P[2], E.PLin, 1e-9);
    EXPECT_CLOSE(R.Line.Slope, E.Slope, 1e-12);
    EXPECT_EQ(R.Flags, 0u);
    ASSERT_EQ(R.Tests.size(), 2u);
    for (std::size_t K = 0; K < 2; ++K) {
      EXPECT_EQ(R.Tests[K].Test, K == 0 ? "T-A" : "T-B");
      EXPECT_CLOSE(R.Tests[K].M, E.M[K], 1e-11);
      EXPECT_CLOSE(R.Tests[K].MLo, E.Lo[K], 1e-9);
      EXPECT_CLOSE(R.Tests[K].MHi, E.Hi[K], 1e-9);
    }
    EXPECT_CLOSE(R.Tests[0].Potency, 500 * std::exp(E.M[0]), 1e-11);
  }
  // The doses 0.25 to 2 reach into the curve's bend: on P1 non-linearity is significant (numpy, p = 0.0102).
  O.Doses = {3, 6};
  const PotencyResult Wide = AnalysePotency(Plates.at("P1"), O);
  EXPECT_CLOSE(Wide.Line.Anova[3].P, 0.010169343780602346, 1e-8);
  EXPECT_EQ(Wide.Flags, FlagNonLinear);
}

TEST(PotencySample, Parallel4plAndTheCombinationOfThePlates) {
  const auto Plates = ReadSample();
  PotencyOptions O;
  O.Model = PotencyModel::Logistic4;
  struct Expected {
    const char* Plate;
    double Rss;
    double M[2], Se[2];
  } Cases[] = {{"P1", 0.06708776475843987, {-0.26609407610173347, 0.24871016435592183},
                {0.029776707400652445, 0.029714458567117946}},
               {"P2", 0.058195013922347376, {-0.20027164507037418, 0.23975196623509792},
                {0.029304871133170495, 0.029243734825587852}}};
  std::vector<AssayLogPotency> TestA;
  for (const Expected& E : Cases) {
    SCOPED_TRACE(E.Plate);
    const PotencyResult R = AnalysePotency(Plates.at(E.Plate), O);
    ASSERT_TRUE(R.Ok && R.Curve.Converged) << R.Message << R.Curve.Reason;
    EXPECT_CLOSE(R.Curve.Rss, E.Rss, 1e-10);
    EXPECT_EQ(R.Curve.Nu, 42);
    for (std::size_t K = 0; K < 2; ++K) {
      EXPECT_CLOSE(R.Tests[K].M, E.M[K], 1e-7);
      EXPECT_CLOSE(R.Tests[K].Se, E.Se[K], 1e-6);
    }
    TestA.push_back(LogPotencyOf(R.Tests[0], E.Plate));
  }
  const Combination C = CombineAssays(TestA);
  EXPECT_CLOSE(C.Weighted.M, -0.23265722416506726, 1e-6);
  EXPECT_CLOSE(C.Weighted.Lo, -0.27419230826617313, 1e-6);
  EXPECT_CLOSE(C.Weighted.Hi, -0.1911221400639614, 1e-6);
  EXPECT_CLOSE(C.ChiSquare, 2.482252481058385, 1e-5);
  EXPECT_TRUE(C.Homogeneous);
  // 500 assumed IU/ml: about 396 IU/ml (380 to 413), the true 400 inside.
  EXPECT_CLOSE(C.Weighted.Potency, 396.21257558467084, 1e-6);
}

}  // namespace
}  // namespace quorvel
