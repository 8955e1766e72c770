// The parallel 4PL / 5PL model against the same data written as one nonlinear least-squares problem in
// scipy, and the reasons that replace the numbers a failed fit cannot give.
//
// How the expected values were made (scipy 1.10, numpy): y = f(R z) + N(0, 0.03) with
// f(z) = D + (A - D) / (1 + (z / C)^B)^n, rounded to 4 decimals (numpy default_rng(1032) for the 4PL with
// A, B, C, D = 0.05, 1.3, 1.5, 2.5 and R = 1, 0.7, 1.6, the last test at half the doses; default_rng(5) for the
// 5PL with 0.1, 1.1, 2.0, 3.0, n = 0.6 and R = 1, 1.4). The joint fit: scipy.optimize.least_squares(method='lm',
// xtol = ftol = gtol = 1e-15) of the residuals y - f(shape; z e^{L_prep}) with L = 0 for the standard, started
// as the catalogue's prefit orients a rising curve (A the top, B < 0: A, B, C, D = 2.5, -1.3, 1.5, 0.05 and
// 3.0, -1.1, 2.0, 0.1 with n = 0.6; for the 4PL the same curve as with A and D exchanged and B > 0, for the
// 5PL the other orientation is another family, with its own least squares); the
// covariance s^2 (J^T J)^-1 from its Jacobian, s^2 = RSS / (N - p - k); t by brentq on scipy.stats.t.sf.
// Each preparation alone by the same least_squares from the joint curve (a test's C divided by its R); the
// F test and the delta-method ratios (slope B_T / B_S, range (A_T - D_T) / (A_S - D_S)) with the pooled
// s^2 = RSS_full / nu_full and t(nu_full, 0.95).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "assay/potency.h"
#include "support/expect_close.h"
#include "support/potency_fixture.h"

namespace quorvel {
namespace {

using testing::DoseResponses;
using testing::MakePreparation;

const std::vector<std::vector<DoseResponses>> Data4 = {
    {{0.0625, {0.0896, 0.1399}}, {0.125, {0.0898, 0.1591}}, {0.25, {0.3071, 0.2953}}, {0.5, {0.5364, 0.5493}},
     {1.0, {0.892, 0.9261}}, {2.0, {1.5005, 1.5506}}, {4.0, {1.9902, 1.9169}}, {8.0, {2.2276, 2.2568}}},
    {{0.0625, {0.0959, 0.0541}}, {0.125, {0.1473, 0.1052}}, {0.25, {0.21, 0.1812}}, {0.5, {0.3764, 0.3246}},
     {1.0, {0.7122, 0.6924}}, {2.0, {1.2131, 1.2509}}, {4.0, {1.7203, 1.7314}}, {8.0, {2.1212, 2.1145}}},
    {{0.03125, {0.1204, 0.0742}}, {0.0625, {0.1634, 0.1352}}, {0.125, {0.2117, 0.2177}}, {0.25, {0.4521, 0.4541}},
     {0.5, {0.8291, 0.729}}, {1.0, {1.3315, 1.3365}}, {2.0, {1.8167, 1.8309}}, {4.0, {2.1735, 2.2102}}},
};
const std::vector<std::vector<DoseResponses>> Data5 = {
    {{0.0625, {0.1137, 0.0981}}, {0.125, {0.172, 0.192}}, {0.25, {0.2976, 0.2668}}, {0.5, {0.4066, 0.3996}},
     {1.0, {0.7177, 0.7443}}, {2.0, {1.0949, 1.0497}}, {4.0, {1.5126, 1.5894}}, {8.0, {1.974, 1.9159}}},
    {{0.0625, {0.1518, 0.1194}}, {0.125, {0.1943, 0.1985}}, {0.25, {0.3077, 0.3457}}, {0.5, {0.5376, 0.5218}},
     {1.0, {0.8846, 0.8972}}, {2.0, {1.2559, 1.2975}}, {4.0, {1.7275, 1.7517}}, {8.0, {2.106, 2.1453}}},
};

std::vector<Preparation> Preparations(const std::vector<std::vector<DoseResponses>>& Data) {
  std::vector<Preparation> Preps;
  const char* Names[] = {"S", "T1", "T2"};
  for (std::size_t P = 0; P < Data.size(); ++P) Preps.push_back(MakePreparation(Names[P], Data[P]));
  return Preps;
}

TEST(PotencyCurves, Parallel4plMatchesOneJointLeastSquaresProblem) {
  PotencyOptions O;
  O.Model = PotencyModel::Logistic4;
  O.Margins.Slope = {0.8, 1.25};
  O.Margins.Range = {0.9, 1.1};
  const PotencyResult R = AnalysePotency(Preparations(Data4), O);
  ASSERT_TRUE(R.Ok) << R.Message;
  const CurveAnalysis& C = R.Curve;
  ASSERT_TRUE(C.Converged) << C.Reason;
  const double Shape[] = {2.4919297707229466, -1.3175173941211804, 1.5226121274779965, 0.06768139826698455};
  const double ShapeSe[] = {0.03562378988677846, 0.03886366827280262, 0.04649793982315147, 0.011493379924658945};
  ASSERT_EQ(C.Shape.size(), 4u);
  for (std::size_t J = 0; J < 4; ++J) {
    EXPECT_CLOSE(C.Shape[J].Estimate, Shape[J], 1e-7);
    EXPECT_CLOSE(C.Shape[J].Se, ShapeSe[J], 1e-6);
  }
  EXPECT_EQ(C.Shape[2].Name, "C");
  EXPECT_CLOSE(C.Rss, 0.037498285837096294, 1e-10);
  EXPECT_EQ(C.Nu, 42);
  struct Test {
    double M, Se, Lo, Hi;
  } Tests[] = {{-0.362247198619283, 0.022143698525039335, -0.40693499144539264, -0.3175594057931734},
               {0.47850098502088856, 0.022079034957948652, 0.4339436885563636, 0.5230582814854136}};
  ASSERT_EQ(R.Tests.size(), 2u);
  for (std::size_t K = 0; K < 2; ++K) {
    const PotencyEstimate& E = R.Tests[K];
    EXPECT_CLOSE(E.T, 2.018081702818444, 1e-12);
    EXPECT_CLOSE(E.M, Tests[K].M, 1e-7);
    EXPECT_CLOSE(E.Se, Tests[K].Se, 1e-6);
    EXPECT_CLOSE(E.MLo, Tests[K].Lo, 1e-6);
    EXPECT_CLOSE(E.MHi, Tests[K].Hi, 1e-6);
    EXPECT_CLOSE(E.R, std::exp(Tests[K].M), 1e-7);
    EXPECT_TRUE(std::isnan(E.G));
  }
  // The generating ratios 0.7 and 1.6 (ln -0.357, 0.470) lie inside.
  EXPECT_LT(R.Tests[0].RLo, 0.7);
  EXPECT_GT(R.Tests[0].RHi, 0.7);
  EXPECT_LT(R.Tests[1].RLo, 1.6);
  EXPECT_GT(R.Tests[1].RHi, 1.6);

  EXPECT_CLOSE(C.RssFull, 0.03597479446844775, 1e-8);
  EXPECT_EQ(C.NuFull, 36);
  EXPECT_CLOSE(C.F, 0.25409313234321534, 1e-6);
  EXPECT_CLOSE(C.P, 0.9544022206926766, 1e-6);
  struct Ratios {
    double Slope[3], Range[3];
  } Expected[] = {{{1.0121276874983993, 0.8796398562670158, 1.1446155187297828},
                   {0.9923573947308617, 0.9147378276173019, 1.0699769618444215}},
                  {{0.9721090254501673, 0.8459283517203164, 1.0982896991800182},
                   {1.0222810826580389, 0.9433229176063336, 1.1012392477097441}}};
  for (std::size_t K = 0; K < 2; ++K) {
    SCOPED_TRACE(K);
    const EquivalenceTest& E = R.Tests[K].Equivalence;
    ASSERT_EQ(E.Ratios.size(), 2u);
    EXPECT_EQ(E.Ratios[0].Name, "slope");
    EXPECT_EQ(E.Ratios[1].Name, "range");
    for (int J = 0; J < 3; ++J) {
      const double Got[] = {E.Ratios[0].Ratio, E.Ratios[0].Lo, E.Ratios[0].Hi};
      const double GotRange[] = {E.Ratios[1].Ratio, E.Ratios[1].Lo, E.Ratios[1].Hi};
      EXPECT_CLOSE(Got[J], Expected[K].Slope[J], 1e-6);
      EXPECT_CLOSE(GotRange[J], Expected[K].Range[J], 1e-6);
    }
  }
  // T1 lies within both margins; T2's range interval reaches 1.101 beyond 1.1.
  EXPECT_TRUE(R.Tests[0].Equivalence.Equivalent);
  EXPECT_FALSE(R.Tests[1].Equivalence.Equivalent);
  EXPECT_TRUE(R.Tests[1].Flags & FlagNotEquivalent);
  EXPECT_EQ(R.Flags, FlagNotEquivalent);
}

TEST(PotencyCurves, Parallel5plMatchesOneJointLeastSquaresProblem) {
  PotencyOptions O;
  O.Model = PotencyModel::Logistic5;
  const PotencyResult R = AnalysePotency(Preparations(Data5), O);
  ASSERT_TRUE(R.Ok) << R.Message;
  const CurveAnalysis& C = R.Curve;
  ASSERT_TRUE(C.Converged) << C.Reason;
  const double Shape[] = {2.8368547794699754, -0.8956072235972591, 2.748601266273002, 0.06755249966028373,
                          1.1775090044922387};
  ASSERT_EQ(C.Shape.size(), 5u);
  // C and n are weakly determined (SE 1.9 and 0.69): they agree to fewer digits than the sum of squares.
  for (std::size_t J = 0; J < 5; ++J) EXPECT_CLOSE(C.Shape[J].Estimate, Shape[J], 1e-6);
  EXPECT_CLOSE(C.Rss, 0.0178075471085076, 1e-10);
  EXPECT_EQ(C.Nu, 26);
  ASSERT_EQ(R.Tests.size(), 1u);
  EXPECT_CLOSE(R.Tests[0].M, 0.3170705681367129, 1e-7);
  EXPECT_CLOSE(R.Tests[0].Se, 0.021493475951663222, 1e-6);
  EXPECT_CLOSE(R.Curve.RssFull, 0.016742709079583612, 1e-7);
  EXPECT_CLOSE(R.Curve.F, 0.3498005687874963, 1e-5);
  EXPECT_CLOSE(R.Tests[0].T, 2.055529438642873, 1e-12);
  EXPECT_FALSE(R.Tests[0].Equivalence.Run);
}

TEST(PotencyCurves, AFailedOrImpossibleFitIsAReasonNeverANumber) {
  PotencyOptions O;
  O.Model = PotencyModel::Logistic4;
  // A standard with responses that do not vary: its prefit cannot start.
  auto Flat = Preparations(Data4);
  for (PotencyWell& W : Flat[0].Wells) W.Response = 1.0;
  const PotencyResult F = AnalysePotency(Flat, O);
  ASSERT_TRUE(F.Ok) << F.Message;
  EXPECT_FALSE(F.Curve.Converged);
  EXPECT_EQ(F.Curve.Reason, PotencyReason::FitFailed);
  for (const PotencyEstimate& E : F.Tests) {
    EXPECT_TRUE(std::isnan(E.M));
    EXPECT_TRUE(std::isnan(E.R));
    EXPECT_TRUE(std::isnan(E.Potency));
    EXPECT_EQ(E.Reason, PotencyReason::FitFailed);
    EXPECT_TRUE(E.Flags & FlagFitFailed);
  }
  EXPECT_TRUE(F.Flags & FlagFitFailed);
  // A test at one dose: ln R from the joint fit, but the test cannot be fitted alone, so neither the F test
  // nor the equivalence ratios exist.
  auto One = Preparations(Data4);
  One.resize(2);
  One[1] = MakePreparation("T1", {{1.0, {0.7122, 0.6924, 0.70}}});
  O.Margins.Slope = {0.8, 1.25};
  const PotencyResult R = AnalysePotency(One, O);
  ASSERT_TRUE(R.Ok) << R.Message;
  ASSERT_TRUE(R.Curve.Converged);
  EXPECT_TRUE(std::isfinite(R.Tests[0].M));
  EXPECT_TRUE(R.Tests[0].Flags & FlagOneDose);
  EXPECT_TRUE(std::isnan(R.Curve.F));
  EXPECT_EQ(R.Curve.FReason, PotencyReason::OneDose);
  EXPECT_TRUE(R.Flags & FlagNoValidityTest);
  ASSERT_FALSE(R.Tests[0].Equivalence.Ratios.empty());
  EXPECT_FALSE(R.Tests[0].Equivalence.Ratios[0].Tested);
  EXPECT_EQ(R.Tests[0].Equivalence.Ratios[0].Reason, PotencyReason::OneDose);
}

}  // namespace
}  // namespace quorvel
