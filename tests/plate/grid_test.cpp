// Reader exports: texts as tables of cells, the well blocks found in them, their readings, and worksheets.
// Expected places are counted by hand in the inputs (line, then character column, from 1).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assay/numtext.h"
#include "plate/grid.h"
#include "plate/decode.h"
#include "plate/xlsxtable.h"
#include "support/readerror.h"
#include "support/sourcefile.h"

namespace quorvel {
namespace {

using testing::ReadErrorCase;
using testing::SourceBytes;

// Reads text with default options, so the delimiter is worked out from the text. Name ends up in
// error messages and in the names of blocks that have no label.
CellTable Table(const std::string& Text, const std::string& Name = "in.csv") {
  return ReadCellTable(Text, Name, TableOptions{});
}

// A block of Rows x Columns readings, each "r.c" (1-based), under an empty corner.
std::string Block(int Rows, int Columns, char Delimiter = ',') {
  std::string Text;
  // The header starts with a delimiter, which leaves the corner cell empty. Each reading spells
  // its own place, such as 8.12 for H12, so a swapped or shifted cell is noticed.
  for (int C = 1; C <= Columns; ++C) Text += Delimiter + std::to_string(C);
  Text += "\n";
  for (int R = 0; R < Rows; ++R) {
    Text += RowLetters(R);
    for (int C = 1; C <= Columns; ++C) Text += Delimiter + std::to_string(R + 1) + "." + std::to_string(C);
    Text += "\n";
  }
  return Text;
}

TEST(TextTable, CellsKeepTheirTextsAndPlaces) {
  const CellTable T = ScanTextTable("a, \"b,\"\"c\"\"\"\r\n\n\"multi\nline\",é,z\n", ',', "in.csv");
  ASSERT_EQ(T.Rows.size(), 2u);
  const TableRow& First = T.Rows[0];
  EXPECT_EQ(First.Index, 1);
  ASSERT_EQ(First.Cells.size(), 2u);
  EXPECT_EQ(First.Cells[1].Text, "b,\"c\"");
  EXPECT_TRUE(First.Cells[1].Quoted);
  EXPECT_EQ(First.Cells[1].Line, 1);
  // The cell begins at the blank after the comma, character 3, with its quote at 4. EndColumn is
  // one past the record's last character: the closing quote is 12, so it is 13.
  EXPECT_EQ(First.Cells[1].Column, 3);
  EXPECT_EQ(First.EndColumn, 13);
  const TableRow& Second = T.Rows[1];
  EXPECT_EQ(Second.Index, 3);  // the empty line was record 2
  ASSERT_EQ(Second.Cells.size(), 3u);
  EXPECT_EQ(Second.Cells[0].Text, "multi\nline");
  EXPECT_EQ(Second.Cells[1].Text, "é");
  EXPECT_EQ(Second.Cells[1].Line, 4);
  EXPECT_EQ(Second.Cells[1].Column, 7);
  EXPECT_EQ(Second.Cells[2].Column, 9);  // é is one character
  EXPECT_EQ(Second.EndLine, 4);
  EXPECT_EQ(Second.EndColumn, 10);
}

TEST(TextTable, AnUnterminatedQuoteIsRefusedWhereItStarts) {
  try {
    ScanTextTable("a,b\nc, \"d\n", ',', "in.csv");
    FAIL();
  } catch (const PlateReadError& E) {
    EXPECT_EQ(E.Text(), "in.csv:2:3: unterminated quote");
  }
}

struct DelimiterCase {
  const char* Text;
  char Delimiter;
};
class Delimiters : public ::testing::TestWithParam<DelimiterCase> {};

TEST_P(Delimiters, AreReadFromTheHeader) { EXPECT_EQ(GuessTableDelimiter(GetParam().Text), GetParam().Delimiter); }

// The line that holds the column numbers decides, not the first line: a,b above ;1;2;3 still gives
// a semicolon. Within that line the separator between the numbers wins over a comma inside the
// corner cell. Without column numbers a semicolon or tab in the text is taken, and text with no
// separator falls back to a comma.
INSTANTIATE_TEST_SUITE_P(
    Lines, Delimiters,
    ::testing::Values(DelimiterCase{"Plate 1\n,1,2,3\nA,1,2,3\n", ','}, DelimiterCase{"x\n\t1\t2\t3\n", '\t'},
                      DelimiterCase{"a,b\n;1;2;3\n", ';'}, DelimiterCase{"a,b\t1\t2\t3\n", '\t'},
                      DelimiterCase{"\"\";\"1\";\"2\";\"3\"\n", ';'}, DelimiterCase{"well;kind\n", ';'},
                      DelimiterCase{"孔位\t类型\n", '\t'}, DelimiterCase{"just text\n", ','}));

// "ab\ncd" in UTF-16, then what follows it.
std::string Utf16(bool Little, const std::string& Tail = {}) {
  std::string Out = Little ? "\xFF\xFE" : "\xFE\xFF";
  // The braces build a string of exactly two bytes, the character and a zero byte, in the order
  // that the byte order mark announces. This works because the characters are ASCII.
  for (char C : std::string("ab\ncd")) Out += Little ? std::string{C, '\0'} : std::string{'\0', C};
  return Out + Tail;
}

// The last input is given its length, 8, because it ends in a zero byte that a plain literal would
// lose.
TEST(Utf16Text, BothByteOrdersDecode) {
  EXPECT_TRUE(HasUtf16Bom(Utf16(true)));
  EXPECT_EQ(DecodeText(Utf16(true), TextEncoding::Auto, "f"), "ab\ncd");
  // A byte order mark wins over a forced encoding.
  EXPECT_EQ(DecodeText(Utf16(false), TextEncoding::Gb18030, "f"), "ab\ncd");
  // 中 is U+4E2D; 😀 is U+1F600, the surrogate pair D83D DE00.
  EXPECT_EQ(DecodeText(std::string("\xFE\xFF\x4E\x2D\xD8\x3D\xDE\x00", 8), TextEncoding::Auto, "f"), "中😀");
}

class BadTexts : public ::testing::TestWithParam<ReadErrorCase> {};

TEST_P(BadTexts, AreRefusedAtTheirPlace) {
  testing::ExpectReadError([](const std::string& Bytes) { DecodeText(Bytes, TextEncoding::Auto, "f.txt"); },
                           GetParam(), "f.txt");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadTexts,
    ::testing::Values(ReadErrorCase{Utf16(true, "x"), 2, 3, "UTF-16 text ends inside a character"},
                      // A high surrogate (D800) followed by 'x' instead of a low one.
                      ReadErrorCase{Utf16(true, std::string("\x00\xD8x\x00", 4)), 2, 3, "invalid UTF-16"},
                      ReadErrorCase{Utf16(false, std::string("\xDC\x00", 2)), 2, 3, "invalid UTF-16"},
                      ReadErrorCase{std::string("ab\n\0x", 5), 2, 1,
                                  "a NUL character: UTF-16 text without its byte order mark? Save it as UTF-8 or "
                                  "as Unicode text"}));

struct ShapeCase {
  int Rows, Columns;
};
class Shapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, EveryStandardPlateIsFound) {
  const ShapeCase& S = GetParam();
  const BlockScan Scan = FindWellBlocks(Table("Plate\n" + Block(S.Rows, S.Columns)));
  ASSERT_EQ(Scan.Blocks.size(), 1u);
  const WellBlock& B = Scan.Blocks[0];
  EXPECT_EQ(B.Shape.Rows, S.Rows);
  EXPECT_EQ(B.Shape.Columns, S.Columns);
  ASSERT_EQ(B.Cells.size(), static_cast<std::size_t>(S.Rows * S.Columns));
  EXPECT_EQ(B.Cells.front().Text, "1.1");
  EXPECT_EQ(B.Cells.front().Line, 3);
  EXPECT_EQ(B.Cells.front().Column, 3);
  EXPECT_EQ(B.Cells.back().Text, std::to_string(S.Rows) + "." + std::to_string(S.Columns));
  EXPECT_EQ(B.Cells.back().Line, S.Rows + 2);
  EXPECT_EQ(B.Name, "Plate");
}

INSTANTIATE_TEST_SUITE_P(Plates, Shapes,
                         ::testing::Values(ShapeCase{2, 3}, ShapeCase{3, 4}, ShapeCase{4, 6}, ShapeCase{6, 8},
                                           ShapeCase{8, 12}, ShapeCase{16, 24}, ShapeCase{32, 48}));

TEST(WellNames, RowLettersAndWellNamesRoundTrip) {
  EXPECT_EQ(RowLetters(0), "A");
  EXPECT_EQ(RowLetters(25), "Z");
  EXPECT_EQ(RowLetters(26), "AA");
  EXPECT_EQ(RowLetters(31), "AF");
  // Row and column count from 0 here, while the written name counts columns from 1: row 1, column
  // 6 is B7.
  EXPECT_EQ(WellNameAt(1, 6), "B7");
  // Starting at -1, which no well has, shows that ParseWellName really sets both. It takes either
  // letter case, blanks around the name and a leading zero.
  int R = -1, C = -1;
  EXPECT_TRUE(ParseWellName(" b07 ", R, C));
  EXPECT_EQ(R, 1);
  EXPECT_EQ(C, 6);
  EXPECT_TRUE(ParseWellName("AF48", R, C));
  EXPECT_EQ(R, 31);
  EXPECT_EQ(C, 47);
  // The limits are those of the largest plate, 32 rows by 48 columns, whose last well is AF48. B49
  // and AG1 are each one step beyond, and B0 fails because columns start at 1. A blank is allowed
  // around a name but not inside it.
  for (const char* Bad : {"", "7", "B", "B0", "B49", "AG1", "B7x", "ZZ1", "B 7"}) EXPECT_FALSE(ParseWellName(Bad, R, C)) << Bad;
}

TEST(WellBlocks, LabelsNameTheBlocksAndNamelessOnesTakeTheFilesName) {
  // Two rows complete a 6-well plate, so a header line followed by Six is a whole block.
  const std::string Six = "A,1,2,3\nB,4,5,6\n";
  const GridFile G = ReadGrid(Table(
      "# layout: plate.csv,,,\n"
      "Run 12,2024\n"
      "\n"
      "Plate 1\n"
      "450 nm\n"
      ",1,2,3\n" + Six +
      "\n"
      ",1,2,3\n" + Six +
      "Plate 3\n"
      "<>,1,2,3\n" + Six +
      ",1,2,3\n" + Six +
      "OD,1,2,3\n" + Six +
      "Plate 3\n"
      ",1,2,3\n" + Six +
      "# a comment\n"
      "~End\n",
      "dir/run.csv"));
  EXPECT_EQ(G.Settings, (std::vector<std::pair<std::string, std::string>>{{"layout", "plate.csv"}}));
  std::vector<std::string> Names;
  for (const ReadingBlock& B : G.Blocks) Names.push_back(B.Name);
  // A name joins the label lines directly above the header; the empty line keeps Run 12 out of the
  // first name. Blocks 2 and 4 have no label, so they take run from dir/run.csv and their own
  // number in the file. OD comes from the corner cell. The second Plate 3 gets (2) to keep the
  // names distinct.
  EXPECT_EQ(Names, (std::vector<std::string>{"Plate 1 450 nm", "run 2", "Plate 3", "run 4", "OD", "Plate 3 (2)"}));
  // Labels, unlike the name, reach back over the empty line, and the cells of one line are joined
  // by a blank.
  EXPECT_EQ(G.Blocks[0].Labels, (std::vector<std::string>{"Run 12 2024", "Plate 1", "450 nm"}));
  EXPECT_EQ(G.Blocks[4].Labels, (std::vector<std::string>{"OD"}));
  EXPECT_EQ(G.Blocks[0].Line, 6);
  EXPECT_EQ(G.Blocks[0].Column, 1);
  const BlockScan Scan = FindWellBlocks(Table("x\n,1,2,3\n" + Six + "~End\n\nsoftware 1.2\n"));
  ASSERT_EQ(Scan.Trailing.size(), 2u);
  EXPECT_EQ(Scan.Trailing[1].Text, "software 1.2");
  EXPECT_EQ(Scan.Trailing[1].Line, 7);
}

TEST(WellBlocks, ABlockMayStandAwayFromTheFirstColumnAndEndWithBlankCells) {
  const BlockScan Scan = FindWellBlocks(Table(" ; ;1;2;3;;\n;A;1;2;3; \n;b;4;5;;\n"));
  ASSERT_EQ(Scan.Blocks.size(), 1u);
  const WellBlock& B = Scan.Blocks[0];
  // The corner is the cell just left of column number 1, here the second cell, which begins at
  // character 3.
  EXPECT_EQ(B.Corner.Column, 3);
  ASSERT_EQ(B.Cells.size(), 6u);
  EXPECT_EQ(B.Cells[4].Text, "5");
  // The third reading of row B is blank but present, since a delimiter follows the 5, so it is an
  // empty well. Had the line stopped after the 5, the row would be too short and refused.
  EXPECT_EQ(B.Cells[5].Text, "");
  EXPECT_EQ(B.Cells[5].Line, 3);
  EXPECT_EQ(B.Cells[5].Column, 8);
}

TEST(WellBlocks, LinesThatOnlyLookLikeAHeaderAreLabels) {
  // Column numbers without row A below them, or fewer than three of them.
  const BlockScan Scan = FindWellBlocks(Table("Cycle,1,2,3\nTemp,25\nx,1,2\nA,1,2\n,1,2,3\nA,1,2,3\nB,4,5,6\n"));
  ASSERT_EQ(Scan.Blocks.size(), 1u);
  // Cycle,1,2,3 is followed by Temp instead of row A, and x,1,2 has only two column numbers
  // although row A follows it. These lines and the ones below them become labels of the block that
  // starts at the third candidate.
  EXPECT_EQ(Scan.Blocks[0].Labels.size(), 4u);
  EXPECT_EQ(Scan.Blocks[0].Name, "Cycle 1 2 3 Temp 25 x 1 2 A 1 2");
}

// Value is 0 for an empty well and for a mark as well as for a measured zero, so only State tells
// them apart. Reason is filled for marks alone.
struct ReadingCase {
  const char* Cell;
  ReadingState State;
  double Value;
  const char* Reason;
};
class Readings : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(Readings, NumbersOrMarksNeverZeros) {
  const ReadingCase& C = GetParam();
  // The case is put in well A1, quoted so that its blanks reach the reader. The other five wells
  // hold plain numbers and cannot cause an error of their own.
  const GridFile G = ReadGrid(Table(",1,2,3\nA,\"" + std::string(C.Cell) + "\",2,3\nB,4,5,6\n"));
  const WellReading& R = G.Blocks.at(0).Wells.at(0);
  EXPECT_EQ(R.State, C.State) << C.Cell;
  EXPECT_EQ(R.Value, C.Value) << C.Cell;
  EXPECT_EQ(R.Reason, C.Reason) << C.Cell;
  // The text stays as exported apart from trimming, so a mark such as OVRFLW can still be shown to
  // the user.
  EXPECT_EQ(R.Text, std::string(TrimControl(C.Cell)));
  EXPECT_EQ(R.Line, 2);
  EXPECT_EQ(R.Column, 3);
}

// A comparison sign makes the cell a mark even with a number behind it: > 3.5 is not read as 3.5,
// because the true value is unknown.
INSTANTIATE_TEST_SUITE_P(
    Cells, Readings,
    ::testing::Values(ReadingCase{"0.5", ReadingState::Number, 0.5, ""},
                      ReadingCase{" -1e-3 ", ReadingState::Number, -1e-3, ""},
                      ReadingCase{"", ReadingState::Empty, 0, ""},
                      ReadingCase{"OVRFLW", ReadingState::Mark, 0, "above the reader's range"},
                      ReadingCase{"Over", ReadingState::Mark, 0, "above the reader's range"},
                      ReadingCase{"*", ReadingState::Mark, 0, "above the reader's range"},
                      ReadingCase{"SAT", ReadingState::Mark, 0, "above the reader's range"},
                      ReadingCase{"> 3.5", ReadingState::Mark, 0, "above the reader's range"},
                      ReadingCase{"<0.001", ReadingState::Mark, 0, "below the reader's range"},
                      ReadingCase{"Under", ReadingState::Mark, 0, "below the reader's range"},
                      ReadingCase{"N/A", ReadingState::Mark, 0, "no number"},
                      ReadingCase{"----", ReadingState::Mark, 0, "no number"}));

class GridErrors : public ::testing::TestWithParam<ReadErrorCase> {};

TEST_P(GridErrors, StopAtTheExactPlace) {
  testing::ExpectReadError([](const std::string& Text) { ReadGrid(Table(Text)); }, GetParam(), "in.csv");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GridErrors,
    ::testing::Values(
        ReadErrorCase{",1,2,3\nA,1,2,3\nB,4,5\n", 3, 6, "row B ends after 2 of the plate's 3 columns"},
        ReadErrorCase{"\t1\t2\t3\r\nA\t1\t2\t3\r\nB\t4\r\n", 3, 4, "row B ends after 1 of the plate's 3 columns"},
        ReadErrorCase{",1,2,3\nA,1,2,3\nC,4,5,6\n", 3, 1, "row 'C' where row B was expected"},
        ReadErrorCase{",1,2,3\nA,1,2,3\n\nB,4,5,6\n", 3, 1, "row B missing: a 6-well plate has rows A to B"},
        ReadErrorCase{",1,2,3\nA,1,2,3\nPlate 2\n", 3, 1, "row B missing: a 6-well plate has rows A to B"},
        ReadErrorCase{",1,2,3\nA,1,2,3\nB,4,5,6\nC,7,8,9\n", 4, 1, "row C beyond a 6-well plate's rows A to B"},
        ReadErrorCase{",1,2,3\nA,1,2,3\nB,4,5.5.5,6\n", 3, 5, "not a number: '5.5.5'"},
        ReadErrorCase{";1;2;3\nA;1;0,45;3\nB;4;5;6\n", 2, 5, "not a number: '0,45'"},
        ReadErrorCase{",1,2,3\nA,12abc,2,3\nB,4,5,6\n", 2, 3, "not a number: '12abc'"},
        ReadErrorCase{",1,2,3,4,5\nA,1,2,3,4,5\n", 1, 10,
                      "column numbers 1 to 5: no plate is that wide (plates have 3, 4, 6, 8, 12, 24 or 48 columns)"},
        ReadErrorCase{",1,2,3\nA,1,2,3,9\nB,4,5,6\n", 2, 9, "a cell right of the well block: '9'"},
        ReadErrorCase{",1,2,3,x\nA,1,2,3\nB,4,5,6\n", 1, 8, "a cell right of the well block: 'x'"},
        ReadErrorCase{"x,,1,2,3\n,A,1,2,3\n,B,4,5,6\n", 1, 1, "a cell left of the well block: 'x'"},
        ReadErrorCase{"Plate 1\n\"A\nB\",1,2,3\n", 0, 0,
                      "no well block (a line of column numbers 1, 2, 3, ... and below it lines starting with the row "
                      "letters A, B, C, ...)"},
        ReadErrorCase{",1,2,3\n\"A\",\"1\n\",2,3\nC,4,5,6\n", 4, 1, "row 'C' where row B was expected"},
        ReadErrorCase{",1,2,3\n\"A\",\"1\n2\",2,3\nB,4,5,6\n", 2, 5, "not a number: '1?2'"}));

TEST(WellBlocks, ErrorTextNamesFileLineAndColumn) {
  try {
    ReadGrid(Table(",1,2,3\nA,1,2,3\nC,4,5,6\n", "dir/export.csv"));
    FAIL();
  } catch (const PlateReadError& E) {
    EXPECT_EQ(E.Text(), "dir/export.csv:3:1: row 'C' where row B was expected");
    EXPECT_STREQ(E.what(), E.Text().c_str());
  }
}

// The hand-made workbook (make_exports.py): shared strings with rich text, a prefix, an absolute target.
TEST(Worksheet, CellsOfEveryKindWithTheirPlaces) {
  // No sheet is named here, and the table comes from the sheet Plate 1.
  const CellTable T = ReadXlsxTable(SourceBytes("tests/plate/exports/handmade.xlsx"), "hand.xlsx", "");
  EXPECT_TRUE(T.Origin.FromSheet);
  EXPECT_EQ(T.Origin.Sheet, "Plate 1");
  ASSERT_EQ(T.Rows.size(), 6u);
  EXPECT_EQ(T.Rows[0].Cells.at(0).Text, "Plate 1");  // "Pla" + "te 1", the phonetic run left out
  EXPECT_EQ(T.Rows[1].Cells.at(0).Text, "450 nm");  // a formula's cached text
  const TableRow& Header = T.Rows[2];
  EXPECT_EQ(Header.Index, 3);
  ASSERT_EQ(Header.Cells.size(), 4u);
  // The corner is empty but still has a cell, so positions in Cells match the sheet's columns in
  // this row.
  EXPECT_EQ(Header.Cells[0].Text, "");
  EXPECT_EQ(Header.Cells[0].Column, 1);
  EXPECT_EQ(Header.Cells[2].Text, "2");  // written without its reference: the column after B
  EXPECT_EQ(Header.Cells[2].Column, 3);
  EXPECT_EQ(Header.Cells[2].Type, CellType::Number);
  const TableRow& A = T.Rows[3];
  EXPECT_EQ(A.Cells.at(2).Type, CellType::Error);
  EXPECT_EQ(A.Cells.at(2).Text, "#N/A");
  EXPECT_EQ(A.Cells.at(3).Text, "0.045");  // 4.4999999999999998E-2 in its shortest form
  const TableRow& Last = T.Rows[5];
  // The sixth row kept is sheet row 7: the sheet's row 6 has no entry in Rows. Take the sheet's
  // row number from Index, not from the position in the vector.
  EXPECT_EQ(Last.Index, 7);
  EXPECT_EQ(Last.Cells.at(0).Type, CellType::Boolean);
  EXPECT_EQ(Last.Cells.at(0).Text, "TRUE");

  // The same table read as a plate. Wells 0 to 2 are row A on sheet row 4, and wells 3 to 5 are
  // row B on sheet row 5.
  const GridFile G = ReadGrid(T);
  ASSERT_EQ(G.Blocks.size(), 1u);
  const ReadingBlock& B = G.Blocks[0];
  EXPECT_EQ(B.Name, "Plate 1 450 nm");
  EXPECT_EQ(B.Shape.Wells(), 6);
  const std::vector<WellReading>& W = B.Wells;
  EXPECT_EQ(W[0].State, ReadingState::Number);
  EXPECT_EQ(W[0].Value, 0.5);
  EXPECT_EQ(W[1].State, ReadingState::Mark);
  // The cell's type sets the reason: the text N/A in a text export gives no number instead.
  EXPECT_EQ(W[1].Reason, "the spreadsheet's error value");
  EXPECT_EQ(W[2].Value, 0.045);
  EXPECT_EQ(W[3].State, ReadingState::Mark);
  EXPECT_EQ(W[3].Text, "OVRFLW");
  EXPECT_EQ(W[4].State, ReadingState::Empty);
  // For a worksheet, Line and Column are the sheet's row and column, so 5 and 3 mean cell C5.
  EXPECT_EQ(W[4].Line, 5);
  EXPECT_EQ(W[4].Column, 3);
  EXPECT_EQ(W[5].Value, 1.25);  // an inline string that holds a number
}

TEST(Worksheet, TheNamedSheetIsReadAndItsFaultsNamed) {
  const std::string Book = SourceBytes("tests/plate/exports/dnase-96.xlsx");
  ASSERT_FALSE(Book.empty());
  EXPECT_EQ(XlsxSheetNames(Book, "d.xlsx"), (std::vector<std::string>{"Readings", "Bad sheet"}));
  // Sheet names match without regard to letter case.
  EXPECT_EQ(ReadGrid(ReadCellTable(Book, "d.xlsx", {"READINGS"})).Blocks.at(0).Name, "DNase-2");
  // Gives the full error text, or accepted if nothing was thrown, so each fault below is one
  // comparison. Limits are passed in so that a small workbook can exceed them.
  const auto TextOf = [&](const std::string& Sheet, const XlsxLimits& Limits) {
    try {
      ReadGrid(ReadXlsxTable(Book, "d.xlsx", Sheet, Limits));
    } catch (const PlateReadError& E) {
      EXPECT_STREQ(E.what(), E.Text().c_str());
      return E.Text();
    }
    return std::string("accepted");
  };
  EXPECT_EQ(TextOf("Bad sheet", {}), "d.xlsx:'Bad sheet'!E6: not a number: '0,45'");
  EXPECT_EQ(TextOf("Plate", {}), "d.xlsx: no sheet 'Plate' in the workbook (its sheets: 'Readings', 'Bad sheet')");
  EXPECT_EQ(TextOf("", {4096, MaxTableCells}),
            "d.xlsx: xl/worksheets/sheet1.xml: more than 4096 bytes unpacked; a workbook this large is not read");
  // Cells counted in sheet order: 2 in row 1, 1 in row 3, 12 in row 4, 13 in each of rows 5 and 6: the 51st is J7.
  EXPECT_EQ(TextOf("", {XlsxLimits{}.PartBytes, 50}), "d.xlsx:Readings!J7: more than 50 cells in the sheet");
  try {
    ReadGrid(ReadXlsxTable(Book, "d.xlsx", "Bad sheet"));
    FAIL();
  } catch (const PlateReadError& E) {
    // The place in the message is also kept apart: Place for display, and row 6 and column 5 as
    // numbers, E being the fifth column.
    EXPECT_EQ(E.Place, "'Bad sheet'!E6");
    EXPECT_EQ(E.Line, 6);
    EXPECT_EQ(E.Column, 5);
  }
}

TEST(Worksheet, BrokenArchivesAreRefused) {
  const std::string Book = SourceBytes("tests/plate/exports/dnase-96.xlsx");
  const auto MessageOf = [](const std::string& Bytes) {
    try {
      ReadCellTable(Bytes, "b.xlsx", {});
    } catch (const PlateReadError& E) {
      // A fault of the whole archive belongs to no cell, so its line is 0.
      EXPECT_EQ(E.Line, 0);
      return E.Message;
    }
    return std::string("accepted");
  };
  // A zip archive keeps its directory at the end, so half the file has none. Only the start of the
  // message is compared, as rfind from position 0 returns 0 just for a matching prefix; the detail
  // after it may vary.
  EXPECT_EQ(MessageOf(Book.substr(0, Book.size() / 2)).rfind("not a readable xlsx workbook: ", 0), 0u);
  // The first four bytes are the signature of a zip entry, so the text begins like an archive and
  // then fails as one.
  EXPECT_EQ(MessageOf("PK\x03\x04" + std::string(100, 'x')).rfind("not a readable xlsx workbook: ", 0), 0u);
  EXPECT_EQ(MessageOf(SourceBytes("tests/plate/exports/not-a-workbook.xlsx")),
            "not an xlsx workbook (the archive holds no xl/workbook.xml)");
}

TEST(Worksheet, SheetPlacesAreQuotedWhereSpreadsheetsQuoteThem) {
  EXPECT_EQ(SheetCellPlace("Sheet1", 7, 3), "Sheet1!C7");
  EXPECT_EQ(SheetCellPlace("Plate 1", 1, 27), "'Plate 1'!AA1");
  // The arguments are sheet, row, column. Column letters count in base 26 without a zero: X, F, D
  // is 24 * 676 + 6 * 26 + 4 = 16384. An apostrophe in a name is doubled inside the quotes.
  EXPECT_EQ(SheetCellPlace("O'Neil", 2, 16384), "'O''Neil'!XFD2");
  EXPECT_EQ(SheetCellPlace("布局", 10, 1), "布局!A10");
  EXPECT_EQ(SheetCellPlace("2024", 1, 1), "'2024'!A1");
}

TEST(Exports, AreToldFromPlateFiles) {
  EXPECT_TRUE(HoldsWellBlocks(SourceBytes("tests/plate/exports/dnase-96.xlsx"), "x.xlsx"));
  EXPECT_TRUE(HoldsWellBlocks(SourceBytes("tests/plate/exports/dnase-96-utf16le.txt"), "x.txt"));
  // Row C where B belongs would make ReadGrid throw, yet the answer is true, so the user can be
  // told about the faulty row rather than about a plate file's format.
  EXPECT_TRUE(HoldsWellBlocks(",1,2,3\nA,1,2,3\nC,4,5,6\n", "broken.csv"));  // a grid, if a broken one
  EXPECT_FALSE(HoldsWellBlocks(SourceBytes("samples/dnase.csv"), "dnase.csv"));
  // The open quote makes the scanner throw elsewhere; here the answer is a plain false.
  EXPECT_FALSE(HoldsWellBlocks("sample,response\n\"a,1\n", "open-quote.csv"));
}

}  // namespace
}  // namespace quorvel
