// The whole-block evaluation the precise engine uses: each module's values, Jacobian columns and
// extended values over a set of doses agree with its point-by-point ValueAndGradient, also where a point
// leaves the block's fast path (zero and negative doses), and ln x is taken once per set.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "models/models.h"
#include "numeric/fpguard.h"
#include "support/expect_close.h"

namespace quorvel {
namespace {

struct BlockCase {
  std::string Name;
  int Model;
  TVector Options;
  TVector B;
};

class BlockEvaluation : public ::testing::TestWithParam<BlockCase> {
 protected:
  void SetUp() override { ClearArithmeticFlags(); }
  void TearDown() override { ClearArithmeticFlags(); }
};

// Doses inside every formula, at zero and just around it (1-based, as the engine keeps them).
const TVector BlockDoses{0, 0.0, 1E-8, -1E-8, 2E-7, 0.03, 0.7, 1.0, 2.5, 40.0, 900.0, 1E5};

TEST_P(BlockEvaluation, AgreesWithValueAndGradientPointByPoint) {
  const BlockCase& C = GetParam();
  ModelCatalogue Catalogue;
  Catalogue.ChooseModel(C.Model, C.Options);
  const CurveModel* M = Catalogue.Module(C.Model);
  const int Lo = M->ParamLow();
  const int Hi = M->ParamHigh();
  const int N = static_cast<int>(BlockDoses.size()) - 1;
  const int P = Hi - Lo + 1;
  const DoseSet Points(BlockDoses, N);

  std::vector<double> Values(N), Jacobian(static_cast<std::size_t>(N * P)), Values2(N), Jacobian2(Jacobian.size());
  std::vector<long double> Extended(N);
  M->Evaluate(C.B, Points, EvaluationBlock{Values.data(), Jacobian.data()});
  M->Evaluate(C.B, Points, EvaluationBlock{Values2.data(), Jacobian2.data(), Extended.data()});
  EXPECT_FALSE(ArithmeticFaultRaised());
  for (int i = 0; i < N; ++i) {
    const double X = BlockDoses[static_cast<std::size_t>(i) + 1];
    SCOPED_TRACE("x = " + std::to_string(X));
    TVector D(static_cast<std::size_t>(Hi) + 1, -7.0);
    const double Y = static_cast<double>(M->ValueAndGradient(C.B, D, X, false));
    EXPECT_CLOSE(Values[static_cast<std::size_t>(i)], Y, 1E-13);
    for (int j = 0; j < P; ++j) {
      const double G = Jacobian[static_cast<std::size_t>(i + j * N)];
      EXPECT_TRUE(::quorvel::testing::IsClose(G, D[static_cast<std::size_t>(Lo + j)], 1E-12) ||
                  std::fabs(G - D[static_cast<std::size_t>(Lo + j)]) < 1E-300)
          << "parameter " << Lo + j;
      // Asking for extended values changes neither the double values nor the Jacobian.
      EXPECT_EQ(G, Jacobian2[static_cast<std::size_t>(i + j * N)]);
    }
    EXPECT_EQ(Values2[static_cast<std::size_t>(i)], Values[static_cast<std::size_t>(i)]);
    TVector De(D.size());
    const long double Ye = M->ValueAndGradient(C.B, De, X, true);
    EXPECT_TRUE(std::fabs(Extended[static_cast<std::size_t>(i)] - Ye) <= 1E-17L * std::fabs(Ye))
        << static_cast<double>(Extended[static_cast<std::size_t>(i)]) << " vs " << static_cast<double>(Ye);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryModule, BlockEvaluation,
    ::testing::Values(BlockCase{"FourPLRising", 13, {0, 0}, {0.1, 1.3, 5.0, 2.0}},
                      BlockCase{"FourPLFalling", 13, {0, 0}, {2.0, -1.2, 3.0, 0.1}},
                      BlockCase{"FourPLIntegralSlope", 13, {0, 0}, {2.0, 2.0, 5.0, 0.1}},
                      BlockCase{"FivePLRising", 14, {0, 0}, {0.1, 1.3, 5.0, 2.0, 0.7}},
                      BlockCase{"FivePLFalling", 14, {0, 0}, {2.0, -1.2, 5.0, 0.1, 1.6}},
                      BlockCase{"HillRising", 10, {0, 0}, {2.0, 3.0, 1.5}},
                      BlockCase{"HillNegativeExponent", 10, {0, 0}, {2.0, 3.0, -0.8}},
                      BlockCase{"ExponentialWithConstant", 5, {1, 0}, {0.2, 1.5, 0.3}},
                      BlockCase{"ExponentialWithoutConstant", 5, {0, 0}, {0, 1.5, 0.3}},
                      BlockCase{"Logistic", 11, {1, 0}, {0.1, 2.0, 0.8, 1.5}},
                      BlockCase{"LogisticGeneral", 11, {1, 1}, {0.1, 2.0, 0.8, 1.5, 0.6}}),
    [](const ::testing::TestParamInfo<BlockCase>& Info) { return Info.param.Name; });

// ln x of each dose, once per set: NaN where there is no logarithm, the double and extended logarithms
// of the same doses agree.
TEST(DoseSetTest, KeepsTheLogarithmsOfItsDoses) {
  const TVector X{0, 2.0, 0.0, -3.0, 1E-300};
  const DoseSet Points(X, 4);
  ASSERT_EQ(Points.Size(), 4);
  EXPECT_EQ(Points.Dose(0), 2.0);
  const double* Ln = Points.LnDoses();
  EXPECT_EQ(Ln, Points.LnDoses());  // computed once
  EXPECT_CLOSE(Ln[0], 0.69314718055994530942, 1E-16);
  EXPECT_TRUE(std::isnan(Ln[1]));
  EXPECT_TRUE(std::isnan(Ln[2]));
  EXPECT_CLOSE(Ln[3], -690.77552789821370520, 1E-16);
  const long double* Lx = Points.LnDosesExtended();
  EXPECT_TRUE(std::fabs(Lx[0] - 0.693147180559945309417L) < 1E-18L);
  EXPECT_TRUE(std::isnan(Lx[1]));
}

}  // namespace
}  // namespace quorvel
