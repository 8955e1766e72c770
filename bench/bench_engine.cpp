// The precise engine (lmder through cminpack) on the catalogue's four-parameter logistic, against the
// same fit by scipy (bench/peer_scipy.py); scripts/bench-engine runs both and prints the comparison.
//
// Synthetic standards: x_i = 0.01 10^(5 (i-1)/(n-1)), y_i = 0.05 + 1.95 / (1 + (x_i/10)^1.2) + 0.01 sin(7 i),
// i = 1..n, fitted from the catalogue's own initial estimates (the prefit, as the window starts).
// Counters per fit: "evals" = lmder's function plus Jacobian evaluations (those of the refinement of its
// converged point included), "points" = evals times n (one evaluation computes value and gradient of every
// point); time / points is the cost of a point.
//
// Run: build/bench/bench_engine [--benchmark_...]; with --accuracy it prints instead the correct digits
// reached on the NIST reference problems, one line per problem and start: name start digits info.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "../tests/regress/nist_problems.h"
#include "assay/engine.h"
#include "assay/workspace.h"
#include "models/curvemodel.h"
#include "models/models.h"
#include "numeric/fpguard.h"
#include "regress/minpack.h"
#include "regress/regress.h"

namespace quorvel {
namespace {

constexpr int FourPL = 13;

// Messages kept, not shown.
class QuietMessages final : public MessageSink {
 public:
  void ShowError(const std::string& /*Text*/) override {}
  void ShowInfo(const std::string& /*Caption*/, const std::string& /*Text*/) override {}
  bool AskYesNo(const std::string& /*Caption*/, const std::string& /*Text*/) override { return false; }
};

struct Standards {
  TVector X, Y, Start;
  int N = 0;
};

Standards Synthetic(int N, ModelCatalogue& Catalogue) {
  Standards S;
  S.N = N;
  AllocVector(S.X, N);
  AllocVector(S.Y, N);
  for (int i = 1; i <= N; ++i) {
    S.X[i] = 0.01 * std::pow(10.0, 5.0 * (i - 1) / (N - 1));
    S.Y[i] = 0.05 + 1.95 / (1 + std::pow(S.X[i] / 10, 1.2)) + 0.01 * std::sin(7.0 * i);
  }
  TVector Options;
  AllocVector(Options, 4);
  Catalogue.ChooseModel(FourPL, Options);
  AllocVector(S.Start, 3);
  ClearArithmeticFlags();
  Catalogue.ModelPrefit(S.X, S.Y, N, S.Start);
  return S;
}

void PreciseFourPL(benchmark::State& State) {
  ModelCatalogue Catalogue;
  const Standards S = Synthetic(static_cast<int>(State.range(0)), Catalogue);
  // Straight to the module, as the engine calls it: one call for all points, ln x taken once per fit.
  const CurveModel* M = Catalogue.Module(FourPL);
  const DoseSet Points(S.X, S.N);
  const TModelBlockFunc Model = [M, &Points](const TVector& B, double* Values, double* Jacobian,
                                             long double* Extended, long double* ExtendedJacobian) {
    M->Evaluate(B, Points, EvaluationBlock{Values, Jacobian, Extended, ExtendedJacobian});
  };
  int Evaluations = 0;
  int Info = 0;
  for (auto _ : State) {
    TVector B = S.Start;
    const LmderOutcome Out = LmderFit(Model, S.Y, TVector(), S.N, 0, 3, B);
    benchmark::DoNotOptimize(B.data());
    Evaluations = Out.Nfev + Out.Njev;
    Info = Out.Info;
  }
  if (!LmderConverged(Info)) State.SkipWithError("lmder did not converge");
  State.counters["evals"] = Evaluations;
  State.counters["points"] = static_cast<double>(Evaluations) * S.N;
}
BENCHMARK(PreciseFourPL)->Arg(8)->Arg(24)->Arg(96)->Arg(127)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The window's own engine on the same data, for comparison.
void WindowFourPL(benchmark::State& State) {
  ModelCatalogue Catalogue;
  const Standards S = Synthetic(static_cast<int>(State.range(0)), Catalogue);
  TVector Bmin{-1E6, -1E6, -1E6, -1E6}, Bmax{1E6, 1E6, 1E6, 1E6};
  const CurveModel* M = Catalogue.Module(FourPL);
  const auto Value = [M](const TVector& B, double X) { return M->Value(B, X); };
  const auto Gradient = [M](const TVector& B, TVector& D, double X, double Y) { M->Gradient(B, D, X, Y); };
  for (auto _ : State) {
    TVector B = S.Start;
    ClearArithmeticFlags();
    benchmark::DoNotOptimize(FitNonlinear(Value, Gradient, S.X, S.Y, S.N, 0, 3, 4000, 0.001, B, Bmin, Bmax));
  }
}
BENCHMARK(WindowFourPL)->Arg(8)->Arg(127)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A plate whose 4PL the data do not determine (its least squares run off to C -> 0 and an asymptote ->
// -infinity): the whole precise engine until it gives up; "evals" = lmder's evaluations.
void PreciseFailingPlate(benchmark::State& State) {
  const double X[] = {0.02, 0.02, 0.06, 0.06, 0.11, 0.11, 0.22, 0.22, 0.56, 0.56, 1.1, 1.1};
  const double Y[] = {58.14072824626015,  47.42434674649088,  111.19619651218325, 115.75697464986212,
                      124.47325572700858, 134.27492431453348, 155.27276299399168, 145.0219513407108,
                      186.45966948967833, 175.13308438783443, 199.68077294228414, 207.44805718561406};
  PanelInputs Inputs;
  Inputs.ModelItem = 5;
  int Evaluations = 0;
  bool Fitted = false;
  for (auto _ : State) {
    Workspace W;
    W.CurrentModel = FourPL;
    AllocVector(W.StdX, 12);
    AllocVector(W.StdY, 12);
    for (int i = 1; i <= 12; ++i) {
      W.StdX[i] = X[i - 1];
      W.StdY[i] = Y[i - 1];
    }
    W.StdCount = 12;
    QuietMessages Messages;
    FitPath Path;
    Fitted = RunFitWith(W, Inputs, Messages, FitEngine::Precise, WeightRule::None, Path);
    Evaluations = Path.Evaluations;
  }
  State.counters["fitted"] = Fitted ? 1 : 0;
  State.counters["evals"] = Evaluations;
}
BENCHMARK(PreciseFailingPlate)->Unit(benchmark::kMicrosecond);

void PrintAccuracy() {
  for (const nist::Problem* P : nist::AllProblems()) {
    const int N = static_cast<int>(P->X.size());
    const int Params = static_cast<int>(P->Certified.size());
    TVector X{0}, Y{0};
    X.insert(X.end(), P->X.begin(), P->X.end());
    Y.insert(Y.end(), P->Y.begin(), P->Y.end());
    const TModelValueGradientFunc Model = [P](const TVector& B, TVector& D, double Xv) { return P->Model(B, D, Xv); };
    for (std::size_t k = 0; k < P->Starts.size(); ++k) {
      TVector B = P->Starts[k];
      const LmderOutcome Out = LmderFit(Model, X, Y, TVector(), N, 0, Params - 1, B);
      if (LmderConverged(Out.Info)) {
        const double Digits = nist::CorrectDigits(std::vector<double>(B.begin(), B.begin() + Params), P->Certified);
        std::printf("%s %zu %.1f %d\n", P->Name, k + 1, Digits, Out.Info);
      } else {
        std::printf("%s %zu fail %d\n", P->Name, k + 1, Out.Info);
      }
    }
  }
}

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--accuracy") == 0) {
      quorvel::PrintAccuracy();
      return 0;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
