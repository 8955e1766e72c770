/*
 * Checks the clipboard's way out of the sheet and into the sheet and the calculator. SheetCopyText
 * writes the rows as tab-separated lines, SplitClipboardLines cuts text into lines, and
 * PasteIntoSheet puts pasted lines into the grid, either moving the rows below down or, near row
 * 127, writing in place. A paste that would lose text in the sheet is refused as a whole with one
 * message, and the sheet stays as it was. PasteIntoCalculator makes the fields stored entries of
 * the current view and computes their rows.
 */
#include "assay/cliptext.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "assay/sheet.h"
#include "support/fitted.h"
#include "support/recorders.h"

namespace quorvel {
namespace {

using testing::RecordingMessages;
using testing::SetFit;
using Lines = std::vector<std::string>;

TEST(SplitClipboardLines, AtCrLfElseAtLfElseAtCr) {
  // A break at the end closes the last line and adds no empty one after it. An empty line in the
  // middle is kept, so the lines after it do not move up.
  EXPECT_EQ(SplitClipboardLines("1\t2\r\n3\t4\r\n"), (Lines{"1\t2", "3\t4"}));
  EXPECT_EQ(SplitClipboardLines("1\r\n\r\n3"), (Lines{"1", "", "3"}));
  EXPECT_EQ(SplitClipboardLines("1\t2\n3\t4\n5\t6"), (Lines{"1\t2", "3\t4", "5\t6"}));
  EXPECT_EQ(SplitClipboardLines("1\r2\r"), (Lines{"1", "2"}));
  // With one CR LF present, a lone LF or CR stays inside its line.
  EXPECT_EQ(SplitClipboardLines("1\n2\r\n3\r4"), (Lines{"1\n2", "3\r4"}));
  EXPECT_EQ(SplitClipboardLines("single"), (Lines{"single"}));
  EXPECT_TRUE(SplitClipboardLines("").empty());
}

// Rows 1..N hold "x<r>" and "y<r>".
Sheet FilledSheet(int N) {
  Sheet Grid;
  for (int Row = 1; Row <= N; ++Row) {
    const std::string Number = std::to_string(Row);
    Grid.Cell(1, Row) = 'x' + Number;
    Grid.Cell(2, Row) = 'y' + Number;
  }
  return Grid;
}

TEST(SheetCopyText, HeaderLineThenEveryRowUpToTheLastUsedOneMarkedOrNot) {
  Sheet Grid = FilledSheet(3);
  // Row 2 is excluded and still copied. Row 4 is empty, but row 5 holds a 7, so row 4 goes out as
  // a lone tab to keep the later row in its place.
  ToggleExclusion(Grid, 2);
  Grid.Cell(2, 3).clear();
  Grid.Cell(1, 5) = "7";
  EXPECT_EQ(SheetCopyText(Grid), "x\ty\r\nx1\ty1\r\nx2\ty2\r\nx3\t\r\n\t\r\n7\t\r\n");
  EXPECT_EQ(SheetCopyText(Sheet()), "x\ty\r\n");
}

TEST(WithCrLf, LineFeedsBecomeCrLfAndCrLfStays) {
  EXPECT_EQ(WithCrLf("a\nb\n"), "a\r\nb\r\n");
  EXPECT_EQ(WithCrLf("\n"), "\r\n");
  // Putting a CR before each LF without looking at what precedes it would give CR CR LF here.
  EXPECT_EQ(WithCrLf("a\r\nb"), "a\r\nb");
  EXPECT_EQ(WithCrLf("no break"), "no break");
}

// --- Paste into the sheet ---

bool Paste(Sheet& Grid, int Row, const std::string& Text, RecordingMessages& Messages) {
  return PasteIntoSheet(Grid, Row, Text, Messages);
}

TEST(PasteIntoSheet, ThreeLinesAtRowFiveMoveTheOldRowsDown) {
  Sheet Grid = FilledSheet(10);
  RecordingMessages Messages;
  ASSERT_TRUE(Paste(Grid, 5, "1\t0.1\r\n2\t0.2\r\n4\t0.45\r\n", Messages));
  EXPECT_TRUE(Messages.Shown.empty());
  for (int Row = 1; Row <= 4; ++Row) EXPECT_EQ(Grid.Cell(1, Row), "x" + std::to_string(Row));
  EXPECT_EQ(Grid.Cell(1, 5), "1");
  EXPECT_EQ(Grid.Cell(2, 5), "0.1");
  EXPECT_EQ(Grid.Cell(1, 7), "4");
  EXPECT_EQ(Grid.Cell(2, 7), "0.45");
  for (int Row = 8; Row <= 13; ++Row) {
    EXPECT_EQ(Grid.Cell(1, Row), "x" + std::to_string(Row - 3));
    EXPECT_EQ(Grid.Cell(2, Row), "y" + std::to_string(Row - 3));
  }
  EXPECT_EQ(LastUsedRow(Grid), 13);
}

TEST(PasteIntoSheet, FieldsBeyondTheSecondAreIgnoredAndASingleFieldEmptiesY) {
  Sheet Grid = FilledSheet(2);
  RecordingMessages Messages;
  ASSERT_TRUE(Paste(Grid, 1, "5\r\n6\t0.6\tcomment\t7\r\n", Messages));
  EXPECT_EQ(Grid.Cell(1, 1), "5");
  EXPECT_EQ(Grid.Cell(2, 1), "");
  EXPECT_EQ(Grid.Cell(1, 2), "6");
  EXPECT_EQ(Grid.Cell(2, 2), "0.6");
  EXPECT_EQ(Grid.Cell(1, 3), "x1");
}

TEST(PasteIntoSheet, CopyPastedBackAtRowOnePushesTheDataDown) {
  Sheet Grid = FilledSheet(3);
  RecordingMessages Messages;
  // The copy has four lines, the caption line included, and that line is pasted as data: old row 1
  // ends up in row 5.
  ASSERT_TRUE(Paste(Grid, 1, SheetCopyText(Grid), Messages));
  EXPECT_EQ(Grid.Cell(1, 1), "x");
  EXPECT_EQ(Grid.Cell(2, 1), "y");
  EXPECT_EQ(Grid.Cell(1, 2), "x1");
  EXPECT_EQ(Grid.Cell(1, 5), "x1");
  EXPECT_EQ(Grid.Cell(2, 7), "y3");
}

TEST(PasteIntoSheet, LinuxLineFeedsGiveOneRowPerLine) {
  Sheet Grid;
  RecordingMessages Messages;
  ASSERT_TRUE(Paste(Grid, 1, "1\t0.1\n2\t0.2\n3\t0.3\n", Messages));
  EXPECT_EQ(Grid.Cell(1, 3), "3");
  EXPECT_EQ(Grid.Cell(2, 3), "0.3");
}

// Marks stayed in place while the rows moved, excluding a different standard than the one marked.
TEST(PasteIntoSheet, ExclusionMarksMoveWithTheirRows) {
  Sheet Grid = FilledSheet(10);
  ToggleExclusion(Grid, 6);
  ToggleExclusion(Grid, 2);
  RecordingMessages Messages;
  ASSERT_TRUE(Paste(Grid, 5, "1\t0.1\r\n2\t0.2\r\n3\t0.3\r\n", Messages));
  // Row 6 lies below the insertion point and moves by three to 9; row 2 lies above it and stays.
  for (int Row = 1; Row <= 15; ++Row) EXPECT_EQ(IsExcluded(Grid, Row), Row == 2 || Row == 9) << Row;
  EXPECT_EQ(Grid.Cell(1, 9), "x6");
  EXPECT_EQ(Grid.Cell(0, 6), "6");
}

// Pasted rows are new standards and come unmarked, whether the rows below moved down to make room or the
// paste reached row 127 and was written in place; a mark on a row that moves goes with it.
struct MarkCase {
  const char* Name;
  int Row;
  int PastedLines;
  std::vector<int> MarkedBefore;
  std::vector<int> MarkedAfter;
  // Without this GoogleTest would print the raw bytes of the struct, pointers included.
  friend void PrintTo(const MarkCase& C, std::ostream* Os) { *Os << C.Name; }
};

class PasteIntoSheetMarks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(PasteIntoSheetMarks, PastedRowsUnmarkedMovedRowsKeepTheirMarks) {
  const MarkCase& C = GetParam();
  Sheet Grid = FilledSheet(10);
  for (int Row : C.MarkedBefore) ToggleExclusion(Grid, Row);
  std::string Text;
  for (int I = 1; I <= C.PastedLines; ++I) Text += std::to_string(I) + "\t0.5\r\n";
  RecordingMessages Messages;
  ASSERT_TRUE(Paste(Grid, C.Row, Text, Messages));
  std::vector<int> Marked;
  for (int Row = 1; Row <= SheetLastRow; ++Row)
    if (IsExcluded(Grid, Row)) Marked.push_back(Row);
  EXPECT_EQ(Marked, C.MarkedAfter);
  EXPECT_EQ(Grid.Cell(1, C.Row), "1");
}

// In the first case the marks on 5 and 6 move by three to 8 and 9. 124 + 3 = 127 still moves rows:
// the mark on 124 lands on 127, and the one on 125 leaves the sheet with its empty row. 125 + 3 =
// 128 is past 127, so the rows are overwritten where they are and lose their marks.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasteIntoSheetMarks,
    ::testing::Values(MarkCase{"RowsMoveDown", 5, 3, {2, 5, 6}, {2, 8, 9}},
                      MarkCase{"LastRowReachedByTheMove", 124, 3, {2, 124, 125}, {2, 127}},
                      MarkCase{"PasteReachesRow127InPlace", 125, 3, {2, 125, 126, 127}, {2}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(PasteIntoSheet, PastesThatLoseNothingBehaveAsWritten) {
  RecordingMessages Messages;
  // c + L > 127 onto empty rows: written in place, nothing moved, the empty line beyond 127 dropped.
  Sheet Grid = FilledSheet(10);
  Sheet Expected = Grid;
  Expected.Cell(1, 125) = "1";
  Expected.Cell(1, 126) = "2";
  Expected.Cell(1, 127) = "3";
  // The fourth line holds nothing but a tab, so dropping it loses no text and the paste is
  // accepted.
  ASSERT_TRUE(Paste(Grid, 125, "1\r\n2\r\n3\r\n\t\r\n", Messages));
  EXPECT_EQ(Grid, Expected);
  // Empty rows pushed off the end.
  Sheet Full = FilledSheet(126);
  // Row 127 is empty and may fall off, while row 126 moves into the last row.
  ASSERT_TRUE(Paste(Full, 1, "a\tb\r\n", Messages));
  EXPECT_EQ(Full.Cell(1, 127), "x126");
  EXPECT_TRUE(Messages.Shown.empty());
}

struct RefusalCase {
  const char* Name;
  int FilledRows;
  int Row;
  int PastedLines;
  friend void PrintTo(const RefusalCase& C, std::ostream* Os) { *Os << C.Name; }
};

class PasteIntoSheetRefuses : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PasteIntoSheetRefuses, LeavesTheSheetUnchangedAndSaysWhy) {
  const RefusalCase& C = GetParam();
  Sheet Grid = FilledSheet(C.FilledRows);
  ToggleExclusion(Grid, 3);
  const Sheet Before = Grid;
  std::string Text;
  for (int I = 0; I < C.PastedLines; ++I) Text += std::to_string(I) + "\t0.5\r\n";
  RecordingMessages Messages;
  EXPECT_FALSE(Paste(Grid, C.Row, Text, Messages));
  // A refusal must not leave some of the lines written, or the user would be left with a
  // half-pasted sheet.
  EXPECT_EQ(Grid, Before);
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Caption, "错误");
  EXPECT_FALSE(Messages.Shown[0].Text.empty());
}

// From row 120, ten lines would need rows up to 129. With 127 rows filled, one more line pushes
// x127 out; with 125 filled, three lines push row 125 to 128. In the in-place case x125 and x126
// would be overwritten, and 5000 lines exceed the sheet by 4873.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasteIntoSheetRefuses,
    ::testing::Values(RefusalCase{"LinesBeyondTheLastRowDropped", 0, 120, 10},  // as written: 8 kept, 2 dropped
                      RefusalCase{"TextPushedOffTheEnd", 127, 5, 1},
                      RefusalCase{"TextPushedOffTheEndFromRow125", 125, 1, 3},
                      RefusalCase{"RowsOverwrittenInPlace", 126, 125, 3},
                      RefusalCase{"ThousandsOfLines", 0, 1, 5000}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// --- Paste into the calculator ---

TEST(PasteIntoCalculator, ColumnOfTwelveNumbersGivesTwelveRowsAndEntries) {
  Workspace W;
  SetFit(W, 0, {0.1, 0.02});
  W.ViewState = 2;
  std::string Column;
  // std::to_string writes six decimals, so the column runs from 0.120000 to 0.340000, and the
  // results still read 1 and 12.
  for (int I = 1; I <= 12; ++I) Column += std::to_string(0.1 + 0.02 * I) + "\r\n";
  PasteIntoCalculator(W, {}, Column);
  ASSERT_EQ(W.XFromYEntries.size(), 12u);
  ASSERT_EQ(W.CalcRows.size(), 12u);
  EXPECT_EQ(W.CalcRows[0], (CalcRow{W.XFromYEntries[0], "1"}));
  EXPECT_EQ(W.CalcRows[11].Result, "12");
  EXPECT_TRUE(W.YFromXEntries.empty());
}

TEST(PasteIntoCalculator, EveryFieldOfEveryLineIsAnEntry) {
  Workspace W;
  SetFit(W, 0, {0.1, 0.02});
  W.ViewState = 3;
  // The LF after 30 is cut off although the text also has a CR LF, and a blank separates entries
  // just as a tab does. The text abc keeps its place in the order and shows dashes.
  PasteIntoCalculator(W, {}, "10\t20\r\nabc 30\n");
  EXPECT_EQ(W.YFromXEntries, (Lines{"10", "20", "abc", "30"}));
  EXPECT_EQ(W.CalcRows,
            (std::vector<CalcRow>{{"10", "0.3"}, {"20", "0.5"}, {"abc", "------"}, {"30", "0.7"}}));
}

}  // namespace
}  // namespace quorvel
