// quorvel-fit's throughput: a file of 10,000 plates of 16 standards (eight doses in duplicate) and 8 unknown
// wells, fitted with the four-parameter logistic by the precise engine, on one job and on all cores. Reading
// the file is timed apart; the rate includes every statistic and the JSON text, not writing it.
// scripts/bench-tool times the whole tool, file to file, against scipy.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <streambuf>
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
        Inputs, Options, nullptr, nullptr, [&](const PlateOutcome& P) { return Writer->Render(P); },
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

// The plates of bench-engine's synthetic standards (24 wells each), made as they are asked for: a source that
// holds nothing, so that a run's memory is the tool's own.
class SyntheticSource final : public PlateSource {
 public:
  explicit SyntheticSource(long Count) : Count(Count) {}
  const std::string& Name() const override { return Path; }
  const SettingLines& Settings() const override { return Lines; }
  const std::vector<std::string>& Notes() const override { return None; }
  bool Next(Plate& Out) override {
    if (Made == Count) return false;
    char Name[24] = "P";
    Out.Name.assign(Name, std::to_chars(Name + 1, Name + sizeof Name, Made).ptr);
    Out.Wells.assign(24, PlateWell{});
    for (int I = 1; I <= 24; ++I) {
      PlateWell& W = Out.Wells[static_cast<std::size_t>(I - 1)];
      W.Line = static_cast<int>(24 * Made + I + 1);
      W.Plate = Out.Name;
      W.Kind = WellKind::Standard;
      W.HasDose = W.HasResponse = true;
      W.Dose = 0.01 * std::pow(10.0, 5.0 * (I - 1) / 23);
      W.Response = 0.05 + 1.95 / (1 + std::pow(W.Dose / 10, 1.2)) + 0.01 * std::sin(7.0 * I);
    }
    ++Made;
    return true;
  }

 private:
  long Count, Made = 0;
  std::string Path = "synthetic.csv";
  SettingLines Lines;
  std::vector<std::string> None;
};

class NullBuffer final : public std::streambuf {
 protected:
  int overflow(int C) override { return C; }
  std::streamsize xsputn(const char*, std::streamsize N) override { return N; }
};

// quorvel-fit's run over Count such plates, written as Format (JSON or CSV) to nothing, on all cores: wall
// and CPU time, peak resident memory.
int StreamPlates(long Count, OutputFormat Format) {
  ToolOptions Options;
  Options.Format = Format;
  Options.Jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<ToolInput> Inputs(1);
  Inputs[0].Source = std::make_unique<SyntheticSource>(Count);
  Inputs[0].Settings = ResolveSettings(PlateFile{}, Options.Overrides);
  NullBuffer Buffer;
  std::ostream Nothing(&Buffer);
  const std::unique_ptr<OutputWriter> Writer = MakeOutputWriter(Options, Nothing);
  long Failed = 0;
  const auto Start = std::chrono::steady_clock::now();
  FitInOrder(
      Inputs, Options, nullptr, nullptr, [&](const PlateOutcome& P) { return Writer->Render(P); },
      [&](PlateOutcome& P, std::string& Rendered) {
        Failed += !P.Fitted;
        Writer->Write(P, Rendered);
      });
  Writer->Finish();
  const double Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  rusage Usage{};
  ::getrusage(RUSAGE_SELF, &Usage);
  const double Cpu = static_cast<double>(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) +
                     1e-6 * static_cast<double>(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec);
  std::printf("%ld plates of 24 wells, %s, %d jobs: %.1f s wall, %.1f s cpu, peak %.1f MB, %ld failed\n", Count,
              Format == OutputFormat::Json ? "json" : "csv", Options.Jobs, Wall, Cpu,
              static_cast<double>(Usage.ru_maxrss) / 1024, Failed);
  return 0;
}

}  // namespace

// bench_tool --stream N [json|csv]: N synthetic plates streamed through the run (no file read); else Google
// Benchmark's command line.
int main(int Argc, char** Argv) {
  if (Argc >= 3 && std::string(Argv[1]) == "--stream")
    return StreamPlates(std::stol(Argv[2]), Argc >= 4 && std::string(Argv[3]) == "csv" ? OutputFormat::Csv
                                                                                       : OutputFormat::Json);
  benchmark::Initialize(&Argc, Argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
