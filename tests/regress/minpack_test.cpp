// The lmder adapter: weights, the stops it reports, the reuse of each evaluation's gradient, the
// whole-block model (one call per evaluation) and the refinement of a converged point.
#include "regress/minpack.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "numeric/fpguard.h"
#include "support/data_vector.h"
#include "support/expect_close.h"

namespace quorvel {
namespace {

using testing::Data;

// y = b0 (1 - e^(-b1 x)); counts the points it evaluates.
struct Rise {
  int Points = 0;
  TModelValueGradientFunc Model = [this](const TVector& B, TVector& D, double X) {
    ++Points;
    const double E = std::exp(-B[1] * X);
    D[0] = 1 - E;
    D[1] = B[0] * X * E;
    return B[0] * (1 - E);
  };
};

const TVector RiseX = Data({1, 2, 3, 5, 7, 10});
const TVector RiseY = Data({109, 149, 149, 191, 213, 224});

class Lmder : public ::testing::Test {
 protected:
  void SetUp() override { ClearArithmeticFlags(); }
  void TearDown() override { ClearArithmeticFlags(); }
};

TEST_F(Lmder, RecoversExactCurve) {
  TVector X = Data({0.5, 1, 2, 4, 8, 16}), Y = Data({});
  for (int i = 1; i <= 6; ++i) Y.push_back(3 * (1 - std::exp(-0.25 * X[i])));
  Rise M;
  TVector B{1, 1};
  const LmderOutcome Out = LmderFit(M.Model, X, Y, TVector(), 6, 0, 1, B);
  EXPECT_TRUE(LmderConverged(Out.Info)) << Out.Info;
  EXPECT_CLOSE(B[0], 3, 1E-12);
  EXPECT_CLOSE(B[1], 0.25, 1E-12);
  EXPECT_LT(Out.Rss, 1E-24);
}

// Each evaluation computes value and gradient of every point once; lmder's Jacobian requests at the point
// just evaluated cost nothing more.
TEST_F(Lmder, JacobianRequestsReuseTheEvaluation) {
  Rise M;
  TVector B{100, 0.75};
  const LmderOutcome Out = LmderFit(M.Model, RiseX, RiseY, TVector(), 6, 0, 1, B);
  ASSERT_TRUE(LmderConverged(Out.Info)) << Out.Info;
  EXPECT_GT(Out.Njev, 1);
  EXPECT_EQ(M.Points, 6 * Out.Nfev);
}

// A converged run is refined with the extended-precision model: it is called only after lmder has
// converged, every point of each refinement evaluation once, and those evaluations are counted.
TEST_F(Lmder, ExtendedModelServesOnlyTheRefinement) {
  Rise Fast, Extended;
  TVector B{100, 0.75};
  const LmderOutcome Out = LmderFit(Fast.Model, RiseX, RiseY, TVector(), 6, 0, 1, B, LmderSettings{}, Extended.Model);
  ASSERT_TRUE(LmderConverged(Out.Info)) << Out.Info;
  EXPECT_GT(Extended.Points, 0);
  EXPECT_EQ(Extended.Points % 6, 0);
  EXPECT_EQ(Fast.Points + Extended.Points, 6 * Out.Nfev);

  Rise Alone;
  TVector B2{100, 0.75};
  LmderSettings Few;
  Few.MaxEvaluations = 2;  // lmder stops on its limit: nothing to refine
  const int Before = Extended.Points;
  EXPECT_EQ(LmderFit(Alone.Model, RiseX, RiseY, TVector(), 6, 0, 1, B2, Few, Extended.Model).Info, 5);
  EXPECT_EQ(Alone.Points, 12);
  EXPECT_EQ(Extended.Points, Before);
}

// The weighted optimum satisfies the weighted normal equations sum w_i r_i df_i/db_j = 0, and equals the
// unweighted fit of the problem with residuals and gradients scaled by sqrt(w_i) (here 1/y_i).
TEST_F(Lmder, WeightsScaleResidualsAndGradients) {
  TVector W = Data({});
  for (int i = 1; i <= 6; ++i) W.push_back(1 / (RiseY[i] * RiseY[i]));
  Rise M;
  TVector B{100, 0.75};
  const LmderOutcome Out = LmderFit(M.Model, RiseX, RiseY, W, 6, 0, 1, B);
  ASSERT_TRUE(LmderConverged(Out.Info)) << Out.Info;
  // Each sum against the sum of its terms' magnitudes.
  double G0 = 0, G1 = 0, Scale0 = 0, Scale1 = 0, Rss = 0;
  for (int i = 1; i <= 6; ++i) {
    const double E = std::exp(-B[1] * RiseX[i]);
    const double R = RiseY[i] - B[0] * (1 - E);
    G0 += W[i] * R * (1 - E);
    G1 += W[i] * R * B[0] * RiseX[i] * E;
    Scale0 += std::fabs(W[i] * R * (1 - E));
    Scale1 += std::fabs(W[i] * R * B[0] * RiseX[i] * E);
    Rss += W[i] * R * R;
  }
  EXPECT_LT(std::fabs(G0), 1E-7 * Scale0);
  EXPECT_LT(std::fabs(G1), 1E-7 * Scale1);
  EXPECT_CLOSE(Out.Rss, Rss, 1E-12);

  // The scaled problem: abscissa i stands for point i, response 1.
  const TModelValueGradientFunc Scaled = [](const TVector& P, TVector& D, double T) {
    const int i = static_cast<int>(T);
    const double E = std::exp(-P[1] * RiseX[i]);
    D[0] = (1 - E) / RiseY[i];
    D[1] = P[0] * RiseX[i] * E / RiseY[i];
    return P[0] * (1 - E) / RiseY[i];
  };
  TVector Index = Data({1, 2, 3, 4, 5, 6}), Ones = Data({1, 1, 1, 1, 1, 1});
  TVector Bs{100, 0.75};
  ASSERT_TRUE(LmderConverged(LmderFit(Scaled, Index, Ones, TVector(), 6, 0, 1, Bs).Info));
  // ftol 1E-15 on the sum of squares leaves a flat valley's parameters uncertain near sqrt(1E-15).
  EXPECT_CLOSE(B[0], Bs[0], 1E-7);
  EXPECT_CLOSE(B[1], Bs[1], 1E-7);
}

// The same curve as a block: one call per evaluation for all points; counts the calls of each kind.
struct RiseBlock {
  const TVector& X;
  int N;
  int Fast = 0;
  int Extended = 0;
  TModelBlockFunc Model = [this](const TVector& B, double* Values, double* Jacobian, long double* Ext,
                                 long double* ExtJacobian) {
    ++(Ext != nullptr ? Extended : Fast);
    for (int i = 0; i < N; ++i) {
      const double x = X[static_cast<std::size_t>(i) + 1];
      const double E = std::exp(-B[1] * x);
      Values[i] = B[0] * (1 - E);
      Jacobian[i] = 1 - E;
      Jacobian[i + N] = B[0] * x * E;
      if (Ext != nullptr) {
        const long double El = std::exp(-static_cast<long double>(B[1]) * x);
        Ext[i] = -static_cast<long double>(B[0]) * std::expm1(-static_cast<long double>(B[1]) * x);
        ExtJacobian[i] = 1 - El;
        ExtJacobian[i + N] = B[0] * x * El;
      }
    }
  };
};

// Each evaluation is one call of the block model; the extended form only refines a converged point, and
// every call is counted in Nfev. NIST StRD BoxBOD (these data, this model) from its second start reaches the
// certified b1 = 2.1380940889E+02, b2 = 5.4723748542E-01.
TEST_F(Lmder, BlockModelIsCalledOncePerEvaluation) {
  RiseBlock M{RiseX, 6};
  TVector B{100, 0.75};
  const LmderOutcome Out = LmderFit(M.Model, RiseY, TVector(), 6, 0, 1, B);
  ASSERT_TRUE(LmderConverged(Out.Info)) << Out.Info;
  EXPECT_EQ(M.Fast + M.Extended, Out.Nfev);
  EXPECT_GT(Out.Njev, 1);
  EXPECT_CLOSE(B[0], 2.1380940889E+02, 1E-10);
  EXPECT_CLOSE(B[1], 5.4723748542E-01, 1E-10);
}

// Data exactly on the curve (rounded to double): the refinement ends at their least-squares point rounded
// to double, which is (3, 0.25) exactly (a 50-digit solution with mpmath: 2.99999999999999994570 and
// 0.250000000000000003271). lmder alone stops short of it; the refinement's evaluations are all counted.
TEST_F(Lmder, RefinementEndsAtTheLeastSquaresPointRoundedToDouble) {
  const TVector X = Data({0.5, 1, 2, 4, 8, 16});
  TVector Y = Data({});
  for (int i = 1; i <= 6; ++i) Y.push_back(3 * (1 - std::exp(-0.25 * X[i])));
  RiseBlock M{X, 6};
  TVector B{1, 1};
  const LmderOutcome Out = LmderFit(M.Model, Y, TVector(), 6, 0, 1, B);
  ASSERT_TRUE(LmderConverged(Out.Info)) << Out.Info;
  EXPECT_EQ(B[0], 3.0);
  EXPECT_EQ(B[1], 0.25);
  EXPECT_GE(M.Extended, 1);
  EXPECT_LE(M.Extended, 3);
  EXPECT_EQ(M.Fast + M.Extended, Out.Nfev);
}

// A run stopped by a non-finite value after finite steps leaves its last finite point and that point's
// sum of squares (here lmder from BoxBOD's first start overflows e^(-b2 x)).
TEST_F(Lmder, NonFiniteStopLeavesTheLastFinitePoint) {
  Rise M;
  TVector B{1, 1};
  const LmderOutcome Out = LmderFit(M.Model, RiseX, RiseY, TVector(), 6, 0, 1, B);
  EXPECT_EQ(Out.Info, -1);
  ASSERT_TRUE(std::isfinite(B[0]) && std::isfinite(B[1]));
  EXPECT_FALSE(B[0] == 1 && B[1] == 1);
  double Rss = 0;
  for (int i = 1; i <= 6; ++i) {
    const double R = RiseY[i] - B[0] * (1 - std::exp(-B[1] * RiseX[i]));
    Rss += R * R;
  }
  EXPECT_CLOSE(Out.Rss, Rss, 1E-12);
  EXPECT_FALSE(ArithmeticFaultRaised());
}

struct StopCase {
  const char* Name;
  TVector Start;
  int N;
  int MaxEvaluations;
  int Info;
};

class LmderStops : public Lmder, public ::testing::WithParamInterface<StopCase> {};

// Runs that cannot converge say so; B keeps the start when the run had nothing finite to offer (a start
// that cannot be evaluated, too few points).
TEST_P(LmderStops, ReportsWhyItStopped) {
  const StopCase& C = GetParam();
  Rise M;
  TVector B = C.Start;
  LmderSettings S;
  S.MaxEvaluations = C.MaxEvaluations;
  const LmderOutcome Out = LmderFit(M.Model, RiseX, RiseY, TVector(), C.N, 0, 1, B, S);
  EXPECT_EQ(Out.Info, C.Info);
  EXPECT_FALSE(LmderConverged(Out.Info));
  EXPECT_FALSE(ArithmeticFaultRaised());
  if (C.Info != 5) {
    EXPECT_TRUE(std::isnan(Out.Rss));
    EXPECT_TRUE(B[0] == C.Start[0] || (std::isnan(B[0]) && std::isnan(C.Start[0])));
    EXPECT_EQ(B[1], C.Start[1]);
  }
}

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Cases, LmderStops,
                         ::testing::Values(StopCase{"EvaluationLimit", {100, 0.75}, 6, 3, 5},
                                           StopCase{"NonFiniteStart", {NaN, 0.75}, 6, 20000, -1},
                                           StopCase{"OverflowingStart", {1, -1000}, 6, 20000, -1},
                                           StopCase{"FewerPointsThanParameters", {100, 0.75}, 1, 20000, 0}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(Lmder, ModelExceptionsEndTheRun) {
  TVector B{100, 0.75};
  int Calls = 0;
  const TModelValueGradientFunc Faulting = [&Calls](const TVector&, TVector&, double) -> double {
    ++Calls;
    throw ArithmeticFault();
  };
  EXPECT_EQ(LmderFit(Faulting, RiseX, RiseY, TVector(), 6, 0, 1, B).Info, -1);
  EXPECT_EQ(Calls, 1);
  EXPECT_EQ(B[0], 100);

  const TModelValueGradientFunc Failing = [](const TVector&, TVector&, double) -> double {
    throw std::runtime_error("model");
  };
  EXPECT_THROW(LmderFit(Failing, RiseX, RiseY, TVector(), 6, 0, 1, B), std::runtime_error);
  EXPECT_FALSE(ArithmeticFaultRaised());
}

TEST_F(Lmder, PendingFaultOfTheCallerIsThrown) {
  Rise M;
  TVector B{100, 0.75};
  volatile double Zero = 0;
  volatile double Inf = 1 / Zero;
  (void)Inf;
  EXPECT_THROW(LmderFit(M.Model, RiseX, RiseY, TVector(), 6, 0, 1, B), ArithmeticFault);
  EXPECT_EQ(M.Points, 0);
}

}  // namespace
}  // namespace quorvel
