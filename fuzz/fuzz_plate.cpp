// Plate files: arbitrary bytes through the reader in each encoding, and what it reads through the writer
// and back.
//
// Input: byte 0 picks the encoding (mod 3: auto, UTF-8, GB18030), the rest is the file.
//
// Invariants: the reader throws nothing but PlateReadError, whose position is never negative; a file it
// reads has distinct, non-empty plates whose wells name them, lines rising, every kind with the values it
// needs (finite numbers, their texts non-empty, a dilution above 0); writing that and reading it back
// gives the same settings (less the trailing commas a spreadsheet's padding would add) and the same wells.
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "plate/plate.h"
#include "require.h"
#include "samewell.h"

using namespace quorvel;

namespace {

std::string WithoutPadding(std::string Value) {
  while (!Value.empty() && (Value.back() == ',' || static_cast<unsigned char>(Value.back()) <= 32)) Value.pop_back();
  return Value;
}

void CheckFile(const PlateFile& F) {
  std::set<std::string> Names;
  for (const Plate& P : F.Plates) {
    FUZZ_REQUIRE(!P.Wells.empty());
    FUZZ_REQUIRE(Names.insert(P.Name).second);
    int Line = 0;
    for (const PlateWell& W : P.Wells) {
      FUZZ_REQUIRE(W.Plate == P.Name);
      FUZZ_REQUIRE(W.Line > Line);
      Line = W.Line;
      FUZZ_REQUIRE(W.HasDose == !W.DoseText.empty());
      FUZZ_REQUIRE(W.HasResponse == !W.ResponseText.empty());
      FUZZ_REQUIRE(std::isfinite(W.Dose) && std::isfinite(W.Response));
      FUZZ_REQUIRE(std::isfinite(W.Dilution) && W.Dilution > 0);
      if (W.Kind == WellKind::Standard || W.Kind == WellKind::Predict) FUZZ_REQUIRE(W.HasDose);
      if (W.Kind != WellKind::Predict) FUZZ_REQUIRE(W.HasResponse);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size == 0) return 0;
  const TextEncoding Encodings[] = {TextEncoding::Auto, TextEncoding::Utf8, TextEncoding::Gb18030};
  const TextEncoding Encoding = Encodings[Data[0] % 3];
  const std::string_view Bytes(reinterpret_cast<const char*>(Data + 1), Size - 1);
  PlateFile F;
  try {
    F = ReadPlateText(Bytes, "fuzz/in.csv", Encoding);
  } catch (const PlateReadError& E) {
    FUZZ_REQUIRE(E.Line >= 0 && E.Column >= 0 && !E.Message.empty());
    FUZZ_REQUIRE(E.Column == 0 || E.Line > 0);
    return 0;
  }
  CheckFile(F);

  const std::string Written = WritePlateText(F.Settings, F.Plates);
  PlateFile Back;
  try {
    Back = ReadPlateText(Written, "fuzz/in.csv");
  } catch (const PlateReadError& E) {
    std::fprintf(stderr, "written text not read back: %s\n", E.Text().c_str());
    FUZZ_REQUIRE(false);
  }
  FUZZ_REQUIRE(Back.Settings.size() == F.Settings.size());
  for (std::size_t I = 0; I < F.Settings.size(); ++I) {
    FUZZ_REQUIRE(Back.Settings[I].first == F.Settings[I].first);
    FUZZ_REQUIRE(Back.Settings[I].second == WithoutPadding(F.Settings[I].second));
  }
  FUZZ_REQUIRE(Back.Plates.size() == F.Plates.size());
  for (std::size_t P = 0; P < F.Plates.size(); ++P) {
    FUZZ_REQUIRE(Back.Plates[P].Name == F.Plates[P].Name);
    FUZZ_REQUIRE(Back.Plates[P].Wells.size() == F.Plates[P].Wells.size());
    for (std::size_t I = 0; I < F.Plates[P].Wells.size(); ++I)
      FUZZ_REQUIRE(SameWell(Back.Plates[P].Wells[I], F.Plates[P].Wells[I]));
  }
  return 0;
}
