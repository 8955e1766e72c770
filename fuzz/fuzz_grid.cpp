// Reader exports and layouts: arbitrary bytes through the grid finder, the layout reader and their
// combination, and the plates that come out through the plate writer and reader.
//
// Input: byte 0 picks what is read (mod 3: an export, a layout, an export and a layout combined; and, for the
// combination, byte 0 / 3 odd: with the reference block "r"). For the combination, bytes 1 and 2 give the
// export's length (little-endian), the export follows, the layout after it. Bytes starting "PK\3\4" are read
// as xlsx.
//
// Invariants: nothing but PlateReadError is thrown, its place never negative and its text its what(); blocks
// have a standard plate's shape and one reading per well, numbers finite, marks with their reasons, names
// unique and non-empty; a layout's wells are on its plate in well order, every standard and dose to predict
// with a dose, dilutions and assigned potencies above 0; combined plates hold wells in well order, every well that needs a response
// has one or is excluded, a well without a number keeps none; and where every well has what a plate file
// holds (a response, or none at a dose to predict), the plates written as a plate file read back as the same
// wells.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>

#include "plate/gridplates.h"
#include "require.h"
#include "samewell.h"

using namespace quorvel;

namespace {

void CheckError(const PlateReadError& E) {
  FUZZ_REQUIRE(E.Line >= 0 && E.Column >= 0 && !E.Message.empty());
  FUZZ_REQUIRE(E.Column == 0 || E.Line > 0);
  FUZZ_REQUIRE(E.Text() == E.what());
}

void CheckGrid(const GridFile& G) {
  std::set<std::string> Names;
  for (const ReadingBlock& B : G.Blocks) {
    PlateShape Shape;
    FUZZ_REQUIRE(PlateShapeOfWidth(B.Shape.Columns, Shape) && Shape == B.Shape);
    FUZZ_REQUIRE(B.Wells.size() == static_cast<std::size_t>(B.Shape.Wells()));
    FUZZ_REQUIRE(!B.Name.empty() && Names.insert(B.Name).second);
    for (const WellReading& R : B.Wells) {
      if (R.State == ReadingState::Number) FUZZ_REQUIRE(std::isfinite(R.Value) && !R.Text.empty());
      if (R.State == ReadingState::Mark) FUZZ_REQUIRE(!R.Reason.empty() && !R.Text.empty());
      if (R.State == ReadingState::Empty) FUZZ_REQUIRE(R.Text.empty());
      FUZZ_REQUIRE(R.Line > 0 && R.Column > 0);
    }
  }
}

void CheckLayout(const PlateLayout& L) {
  int Previous = -1;
  for (const LayoutWell& W : L.Wells) {
    const int Place = W.Row * 48 + W.Column;
    FUZZ_REQUIRE(Place > Previous);
    Previous = Place;
    FUZZ_REQUIRE(W.Row >= 0 && W.Column >= 0 && W.Row < 32 && W.Column < 48);
    if (L.Shape.Rows > 0) FUZZ_REQUIRE(W.Row < L.Shape.Rows && W.Column < L.Shape.Columns);
    if (W.Kind == WellKind::Standard || W.Kind == WellKind::Predict) FUZZ_REQUIRE(W.HasDose);
    FUZZ_REQUIRE(W.HasDose == !W.DoseText.empty());
    FUZZ_REQUIRE(std::isfinite(W.Dose) && std::isfinite(W.Dilution) && W.Dilution > 0);
    FUZZ_REQUIRE(W.HasAssigned == !W.AssignedText.empty());
    if (W.HasAssigned) FUZZ_REQUIRE(std::isfinite(W.Assigned) && W.Assigned > 0);
  }
}

void CheckPlates(const GridPlates& G) {
  std::set<std::string> Names;
  bool Writable = true;
  for (const Plate& P : G.File.Plates) {
    FUZZ_REQUIRE(Names.insert(P.Name).second);
    int Previous = -1;
    for (const PlateWell& W : P.Wells) {
      int Row, Column;
      FUZZ_REQUIRE(W.Plate == P.Name && ParseWellName(W.Well, Row, Column));
      FUZZ_REQUIRE(Row * 48 + Column > Previous);
      Previous = Row * 48 + Column;
      if (W.HasResponse) FUZZ_REQUIRE(std::isfinite(W.Response) && !W.ResponseText.empty());
      if (W.Kind != WellKind::Predict && !W.HasResponse) FUZZ_REQUIRE(W.Excluded);
      if (W.Kind == WellKind::Standard || W.Kind == WellKind::Predict) FUZZ_REQUIRE(W.HasDose);
      // A reader's mark kept as a well's response text has no place in a plate file yet.
      Writable = Writable && (W.HasResponse || (W.Kind == WellKind::Predict && W.ResponseText.empty()));
    }
  }
  if (!Writable) return;
  const std::string Written = WritePlateText({}, G.File.Plates);
  PlateFile Back;
  try {
    Back = ReadPlateText(Written, "fuzz/back.csv");
  } catch (const PlateReadError& E) {
    std::fprintf(stderr, "written plates not read back: %s\n", E.Text().c_str());
    FUZZ_REQUIRE(false);
  }
  std::size_t Index = 0;
  for (const Plate& P : G.File.Plates) {
    if (P.Wells.empty()) continue;  // a plate without wells writes no row
    FUZZ_REQUIRE(Index < Back.Plates.size() && Back.Plates[Index].Wells.size() == P.Wells.size());
    for (std::size_t I = 0; I < P.Wells.size(); ++I) FUZZ_REQUIRE(SameWell(Back.Plates[Index].Wells[I], P.Wells[I]));
    ++Index;
  }
  FUZZ_REQUIRE(Index == Back.Plates.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size == 0) return 0;
  const int Mode = Data[0] % 3;
  std::string_view Bytes(reinterpret_cast<const char*>(Data + 1), Size - 1);
  try {
    if (Mode == 0) {
      CheckGrid(ReadGrid(ReadCellTable(Bytes, "fuzz/export.csv", {})));
    } else if (Mode == 1) {
      CheckLayout(ReadLayout(ReadCellTable(Bytes, "fuzz/layout.csv", {})));
    } else {
      if (Bytes.size() < 2) return 0;
      const std::size_t Length = static_cast<unsigned char>(Bytes[0]) | static_cast<std::size_t>(static_cast<unsigned char>(Bytes[1])) << 8;
      Bytes.remove_prefix(2);
      const std::string_view Export = Bytes.substr(0, Length);
      const std::string_view Layout = Length < Bytes.size() ? Bytes.substr(Length) : std::string_view();
      const GridFile G = ReadGrid(ReadCellTable(Export, "fuzz/export.csv", {}));
      CheckGrid(G);
      const PlateLayout L = ReadLayout(ReadCellTable(Layout, "fuzz/layout.csv", {}));
      CheckLayout(L);
      CheckPlates(CombineGrid(G, L, Data[0] / 3 % 2 ? "r" : ""));
    }
  } catch (const PlateReadError& E) {
    CheckError(E);
  }
  return 0;
}
