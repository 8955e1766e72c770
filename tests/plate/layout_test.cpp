// Plate layouts in both forms. The sample's layout (made by tests/plate/exports/make_exports.py from
// samples/dnase.csv) must name exactly the sample's wells with their kinds, samples, doses and dilutions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plate/layout.h"
#include "support/readerror.h"
#include "support/sourcefile.h"

namespace quorvel {
namespace {

// Checks the layout reader from three sides. Export files are read from disk and compared well by
// well with the sample plate, or by shape and settings. Short texts go through the Layout helper,
// which parses them in memory as "layout.csv" with no file involved, and the resulting wells are
// checked field by field. Faulty texts take the same helper, but there the expected outcome is an
// error with its line, column and message.
PlateLayout Layout(const std::string& Text) { return ReadLayout(ReadCellTable(Text, "layout.csv", {})); }

class SampleLayouts : public ::testing::TestWithParam<const char*> {};

// Wells are compared by position, not looked up by name, so a layout must list them in the
// sample's order as well as with the same content.
TEST_P(SampleLayouts, NameTheSamplesWells) {
  const std::string Path = testing::SourceFile(std::string("tests/plate/exports/") + GetParam());
  ASSERT_FALSE(Path.empty());
  const PlateLayout L = ReadLayoutFile(Path);
  // Kept in a local for the whole test because Expected is a reference into it.
  const PlateFile Sample = ReadPlateFile(testing::SourceFile("samples/dnase.csv"));
  const std::vector<PlateWell>& Expected = Sample.Plates.at(0).Wells;
  // Fatal on a mismatch, since the loop indexes L.Wells up to Expected's size.
  ASSERT_EQ(L.Wells.size(), Expected.size());
  for (std::size_t I = 0; I < Expected.size(); ++I) {
    const LayoutWell& W = L.Wells[I];
    const PlateWell& E = Expected[I];
    EXPECT_EQ(WellNameAt(W.Row, W.Column), E.Well);
    EXPECT_EQ(W.Kind, E.Kind) << E.Well;
    EXPECT_EQ(W.Sample, E.Sample) << E.Well;
    EXPECT_EQ(W.HasDose, E.HasDose) << E.Well;
    // Exact equality without a tolerance: both files must give the same double. The next check is
    // stricter still, as the dose must also be spelled alike, so 1.50 would not match 1.5.
    EXPECT_EQ(W.Dose, E.Dose) << E.Well;
    EXPECT_EQ(W.DoseText, E.DoseText) << E.Well;
    EXPECT_EQ(W.Dilution, E.Dilution) << E.Well;
    EXPECT_FALSE(W.Excluded) << E.Well;  // the xlsx layout's exclude block holds FALSE
  }
}

// The three forms share one test body and ReadLayoutFile gets nothing but the path, so telling the
// forms apart is left to the reader.
INSTANTIATE_TEST_SUITE_P(Forms, SampleLayouts,
                         ::testing::Values("dnase-layout.csv", "dnase-layout-long.csv", "dnase-layout.xlsx"));

TEST(Layouts, BlocksHaveTheirShapeTheLongFormNone) {
  // The parentheses around PlateShape{8, 12} are needed: the preprocessor would otherwise split
  // the macro's arguments at the comma inside the braces.
  EXPECT_EQ(ReadLayoutFile(testing::SourceFile("tests/plate/exports/dnase-layout.csv")).Shape, (PlateShape{8, 12}));
  EXPECT_EQ(ReadLayoutFile(testing::SourceFile("tests/plate/exports/dnase-layout-384.csv")).Shape, (PlateShape{16, 24}));
  const PlateLayout Long = ReadLayoutFile(testing::SourceFile("tests/plate/exports/dnase-layout-long.csv"));
  // A long list gives a well per row and no grid, so its shape stays 0 by 0 although it names the
  // same plate's wells.
  EXPECT_EQ(Long.Shape, (PlateShape{0, 0}));
  EXPECT_EQ(Long.Settings, (std::vector<std::pair<std::string, std::string>>{{"model", "4pl"}}));
}

TEST(Layouts, ValuesKindsAndSettings) {
  // Four blocks of 2 rows by 3 columns describe one set of wells, joined by position. B2, for
  // instance, takes its dose 2 from the first block and its kind from the second. Row labels may
  // be lower case, and headings may be Chinese.
  const PlateLayout L = Layout(
      "# reference: 630 nm\n"
      "剂量,1,2,3\n"
      "A,1.50,,\n"
      "B,,2,\n"
      "\n"
      "\n"
      "类型,1,2,3\n"
      "a,,样品,空白\n"
      "b,Blank,predict,\n"
      "\n"
      "样品名,1,2,3\n"
      "A,,\" x \",\n"
      "B,,,\n"
      "\n"
      "排除,1,2,3\n"
      "A,,,\n"
      "B,,,yes\n");
  EXPECT_EQ(L.Settings, (std::vector<std::pair<std::string, std::string>>{{"reference", "630 nm"}}));
  // Each of the six wells has something in at least one block. They come row by row, so index 3 is
  // B1 and index 5 is B3.
  ASSERT_EQ(L.Wells.size(), 6u);
  // A1: a dose without a kind is a standard; A2: an unknown with a quoted name; B3: excluded, nothing else.
  EXPECT_EQ(L.Wells[0].Kind, WellKind::Standard);
  EXPECT_EQ(L.Wells[0].DoseText, "1.50");
  EXPECT_EQ(L.Wells[0].Line, 3);
  EXPECT_EQ(L.Wells[0].CellColumn, 3);
  EXPECT_EQ(L.Wells[1].Kind, WellKind::Unknown);
  // The spaces inside the quotes belong to the name and are not trimmed.
  EXPECT_EQ(L.Wells[1].Sample, " x ");
  EXPECT_EQ(L.Wells[2].Kind, WellKind::Blank);
  EXPECT_EQ(L.Wells[3].Kind, WellKind::Blank);
  EXPECT_EQ(L.Wells[4].Kind, WellKind::Predict);
  EXPECT_EQ(L.Wells[4].Dose, 2.0);
  // Row and Column count from 0, so B3 is row 1, column 2.
  EXPECT_EQ(L.Wells[5].Row, 1);
  EXPECT_EQ(L.Wells[5].Column, 2);
  // With neither kind nor dose the well falls back to Unknown; a dose alone would have made it a
  // standard, as in A1.
  EXPECT_EQ(L.Wells[5].Kind, WellKind::Unknown);
  EXPECT_TRUE(L.Wells[5].Excluded);
}

struct ExcludeCase {
  const char* Cell;
  bool Excluded;
};
class ExcludeCells : public ::testing::TestWithParam<ExcludeCase> {};

TEST_P(ExcludeCells, SayYesUnlessTheySayNo) {
  // The cell is pasted into the row unquoted, so a case holding a comma, quote or line break would
  // change the table itself.
  const PlateLayout L = Layout(std::string("well,exclude\nA1,") + GetParam().Cell + "\n");
  // In the long form, naming the well is enough to list it, even when its exclude cell is empty; a
  // block's empty cells list nothing.
  ASSERT_EQ(L.Wells.size(), 1u);
  EXPECT_EQ(L.Wells[0].Excluded, GetParam().Excluded) << GetParam().Cell;
}

INSTANTIATE_TEST_SUITE_P(Cells, ExcludeCells,
                         ::testing::Values(ExcludeCase{"x", true}, ExcludeCase{"TRUE", true}, ExcludeCase{"1", true},
                                           ExcludeCase{"yes", true}, ExcludeCase{"是", true},
                                           ExcludeCase{"", false}, ExcludeCase{"FALSE", false},
                                           ExcludeCase{"no", false}, ExcludeCase{"0", false},
                                           ExcludeCase{"否", false}));

class LayoutErrors : public ::testing::TestWithParam<testing::ReadErrorCase> {};

// Shared by the three messages about a block's heading; its wording and order must follow the
// reader's own list.
const std::string Variables = "(kind, sample, dose, dilution, exclude, assigned, block, row or column)";

TEST_P(LayoutErrors, StopAtTheExactPlace) {
  // Only the error matters, so the lambda drops the layout. The last argument must stay the name
  // that Layout gives the table.
  testing::ExpectReadError([](const std::string& Text) { Layout(Text); }, GetParam(), "layout.csv");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutErrors,
    ::testing::Values(
        testing::ReadErrorCase{"doze,1,2,3\nA,1,2,3\nB,,,\n", 1, 1, "'doze' is no layout variable " + Variables},
        testing::ReadErrorCase{"response,1,2,3\nA,1,2,3\nB,,,\n", 1, 1, "'response' is no layout variable " + Variables},
        testing::ReadErrorCase{",1,2,3\nA,std,,\nB,,,\n", 1, 1,
                               "a layout block without its variable's name " + Variables + " in its top-left cell"},
        // A potency assay's assigned potency is a number above 0, in either form.
        testing::ReadErrorCase{"assigned,1,2,3\nA,500,0,\nB,,,\n", 2, 7, "assigned potency not above 0: '0'"},
        testing::ReadErrorCase{"well,kind,标示效价\nA1,test,5OO\n", 2, 9, "not a number: '5OO'"},
        testing::ReadErrorCase{"kind,1,2,3\nA,,,\nB,,,\n\n类型,1,2,3\nA,,,\nB,,,\n", 5, 1, "a second 'kind' block"},
        testing::ReadErrorCase{"kind,1,2,3\nA,,,\nB,,,\n\ndose,1,2,3,4\nA,,,,\nB,,,,\nC,,,,\n", 5, 1,
                  "a 12-well block in a 6-well layout"},
        testing::ReadErrorCase{"My assay\nkind,1,2,3\nA,,,\nB,,,\n", 1, 1, "text outside the layout's blocks: 'My assay'"},
        testing::ReadErrorCase{"kind,1,2,3\nA,,,\nB,,,\n\n , notes\n", 5, 3, "text outside the layout's blocks: 'notes'"},
        testing::ReadErrorCase{"kind,1,2,3\nA,unk,foo,\nB,,,\n", 2, 7, "unknown kind 'foo'"},
        testing::ReadErrorCase{"kind,1,2,3\nA,std,,\nB,,,\n", 2, 3, "standard A1 without a dose"},
        testing::ReadErrorCase{"kind,1,2,3\nA,,,\nB,,预测,\n", 3, 4, "predict B2 without a dose"},
        testing::ReadErrorCase{"dose,1,2,3\nA,1,x2,\nB,,,\n", 2, 5, "not a number: 'x2'"},
        testing::ReadErrorCase{"dilution,1,2,3\nA,0,,\nB,,,\n", 2, 3, "dilution not above 0: '0'"},
        testing::ReadErrorCase{"kind,1,2,3\nA,,,\nC,,,\n", 3, 1, "row 'C' where row B was expected"},
        testing::ReadErrorCase{"well,kind,response\n", 1, 11,
                  "a layout has no 'response' column: the responses come from the reader's file, one layout serves "
                  "every plate"},
        testing::ReadErrorCase{"plate,well\n", 1, 1,
                  "a layout has no 'plate' column: the responses come from the reader's file, one layout serves "
                  "every plate"},
        testing::ReadErrorCase{"kind,dose\nstd,1\n", 1, 1, "no 'well' column"},
        testing::ReadErrorCase{"well,colour\n", 1, 6, "unknown column 'colour'"},
        testing::ReadErrorCase{"well,,dose\n", 1, 6, "empty column name"},
        testing::ReadErrorCase{"well,dose,浓度\n", 1, 11, "duplicate column 'dose'"},
        testing::ReadErrorCase{"well,kind\nA1,std\n", 2, 4, "standard A1 without a dose"},
        testing::ReadErrorCase{"well,sample\nA1,x\nB2,y\na01,z\n", 4, 1, "well A1 named twice (first at line 2)"},
        testing::ReadErrorCase{"well,sample\nQ99,x\n", 2, 1, "not a well's name: 'Q99'"},
        testing::ReadErrorCase{"well,sample\n,x\n", 2, 1, "a layout row without its well"},
        testing::ReadErrorCase{"well,sample\nA1,x,y\n", 2, 6, "more cells than columns"},
        testing::ReadErrorCase{"kind,1,2,3\nA,,,\nB,,,\n", 0, 0, "the layout names no well"},
        testing::ReadErrorCase{"# model: 4pl\nwell,kind\n", 0, 0, "the layout names no well"},
        testing::ReadErrorCase{"hello\nworld\n", 0, 0,
                  "no layout: neither blocks of the plate's shape (a variable's name, then the column numbers 1, 2, "
                  "3, ...; below, the rows A, B, C, ...) nor a header with a 'well' column"}));

}  // namespace
}  // namespace quorvel
