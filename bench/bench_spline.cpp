// The spline of a full sheet: 127 distinct doses, 504 unknowns.
#include <benchmark/benchmark.h>

#include <cmath>

#include "assay/spline.h"

namespace quorvel {
namespace {

void BM_BuildSplineOf127Standards(benchmark::State& State) {
  Workspace W;
  for (auto _ : State) {
    // The standards are set up anew in every pass, so this small cost is part of the measured
    // time.
    AllocVector(W.StdX, 127);
    AllocVector(W.StdY, 127);
    W.StdCount = 127;
    for (int I = 1; I <= 127; ++I) {
      // Doses run from 0 to 126 without repeats; at I = 13 the dose 12 halves the smooth part from
      // 2 to 1.
      W.StdX[I] = I - 1;
      W.StdY[I] = 2.0 / (1 + (I - 1) / 12.0) + 0.01 * std::sin(I * 1.7);
    }
    benchmark::DoNotOptimize(BuildSpline(W));
  }
}
BENCHMARK(BM_BuildSplineOf127Standards)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel

BENCHMARK_MAIN();
