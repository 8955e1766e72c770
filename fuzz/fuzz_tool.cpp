// The batch tool's whole path without pictures: arbitrary bytes as a plate file (the encoding chosen by the
// first byte), its settings and its quality review's lines, every plate fitted (and reviewed when it holds QC or
// anchor wells or its lines ask), then the text, CSV and JSON outputs.
//
// Invariants: reading throws nothing but PlateReadError; a file that reads gives one outcome per plate, a
// fitted plate has its report, a failed one its reason; no IEEE flag is left raised; the CSV has one row per
// well; the JSON output parses back.
#include <algorithm>
#include <cfenv>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "numeric/fpguard.h"
#include "plate/sheetplate.h"
#include "require.h"
#include "tool/outputs.h"
#include "tool/run.h"

using namespace quorvel;

namespace {

// The nonlinear fits of many noisy standards take longer instrumented than an input may: a plate with more
// standards than this is not fitted here (the reader still reads it).
constexpr std::size_t MaxStandards = 48;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size == 0) return 0;
  const TextEncoding Encoding = Data[0] % 3 == 0 ? TextEncoding::Auto
                                : Data[0] % 3 == 1 ? TextEncoding::Utf8
                                                   : TextEncoding::Gb18030;
  const std::string_view Bytes(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  PlateFile File;
  ToolInput Input;
  try {
    File = ReadPlateText(Bytes, "fuzz.csv", Encoding);
    Input.Settings = ResolveSettings(File, SettingOverrides{});
    Input.Review = ResolveReview(File.Settings, ToolOptions{});
  } catch (const PlateReadError& E) {
    FUZZ_REQUIRE(!E.Text().empty());
    return 0;
  }
  std::size_t Wells = 0;
  for (const Plate& P : File.Plates) {
    std::size_t Standards = 0;
    for (const PlateWell& W : P.Wells) Standards += IsCurveStandard(W.Kind);
    if (Standards > MaxStandards) return 0;
    Wells += P.Wells.size();
  }
  const std::size_t PlateCount = File.Plates.size();
  Input.Source = PlateSourceOf(std::move(File));
  ToolOptions Options;
  Options.Jobs = 1;
  std::vector<ToolInput> Inputs;
  Inputs.push_back(std::move(Input));
  std::vector<PlateOutcome> Plates;
  FitInOrder(
      Inputs, Options, nullptr, nullptr, [](const PlateOutcome&) { return std::string(); },
      [&Plates](PlateOutcome& P, std::string&) { Plates.push_back(std::move(P)); });
  FUZZ_REQUIRE(Plates.size() == PlateCount);
  FUZZ_REQUIRE(!ArithmeticFaultRaised());
  for (const PlateOutcome& P : Plates) FUZZ_REQUIRE(P.Fitted ? !P.Report.empty() : !P.Reason.empty());

  const bool Reviewed = std::any_of(Plates.begin(), Plates.end(), [](const PlateOutcome& P) { return P.Quality != nullptr; });
  (void)OutputText(OutputFormat::Text, Options.Stats, Plates);
  const std::string Csv = OutputText(OutputFormat::Csv, Options.Stats, Plates, Reviewed);
  std::size_t Lines = 0;
  for (std::size_t I = 0; I + 1 < Csv.size(); ++I) Lines += Csv[I] == '\r' && Csv[I + 1] == '\n';
  // Quoted line breaks inside cells only add lines.
  FUZZ_REQUIRE(Lines >= Wells + 1);
  const nlohmann::json Parsed = nlohmann::json::parse(OutputText(OutputFormat::Json, Options.Stats, Plates, Reviewed));
  FUZZ_REQUIRE(Parsed["plates"].size() == Plates.size());
  return 0;
}
