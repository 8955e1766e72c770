// The fit of the standards: the window's RunFit (options, accepted codes, its messages), the same through
// the engine entry point, the precise engine's accuracy and fallback, and weighted fits against independent
// solutions.
#include "assay/engine.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "models/modeltable.h"
#include "numeric/fpguard.h"
#include "regress/minpack.h"
#include "support/dnase.h"
#include "support/expect_close.h"
#include "support/fitted.h"
#include "support/recorders.h"

namespace quorvel {
namespace {

using testing::RecordingMessages;
using testing::SetStandards;

bool SameBits(const TVector& A, const TVector& B) {
  if (A.size() != B.size()) return false;
  return A.empty() || std::memcmp(A.data(), B.data(), A.size() * sizeof(double)) == 0;
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearArithmeticFlags(); }
  void TearDown() override { ClearArithmeticFlags(); }
  void Choose(int Item) {
    Inputs.ModelItem = Item;
    W.CurrentModel = ModelForItem(Item);
  }
  bool Fit(FitEngine Engine, WeightRule Weights, const LmderSettings& Settings = {}) {
    return RunFitWith(W, Inputs, Messages, Engine, Weights, Path, Settings);
  }
  Workspace W;
  PanelInputs Inputs;
  RecordingMessages Messages;
  FitPath Path;
};

// --- the window engine through the entry point is RunFit -------------------------------------------------

struct WindowCase {
  const char* Name;
  int Item;
  bool ConstTerm;
  bool GeneralForm;
};

class WindowEngine : public EngineTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(WindowEngine, WithoutWeightsIsRunFitBitForBit) {
  const WindowCase& C = GetParam();
  const std::vector<double> X{0, 0, 0.5, 1, 2, 5, 10, 20, 50, 100};
  const std::vector<double> Y{0.11, 0.09, 0.18, 0.27, 0.43, 0.83, 1.21, 1.55, 1.83, 1.96};
  Inputs.ConstTerm = C.ConstTerm;
  Inputs.GeneralForm = C.GeneralForm;

  Workspace Reference;
  Reference.CurrentModel = ModelForItem(C.Item);
  SetStandards(Reference, X, Y);
  Inputs.ModelItem = C.Item;
  RecordingMessages ReferenceMessages;
  // Some of these models fault on these data; then both must fault.
  const auto Outcome = [](auto&& Run) {
    try {
      return Run() ? std::string("true") : std::string("false");
    } catch (const ArithmeticFault&) {
      ClearArithmeticFlags();
      return std::string("ArithmeticFault");
    }
  };
  const std::string ReferenceOutcome = Outcome([&] { return RunFit(Reference, Inputs, ReferenceMessages); });

  Choose(C.Item);
  SetStandards(W, X, Y);
  EXPECT_EQ(Outcome([&] { return Fit(FitEngine::Window, WeightRule::None); }), ReferenceOutcome);
  EXPECT_TRUE(SameBits(W.FitParams, Reference.FitParams));
  EXPECT_TRUE(SameBits(W.ModelOptions, Reference.ModelOptions));
  EXPECT_TRUE(SameBits(W.StdX, Reference.StdX));
  EXPECT_EQ(W.ZeroDoseMean, Reference.ZeroDoseMean);
  EXPECT_EQ(W.SplineCoeffs.size(), Reference.SplineCoeffs.size());
  ASSERT_EQ(Messages.Shown.size(), ReferenceMessages.Shown.size());
  for (std::size_t i = 0; i < Messages.Shown.size(); ++i) EXPECT_EQ(Messages.Shown[i].Text, ReferenceMessages.Shown[i].Text);
  EXPECT_EQ(Path.LmderInfo, 0);
  EXPECT_EQ(Path.Evaluations, 0);
}

INSTANTIATE_TEST_SUITE_P(Models, WindowEngine,
                         ::testing::Values(WindowCase{"Line", 0, true, false}, WindowCase{"Quadratic", 1, true, false},
                                           WindowCase{"Cubic", 2, true, false}, WindowCase{"LogitLog", 3, true, false},
                                           WindowCase{"Logistic", 4, true, false},
                                           WindowCase{"LogisticGeneral", 4, true, true},
                                           WindowCase{"LogisticNoConst", 4, false, false},
                                           WindowCase{"FourPL", 5, true, false}, WindowCase{"FivePL", 6, true, false},
                                           WindowCase{"Hill", 7, true, false}, WindowCase{"Exponential", 8, true, false},
                                           WindowCase{"ExponentialNoConst", 8, false, false},
                                           WindowCase{"Spline", 9, true, false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// --- RunFit: the window's fit ------------------------------------------------------------------------------

class RunFitTest : public EngineTest {
 protected:
  bool Run() {
    ClearArithmeticFlags();
    return RunFit(W, Inputs, Messages);
  }
};

TEST_F(RunFitTest, FitsAStraightLine) {
  Choose(0);
  SetStandards(W, {1, 2, 3, 4}, {3, 5, 7, 9});
  ASSERT_TRUE(Run());
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_EQ(W.ModelOptions, TVector(5, 0.0));
  ASSERT_EQ(W.FitParams.size(), 2u);
  EXPECT_CLOSE(W.FitParams[0], 1, 1e-12);
  EXPECT_CLOSE(W.FitParams[1], 2, 1e-12);
}

TEST_F(RunFitTest, FitsTheQuadraticAndTheCubicByTheItemsDegree) {
  // y = 1 - x + 0.5 x^2 + 0.25 x^3 for the cubic; the quadratic fits y = 1 - x + 0.5 x^2.
  const std::vector<double> X{-2, -1, 0, 1, 2, 3};
  std::vector<double> Quadratic, Cubic;
  for (double x : X) {
    Quadratic.push_back(1 - x + 0.5 * x * x);
    Cubic.push_back(1 - x + 0.5 * x * x + 0.25 * x * x * x);
  }
  Choose(1);
  SetStandards(W, X, Quadratic);
  ASSERT_TRUE(Run());
  EXPECT_EQ(W.ModelOptions, (TVector{2, 0, 0, 0, 0}));
  ASSERT_EQ(W.FitParams.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(W.FitParams[i], (TVector{1, -1, 0.5})[i], 1e-12);

  Choose(2);
  SetStandards(W, X, Cubic);
  ASSERT_TRUE(Run());
  EXPECT_EQ(W.ModelOptions, (TVector{3, 0, 0, 0, 0}));
  ASSERT_EQ(W.FitParams.size(), 4u);  // a new vector: indices 0..3
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(W.FitParams[i], (TVector{1, -1, 0.5, 0.25})[i], 1e-12);
  EXPECT_TRUE(Messages.Shown.empty());
}

TEST_F(RunFitTest, BuildsTheOptionsFromTheCheckBoxesAndHandsOverTheSettings) {
  // Exact increasing exponential 1 + 2 (1 - 2^-x) and logistic 0.1 + 2 / (1 + e^(-x)).
  const std::vector<double> X{0, 1, 2, 3, 4, 6};
  std::vector<double> Exponential, Logistic;
  for (double x : X) {
    Exponential.push_back(1 + 2 * (1 - std::exp2(-x)));
    Logistic.push_back(0.1 + 2 / (1 + std::exp(-x + 2)));
  }
  W.Settings = {1.0, 1.0, false};
  Choose(8);
  Inputs.ConstTerm = false;
  SetStandards(W, X, Exponential);
  Run();
  EXPECT_EQ(W.ModelOptions, (TVector{0, 0, 0, 0, 0}));
  EXPECT_EQ(W.Catalogue.Settings.UpperAsymptoteMargin, 1.0);
  EXPECT_EQ(W.Catalogue.Settings.LowerAsymptoteMargin, 1.0);

  Choose(4);
  Inputs.ConstTerm = true;
  Inputs.GeneralForm = true;
  SetStandards(W, X, Logistic);
  Run();
  EXPECT_EQ(W.ModelOptions, (TVector{1, 1, 0, 0, 0}));
  EXPECT_EQ(W.FitParams.size(), 5u);
  EXPECT_EQ(W.Catalogue.ModelParamLow(), 0);
}

TEST_F(RunFitTest, AcceptsTheLinearEnginesSingularCodeSilently) {
  Choose(0);
  SetStandards(W, {2, 2, 2}, {1, 2, 3});  // no line through equal abscissas: code -1
  EXPECT_TRUE(Run());
  EXPECT_TRUE(Messages.Shown.empty());
}

TEST_F(RunFitTest, ReportsANonlinearFitThatEndedAtItsInitialEstimates) {
  // A logistic on doses 0 and 100 only: the prefit's line has no solution (-1); the initial estimates
  // must not be drawn as if they were the fit.
  Choose(4);
  SetStandards(W, {0, 0, 100, 100}, {0.1, 0.12, 1.9, 2.0});
  EXPECT_FALSE(Run());
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].What, RecordingMessages::Kind::Info);
  EXPECT_EQ(Messages.Shown[0].Caption, "Info");
  EXPECT_EQ(Messages.Shown[0].Text, NotConvergedMessage);
}

TEST_F(RunFitTest, ReportsAFitThatDidNotConvergeOnce) {
  // A Hill curve on these scattered points runs into the iteration limit (-3).
  Choose(7);
  SetStandards(W, {0, 6.5, 0, 6}, {1, 1.3, 0.6, 1.2});
  EXPECT_FALSE(Run());
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Caption, "Info");
  EXPECT_EQ(Messages.Shown[0].Text, NotConvergedMessage);
}

class MolarDoses : public RunFitTest, public ::testing::WithParamInterface<int> {};

TEST_P(MolarDoses, AreRefusedBeforeFittingTheFourAndFiveParameterCurves) {
  Choose(GetParam());
  W.FitParams = {7};
  SetStandards(W, {0, 1e-10, 1e-9, 1e-8, 1e-7}, {2, 1.8, 1.2, 0.5, 0.2});
  EXPECT_FALSE(Run());
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].What, RecordingMessages::Kind::Error);
  EXPECT_NE(Messages.Shown[0].Text.find("1E-7"), std::string::npos);
  EXPECT_EQ(W.FitParams, TVector{7});  // nothing fitted
}

INSTANTIATE_TEST_SUITE_P(Items, MolarDoses, ::testing::Values(5, 6));

TEST_F(RunFitTest, RefusesNeitherAZeroDoseNorTinyDosesOfOtherModels) {
  Choose(5);
  SetStandards(W, {0, 1, 10, 100, 1000}, {2, 1.8, 1.05, 0.3, 0.12});
  Run();
  Choose(0);
  SetStandards(W, {1e-10, 2e-10, 3e-10}, {1, 2, 3});
  EXPECT_TRUE(Run());
  for (const auto& M : Messages.Shown) EXPECT_NE(M.What, RecordingMessages::Kind::Error);
}

// --- the precise engine recovers exact curves ----------------------------------------------------------------

struct ExactCase {
  const char* Name;
  int Item;
  bool ConstTerm;
  std::vector<double> Params;  // the fitted range, in order
  std::vector<double> X;
  double (*Curve)(const std::vector<double>& P, double X);
};

double FourPL(const std::vector<double>& P, double X) { return P[3] + (P[0] - P[3]) / (1 + std::pow(X / P[2], P[1])); }
double FivePL(const std::vector<double>& P, double X) {
  return P[3] + (P[0] - P[3]) / std::pow(1 + std::pow(X / P[2], P[1]), P[4]);
}
double HillCurve(const std::vector<double>& P, double X) { return P[0] / (1 + std::pow(P[1] / X, P[2])); }
double RiseWithFloor(const std::vector<double>& P, double X) { return P[0] + P[1] * (1 - std::exp(-P[2] * X)); }
double Rise(const std::vector<double>& P, double X) { return P[0] * (1 - std::exp(-P[1] * X)); }

class ExactCurves : public EngineTest, public ::testing::WithParamInterface<ExactCase> {};

TEST_P(ExactCurves, PreciseEngineRecoversTheParameters) {
  const ExactCase& C = GetParam();
  std::vector<double> Y;
  for (const double X : C.X) Y.push_back(C.Curve(C.Params, X));
  Inputs.ConstTerm = C.ConstTerm;
  Choose(C.Item);
  SetStandards(W, C.X, Y);
  ASSERT_TRUE(Fit(FitEngine::Precise, WeightRule::None));
  EXPECT_EQ(Path.Route, "lmder");
  EXPECT_TRUE(LmderConverged(Path.LmderInfo)) << Path.LmderInfo;
  EXPECT_GT(Path.Evaluations, 0);
  const int Lo = W.Catalogue.ModelParamLow();
  for (std::size_t j = 0; j < C.Params.size(); ++j) {
    EXPECT_CLOSE(W.FitParams[Lo + static_cast<int>(j)], C.Params[j], 1E-10) << "parameter " << j;
  }
  EXPECT_TRUE(Messages.Shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Models, ExactCurves,
    ::testing::Values(
        ExactCase{"FourPL", 5, true, {2.0, 1.3, 5.0, 0.1}, {0.1, 0.3, 1, 3, 10, 30, 100, 300}, FourPL},
        ExactCase{"FourPLFalling", 5, true, {1.9, 0.8, 12.0, 0.05}, {0, 0.2, 1, 3, 10, 30, 100, 500}, FourPL},
        ExactCase{"FivePL", 6, true, {2.0, 1.1, 4.0, 0.1, 0.7}, {0.05, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 200}, FivePL},
        ExactCase{"Hill", 7, true, {3.0, 2.0, 1.5}, {0.25, 0.5, 1, 2, 4, 8, 16}, HillCurve},
        ExactCase{"ExponentialWithFloor", 8, true, {0.5, 2.0, 0.3}, {0, 1, 2, 3, 5, 7, 10}, RiseWithFloor},
        ExactCase{"Exponential", 8, false, {2.0, 0.3}, {0.5, 1, 2, 3, 5, 7, 10}, Rise}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Misra1a (NIST StRD) is the catalogue's exponential without the constant term; from the catalogue's own
// start the precise engine reaches the certified values b1 = 2.3894212918E+02, b2 = 5.5015643181E-04
// to 8 digits.
TEST_F(EngineTest, PreciseEngineReachesCertifiedMisra1aThroughTheCatalogue) {
  Inputs.ConstTerm = false;
  Choose(8);
  SetStandards(W, {77.6, 114.9, 141.1, 190.8, 239.9, 289.0, 332.8, 378.4, 434.8, 477.3, 536.8, 593.1, 689.1, 760.0},
            {10.07, 14.73, 17.94, 23.93, 29.61, 35.18, 40.02, 44.82, 50.76, 55.05, 61.01, 66.40, 75.47, 81.78});
  ASSERT_TRUE(Fit(FitEngine::Precise, WeightRule::None));
  EXPECT_EQ(Path.Route, "lmder");
  EXPECT_CLOSE(W.FitParams[1], 2.3894212918E+02, 1E-10);
  EXPECT_CLOSE(W.FitParams[2], 5.5015643181E-04, 1E-10);
}

// The four-parameter logistic on the sigmoid below: the least-squares solution, computed independently by
// Gauss-Newton in 40-digit arithmetic (mpmath) on the same double data, to 12 digits. The sum of squares
// is flat in double precision long before that; only residuals in extended precision tell the last
// digits apart.
TEST_F(EngineTest, PreciseFourPLReachesTheLeastSquaresSolution) {
  Choose(5);
  SetStandards(W, {0, 0.1, 0.3, 1, 3, 10, 30, 100}, {2.02, 1.97, 1.9, 1.71, 1.18, 0.52, 0.21, 0.1});
  ASSERT_TRUE(Fit(FitEngine::Precise, WeightRule::None));
  EXPECT_EQ(Path.Route, "lmder");
  EXPECT_CLOSE(W.FitParams[0], 2.000089207904877701, 1E-12);
  EXPECT_CLOSE(W.FitParams[1], 1.2389042121284532908, 1E-12);
  EXPECT_CLOSE(W.FitParams[2], 3.863272633900743439, 1E-12);
  EXPECT_CLOSE(W.FitParams[3], 0.066645154580734625159, 1E-12);
}

// --- fallback ---------------------------------------------------------------------------------------------------

const std::vector<double> SigmoidX{0, 0.1, 0.3, 1, 3, 10, 30, 100};
const std::vector<double> SigmoidY{2.02, 1.97, 1.9, 1.71, 1.18, 0.52, 0.21, 0.1};

// lmder stopped by its evaluation limit from every start: the window engine's success is no fit, and the
// plate fails with the reason. (At the strict ftol 1E-15: with the default, lmder converges from the
// window's result within two evaluations.)
TEST_F(EngineTest, AnEvaluationLimitNoRunMeetsFailsThePlate) {
  Choose(5);
  SetStandards(W, SigmoidX, SigmoidY);
  LmderSettings Tiny;
  Tiny.Ftol = 1E-15;
  Tiny.MaxEvaluations = 2;
  EXPECT_FALSE(Fit(FitEngine::Precise, WeightRule::None, Tiny));
  EXPECT_EQ(Path.Route, "window+lmder");
  EXPECT_EQ(Path.LmderInfo, 5);
  EXPECT_EQ(Path.WindowCode, 0);
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Caption, "Info");
  EXPECT_EQ(Messages.Shown[0].Text.rfind("lmder did not converge to a 4PL curve (info 5)", 0), 0u)
      << Messages.Shown[0].Text;
}

// The smallest evaluation limit under which lmder converges on the 4PL from B, or 0 beyond 200; the model
// evaluated as the engine evaluates it (the module's whole-block evaluation).
int EvaluationsNeeded(const std::vector<double>& X, const std::vector<double>& Y, const TVector& B) {
  ModelCatalogue Catalogue;
  Catalogue.ChooseModel(13, TVector(5, 0.0));
  TVector Xs{0}, Ys{0};
  Xs.insert(Xs.end(), X.begin(), X.end());
  Ys.insert(Ys.end(), Y.begin(), Y.end());
  const int N = static_cast<int>(X.size());
  const DoseSet Points(Xs, N);
  const CurveModel* M = Catalogue.Module(13);
  const TModelBlockFunc Model = [&](const TVector& P, double* Values, double* Jacobian, long double* Extended,
                                    long double* ExtendedJacobian) {
    M->Evaluate(P, Points, EvaluationBlock{Values, Jacobian, Extended, ExtendedJacobian});
  };
  for (int Limit = 1; Limit <= 200; ++Limit) {
    TVector Trial = B;
    LmderSettings S;
    S.MaxEvaluations = Limit;
    if (LmderConverged(LmderFit(Model, Ys, TVector(), N, 0, 3, Trial, S).Info)) return Limit;
  }
  return 0;
}

// An evaluation limit that lmder from the prefit cannot meet but lmder from the window's result can: the
// fallback's lmder point is the fit, the same as lmder alone reaches without the limit.
TEST_F(EngineTest, FallbackEndsWithLmderFromTheWindowResult) {
  Choose(5);
  SetStandards(W, SigmoidX, SigmoidY);
  ASSERT_TRUE(Fit(FitEngine::Precise, WeightRule::None));
  ASSERT_EQ(Path.Route, "lmder");
  const TVector Direct = W.FitParams;

  Workspace Reference;
  Reference.CurrentModel = 13;
  SetStandards(Reference, SigmoidX, SigmoidY);
  ASSERT_TRUE(RunFit(Reference, Inputs, Messages));
  const TVector WindowResult = Reference.FitParams;
  TVector Prefit(4, 0.0);
  Reference.Catalogue.ModelPrefit(Reference.StdX, Reference.StdY, Reference.StdCount, Prefit);
  const int FromWindow = EvaluationsNeeded(SigmoidX, SigmoidY, WindowResult);
  const int FromPrefit = EvaluationsNeeded(SigmoidX, SigmoidY, Prefit);
  ASSERT_GT(FromWindow, 0);
  ASSERT_GT(FromPrefit, FromWindow);

  SetStandards(W, SigmoidX, SigmoidY);
  LmderSettings Short;
  Short.MaxEvaluations = FromWindow;
  ASSERT_TRUE(Fit(FitEngine::Precise, WeightRule::None, Short));
  EXPECT_EQ(Path.Route, "window+lmder");
  EXPECT_EQ(Path.WindowCode, 0);
  EXPECT_TRUE(LmderConverged(Path.LmderInfo)) << Path.LmderInfo;
  for (int j = 0; j <= 3; ++j) EXPECT_CLOSE(W.FitParams[j], Direct[j], 1E-6);
  EXPECT_TRUE(Messages.Shown.empty());
}

// Neither lmder nor the window engine converges on a Hill curve through four points at two doses: false,
// with lmder's reason.
TEST_F(EngineTest, FailureOfEveryRunIsReported) {
  Choose(7);
  SetStandards(W, {0, 6.5, 0, 6}, {1, 1.3, 0.6, 1.2});
  LmderSettings Tiny;
  Tiny.MaxEvaluations = 2;
  EXPECT_FALSE(Fit(FitEngine::Precise, WeightRule::None, Tiny));
  EXPECT_EQ(Path.Route, "window+lmder");
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].What, RecordingMessages::Kind::Info);
  EXPECT_EQ(Messages.Shown[0].Caption, "Info");
  EXPECT_EQ(Messages.Shown[0].Text.rfind("lmder did not converge to a Hill curve", 0), 0u) << Messages.Shown[0].Text;
}

// With an evaluation limit of 12 and the strict ftol 1E-15 neither lmder from the 5PL prefit nor from the
// window's result converges, but one of the further starts does (12 found by trying the limits 1..80 on
// these data; it is the only one that takes this route; with the default ftol lmder converges from the
// window's result within three): the fit is the least-squares solution, computed independently by
// Gauss-Newton with the analytic Jacobian and residuals in numpy's long double from scipy's
// least_squares(method="lm") point (|J^T r| < 1E-17 there; scipy's own point, stopped on xtol, is 4E-8 off).
TEST_F(EngineTest, FurtherStartsFindTheFitTheFirstTwoRunsMiss) {
  Choose(6);
  SetStandards(W, SigmoidX, SigmoidY);
  LmderSettings Short;
  Short.Ftol = 1E-15;
  Short.MaxEvaluations = 12;
  ASSERT_TRUE(Fit(FitEngine::Precise, WeightRule::None, Short));
  EXPECT_EQ(Path.Route, "starts+lmder");
  EXPECT_TRUE(LmderConverged(Path.LmderInfo)) << Path.LmderInfo;
  const double Expected[] = {2.0022843903148253, 1.2059126112421166, 4.303565357347945, 0.07394047066891367,
                             1.1028500275852855};
  for (int j = 0; j <= 4; ++j) EXPECT_CLOSE(W.FitParams[j], Expected[j], 1E-11) << "parameter " << j;
  EXPECT_TRUE(Messages.Shown.empty());
}

// The standards of ../shared/data/unconverged-4pl.csv (a parametric bootstrap of enzyme-kinetics data): their
// sum of squares falls only as C runs to 0 and the lower asymptote to -infinity (scipy's least_squares
// from a grid of starts: RSS 448.49 at C = 1.7E-23, A = -2.5E6; every finite point it stops at is higher).
const std::vector<double> UnderminedX{0.02, 0.02, 0.06, 0.06, 0.11, 0.11, 0.22, 0.22, 0.56, 0.56, 1.1, 1.1};
const std::vector<double> UnderminedY{58.14072824626015,  47.42434674649088,  111.19619651218325, 115.75697464986212,
                                      124.47325572700858, 134.27492431453348, 155.27276299399168, 145.0219513407108,
                                      186.45966948967833, 175.13308438783443, 199.68077294228414, 207.44805718561406};

// Such a plate fails, and says that the data do not determine the curve; the work it takes is bounded
// (twice 600 evaluations and their Jacobians from the prefit and the window's result, 1500 for the
// further starts and the last start's overrun).
TEST_F(EngineTest, DataThatDetermineNoCurveFailWithTheDegenerateCurveNamed) {
  Choose(5);
  SetStandards(W, UnderminedX, UnderminedY);
  EXPECT_FALSE(Fit(FitEngine::Precise, WeightRule::None));
  ASSERT_EQ(Messages.Shown.size(), 1u);
  const std::string& Text = Messages.Shown[0].Text;
  EXPECT_EQ(Text.rfind("the data do not determine a 4PL curve: the least squares run to a degenerate curve (", 0), 0u)
      << Text;
  EXPECT_NE(Text.find("far outside the doses 0.02 to 1.1"), std::string::npos) << Text;
  EXPECT_LE(Path.Evaluations, 2 * 2 * 600 + 1500 + 2 * 150);
}

// The general logistic on the DNase standards: its sum of squares falls towards the limit y = B - K e^(-a x)
// as A runs to -infinity (scipy: that limit's least squares 0.0059934808 lies below every finite point's,
// e.g. 0.0059939620 at A = -32641 where lmder, unbounded, once stopped on xtol after 3444 evaluations).
TEST_F(EngineTest, ALogisticRunningToItsExponentialLimitIsNoFit) {
  Inputs.ConstTerm = true;
  Inputs.GeneralForm = true;
  Choose(4);
  std::vector<double> X, Y;
  for (const auto& [Dose, Response] : testing::DnaseStandardTexts) {
    X.push_back(std::stod(Dose));
    Y.push_back(std::stod(Response));
  }
  SetStandards(W, X, Y);
  EXPECT_FALSE(Fit(FitEngine::Precise, WeightRule::None));
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Text.rfind("the data do not determine a logistic curve", 0), 0u)
      << Messages.Shown[0].Text;
}

// Fewer standards than parameters: said before anything is evaluated.
TEST_F(EngineTest, FewerStandardsThanParametersAreSaid) {
  Choose(5);
  SetStandards(W, {0.1, 1, 10}, {0.2, 1.1, 1.9});
  EXPECT_FALSE(Fit(FitEngine::Precise, WeightRule::None));
  EXPECT_EQ(Path.Evaluations, 0);
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Text, "3 standards cannot determine the 4 parameters of the curve");
}

// --- degenerate curves ------------------------------------------------------------------------------------------

struct DegenerateCase {
  const char* Name;
  int Model;
  TVector Options;
  TVector B;
  const char* Named;  // a part of the words, or "" for no degenerate curve
};

class DegenerateCurves : public ::testing::TestWithParam<DegenerateCase> {};

// Standards x = 0.1 .. 100, responses 0.1 .. 2.1 (range 2): each case names what escapes.
TEST_P(DegenerateCurves, AreNamedAndGoodCurvesAreNot) {
  const DegenerateCase& C = GetParam();
  Workspace W;
  SetStandards(W, {0, 0.1, 1, 10, 100}, {0.1, 0.4, 1.1, 1.8, 2.1});
  testing::SetFit(W, C.Model, C.B, C.Options);
  const std::string Why = DegenerateCurve(W, C.B);
  if (C.Named[0] == '\0') {
    EXPECT_EQ(Why, "");
  } else {
    EXPECT_NE(Why.find(C.Named), std::string::npos) << Why;
  }
  EXPECT_FALSE(ArithmeticFaultRaised());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DegenerateCurves,
    ::testing::Values(
        DegenerateCase{"FourPL", Logistic4Model, {}, {0.1, 1, 3, 2.1}, ""},
        // 1000 times beyond the doses (0.1 / 1000 = 1E-4) is the limit.
        DegenerateCase{"FourPLCentreAtTheLimit", Logistic4Model, {}, {0.1, 1, 1.0001E-4, 2.1}, ""},
        DegenerateCase{"FourPLCentreBelow", Logistic4Model, {}, {0.1, 0.2, 9E-5, 2.1}, "C = 9E-05 far outside the doses 0.1 to 100"},
        DegenerateCase{"FourPLCentreAbove", Logistic4Model, {}, {0.1, 0.2, 2E5, 2.1}, "C = 2E+05 far outside"},
        DegenerateCase{"FourPLAsymptote", Logistic4Model, {}, {0.1, 0.5, 3, 2500}, "D = 2.5E+03 far outside the responses 0.1 to 2.1"},
        DegenerateCase{"FourPLBound", Logistic4Model, {}, {-2E6, 0.5, 3, 2.1}, "A = -2E+06 beyond its bound"},
        // A step between doses 100 and 200: the curve is A at every standard.
        DegenerateCase{"FourPLFlat", Logistic4Model, {}, {1.1, 80, 150, 2.1}, "a curve flat over the standards"},
        DegenerateCase{"FivePLAsymptote", Logistic5Model, {}, {-3000, 1, 3, 2.1, 1}, "A = -3E+03"},
        DegenerateCase{"Hill", HillModel, {}, {2.2, 3, 1}, ""},
        DegenerateCase{"HillCentre", HillModel, {}, {2.2, 1E6 - 1, 1}, "k = 1E+06 far outside"},
        DegenerateCase{"Logistic", LogisticModel, {1, 0}, {0.1, 2.1, 0.1, 1}, ""},
        DegenerateCase{"LogisticCentre", LogisticModel, {1, 0}, {0.1, 2.1, 1E-4, 20}, "b/a = 2E+05 far outside the doses 0 to 100"},
        DegenerateCase{"ExponentialAsymptote", RisingExpModel, {1, 0}, {0.1, 5000, 1E-5}, "Ymin + A = 5E+03"},
        DegenerateCase{"Exponential", RisingExpModel, {0, 0}, {0, 2, 0.05}, ""}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// --- weights ---------------------------------------------------------------------------------------------------

// Closed form of the line with weights 1/y^2 (weighted means, then slope and intercept), computed in exact
// rational arithmetic: with w = 1/y^2, xw = sum w x / sum w, yw likewise,
// b = sum w (x - xw)(y - yw) / sum w (x - xw)^2, a = yw - b xw.
TEST_F(EngineTest, WeightedLineIsTheClosedForm) {
  for (const FitEngine Engine : {FitEngine::Window, FitEngine::Precise}) {
    Choose(0);
    SetStandards(W, {1, 2, 3, 4, 5}, {2.1, 3.9, 6.2, 7.8, 10.3});
    ASSERT_TRUE(Fit(Engine, WeightRule::InverseY2));
    EXPECT_EQ(Path.Route, "linear");
    EXPECT_CLOSE(W.FitParams[0], 0.09324635416894891, 1E-12);
    EXPECT_CLOSE(W.FitParams[1], 1.9794822252741473, 1E-13);
  }
}

// The quadratic with weights 1/|y|, from numpy:
//   x = [0.5, 1, 2, 3, 4, 6]; y = [1.2, 1.9, 3.7, 6.4, 9.6, 19.5]; s = sqrt(1/|y|)
//   c = numpy.linalg.lstsq(numpy.vander(x, 3, increasing=True) * s[:, None], y * s, rcond=None)[0]
TEST_F(EngineTest, WeightedQuadraticMatchesNumpy) {
  Choose(1);
  SetStandards(W, {0.5, 1, 2, 3, 4, 6}, {1.2, 1.9, 3.7, 6.4, 9.6, 19.5});
  ASSERT_TRUE(Fit(FitEngine::Precise, WeightRule::InverseY));
  EXPECT_EQ(Path.Route, "linear");
  EXPECT_CLOSE(W.FitParams[0], 0.835978015519217, 1E-12);
  EXPECT_CLOSE(W.FitParams[1], 0.5881832938715319, 1E-12);
  EXPECT_CLOSE(W.FitParams[2], 0.4161221472355386, 1E-12);
}

// A weighted 4PL is the unweighted fit of the problem with residuals scaled by sqrt(w_i) = 1/y_i: here
// that problem is written out by hand (the curve divided by y_i against responses 1) and solved by lmder.
TEST_F(EngineTest, WeightedFourPLIsTheFitOfTheScaledProblem) {
  Choose(5);
  SetStandards(W, SigmoidX, SigmoidY);
  ASSERT_TRUE(Fit(FitEngine::Precise, WeightRule::InverseY2));
  ASSERT_EQ(Path.Route, "lmder");
  const TVector Weighted = W.FitParams;

  const int N = static_cast<int>(SigmoidX.size());
  const TModelValueGradientFunc Scaled = [](const TVector& B, TVector& D, double T) {
    const int i = static_cast<int>(T) - 1;
    const double X = SigmoidX[static_cast<std::size_t>(i)];
    const double S = 1 / SigmoidY[static_cast<std::size_t>(i)];
    if (X == 0) {  // the curve's value at zero dose is A
      D[0] = S;
      D[1] = D[2] = D[3] = 0;
      return S * B[0];
    }
    const double P = std::pow(X / B[2], B[1]);
    const double Q = 1 / (1 + P);
    D[0] = S * Q;
    D[1] = -S * (B[0] - B[3]) * Q * Q * P * std::log(X / B[2]);
    D[2] = S * (B[0] - B[3]) * Q * Q * P * B[1] / B[2];
    D[3] = S * (1 - Q);
    return S * (B[3] + (B[0] - B[3]) * Q);
  };
  TVector Index{0}, Ones{0};
  for (int i = 1; i <= N; ++i) {
    Index.push_back(i);
    Ones.push_back(1);
  }
  TVector B{2.0, 1.0, 5.0, 0.1};
  ASSERT_TRUE(LmderConverged(LmderFit(Scaled, Index, Ones, TVector(), N, 0, 3, B).Info));
  for (int j = 0; j <= 3; ++j) EXPECT_CLOSE(Weighted[j], B[j], 1E-7) << "parameter " << j;

  // The window engine on the same weighted problem agrees to its own tolerance.
  Choose(5);
  SetStandards(W, SigmoidX, SigmoidY);
  ASSERT_TRUE(Fit(FitEngine::Window, WeightRule::InverseY2));
  EXPECT_EQ(Path.Route, "window");
  EXPECT_EQ(Path.WindowCode, 0);
  for (int j = 0; j <= 3; ++j) EXPECT_CLOSE(W.FitParams[j], B[j], 1E-2) << "parameter " << j;
}

struct RefusalCase {
  const char* Name;
  int Item;
  WeightRule Weights;
  std::vector<double> Y;
  const char* Message;
};

class WeightRefusals : public EngineTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(WeightRefusals, AreSaidAndNothingIsFitted) {
  const RefusalCase& C = GetParam();
  Choose(C.Item);
  SetStandards(W, {0.5, 1, 2, 5, 10}, C.Y);
  W.FitParams = {7};
  EXPECT_FALSE(Fit(FitEngine::Precise, C.Weights));
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Text, C.Message);
  EXPECT_EQ(W.FitParams, TVector{7});
  EXPECT_TRUE(W.SplineCoeffs.empty());
}

const std::vector<double> Rising{0.2, 0.4, 0.7, 1.2, 1.6};
const std::vector<double> WithZero{0.2, 0.0, 0.7, 1.2, 1.6};

INSTANTIATE_TEST_SUITE_P(
    Cases, WeightRefusals,
    ::testing::Values(RefusalCase{"Spline", 9, WeightRule::InverseY, Rising, "加权拟合不适用于样条曲线和Logit-log直线"},
                      RefusalCase{"LogitLog", 3, WeightRule::InverseY2, Rising,
                                  "加权拟合不适用于样条曲线和Logit-log直线"},
                      RefusalCase{"ZeroResponseLine", 0, WeightRule::InverseY, WithZero, "加权拟合时反应值不能为0"},
                      RefusalCase{"ZeroResponseFourPL", 5, WeightRule::InverseY2, WithZero,
                                  "加权拟合时反应值不能为0"},
                      RefusalCase{"TinyResponse", 7, WeightRule::InverseY2, {0.2, 1E-160, 0.7, 1.2, 1.6},
                                  "加权拟合时反应值不能为0"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// --- value and gradient together ---------------------------------------------------------------------------

struct ModelCase {
  const char* Name;
  int Model;
  TVector Options;
  TVector B;
};

class ValueAndGradient : public ::testing::TestWithParam<ModelCase> {};

// The shared pass gives what Value and Gradient give, at doses inside and at the edges of each formula.
TEST_P(ValueAndGradient, AgreesWithValueAndGradient) {
  const ModelCase& C = GetParam();
  ModelCatalogue Catalogue;
  Catalogue.ChooseModel(C.Model, C.Options);
  const int Hi = Catalogue.ModelParamHigh();
  for (const double X : {0.0, 1E-8, -1E-8, 0.03, 0.7, 1.0, 2.5, 40.0, 900.0}) {
    ClearArithmeticFlags();
    TVector D1(static_cast<std::size_t>(Hi + 1), -7.0), D2 = D1;
    const double Y1 = Catalogue.ModelValue(C.B, X);
    Catalogue.ModelGradient(C.B, D1, X, Y1);
    const double Y2 = Catalogue.ModelValueAndGradient(C.B, D2, X);
    EXPECT_CLOSE(Y2, Y1, 1E-14) << "x = " << X;
    for (int j = 0; j <= Hi; ++j) {
      EXPECT_TRUE(::quorvel::testing::IsClose(D2[j], D1[j], 1E-13) || std::fabs(D2[j] - D1[j]) < 1E-300)
          << "x = " << X << ", j = " << j;
    }
    // The extended-precision value is the same value, and the gradient is the one of the fast pass.
    TVector D3(D1.size(), -7.0);
    const long double Y3 = Catalogue.Module(C.Model)->ValueAndGradient(C.B, D3, X, true);
    EXPECT_CLOSE(static_cast<double>(Y3), Y1, 1E-14) << "x = " << X;
    EXPECT_TRUE(SameBits(D3, D2)) << "x = " << X;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Models, ValueAndGradient,
    ::testing::Values(ModelCase{"FourPL", 13, {0, 0, 0, 0, 0}, {2.0, 1.3, 5.0, 0.1}},
                      ModelCase{"FourPLIntegralSlope", 13, {0, 0, 0, 0, 0}, {2.0, 2.0, 5.0, 0.1}},
                      ModelCase{"FourPLFalling", 13, {0, 0, 0, 0, 0}, {0.1, -1.2, 3.0, 2.0}},
                      ModelCase{"FivePL", 14, {0, 0, 0, 0, 0}, {2.0, 1.1, 4.0, 0.1, 0.7}},
                      ModelCase{"Hill", 10, {0, 0, 0, 0, 0}, {3.0, 2.0, 1.5}},
                      ModelCase{"Exponential", 5, {1, 0, 0, 0, 0}, {0.5, 2.0, 0.3}},
                      ModelCase{"Logistic", 11, {1, 0, 0, 0, 0}, {0.1, 2.0, 0.8, 1.5}},
                      ModelCase{"LogisticGeneral", 11, {1, 1, 0, 0, 0}, {0.1, 2.0, 0.8, 1.5, 0.6}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace quorvel
