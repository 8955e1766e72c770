// A reader's export and its layout as plates: the export-shaped fixtures made from samples/dnase.csv by
// tests/plate/exports/make_exports.py must read as the same plates as the long plate files they stand for
// (the sample itself, or the expected files that script writes with Python's decimal arithmetic).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plate/gridplates.h"
#include "support/sameplates.h"
#include "support/sourcefile.h"

namespace quorvel {
namespace {

using testing::ExpectSamePlates;

std::string Fixture(const std::string& Name) { return testing::SourceFile("tests/plate/exports/" + Name); }

// Parses text in place of a file. Name still matters: it opens the error messages, as in
// in.csv:2:5, and without its extension it names a plate whose block has no label.
GridFile Grid(const std::string& Text, const std::string& Name = "in.csv") {
  return ReadGrid(ReadCellTable(Text, Name, {}));
}
// The fixed name layout.csv lets the expected messages tell an error placed in the layout from one
// placed in the export.
PlateLayout Layout(const std::string& Text) { return ReadLayout(ReadCellTable(Text, "layout.csv", {})); }

std::vector<Plate> SamplePlates(const std::string& Name = {}) {
  std::vector<Plate> Plates = ReadPlateFile(testing::SourceFile("samples/dnase.csv")).Plates;
  if (!Name.empty())
    for (Plate& P : Plates) {
      P.Name = Name;
      for (PlateWell& W : P.Wells) W.Plate = Name;
    }
  return Plates;
}

// Both are file names in the fixture folder. The pairs mix formats on purpose, so the format of
// the layout need not follow that of the export.
struct ExportCase {
  const char* Export;
  const char* Layout;
};
class SampleExports : public ::testing::TestWithParam<ExportCase> {};

TEST_P(SampleExports, ReadAsTheSample) {
  const ExportCase& C = GetParam();
  // Stops here when the fixture has no path, before the reader is called with an empty one.
  ASSERT_FALSE(Fixture(C.Export).empty());
  const GridPlates G = ReadExportFile(Fixture(C.Export), {Fixture(C.Layout), "", "", TextEncoding::Auto});
  // Depends on the export alone: the readings come from it, so a .csv export with an .xlsx layout
  // is still compared with false.
  const bool Xlsx = std::string(C.Export).ends_with(".xlsx");
  ExpectSamePlates(G.File.Plates, SamplePlates(), Xlsx);
  EXPECT_EQ(G.File.Path, Fixture(C.Export));
  // The readings of the wells the layout leaves empty are listed, not lost.
  ASSERT_EQ(G.Notes.size(), 1u);
  // The count checks by hand: 4 in row A, 4 in B, 10 in C, 4 in D and 12 in each of E to H make
  // 70, which leaves 26 of the 96 wells to the layout.
  EXPECT_EQ(G.Notes[0], Fixture(C.Export) +
                            ": DNase-2: 70 readings the layout does not name, left out: A9-A12, B9-B12, C3-C12, "
                            "D9-D12, E1-E12, F1-F12, G1-G12, H1-H12");
}

INSTANTIATE_TEST_SUITE_P(
    Files, SampleExports,
    ::testing::Values(ExportCase{"dnase-96.csv", "dnase-layout.csv"}, ExportCase{"dnase-96.tsv", "dnase-layout.csv"},
                      ExportCase{"dnase-96-semicolon.csv", "dnase-layout.csv"},
                      ExportCase{"dnase-96-utf16le.txt", "dnase-layout.csv"},
                      ExportCase{"dnase-96-utf16be.txt", "dnase-layout-long.csv"},
                      ExportCase{"dnase-96.xlsx", "dnase-layout.csv"},
                      ExportCase{"dnase-96.xlsx", "dnase-layout.xlsx"},
                      ExportCase{"dnase-96.csv", "dnase-layout-long.csv"},
                      ExportCase{"dnase-96.csv", "dnase-layout.xlsx"}));

TEST(Exports, A384WellPlateWithEitherLayout) {
  // The long layout also serves the 96-well exports above: it names wells one by one and is not
  // tied to a plate size, unlike a layout drawn as a grid.
  for (const char* L : {"dnase-layout-384.csv", "dnase-layout-long.csv"}) {
    const GridPlates G = ReadExportFile(Fixture("dnase-384.csv"), {Fixture(L), "", "", TextEncoding::Auto});
    ExpectSamePlates(G.File.Plates, SamplePlates(), false);
    EXPECT_TRUE(G.Notes.empty()) << L;  // the other wells were read empty
  }
}

TEST(Exports, SeveralPlatesInOneFile) {
  const GridPlates G = ReadExportFile(Fixture("dnase-plates.csv"), {Fixture("dnase-layout.csv"), "", "", TextEncoding::Auto});
  ExpectSamePlates(G.File.Plates, ReadPlateFile(Fixture("dnase-plates-expected.csv")).Plates, false);
  EXPECT_EQ(G.Notes.size(), 2u);
}

TEST(Exports, TwoWavelengthsTheReferenceSubtractedWellByWell) {
  const std::vector<Plate> Expected = ReadPlateFile(Fixture("dnase-2wave-expected.csv")).Plates;
  // The second spelling must find the same block: case, outer spaces and repeated inner spaces do
  // not count when a label is matched.
  for (const char* Reference : {"630 nm", " 630  NM "}) {
    const GridPlates G = ReadExportFile(Fixture("dnase-2wave.csv"), {Fixture("dnase-layout.csv"), "", Reference, TextEncoding::Auto});
    ExpectSamePlates(G.File.Plates, Expected, false);
  }
  // Without a reference both wavelengths are plates of their own.
  const GridPlates Both = ReadExportFile(Fixture("dnase-2wave.csv"), {Fixture("dnase-layout.csv"), "", "", TextEncoding::Auto});
  // An assertion, not an expectation, because the next lines index both plates.
  ASSERT_EQ(Both.File.Plates.size(), 2u);
  EXPECT_EQ(Both.File.Plates[0].Name, "DNase-2 450 nm");
  EXPECT_EQ(Both.File.Plates[1].Name, "630 nm");
  // The layout's setting names the reference too, the export's wins over it.
  std::ifstream In(Fixture("dnase-layout.csv"), std::ios::binary);
  // The parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string LayoutText((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  const GridFile TwoWaves = ReadGrid(ReadCellTable(testing::SourceBytes("tests/plate/exports/dnase-2wave.csv"), "w.csv", {}));
  // No reference is passed as an argument, so it can only come from the setting line put in front
  // of the layout's text.
  ExpectSamePlates(CombineGrid(TwoWaves, Layout("# reference: 630 nm\n" + LayoutText)).File.Plates, Expected, false);
  GridFile Overridden = TwoWaves;
  // Names the other wavelength as the reference, so the outcome shows which setting won: the 450
  // nm block is subtracted and 630 nm is the plate that remains. With the layout's setting the
  // first plate would be the 450 nm one.
  Overridden.Settings.emplace_back("reference", "DNase-2 450 nm");
  EXPECT_EQ(CombineGrid(Overridden, Layout("# reference: 630 nm\n" + LayoutText)).File.Plates.at(0).Name, "630 nm");
}

// A potency assay's export (make_exports.py from samples/potency-blocks.csv), with its layout in either form,
// reads as the long plate file of the same wells: the assigned potencies, the blocks, the rows and columns
// (the blocks layout names them in Chinese); the layout's design line is the plate's setting.
TEST(Exports, APotencyAssaysLayoutCarriesItsPotenciesAndDesign) {
  const std::vector<Plate> Expected = ReadPlateFile(Fixture("potency-blocks-expected.csv")).Plates;
  // Fixes the size of the expected plate first, so that two results that both lost wells cannot
  // pass as equal.
  ASSERT_EQ(Expected.at(0).Wells.size(), 24u);
  for (const char* L : {"potency-blocks-layout.csv", "potency-blocks-layout-long.csv"}) {
    SCOPED_TRACE(L);
    const GridPlates G =
        ReadExportFile(Fixture("potency-blocks-export.csv"), {Fixture(L), "", "", TextEncoding::Auto});
    ExpectSamePlates(G.File.Plates, Expected, false);
    EXPECT_EQ(G.File.Settings, (SettingLines{{"design", "blocks"}}));
  }
}

TEST(Exports, SaturationMarksAreExcludedWellsWithTheirTexts) {
  const GridPlates G = ReadExportFile(Fixture("dnase-marks.csv"), {Fixture("dnase-layout.csv"), "", "", TextEncoding::Auto});
  std::vector<Plate> Expected = SamplePlates();
  // Turns the sample into the expected result: the two marked wells stay in the plate but lose
  // their number, keep the mark as their text and are excluded. The remaining wells must not
  // change.
  for (PlateWell& W : Expected[0].Wells) {
    if (W.Well != "B7" && W.Well != "D8") continue;
    W.HasResponse = false;
    W.Response = 0;
    W.ResponseText = W.Well == "B7" ? "OVRFLW" : "*";
    W.Excluded = true;
  }
  ExpectSamePlates(G.File.Plates, Expected, false);
  const std::string Where = Fixture("dnase-marks.csv") + ": DNase-2: ";
  // The order is part of the check: the notes on single wells come first, in well order, then the
  // list of readings left out.
  EXPECT_EQ(G.Notes, (std::vector<std::string>{
                         Where + "B7: no reading ('OVRFLW', above the reader's range): excluded",
                         Where + "D8: no reading ('*', above the reader's range): excluded",
                         Where + "70 readings the layout does not name, left out: A9-A12, B9-B12, C3-C12, D9-D12, "
                                 "E1-E12, F1-F12, G1-G12, H1-H12"}));
}

// Two rows by three columns with nothing read at A2. In the line 'A,1,,3' that empty cell starts
// at column 5, and the line is the second, hence the place 2:5 in the messages expected below.
const std::string SixWells = ",1,2,3\nA,1,,3\nB,4,5,6\n";

TEST(Combining, WellsThatNeedNoReading) {
  // A dose to predict and an excluded well may stand where nothing was read.
  const GridPlates G = CombineGrid(Grid(SixWells), Layout("well,kind,dose,exclude\nA1,std,1,\nA2,predict,2,\nB1,std,3,\n"));
  ASSERT_EQ(G.File.Plates.size(), 1u);
  const std::vector<PlateWell>& W = G.File.Plates[0].Wells;
  ASSERT_EQ(W.size(), 3u);
  EXPECT_EQ(W[1].Kind, WellKind::Predict);
  EXPECT_FALSE(W[1].HasResponse);
  EXPECT_EQ(W[1].Line, 2);
  EXPECT_EQ(W[2].Response, 4.0);
  EXPECT_EQ(W[2].Line, 3);
  // The block has no label, so the plate takes its name from in.csv.
  EXPECT_EQ(G.File.Plates[0].Name, "in");
  const GridPlates Excluded = CombineGrid(Grid(SixWells), Layout("well,kind,exclude\nA2,blank,x\n"));
  EXPECT_TRUE(Excluded.File.Plates.at(0).Wells.at(0).Excluded);
  EXPECT_FALSE(Excluded.File.Plates[0].Wells[0].HasResponse);
}

// The blocks are a, r, b, r, and the layout names B3 alone. The first r is subtracted from a, 1 -
// 0.25 = 0.75, and the second from b, 2 - 0.5 = 1.5. Had the first r served both, b would give
// 1.75.
TEST(Combining, OneReferencePerBlockPairsInOrder) {
  const GridPlates G = CombineGrid(
      Grid("a\n,1,2,3\nA,1,1,1\nB,1,1,1\nr\n,1,2,3\nA,0.25,0.25,0.25\nB,0.25,0.25,0.25\n"
           "b\n,1,2,3\nA,2,2,2\nB,2,2,2\nr\n,1,2,3\nA,0.5,0.5,0.5\nB,0.5,0.5,0.5\n"),
      Layout("well,kind\nB3,unk\n"), "r");
  ASSERT_EQ(G.File.Plates.size(), 2u);
  EXPECT_EQ(G.File.Plates[0].Wells.at(0).ResponseText, "0.75");
  EXPECT_EQ(G.File.Plates[1].Name, "b");
  EXPECT_EQ(G.File.Plates[1].Wells.at(0).ResponseText, "1.5");
}

TEST(Combining, AReferenceWithoutANumberLeavesTheWellWithout) {
  const GridPlates G = CombineGrid(Grid("a\n,1,2,3\nA,1,1,1\nB,1,1,1\nr\n,1,2,3\nA,OVRFLW,0,0\nB,0,0,0\n"),
                                   Layout("well,kind,dose\nA1,std,1\n"), "r");
  const PlateWell& W = G.File.Plates.at(0).Wells.at(0);
  // The well itself reads 1, but without a number to subtract it has no response: it takes over
  // the reference's mark as its text and is excluded. The note names the reference block, so that
  // the mark is not looked for in block a.
  EXPECT_FALSE(W.HasResponse);
  EXPECT_EQ(W.ResponseText, "OVRFLW");
  EXPECT_TRUE(W.Excluded);
  ASSERT_EQ(G.Notes.size(), 2u);
  EXPECT_EQ(G.Notes[0], "in.csv: a: A1: no reading ('OVRFLW', in the reference block 'r': above the reader's range): excluded");
}

// The first three are the inputs, with Reference passed on as the label to subtract; Text is the
// whole message, place included.
struct CombineError {
  std::string Grid, Layout, Reference, Text;
};
class CombineErrors : public ::testing::TestWithParam<CombineError> {};

// Only PlateReadError is expected. Input that is accepted reaches FAIL, since without it a missing
// exception would pass unnoticed.
TEST_P(CombineErrors, SayWhereAndWhat) {
  const CombineError& C = GetParam();
  try {
    CombineGrid(Grid(C.Grid), Layout(C.Layout), C.Reference);
    FAIL() << "accepted: " << C.Grid;
  } catch (const PlateReadError& E) {
    EXPECT_EQ(E.Text(), C.Text);
  }
}

const std::string TwoBlocks = "a\n,1,2,3\nA,1,1,1\nB,1,1,1\nr\n,1,2,3\nA,0,,0\nB,0,0,0\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, CombineErrors,
    ::testing::Values(
        CombineError{SixWells, "well,kind,dose\nA2,std,1\n", "", "in.csv:2:5: no reading for the layout's standard A2 ('in')"},
        CombineError{SixWells, "well,sample\nA2,S1\n", "", "in.csv:2:5: no reading for the layout's unknown A2 ('in')"},
        CombineError{SixWells, "well,kind,dose\nA1,std,1\nA4,std,2\n", "",
                     "layout.csv:3:1: well A4 is not on the 6-well plate 'in' of in.csv"},
        CombineError{"Plate 1\n" + SixWells, "kind,1,2,3,4\nA,unk,,,\nB,,,,\nC,,,,\n", "",
                     "in.csv:2:1: 'Plate 1' is a 6-well plate, the layout layout.csv is for 12 wells"},
        CombineError{TwoBlocks, "well,kind,dose\nA2,std,1\n", "r",
                     "in.csv:7:5: no reading for the layout's standard A2 ('a', in the reference block 'r': no reading)"},
        CombineError{TwoBlocks, "well\nA1\n", "405 nm", "in.csv: no block labelled '405 nm' to subtract (the blocks: 'a', 'r')"},
        CombineError{"r\n" + SixWells, "well\nA1\n", "r", "in.csv: every block is labelled 'r': none to subtract the reference from"},
        CombineError{TwoBlocks + "b\n" + SixWells + "r\n" + SixWells + "c\n" + SixWells, "well\nA1\n", "r",
                     "in.csv: 2 reference blocks 'r' for 3 other blocks: one reference serves every block, or each "
                     "block has its own, in order"},
        CombineError{"a\n" + SixWells + "r\n,1,2,3,4\nA,0,0,0,0\nB,0,0,0,0\nC,0,0,0,0\n", "well\nA1\n", "r",
                     "in.csv:6:1: the reference block is a 12-well plate, 'a' a 6-well one"}));

// The layout lists B3, A2, B1 and the plate holds A2, B1, B3: by row, then by column. Each reading
// must move with its well, which the joined texts show.
TEST(Combining, TheOrderIsTheWellOrderWhateverTheLayoutsOrder) {
  const GridPlates G = CombineGrid(Grid(",1,2,3\nA,1,2,3\nB,4,5,6\n"), Layout("well,sample\nB3,z\nA2,y\nB1,x\n"));
  std::vector<std::string> Wells;
  for (const PlateWell& W : G.File.Plates.at(0).Wells) Wells.push_back(W.Well + "=" + W.ResponseText);
  EXPECT_EQ(Wells, (std::vector<std::string>{"A2=2", "B1=4", "B3=6"}));
}

struct DifferenceCase {
  const char *A, *B, *Difference;
};
class Differences : public ::testing::TestWithParam<DifferenceCase> {};

// The comparison is between texts, so the number of decimals counts: 0.345 - 0.045 must be 0.300,
// with the three decimals of the operands, and 1.5 - 0.25 must be 1.25, with those of the longer
// one. Subtracting doubles and printing the result would not keep them.
TEST_P(Differences, AreExactInDecimal) {
  EXPECT_EQ(DecimalDifference(GetParam().A, GetParam().B), GetParam().Difference) << GetParam().A << " - " << GetParam().B;
}

// Expected values by hand; the 20-digit one from Python: int(float(12345678901234567890) - 1), the double's
// exact value (its shortest text in plain digits); the last one overflows a double.
INSTANTIATE_TEST_SUITE_P(
    Texts, Differences,
    ::testing::Values(DifferenceCase{"0.345", "0.045", "0.300"}, DifferenceCase{"1.5", "0.25", "1.25"},
                      DifferenceCase{"0.045", "0.345", "-0.300"}, DifferenceCase{"0.1", "0.1", "0.0"},
                      DifferenceCase{"1e-3", "0.0005", "0.0005"}, DifferenceCase{"2E2", "1.5", "198.5"},
                      DifferenceCase{" +.5 ", "-0.25", "0.75"}, DifferenceCase{"0", "0", "0"},
                      DifferenceCase{"12345678901234567890", "1", "12345678901234567168"},
                      DifferenceCase{"x", "1", ""}, DifferenceCase{"1e308", "-1e308", ""}));

// Gives each test a folder of its own with one layout in a subfolder, and writes exports beside
// it, so that paths in a layout setting are resolved against real files.
class ExportFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name keeps the folders of different tests apart.
    Dir = std::filesystem::path(::testing::TempDir()) /
          ("quorvel-grid-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was killed never reached TearDown; what it left must not be found by this one.
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir / "sub");
    Write("sub/lay.csv", "well,kind,dose\nA1,std,1\nB1,std,2\n");
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }
  // The stream is a temporary, closed at the end of the statement, so the text is in the file
  // before anything reads it. Binary mode keeps the line ends as written.
  void Write(const std::string& Name, const std::string& Text) { std::ofstream(Dir / Name, std::ios::binary) << Text; }
  // Reads with default options, so the layout can only come from the export's own setting. Returns
  // the bare message without its place, or 'accepted' when nothing was thrown, which no expected
  // text matches.
  std::string ErrorOf(const std::string& Export) {
    Write("run.csv", Export);
    try {
      ReadExportFile((Dir / "run.csv").string(), {});
    } catch (const PlateReadError& E) {
      return E.Message;
    }
    return "accepted";
  }
  std::filesystem::path Dir;
};

TEST_F(ExportFolder, TheLayoutSettingNamesAFileBesideTheExport) {
  Write("run.csv", "# layout: sub/lay.csv\n" + SixWells);
  const GridPlates G = ReadExportFile((Dir / "run.csv").string(), {});
  // The two wells are those of sub/lay.csv: the setting is resolved from the export's folder, not
  // from the working directory.
  ASSERT_EQ(G.File.Plates.at(0).Wells.size(), 2u);
  EXPECT_EQ(G.File.Plates[0].Name, "run");
  EXPECT_EQ(G.File.Settings, (std::vector<std::pair<std::string, std::string>>{{"layout", "sub/lay.csv"}}));
  // A layout given by the caller wins.
  Write("other.csv", "well,kind,dose\nA3,std,1\n");
  // The export still carries its layout line here. Only other.csv names A3, so that well proves
  // which layout was used.
  const GridPlates H = ReadExportFile((Dir / "run.csv").string(), {(Dir / "other.csv").string(), "", "", TextEncoding::Auto});
  EXPECT_EQ(H.File.Plates.at(0).Wells.at(0).Well, "A3");
}

TEST_F(ExportFolder, TheLayoutSettingCannotLeaveTheExportsFolder) {
  // Puts a real layout directly in the export's folder, so the absolute path below names an
  // existing file inside it and is refused for its form alone.
  Write("lay.csv", "well\nA1\n");
  const std::string Rule = " must be a file in the export's folder or below it (a relative path without '..')";
  EXPECT_EQ(ErrorOf("# layout: ../lay.csv\n" + SixWells), "# layout: '../lay.csv'" + Rule);
  // Starts inside the folder and then climbs out of it, so a check of the first part of the path
  // would not be enough.
  EXPECT_EQ(ErrorOf("# layout: sub/../../lay.csv\n" + SixWells), "# layout: 'sub/../../lay.csv'" + Rule);
  EXPECT_EQ(ErrorOf("# layout: " + (Dir / "lay.csv").string() + "\n" + SixWells),
            "# layout: " + QuotedCell((Dir / "lay.csv").string()) + Rule);
  EXPECT_EQ(ErrorOf(SixWells), "no layout: give the layout file, or name it in a line '# layout: FILE' above the readings");
  // The path itself keeps the rule, so this error comes from what it names: the folder made in
  // SetUp.
  EXPECT_EQ(ErrorOf("# layout: sub\n" + SixWells), "is a folder");
}

}  // namespace
}  // namespace quorvel
