// Plate files: arbitrary bytes through the reader in each encoding, and what it reads through the writer
// and back.
//
// Input: byte 0 picks the encoding (mod 3: auto, UTF-8, GB18030) and, divided by 3, the size of the pieces
// (1 to 13 bytes) the file is read in once more; the rest is the file.
//
// Invariants: the reader throws nothing but PlateReadError, whose position is never negative; a file it
// reads has distinct, non-empty plates whose wells name them, lines rising, every kind with the values it
// needs (finite numbers, their texts non-empty, a dilution above 0); writing that and reading it back
// gives the same settings (less the trailing commas a spreadsheet's padding would add) and the same wells.
// Read in small pieces, it gives the same plates, settings and lines, or the same error.
// A plate source (the batch tool's strict reading, each well checked against the 4PL) of the same bytes
// refuses what the reader refuses, and what it hands out plate by plate is what the reader reads.
#include <cmath>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "plate/plate.h"
#include "plate/platescan.h"
#include "plate/platesource.h"
#include "plate/settings.h"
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

void CheckError(const PlateReadError& E) {
  FUZZ_REQUIRE(E.Line >= 0 && E.Column >= 0 && !E.Message.empty());
  FUZZ_REQUIRE(E.Column == 0 || E.Line > 0);
}

// The same bytes in pieces of Piece bytes: the outcome of reading them whole (Whole: its error's text, or
// empty and the file).
void CheckPieces(std::string_view Bytes, TextEncoding Encoding, std::size_t Piece, const std::string& Error,
                 const PlateFile& Whole) {
  PlateFile F;
  try {
    TextInput In(ByteInput::OfBytes(Bytes, Piece), Encoding, {}, "fuzz/in.csv");
    F = CollectPlates(In);
  } catch (const PlateReadError& E) {
    FUZZ_REQUIRE(E.Text() == Error);
    return;
  }
  FUZZ_REQUIRE(Error.empty());
  FUZZ_REQUIRE(F.Settings == Whole.Settings && F.Plates.size() == Whole.Plates.size());
  for (std::size_t P = 0; P < F.Plates.size(); ++P) {
    FUZZ_REQUIRE(F.Plates[P].Wells.size() == Whole.Plates[P].Wells.size());
    for (std::size_t I = 0; I < F.Plates[P].Wells.size(); ++I)
      FUZZ_REQUIRE(SameWell(F.Plates[P].Wells[I], Whole.Plates[P].Wells[I]) &&
                   F.Plates[P].Wells[I].Line == Whole.Plates[P].Wells[I].Line);
  }
}

// The source of the same bytes: refusing what the reader refuses, handing out what it reads.
void CheckSource(std::string_view Bytes, TextEncoding Encoding, bool ReaderAccepts) {
  std::istringstream In{std::string(Bytes)};
  PlateReadOptions Options;
  Options.Encoding = Encoding;
  Options.CheckWell = ModelDoseCheck({});
  std::vector<Plate> Plates;
  try {
    const auto Source = OpenPlateSource("-", In, Options);
    for (Plate P; Source->Next(P);) Plates.push_back(std::move(P));
  } catch (const PlateReadError& E) {
    CheckError(E);
    return;
  }
  FUZZ_REQUIRE(ReaderAccepts);
  const PlateFile F = ReadPlateText(Bytes, "<stdin>", Encoding);
  FUZZ_REQUIRE(!Plates.empty() && Plates.size() == F.Plates.size());
  for (std::size_t P = 0; P < Plates.size(); ++P) {
    FUZZ_REQUIRE(Plates[P].Name == F.Plates[P].Name && Plates[P].Wells.size() == F.Plates[P].Wells.size());
    for (std::size_t I = 0; I < Plates[P].Wells.size(); ++I) {
      FUZZ_REQUIRE(SameWell(Plates[P].Wells[I], F.Plates[P].Wells[I]));
      FUZZ_REQUIRE(Plates[P].Wells[I].Line == F.Plates[P].Wells[I].Line);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size == 0) return 0;
  const TextEncoding Encodings[] = {TextEncoding::Auto, TextEncoding::Utf8, TextEncoding::Gb18030};
  const TextEncoding Encoding = Encodings[Data[0] % 3];
  const std::size_t Piece = 1 + Data[0] / 3 % 13;
  const std::string_view Bytes(reinterpret_cast<const char*>(Data + 1), Size - 1);
  PlateFile F;
  try {
    F = ReadPlateText(Bytes, "fuzz/in.csv", Encoding);
  } catch (const PlateReadError& E) {
    CheckError(E);
    CheckPieces(Bytes, Encoding, Piece, E.Text(), F);
    CheckSource(Bytes, Encoding, false);
    return 0;
  }
  CheckFile(F);
  CheckPieces(Bytes, Encoding, Piece, {}, F);
  CheckSource(Bytes, Encoding, true);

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
