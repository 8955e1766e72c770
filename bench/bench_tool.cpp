// quorvel-fit's throughput: a file of 10,000 plates of 16 standards (eight doses in duplicate) and 8 unknown
// wells, fitted with the four-parameter logistic by the precise engine, on one job and on all cores. Reading
// the file is timed apart; the rate includes every statistic and the JSON text, not writing it.
// scripts/bench-tool times the whole tool, file to file, against scipy.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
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
  const PlateFile File = ReadPlateText(Bytes(), "plates.csv");
  ToolOptions Options;
  Options.Jobs = static_cast<int>(State.range(0));
  Options.Format = OutputFormat::Json;
  std::ostringstream Discard;
  int Failed = 0;
  for (auto _ : State) {
    State.PauseTiming();
    std::vector<ToolInput> Inputs(1);
    Inputs[0].Source = PlateSourceOf(File);
    Inputs[0].Settings = ResolveSettings(File, Options.Overrides);
    const std::unique_ptr<OutputWriter> Writer = MakeOutputWriter(Options, Discard);
    State.ResumeTiming();
    Failed = 0;
    // Fitted, with every statistic, and rendered as JSON; the bytes are not kept.
    FitInOrder(
        Inputs, Options, nullptr, [&](const PlateOutcome& P) { return Writer->Render(P); },
        [&](PlateOutcome& P, std::string& Rendered) {
          Failed += !P.Fitted;
          benchmark::DoNotOptimize(Rendered.data());
        });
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
