// The engine alone: one catalogue model (as the fit command sets it up), the spline or the logit-log line
// on arbitrary standards.
//
// Input: byte 0 the model (modulo 14: line, quadratic, cubic, exponential with and without constant, Hill,
// logistic in its four forms, four- and five-parameter logistic, spline, logit-log), byte 1 the fit
// settings (bit 0 upper margin 1, bit 1 lower margin 1, bit 2 review requested, answered by no reviewer),
// then 3 bytes per number, X and Y alternately, up to 127 standards: a 16-bit mantissa m (little endian)
// and a decimal exponent byte e, the number m * 10^(e / 10) for |e| <= 100 and m * 10^(282 + |e| - 101),
// with e's sign, beyond (numbers that overflow read as 0).
//
// At least two standards, as the fit command always has; at most 48 for the nonlinear models, whose 4000
// iterations over 127 noisy standards take up to 0.4 s natively and some 15 times longer instrumented,
// beyond the one second an input may take.
//
// Invariants: only ArithmeticFault leaves a fit; a fit that returns without a pending fault has finite
// parameters and a code <= 0; the standards come back as the same pairs (a prefit may only sort them).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "assay/logitlog.h"
#include "assay/spline.h"
#include "numeric/fpguard.h"
#include "require.h"
#include "support/recorders.h"

using namespace quorvel;

namespace {

struct Variant {
  int Model;
  double Option0, Option1;
};
constexpr Variant Variants[] = {{0, 0, 0},  {2, 2, 0},  {2, 3, 0},  {5, 1, 0},  {5, 0, 0},
                                {10, 0, 0}, {11, 0, 0}, {11, 1, 0}, {11, 0, 1}, {11, 1, 1},
                                {13, 0, 0}, {14, 0, 0}, {100, 0, 0}, {101, 0, 0}};

double DecodeNumber(const std::uint8_t* P) {
  const auto Mantissa = static_cast<std::int16_t>(P[0] | (P[1] << 8));
  const auto E = static_cast<std::int8_t>(P[2]);
  const int Magnitude = std::abs(E) <= 100 ? std::abs(E) / 10 : 282 + std::abs(E) - 101;
  const int Exponent = E < 0 ? -Magnitude : Magnitude;
  const double V = std::strtod((std::to_string(Mantissa) + "e" + std::to_string(Exponent)).c_str(), nullptr);
  return std::isfinite(V) ? V : 0;
}

std::vector<std::pair<double, double>> Pairs(const TVector& X, const TVector& Y, int N) {
  std::vector<std::pair<double, double>> P;
  for (int I = 1; I <= N; ++I) P.emplace_back(X[I], Y[I]);
  std::sort(P.begin(), P.end());
  return P;
}

bool AllFinite(const TVector& V, int Lo, int Hi) {
  for (int I = Lo; I <= Hi; ++I)
    if (!std::isfinite(V[I])) return false;
  return true;
}

void FitCatalogueModel(const Variant& V, const FitSettings& Settings, TVector& X, TVector& Y, int N) {
  ModelCatalogue Catalogue;
  Catalogue.Settings = Settings;
  TVector Options;
  AllocVector(Options, 4);
  Options[0] = V.Option0;
  Options[1] = V.Option1;
  Catalogue.ChooseModel(V.Model, Options);
  const int Lo = Catalogue.ModelParamLow();
  const int Hi = Catalogue.ModelParamHigh();
  TVector B, Bmin, Bmax;
  AllocVector(B, Hi);
  AllocVector(Bmin, Hi);
  AllocVector(Bmax, Hi);
  for (int I = Lo; I <= Hi; ++I) {
    Bmin[I] = -1000000.0;
    Bmax[I] = 1000000.0;
  }
  const auto Before = Pairs(X, Y, N);
  int Code = 0;
  try {
    Code = Catalogue.FitCurve(X, Y, N, 4000, 0.001, B, Bmin, Bmax);
  } catch (const ArithmeticFault&) {
    FUZZ_REQUIRE(Pairs(X, Y, N) == Before);
    return;
  }
  FUZZ_REQUIRE(Pairs(X, Y, N) == Before);
  FUZZ_REQUIRE(Code <= 0);
  if (!ArithmeticFaultRaised()) FUZZ_REQUIRE(AllFinite(B, Lo, Hi));
}

void FitSpline(Workspace& W) {
  try {
    BuildSpline(W);
  } catch (const ArithmeticFault&) {
    return;
  }
  FUZZ_REQUIRE(W.SplineNodes.size() >= 2 && W.SplineCoeffs.size() == W.SplineNodes.size() - 1);
  for (std::size_t K = 1; K < W.SplineNodes.size(); ++K) FUZZ_REQUIRE(W.SplineNodes[K - 1].X < W.SplineNodes[K].X);
  for (const TSplineCoeffs& C : W.SplineCoeffs)
    FUZZ_REQUIRE(std::isfinite(C.C3) && std::isfinite(C.C2) && std::isfinite(C.C1) && std::isfinite(C.C0));
}

void FitLogitLogLine(Workspace& W) {
  testing::RecordingMessages Messages;
  try {
    FitLogitLog(W, Messages);
  } catch (const ArithmeticFault&) {
    return;
  }
  if (!ArithmeticFaultRaised()) FUZZ_REQUIRE(AllFinite(W.FitParams, 0, 1) && std::isfinite(W.ZeroDoseMean));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 2) return 0;
  const Variant& V = Variants[Data[0] % std::size(Variants)];
  FitSettings Settings;
  Settings.UpperAsymptoteMargin = Data[1] & 1 ? 1.0 : 0.05;
  Settings.LowerAsymptoteMargin = Data[1] & 2 ? 1.0 : 0.05;
  Settings.ReviewInitialParams = (Data[1] & 4) != 0;

  const bool Nonlinear = V.Model >= 3 && V.Model < 100;
  const int N = static_cast<int>(std::min<std::size_t>((Size - 2) / 6, Nonlinear ? 48 : 127));
  if (N < 2) return 0;
  Workspace W;
  AllocVector(W.StdX, N);
  AllocVector(W.StdY, N);
  W.StdCount = N;
  for (int I = 1; I <= N; ++I) {
    W.StdX[I] = DecodeNumber(Data + 2 + 6 * (I - 1));
    W.StdY[I] = DecodeNumber(Data + 2 + 6 * (I - 1) + 3);
  }

  ClearArithmeticFlags();
  W.CurrentModel = V.Model;
  if (V.Model == 100) {
    FitSpline(W);
  } else if (V.Model == 101) {
    FitLogitLogLine(W);
  } else {
    FitCatalogueModel(V, Settings, W.StdX, W.StdY, N);
  }
  ClearArithmeticFlags();
  return 0;
}
