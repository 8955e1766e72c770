// The CSV record scanner on its own: cells, their lines and character columns, quoted line breaks, extra
// cells, blank records, and a cell written so that it reads back.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "plate/csvrecords.h"
#include "plate/readerror.h"

namespace quorvel {
namespace {

// The defaulted == compares text, quoting, line and column at once, and the stream operator prints
// a failed comparison as 'b' at 1:4, so a wrong place shows up as readily as a wrong text.
struct Seen {
  std::string Text;
  bool Quoted;
  int Line, Column;
  friend bool operator==(const Seen&, const Seen&) = default;
  friend std::ostream& operator<<(std::ostream& Out, const Seen& S) {
    return Out << "'" << S.Text << "'" << (S.Quoted ? " quoted" : "") << " at " << S.Line << ":" << S.Column;
  }
};

// Every record of Text, MaxCells cells each.
std::vector<std::vector<Seen>> Records(std::string_view Text, char Delimiter, std::size_t MaxCells = 16) {
  CsvScanner Scanner(Text, "t.csv");
  std::vector<std::vector<Seen>> Out;
  std::vector<CsvCell> Cells;
  std::optional<CsvCell> Extra;
  // Empty lines are skipped before the first record and again after each one, so AtEnd is asked
  // only once trailing line breaks are behind the scanner.
  for (Scanner.SkipEmptyLines(); !Scanner.AtEnd(); Scanner.SkipEmptyLines()) {
    // Cells is reused for each call, so the exact rows expected below rely on Next replacing its
    // contents. Extra is not looked at: a record of more than MaxCells cells would lose the
    // surplus here unnoticed.
    Scanner.Next(Delimiter, MaxCells, Cells, Extra);
    std::vector<Seen> Row;
    for (const CsvCell& C : Cells) Row.push_back({C.Text, C.Quoted, C.Line, C.Column});
    Out.push_back(Row);
  }
  return Out;
}

TEST(CsvScanner, CellsWithTheirLinesAndCharacterColumns) {
  // Columns count characters (剂量 is two characters of three bytes each); counted by hand.
  const auto R = Records("剂量,b\r\n\r\n  \"x,\"\"y\"\"\" ,\"two\nlines\"z,\t end\rlast", ',');
  ASSERT_EQ(R.size(), 3u);
  EXPECT_EQ(R[0], (std::vector<Seen>{{"剂量", false, 1, 1}, {"b", false, 1, 4}}));
  EXPECT_EQ(R[1], (std::vector<Seen>{{"x,\"y\" ", true, 3, 1}, {"two\nlinesz", true, 3, 14}, {"\t end", false, 4, 9}}));
  EXPECT_EQ(R[2], (std::vector<Seen>{{"last", false, 5, 1}}));
}

TEST(CsvScanner, TabDelimitedCellsKeepTheirCommasAndQuotesNeedNoBlankSkipping) {
  const auto R = Records("a,b\t\"c\td\"\n", '\t');
  ASSERT_EQ(R.size(), 1u);
  EXPECT_EQ(R[0], (std::vector<Seen>{{"a,b", false, 1, 1}, {"c\td", true, 1, 5}}));
}

TEST(CsvScanner, ExtraCellsAreOneOverflowAndBlankRecordsAreMarked) {
  CsvScanner Scanner("1,2,3,4\n ,\t,\n", "t.csv");
  std::vector<CsvCell> Cells;
  std::optional<CsvCell> Extra;
  Scanner.Next(',', 2, Cells, Extra);
  ASSERT_EQ(Cells.size(), 2u);
  ASSERT_TRUE(Extra.has_value());
  // With room for two cells, the third begins at character 5 of 1,2,3,4. Extra marks that place
  // only; neither 3 nor 4 is handed over as text.
  EXPECT_EQ(Extra->Column, 5);
  EXPECT_EQ(Extra->Text, "");
  EXPECT_FALSE(Scanner.LastBlank());
  EXPECT_EQ(Scanner.Line(), 2);
  Scanner.Next(',', 2, Cells, Extra);
  // The second record has three cells against a limit of two, and still counts as blank because
  // they hold only spaces and tabs.
  EXPECT_TRUE(Scanner.LastBlank());
  EXPECT_TRUE(Scanner.AtEnd());
}

TEST(CsvScanner, SeekStartsAtALine) {
  const std::string Text = "# note\nx;\"y\"\n";
  CsvScanner Scanner(Text, "t.csv");
  // The first line is 7 bytes with its line break, so offset 7 is the x. The caller supplies the
  // matching line number 2.
  Scanner.Seek(7, 2);
  std::vector<CsvCell> Cells;
  std::optional<CsvCell> Extra;
  Scanner.Next(';', 4, Cells, Extra);
  ASSERT_EQ(Cells.size(), 2u);
  EXPECT_EQ(Cells[1].Text, "y");
  EXPECT_EQ(Cells[1].Line, 2);
  EXPECT_EQ(Cells[1].Column, 3);
}

TEST(CsvScanner, UnterminatedQuoteIsReportedAtItsCell) {
  CsvScanner Scanner("a,b\n1,  \"open\n\n", "t.csv");
  std::vector<CsvCell> Cells;
  std::optional<CsvCell> Extra;
  Scanner.Next(',', 4, Cells, Extra);
  try {
    Scanner.Next(',', 4, Cells, Extra);
    FAIL();
  } catch (const PlateReadError& E) {
    // The cell begins at character 3, right after the comma; the quote itself is at 5.
    EXPECT_EQ(E.Text(), "t.csv:2:3: unterminated quote");
  }
}

TEST(AppendCsvCell, QuotesOnlyWhatNeedsItAndReadsBack) {
  const std::vector<std::pair<std::string, std::string>> Cases{
      {"plain", "plain"},         {"", ""},           {"a,b", "\"a,b\""},         {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""}, {" lead", "\" lead\""}, {"trail\t", "\"trail\t\""}, {"semi;colon", "semi;colon"}};
  std::string Line;
  for (const auto& [Cell, Written] : Cases) {
    std::string Out;
    AppendCsvCell(Out, Cell);
    EXPECT_EQ(Out, Written) << Cell;
    // The test for an empty Line works as a separator rule only because the first case writes some
    // text. An empty first cell would leave Line empty and the next cell would get no comma.
    Line += (Line.empty() ? "" : ",") + Out;
  }
  CsvScanner Scanner(Line, "t.csv");
  std::vector<CsvCell> Cells;
  std::optional<CsvCell> Extra;
  Scanner.Next(',', Cases.size(), Cells, Extra);
  ASSERT_EQ(Cells.size(), Cases.size());
  for (std::size_t I = 0; I < Cases.size(); ++I) EXPECT_EQ(Cells[I].Text, Cases[I].first);
}

}  // namespace
}  // namespace quorvel
