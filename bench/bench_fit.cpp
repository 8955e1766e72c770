// FitCurve of every nonlinear model on assay-shaped standards: a known curve at 8, 24, 96 and 127 wells,
// with replicates and a deterministic noise of about 1 % of the response range.
//
// Reported per fit: the time, "evals" (objective evaluations that computed the model, counted as model
// values per standard) and "passes" (minimizer passes, counted as gradients per standard).
//
// Run: build/bench/bench_fit --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <functional>

#include "models/models.h"
#include "numeric/fpguard.h"
#include "regress/regress.h"

namespace quorvel {
namespace {

struct Assay {
  int Model;
  double ConstTerm, GeneralForm;
  bool LogDoses;  // dilution series 0.1 .. 1000, else doses evenly spread over 0 .. 10
  std::function<double(double)> Curve;
};

// Uniform in [-1, 1] from a fixed linear congruential sequence: the same noise on every run.
class Noise {
 public:
  double Next() {
    State = State * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(State >> 11) / 4503599627370496.0 - 1.0;
  }

 private:
  std::uint64_t State = 42;
};

// N wells over 8 dose levels (12 from 96 wells on), replicated in plate order.
void MakeStandards(const Assay& A, int N, TVector& X, TVector& Y) {
  const int Levels = N >= 96 ? 12 : 8;
  X.assign(N + 1, 0.0);
  Y.assign(N + 1, 0.0);
  Noise Jitter;
  const double Low = A.Curve(A.LogDoses ? 0.1 : 0.0), High = A.Curve(A.LogDoses ? 1000.0 : 10.0);
  const double Amplitude = 0.01 * std::fabs(High - Low);
  for (int i = 1; i <= N; ++i) {
    const double Step = static_cast<double>((i - 1) % Levels) / (Levels - 1);
    X[i] = A.LogDoses ? 0.1 * std::pow(10.0, 4 * Step) : 10 * Step;
    Y[i] = A.Curve(X[i]) + Amplitude * Jitter.Next();
  }
}

void FitCurveBench(benchmark::State& State, const Assay& A) {
  const int N = static_cast<int>(State.range(0));
  TVector X, Y;
  MakeStandards(A, N, X, Y);
  ModelCatalogue Catalogue;
  Catalogue.ChooseModel(A.Model, {A.ConstTerm, A.GeneralForm, 0, 0, 0});
  const int Lo = Catalogue.ModelParamLow(), Hi = Catalogue.ModelParamHigh();
  TVector Bmin(Hi + 1, 0.0), Bmax(Hi + 1, 0.0);
  for (int i = Lo; i <= Hi; ++i) {
    Bmin[i] = -1e6;
    Bmax[i] = 1e6;
  }

  // The same fit once more, through the catalogue's callbacks with counters around them.
  TVector Xc = X, Yc = Y, B(Hi + 1, 0.0);
  ClearArithmeticFlags();
  double Values = 0, Gradients = 0;
  int Code = Catalogue.ModelPrefit(Xc, Yc, N, B);
  if (Code == 0) {
    Code = FitNonlinear(
        [&](const TVector& P, double Xk) {
          ++Values;
          return Catalogue.ModelValue(P, Xk);
        },
        [&](const TVector& P, TVector& D, double Xk, double Yk) {
          ++Gradients;
          Catalogue.ModelGradient(P, D, Xk, Yk);
        },
        Xc, Yc, N, Lo, Hi, 4000, 0.001, B, Bmin, Bmax);
  }

  for (auto _ : State) {
    Xc = X;
    Yc = Y;
    B.assign(Hi + 1, 0.0);
    ClearArithmeticFlags();
    benchmark::DoNotOptimize(Catalogue.FitCurve(Xc, Yc, N, 4000, 0.001, B, Bmin, Bmax));
    benchmark::DoNotOptimize(B.data());
  }
  State.counters["evals"] = Values / N;
  State.counters["passes"] = Gradients / N;
  State.counters["code"] = Code;
}

const Assay FourParameter{13, 0, 0, true, [](double x) { return 0.05 + 1.95 / (1 + std::pow(x / 20, 1.1)); }};
const Assay FiveParameter{14, 0, 0, true,
                          [](double x) { return 0.05 + 1.95 / std::pow(1 + std::pow(x / 20, 1.1), 0.7); }};
const Assay Hill{10, 0, 0, true, [](double x) { return 1.8 / (1 + std::pow(15 / x, 1.3)); }};
const Assay ExponentialConst{5, 1, 0, false, [](double x) { return 0.1 + 1.6 * (1 - std::exp(-0.35 * x)); }};
const Assay Exponential{5, 0, 0, false, [](double x) { return 1.6 * (1 - std::exp(-0.35 * x)); }};
const Assay Logistic{11, 0, 0, false, [](double x) { return 2.0 / (1 + std::exp(-0.9 * x + 4.5)); }};
const Assay LogisticGeneral{11, 0, 1, false,
                            [](double x) { return 2.0 / std::pow(1 + std::exp(-0.9 * x + 4.5), 1.4); }};
const Assay LogisticConst{11, 1, 0, false, [](double x) { return 0.1 + 1.9 / (1 + std::exp(-0.9 * x + 4.5)); }};
const Assay LogisticConstGeneral{
    11, 1, 1, false, [](double x) { return 0.1 + 1.9 / std::pow(1 + std::exp(-0.9 * x + 4.5), 1.4); }};

#define QUORVEL_FIT_BENCH(Name)                                                                      \
  BENCHMARK_CAPTURE(FitCurveBench, Name, Name)->Arg(8)->Arg(24)->Arg(96)->Arg(127)->Unit(benchmark::kMicrosecond)

QUORVEL_FIT_BENCH(FourParameter);
QUORVEL_FIT_BENCH(FiveParameter);
QUORVEL_FIT_BENCH(Hill);
QUORVEL_FIT_BENCH(ExponentialConst);
QUORVEL_FIT_BENCH(Exponential);
QUORVEL_FIT_BENCH(Logistic);
QUORVEL_FIT_BENCH(LogisticGeneral);
QUORVEL_FIT_BENCH(LogisticConst);
QUORVEL_FIT_BENCH(LogisticConstGeneral);

}  // namespace
}  // namespace quorvel

BENCHMARK_MAIN();
