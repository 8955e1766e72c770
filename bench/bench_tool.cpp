// quorvel-fit's throughput: a file of 10,000 plates of 16 standards (eight doses in duplicate) and 8 unknown
// wells, fitted with the four-parameter logistic by the precise engine, on one job and on all cores. Reading
// the file is timed apart; writing outputs is not part of the rate.
#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>
#include <string>
#include <thread>

#include "tool/outputs.h"
#include "tool/run.h"

namespace {

using namespace quorvel;

constexpr int PlateCount = 10000;

// Each plate its own curve: A, D, C and B drift with the plate number, and a deterministic noise of 1 %.
std::string PlateFileText() {
  std::ostringstream Text;
  Text.precision(17);
  Text << "plate,well,kind,sample,dose,response\n";
  for (int P = 0; P < PlateCount; ++P) {
    const double A = 0.05 + 0.01 * (P % 7), D = 2.0 + 0.05 * (P % 11), C = 1.0 + 0.1 * (P % 13), B = 1.1 + 0.02 * (P % 5);
    const auto Curve = [&](double X) { return (A - D) / (1 + std::pow(X / C, B)) + D; };
    int Well = 0;
    for (int K = 0; K < 8; ++K) {
      const double Dose = 0.05 * std::pow(2.0, K);
      for (int R = 0; R < 2; ++R, ++Well)
        Text << "P" << P << ",W" << Well << ",std,," << Dose << ","
             << Curve(Dose) * (1 + 0.01 * std::sin(7.0 * (P * 16 + Well))) << "\n";
    }
    for (int U = 0; U < 8; ++U, ++Well)
      Text << "P" << P << ",W" << Well << ",unk,U" << U / 2 << ",," << Curve(0.1 * (U + 1)) << "\n";
  }
  return Text.str();
}

const std::string& Bytes() {
  static const std::string Text = PlateFileText();
  return Text;
}

void BM_ReadPlateFile(benchmark::State& State) {
  for (auto _ : State) benchmark::DoNotOptimize(ReadPlateText(Bytes(), "plates.csv"));
  State.counters["plates/s"] = benchmark::Counter(PlateCount, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadPlateFile)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FitPlates(benchmark::State& State) {
  std::vector<InputFile> Inputs(1);
  Inputs[0].File = ReadPlateText(Bytes(), "plates.csv");
  ToolOptions Options;
  Options.Jobs = static_cast<int>(State.range(0));
  int Failed = 0;
  for (auto _ : State) {
    const std::vector<PlateOutcome> Plates = FitAll(Inputs, Options);
    Failed = 0;
    for (const PlateOutcome& P : Plates) Failed += !P.Fitted;
  }
  State.counters["plates/s"] = benchmark::Counter(PlateCount, benchmark::Counter::kIsIterationInvariantRate);
  State.counters["failed"] = Failed;
  State.SetLabel(std::to_string(Options.Jobs) + " job(s)");
}
BENCHMARK(BM_FitPlates)
    ->Arg(1)
    ->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
