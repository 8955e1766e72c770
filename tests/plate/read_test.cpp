/*
 * Feeds short texts to the plate reader and checks the plates, wells and settings it returns or
 * the place and words of the error it throws. Texts pass through the helper Read, whose default
 * file name gives unnamed plates the name "run"; only the sample at the end is read from disk.
 * Accepted inputs are compared well by well, often through small projections onto doses, responses
 * or line numbers. Refused inputs form a table in which each text is paired with a line, a column
 * and a message. Tests share no state, since each one parses its own text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plate/plate.h"
#include "support/readerror.h"
#include "support/sourcefile.h"

namespace quorvel {
namespace {

// The name is more than a label for errors: its stem becomes the name of a plate the text leaves
// unnamed, so changing the default breaks the tests that expect "run".
PlateFile Read(const std::string& Text, const std::string& Name = "dir/run.csv") { return ReadPlateText(Text, Name); }

struct DoseResponse {
  double Dose, Response;
};
// Reads the numbers without looking at HasDose or HasResponse, so it suits only texts in which
// both cells are filled in every row.
std::vector<DoseResponse> Pairs(const Plate& P) {
  std::vector<DoseResponse> Out;
  for (const PlateWell& W : P.Wells) Out.push_back({W.Dose, W.Response});
  return Out;
}
// Gives the line on which each well's row begins, in the order of the wells within the plate.
std::vector<int> Lines(const Plate& P) {
  std::vector<int> Out;
  for (const PlateWell& W : P.Wells) Out.push_back(W.Line);
  return Out;
}

// The same two standards in every delimiter and line end the reader accepts.
class SameTwoStandards : public ::testing::TestWithParam<const char*> {};

// The checks use exact equality, because every form spells the same decimal numbers and must parse
// to the same doubles. With no kind column, the dose alone makes both wells standards.
TEST_P(SameTwoStandards, ReadAlike) {
  const PlateFile F = Read(GetParam());
  // The size checks are ASSERTs because the lines below index the vectors; going on after a wrong
  // size would read out of range.
  ASSERT_EQ(F.Plates.size(), 1u);
  EXPECT_EQ(F.Plates[0].Name, "run");
  const std::vector<DoseResponse> P = Pairs(F.Plates[0]);
  ASSERT_EQ(P.size(), 2u);
  EXPECT_EQ(P[0].Dose, 0.5);
  EXPECT_EQ(P[0].Response, 1.25);
  EXPECT_EQ(P[1].Dose, 2.0);
  EXPECT_EQ(P[1].Response, 3e-3);
  for (const PlateWell& W : F.Plates[0].Wells) EXPECT_EQ(W.Kind, WellKind::Standard);
}

// The forms cover comma, tab and semicolon, the three line ends, a missing last line end, padding,
// quotes and Chinese headers. Rows of blanks or bare delimiters are skipped. The tab header "x",
// "y" stands for dose and response. The byte order mark is a literal of its own because the 'd' of
// "dose" is a hex digit and would otherwise be taken into the escape before it.
INSTANTIATE_TEST_SUITE_P(
    Forms, SameTwoStandards,
    ::testing::Values("dose,response\n0.5,1.25\n2,3e-3\n", "dose\tresponse\n0.5\t1.25\n2\t3e-3\n",
                      "dose;response\n0.5;1.25\n2;3e-3\n", "dose,response\r\n0.5,1.25\r\n2,3e-3\r\n",
                      "dose,response\r0.5,1.25\r2,3e-3", "\xEF\xBB\xBF" "dose,response\n0.5,1.25\n2,3e-3\n",
                      " Dose , RESPONSE \n 0.5 , 1.25 \n\n   \n,,\n2,3e-3\n", "\"dose\",\"response\"\n\"0.5\",1.25\n2,\"3e-3\"\n",
                      "剂量,反应值\n0.5,1.25\n2,3e-3\n", "浓度;反应值\n0.5;1.25\n2;3e-3\n",
                      "x\ty\n0.5\t1.25\n2\t3e-3\n", "x\ty\r\n\r\n0.5\t1.25\r\n\t\r\n2\t3e-3\r\n"));

TEST(ReadPlate, LinesCountEveryLineEnd) {
  // LF, then CR LF, then a lone CR, then a blank line, a padded row and a quoted line break.
  const PlateFile F = Read("dose,response\n1,1\r\n2,2\r3,3\n\n,\n\"4\n\",4\n5,5\n");
  ASSERT_EQ(F.Plates.size(), 1u);
  EXPECT_EQ(Lines(F.Plates[0]), (std::vector<int>{2, 3, 4, 7, 9}));
}

// Quoting decides whether blanks survive: the quoted " A1 " keeps its own, the unquoted "plain"
// loses them. A doubled quote inside quotes stands for one, and text right after a closing quote
// joins the cell, so "x"y reads as xy.
TEST(ReadPlate, QuotedFieldsKeepDelimitersQuotesLineBreaksAndBlanks) {
  const PlateFile F = Read(
      "sample,response,well\n"
      "\"a,\"\"b\"\"\r\nc\",1,\" A1 \"\n"
      "  plain  ,2,\"\"\n"
      "\"x\"y,3,B2\n");
  ASSERT_EQ(F.Plates.size(), 1u);
  const std::vector<PlateWell>& W = F.Plates[0].Wells;
  ASSERT_EQ(W.size(), 3u);
  EXPECT_EQ(W[0].Sample, "a,\"b\"\r\nc");
  EXPECT_EQ(W[0].Well, " A1 ");
  EXPECT_EQ(W[0].Line, 2);
  EXPECT_EQ(W[1].Sample, "plain");
  EXPECT_EQ(W[1].Well, "");
  EXPECT_EQ(W[1].Line, 4);
  EXPECT_EQ(W[2].Sample, "xy");
  for (const PlateWell& Well : W) EXPECT_EQ(Well.Kind, WellKind::Unknown);
}

// The header's tab settles the delimiter for the whole file, so a comma or semicolon in a later
// cell is ordinary text.
TEST(ReadPlate, TabFileKeepsCommasAndSemicolonsInCells) {
  const PlateFile F = Read("sample\tresponse\na,b;c\t2\n");
  ASSERT_EQ(F.Plates.at(0).Wells.size(), 1u);
  EXPECT_EQ(F.Plates[0].Wells[0].Sample, "a,b;c");
}

TEST(ReadPlate, ChineseHeaderAndKinds) {
  const PlateFile F = Read(
      "板号,孔位,类型,样品名,浓度,反应值,稀释倍数,排除\n"
      "P1,A1,标准,,1,0.5,,\n"
      "P1,A2,样品,甲,,0.7,2,x\n"
      "P1,A3,空白,,,0.04,,\n"
      "P1,A4,预测,,3,,,\n");
  ASSERT_EQ(F.Plates.size(), 1u);
  EXPECT_EQ(F.Plates[0].Name, "P1");
  const std::vector<PlateWell>& W = F.Plates[0].Wells;
  ASSERT_EQ(W.size(), 4u);
  EXPECT_EQ(W[0].Kind, WellKind::Standard);
  EXPECT_EQ(W[1].Kind, WellKind::Unknown);
  EXPECT_EQ(W[2].Kind, WellKind::Blank);
  EXPECT_EQ(W[3].Kind, WellKind::Predict);
  EXPECT_EQ(W[1].Well, "A2");
  EXPECT_EQ(W[1].Sample, "甲");
  EXPECT_EQ(W[1].Dilution, 2.0);
  // The mark excludes the well but does not remove it: it stays in the list with its sample and
  // dilution.
  EXPECT_TRUE(W[1].Excluded);
  EXPECT_FALSE(W[0].Excluded);
  // An empty dilution cell means undiluted, a factor of 1 and not 0.
  EXPECT_EQ(W[0].Dilution, 1.0);
  EXPECT_TRUE(W[3].HasDose);
  // A predict well needs a dose but no response, so the flag, not the value of Response, tells
  // whether there was a reading.
  EXPECT_FALSE(W[3].HasResponse);
  EXPECT_EQ(W[3].Dose, 3.0);
}

// One spelling of a kind cell with the dose its row needs. The dose is text so that it can be
// empty, which matters for unknowns, blanks and cells that name no kind.
struct KindCase {
  const char* Cell;
  const char* Dose;
  WellKind Kind;
};
class KindCells : public ::testing::TestWithParam<KindCase> {};

TEST_P(KindCells, NameTheKind) {
  const KindCase& C = GetParam();
  const PlateFile F = Read(std::string("kind,dose,response\n") + C.Cell + "," + C.Dose + ",1\n");
  // Uses at() so that a missing plate or well throws and fails this case instead of reading out of
  // range.
  EXPECT_EQ(F.Plates.at(0).Wells.at(0).Kind, C.Kind) << C.Cell;
}

// Names match in any letter case and in Chinese. The last two cases name no kind, so the dose
// decides: "1" gives a standard, an empty dose gives an unknown. A cell of one blank counts as
// empty.
INSTANTIATE_TEST_SUITE_P(
    Names, KindCells,
    ::testing::Values(KindCase{"std", "1", WellKind::Standard}, KindCase{"Standard", "1", WellKind::Standard},
                      KindCase{"标准", "1", WellKind::Standard}, KindCase{"UNK", "", WellKind::Unknown},
                      KindCase{"unknown", "5", WellKind::Unknown}, KindCase{"样品", "", WellKind::Unknown},
                      KindCase{"Blank", "", WellKind::Blank}, KindCase{"空白", "", WellKind::Blank},
                      KindCase{"PREDICT", "1", WellKind::Predict}, KindCase{"预测", "1", WellKind::Predict},
                      KindCase{"qc", "3", WellKind::Qc}, KindCase{"质控", "3", WellKind::Qc},
                      KindCase{"Anchor", "100", WellKind::Anchor}, KindCase{"锚点", "100", WellKind::Anchor},
                      KindCase{"TEST", "8", WellKind::Test}, KindCase{"供试品", "8", WellKind::Test},
                      KindCase{"", "1", WellKind::Standard}, KindCase{" ", "", WellKind::Unknown}));

// The potency columns: an assigned potency (a number) and the design's labels, in English or Chinese.
TEST(ReadPlate, PotencyColumns) {
  const PlateFile F = Read("kind,sample,dose,response,assigned,区组,row,列\n"
                           "std,S,1,0.5,1000,1,B,3\ntest,T1,2,0.6,,2,C,4\n");
  const std::vector<PlateWell>& W = F.Plates.at(0).Wells;
  EXPECT_TRUE(W[0].HasAssigned);
  EXPECT_EQ(W[0].Assigned, 1000.0);
  EXPECT_EQ(W[0].AssignedText, "1000");
  // An empty assigned cell is no potency at all, not a zero; a written zero is refused, as the
  // error cases show.
  EXPECT_FALSE(W[1].HasAssigned);
  EXPECT_EQ(W[1].Kind, WellKind::Test);
  // Design labels stay text even when they look like numbers, so "1" is compared as a string.
  EXPECT_EQ(W[0].Block, "1");
  EXPECT_EQ(W[1].Block, "2");
  EXPECT_EQ(W[0].RowName, "B");
  EXPECT_EQ(W[1].ColumnName, "4");
}

TEST(ReadPlate, WithoutKindColumnADoseMakesAStandard) {
  const PlateFile F = Read("dose,response\n1,2\n,3\n");
  const std::vector<PlateWell>& W = F.Plates.at(0).Wells;
  ASSERT_EQ(W.size(), 2u);
  EXPECT_EQ(W[0].Kind, WellKind::Standard);
  EXPECT_EQ(W[1].Kind, WellKind::Unknown);
  EXPECT_FALSE(W[1].HasDose);
}

// A row may stop early as long as the cells it lacks are not needed. The first row has only a
// response, and without a dose it becomes an unknown, which needs none.
TEST(ReadPlate, ShortRowsHaveEmptyCells) {
  // As some programs write rows, without their empty cells at the end; a ';' in a name is no delimiter.
  const PlateFile F = Read("response,sample,dose,exclude\n1\n2,b;c\n");
  const std::vector<PlateWell>& W = F.Plates.at(0).Wells;
  ASSERT_EQ(W.size(), 2u);
  EXPECT_EQ(W[0].Kind, WellKind::Unknown);
  EXPECT_EQ(W[0].Sample, "");
  EXPECT_EQ(W[1].Sample, "b;c");
  // A missing exclude cell reads as an empty one, so the well stays in use.
  EXPECT_FALSE(W[1].Excluded);
}

// The text is kept as written apart from the outer blanks: "1.50" keeps its trailing zero while
// the number is 1.5, and "+.25e1" is kept beside 2.5.
TEST(ReadPlate, NumbersKeepTheirTexts) {
  const PlateFile F = Read("dose,response,dilution\n 1.50 ,+.25e1,0.5\n");
  const PlateWell& W = F.Plates.at(0).Wells.at(0);
  EXPECT_EQ(W.DoseText, "1.50");
  EXPECT_EQ(W.ResponseText, "+.25e1");
  EXPECT_EQ(W.Dose, 1.5);
  EXPECT_EQ(W.Response, 2.5);
  EXPECT_EQ(W.Dilution, 0.5);
}

TEST(ReadPlate, PlatesInOrderOfFirstAppearanceEmptyNameIsTheStem) {
  const PlateFile F = Read("plate,response\nB,1\nA,2\n,3\nB,4\n", "data/run.2.csv");
  EXPECT_EQ(F.Path, "data/run.2.csv");
  ASSERT_EQ(F.Plates.size(), 3u);
  EXPECT_EQ(F.Plates[0].Name, "B");
  EXPECT_EQ(F.Plates[1].Name, "A");
  EXPECT_EQ(F.Plates[2].Name, "run.2");
  EXPECT_EQ(Lines(F.Plates[0]), (std::vector<int>{2, 5}));
  EXPECT_EQ(Lines(F.Plates[1]), (std::vector<int>{3}));
  EXPECT_EQ(Lines(F.Plates[2]), (std::vector<int>{4}));
}

// A header without rows is a valid file with no plates, unlike a file without a header, which is
// an error.
TEST(ReadPlate, NoRowsNoPlates) { EXPECT_TRUE(Read("# model: line\nresponse\n\n").Plates.empty()); }

TEST(ReadPlate, SettingsBeforeTheHeader) {
  const PlateFile F = Read(
      "# Model : 4PL \n"
      "# a comment\n"
      "#X-Transform:log10\n"
      "# just a note: with a colon\n"
      "\n"
      "# weights:,,,\n"
      "# x-title: Dose, ng/mL,,\n"
      "# 备注: 中文\n"
      "#:nothing\n"
      "sample,response\n"
      "# model: line,1\n");
  // Names are put in lower case, while values keep theirs. Trailing commas are dropped, so
  // "weights" is empty and the title keeps only its inner comma. Lines with no colon, with nothing
  // before it, or with blanks inside the name are comments.
  const std::vector<std::pair<std::string, std::string>> Expected = {
      {"model", "4PL"}, {"x-transform", "log10"}, {"weights", ""}, {"x-title", "Dose, ng/mL"}, {"备注", "中文"}};
  EXPECT_EQ(F.Settings, Expected);
  // After the header a '#' line is a row like any other.
  ASSERT_EQ(F.Plates.at(0).Wells.size(), 1u);
  EXPECT_EQ(F.Plates[0].Wells[0].Sample, "# model: line");
}

using testing::ReadErrorCase;
class ReadErrors : public ::testing::TestWithParam<ReadErrorCase> {};

// The result of Read is dropped because only the error matters. The plate takes the stem of
// "in.csv", which is why some messages speak of plate 'in'.
TEST_P(ReadErrors, SayWhereAndWhat) {
  testing::ExpectReadError([](const std::string& Text) { Read(Text, "in.csv"); }, GetParam(), "in.csv");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadErrors,
    ::testing::Values(
        ReadErrorCase{"dose,response\n1,abc\n", 2, 3, "not a number: 'abc'"},
        ReadErrorCase{"dose;response\n1,5;2\n", 2, 1, "not a number: '1,5'"},
        ReadErrorCase{"# model: 4pl\n\ndose,response\r\n1,x\r\n", 4, 3, "not a number: 'x'"},
        ReadErrorCase{"dose,response\r1,2\r3,y\r", 3, 3, "not a number: 'y'"},
        ReadErrorCase{"样品名,反应值\n甲乙,abc\n", 2, 4, "not a number: 'abc'"},
        ReadErrorCase{"sample,response\n\"a\nb\",x\n", 3, 4, "not a number: 'x'"},
        ReadErrorCase{"dose,respons\n", 1, 6, "unknown column 'respons'"},
        ReadErrorCase{"dose\tfoo\n", 1, 6, "unknown column 'foo'"},
        ReadErrorCase{"x\tY\n1\t2\n", 1, 1, "unknown column 'x'"},
        ReadErrorCase{"dose;;response\n", 1, 6, "empty column name"},
        ReadErrorCase{"dose,dose,response\n", 1, 6, "duplicate column 'dose'"},
        ReadErrorCase{"剂量,浓度,反应值\n", 1, 4, "duplicate column 'dose'"},
        ReadErrorCase{"response,Sample,样品名\n", 1, 17, "duplicate column 'sample'"},
        ReadErrorCase{"dose,plate\n1,a\n", 1, 0, "no response column"},
        ReadErrorCase{"# only a comment\n\n# model: 4pl\n", 0, 0, "no header line (only setting and comment lines)"},
        ReadErrorCase{"", 0, 0, "empty file"},
        ReadErrorCase{"\xEF\xBB\xBF", 0, 0, "empty file"},
        ReadErrorCase{"\r\n  \n,,;\n", 0, 0, "empty file"},
        ReadErrorCase{"kind,dose,response\nfoo,1,2\n", 2, 1, "unknown kind 'foo'"},
        ReadErrorCase{"kind,dose,response\nstd,,2\n", 2, 5, "standard without a dose"},
        ReadErrorCase{"kind,response\nstd,2\n", 2, 0, "standard without a dose"},
        // A well named twice in a plate: at the second, naming the first's line (well names compared as wells).
        ReadErrorCase{"well,dose,response\nA1,1,2\nB1,2,3\na01,3,4\n", 4, 1, "well 'a01' of plate 'in' again (first on line 2)"},
        ReadErrorCase{"plate,well,response\nP1,A1,1\nP2,A1,2\nP1,A1,3\n", 4, 4, "well 'A1' of plate 'P1' again (first on line 2)"},
        ReadErrorCase{"plate,kind,well,dose,response\nP,std,A1,1,2\nP,std,A2,2,3\nP,std,A1,1,2\nP,std,A2,2,3\n", 4, 7,
                      "well 'A1' of plate 'P' again (first on line 2)"},
        // A short row that lacks a value it needs: just past its end.
        ReadErrorCase{"kind,dose,response\nunk,1\n", 2, 6, "short row: 2 cells, the header has 3 (no 'response' cell)"},
        ReadErrorCase{"sample,dose,response\n\"a\nb\",1\n", 3, 5, "short row: 2 cells, the header has 3 (no 'response' cell)"},
        ReadErrorCase{"kind,response,sample,dose\nstd,1\n", 2, 6, "short row: 2 cells, the header has 4 (no 'dose' cell)"},
        // Mixed delimiters: where the row's own delimiter first stands.
        ReadErrorCase{"plate,well,dose,response\nP1,A1,1,2\nP1;A2;0.5;0.4\n", 3, 3,
                      "mixed delimiters: ';' in this row, ',' in the header"},
        ReadErrorCase{"dose;response\n1;2\n3,4\n", 3, 2, "mixed delimiters: ',' in this row, ';' in the header"},
        ReadErrorCase{"剂量,反应值\n1\t2\n", 2, 2, "mixed delimiters: a tab in this row, ',' in the header"},
        // A delimiter inside quotes is text.
        ReadErrorCase{"sample\tresponse\n\"a;b\"\n", 2, 6, "short row: 1 cell, the header has 2 (no 'response' cell)"},
        ReadErrorCase{"kind,dose,response\nblank,,\n", 2, 8, "blank without a response"},
        ReadErrorCase{"kind,dose,response\npredict,,1\n", 2, 9, "predict without a dose"},
        ReadErrorCase{"kind,dose,response\nqc,,1\n", 2, 4, "qc without a dose"},
        ReadErrorCase{"kind,dose,response\nanchor,,1\n", 2, 8, "anchor without a dose"},
        ReadErrorCase{"kind,dose,response\ntest,,1\n", 2, 6, "test without a dose"},
        ReadErrorCase{"kind,dose,response\nqc,2,\n", 2, 6, "qc without a response"},
        ReadErrorCase{"response,assigned\n1,0\n", 2, 3, "assigned potency not above 0: '0'"},
        ReadErrorCase{"response,assigned\n1,abc\n", 2, 3, "not a number: 'abc'"},
        ReadErrorCase{"dose,response\n1, \n", 2, 3, "standard without a response"},
        ReadErrorCase{"response,dilution\n1,0\n", 2, 3, "dilution not above 0: '0'"},
        ReadErrorCase{"response,dilution\n1,-2\n", 2, 3, "dilution not above 0: '-2'"},
        ReadErrorCase{"response,dilution\n1,1e-400\n", 2, 3, "dilution not above 0: '1e-400'"},
        ReadErrorCase{"dose,response\n1,2,3\n", 2, 5, "more cells than columns"},
        ReadErrorCase{"dose,response\n1,\"2\n\",3\n", 3, 3, "more cells than columns"},
        ReadErrorCase{"sample,response\n1,2\n\"abc,1\n", 3, 1, "unterminated quote"},
        ReadErrorCase{"x\ty\n1\t\n", 2, 3, "standard without a response"},
        ReadErrorCase{"x\ty\n\t2\n", 2, 1, "standard without a dose"},
        ReadErrorCase{"x\ty\n1\t2\t3\n", 2, 5, "more cells than columns"},
        ReadErrorCase{"x\ty\r\n1\t2\r\n1\tq\r\n", 3, 3, "not a number: 'q'"},
        ReadErrorCase{"\xEF\xBB\xBFresponse\n1\xFF\n", 2, 2, "invalid UTF-8"},
        ReadErrorCase{"response\n中\xFF\n", 2, 2, "invalid UTF-8 (not GB18030 either)"}));

TEST(ReadPlate, ErrorTextNamesFileLineAndColumn) {
  // Returns the error's full text, or "accepted" when nothing is thrown, so that an input wrongly
  // let through shows up as a plain mismatch.
  const auto TextOf = [](const std::string& Text) {
    try {
      Read(Text, "dir/f.csv");
    } catch (const PlateReadError& E) {
      EXPECT_STREQ(E.what(), E.Text().c_str());
      return E.Text();
    }
    return std::string("accepted");
  };
  EXPECT_EQ(TextOf("dose,response\n1,abc\n"), "dir/f.csv:2:3: not a number: 'abc'");
  EXPECT_EQ(TextOf("dose\n"), "dir/f.csv:1: no response column");
  EXPECT_EQ(TextOf(""), "dir/f.csv: empty file");
  // Built directly to cover the missing parts: without a file the text starts at the line, and a
  // column without a line is left out, so ("f", 0, 2, "m") gives "f: m".
  EXPECT_EQ(PlateReadError("", 0, 0, "m").Text(), "m");
  EXPECT_EQ(PlateReadError("", 4, 2, "m").Text(), "4:2: m");
  EXPECT_EQ(PlateReadError("f", 0, 2, "m").Text(), "f: m");
}

TEST(ReadPlate, LongCellsAreShortenedInMessages) {
  try {
    Read("response\n" + std::string(100, 'a') + "\n");
    // Without this the test would pass if the reader accepted the text, as the check stands in the
    // handler.
    FAIL();
  } catch (const PlateReadError& E) {
    // The cell of 100 letters is cut to its first 40 and marked with three dots.
    EXPECT_EQ(E.Message, "not a number: '" + std::string(40, 'a') + "...'");
  }
}

TEST(ReadPlate, TheDnaseSample) {
  const std::string Path = testing::SourceFile("samples/dnase.csv");
  // Stops the test here, since the next step would try to open an empty path.
  ASSERT_FALSE(Path.empty()) << "samples/dnase.csv not found above the test or the working folder";
  const PlateFile F = ReadPlateFile(Path);
  EXPECT_TRUE(F.Settings.empty());
  ASSERT_EQ(F.Plates.size(), 1u);
  EXPECT_EQ(F.Plates[0].Name, "DNase-2");
  int Standards = 0, Blanks = 0, Unknowns = 0;
  double DoseSum = 0, ResponseSum = 0;
  for (const PlateWell& W : F.Plates[0].Wells) {
    // Each comparison adds 1 or 0, so the three sums are counts of the kinds.
    Standards += W.Kind == WellKind::Standard;
    Blanks += W.Kind == WellKind::Blank;
    Unknowns += W.Kind == WellKind::Unknown;
    if (W.Kind == WellKind::Standard) DoseSum += W.Dose;
    if (W.Kind == WellKind::Unknown) ResponseSum += W.Response;
    // Sample S3 is the one read at a dilution of 2; the other wells must have 1. The well's name
    // is printed on failure because the check runs in a loop.
    EXPECT_EQ(W.Dilution, W.Sample == "S3" ? 2.0 : 1.0) << W.Well;
  }
  EXPECT_EQ(Standards, 16);
  EXPECT_EQ(Blanks, 2);
  EXPECT_EQ(Unknowns, 8);
  // Twice the sum of the eight doses, and the sum of the eight unknown responses.
  EXPECT_NEAR(DoseSum, 49.70703124, 1e-9);
  // Sums of decimal fractions carry rounding errors, hence a tolerance here where single parsed
  // values are compared exactly.
  EXPECT_NEAR(ResponseSum, 9.87, 1e-9);
  EXPECT_EQ(F.Plates[0].Wells[0].Well, "A1");
  EXPECT_EQ(F.Plates[0].Wells[0].DoseText, "0.04882812");
}

}  // namespace
}  // namespace quorvel
