/*
 * Checks the data-entry sheet and its way into the fit's arrays. Column 0 of the grid holds row
 * numbers and exclusion marks, columns 1 and 2 hold X and Y as text, and row 0 holds the headings.
 * The first tests cover editing: finding the last used row, marking rows, and shifting or clearing
 * cells. Then come the transforms and the background value, which ReadSheet brings together with
 * the grid: it parses the unmarked rows, subtracts the background from Y, applies the transforms
 * and fills StdX, StdY and StdCount. When it refuses a sheet, it shows one message, for the first
 * problem it meets.
 */
#include "assay/sheet.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "numeric/fpguard.h"
#include "support/expect_close.h"
#include "support/recorders.h"
#include "support/sheet_rows.h"

namespace quorvel {
namespace {

using testing::RecordingMessages;
using testing::TypeRows;


TEST(Sheet, StartsWithHeadingsAndRowNumbers) {
  const Sheet Grid;
  EXPECT_EQ(Grid.Cell(0, 0), "");
  EXPECT_EQ(Grid.Cell(1, 0), "X (浓度/剂量)");
  EXPECT_EQ(Grid.Cell(2, 0), "Y (反应值)");
  EXPECT_EQ(Grid.Cell(0, 1), "1");
  EXPECT_EQ(Grid.Cell(0, 127), "127");
  for (int Row = 1; Row <= SheetLastRow; ++Row) {
    EXPECT_EQ(Grid.Cell(1, Row), "");
    EXPECT_EQ(Grid.Cell(2, Row), "");
  }
}

// A row counts when either column has text left after trimming. The text need not be a number: "x"
// in row 7 is enough, so mistyped cells still reach ReadSheet and get reported there.
TEST(LastUsedRow, IsTheLastRowWithXOrYTextAfterTrimming) {
  Sheet Grid;
  EXPECT_EQ(LastUsedRow(Grid), 0);
  Grid.Cell(1, 9) = "  \t";
  Grid.Cell(2, 12) = "\r\n";  // a pasted line break alone is empty
  EXPECT_EQ(LastUsedRow(Grid), 0);
  Grid.Cell(2, 5) = "0.3";
  EXPECT_EQ(LastUsedRow(Grid), 5);
  Grid.Cell(1, 7) = "x";
  ToggleExclusion(Grid, 7);  // excluded rows count
  EXPECT_EQ(LastUsedRow(Grid), 7);
  Grid.Cell(1, 127) = "1";
  EXPECT_EQ(LastUsedRow(Grid), 127);
}

// The padding keeps the marks aligned for numbers of one to three digits. Unmarking must drop the
// padding too, so that the label is the bare number again.
TEST(ToggleExclusion, MarksAfterPaddingToFourCharactersAndUnmarks) {
  Sheet Grid;
  for (auto [Row, Marked] : {std::pair{7, "7   ×"}, {12, "12  ×"}, {100, "100 ×"}, {127, "127 ×"}}) {
    ToggleExclusion(Grid, Row);
    EXPECT_EQ(Grid.Cell(0, Row), Marked);
    EXPECT_TRUE(IsExcluded(Grid, Row));
    ToggleExclusion(Grid, Row);
    EXPECT_EQ(Grid.Cell(0, Row), std::to_string(Row));
    EXPECT_FALSE(IsExcluded(Grid, Row));
  }
}

TEST(ToggleExclusion, IgnoresTheHeadingRow) {
  Sheet Grid;
  const Sheet Before = Grid;
  ToggleExclusion(Grid, 0);
  // Row 128 lies past the last row and is ignored in the same way as the heading row.
  ToggleExclusion(Grid, 128);
  EXPECT_EQ(Grid, Before);
}

TEST(InsertCell, ShiftsOnlyTheCurrentColumnDown) {
  Sheet Grid;
  TypeRows(Grid, {{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}});
  RecordingMessages Messages;
  // Only Y moves, so the pairing changes from row 3 on: X = 3 now stands beside the empty cell and
  // X = 4 beside "c".
  EXPECT_TRUE(InsertCell(Grid, 2, 3, Messages));
  EXPECT_TRUE(Messages.Shown.empty());
  for (int Row = 1; Row <= 4; ++Row) EXPECT_EQ(Grid.Cell(1, Row), std::to_string(Row));
  EXPECT_EQ(Grid.Cell(2, 2), "b");
  EXPECT_EQ(Grid.Cell(2, 3), "");
  EXPECT_EQ(Grid.Cell(2, 4), "c");
  EXPECT_EQ(Grid.Cell(2, 5), "d");
}

// A shift down would push the text in row 127 off the sheet, so the insert is refused before
// anything moves.
TEST(InsertCell, RefusesWhenTheLastRowOfTheColumnHoldsText) {
  Sheet Grid;
  Grid.Cell(1, 3) = "3";
  Grid.Cell(1, 127) = "0.5";
  Grid.Cell(2, 127) = "";
  const Sheet Before = Grid;
  RecordingMessages Messages;
  EXPECT_FALSE(InsertCell(Grid, 1, 3, Messages));
  EXPECT_EQ(Grid, Before);
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].What, RecordingMessages::Kind::Error);
  EXPECT_EQ(Messages.Shown[0].Caption, "错误");
  EXPECT_FALSE(Messages.Shown[0].Text.empty());
  // The other column still takes an insert.
  EXPECT_TRUE(InsertCell(Grid, 2, 3, Messages));
  // Still the one message from the refused insert; a successful insert shows none.
  EXPECT_EQ(Messages.Shown.size(), 1u);
}

TEST(DeleteCell, ShiftsTheColumnUpAndEmptiesTheLastRow) {
  Sheet Grid;
  TypeRows(Grid, {{"1", "a"}, {"2", "b"}, {"3", "c"}});
  Grid.Cell(1, 127) = "last";
  DeleteCell(Grid, 1, 2);
  EXPECT_EQ(Grid.Cell(1, 1), "1");
  EXPECT_EQ(Grid.Cell(1, 2), "3");
  // The text of the last row moves up to 126, and row 127 must then be emptied or the value would
  // stand in the sheet twice.
  EXPECT_EQ(Grid.Cell(1, 126), "last");
  EXPECT_EQ(Grid.Cell(1, 127), "");
  EXPECT_EQ(Grid.Cell(2, 2), "b");
}

// The marks live in column 0, which clearing leaves alone, so a row excluded before stays excluded
// for whatever is typed into it next.
TEST(ClearSheet, EmptiesXAndYAndKeepsTheMarks) {
  Sheet Grid;
  TypeRows(Grid, {{"1", "a"}, {"2", "b"}});
  ToggleExclusion(Grid, 2);
  ClearSheet(Grid);
  EXPECT_EQ(LastUsedRow(Grid), 0);
  EXPECT_EQ(Grid.Cell(0, 2), "2   ×");
  EXPECT_EQ(Grid.Cell(1, 0), "X (浓度/剂量)");
}

TEST(HasControlCharacter, FindsCodesBelow32Only) {
  EXPECT_TRUE(HasControlCharacter("1\r\n2"));
  EXPECT_TRUE(HasControlCharacter("\t"));
  // In UTF-8 the bytes of these characters are 128 and up. Where char is signed they are negative,
  // and a plain comparison with 32 would take them for control characters.
  EXPECT_FALSE(HasControlCharacter("1.5 中文"));
  EXPECT_FALSE(HasControlCharacter(""));
}

// V is the input of both directions separately, so a case is not a round trip: 8 with code 1 gives
// log2(8) = 3 forward and 2^8 = 256 for the inverse.
struct TransformCase {
  double V;
  int Code;
  double Forward;  // NaN: undefined
  double Inverse;
};

class Transforms : public ::testing::TestWithParam<TransformCase> {};

TEST_P(Transforms, ComputeOrRefuseWithoutLeavingAFault) {
  const TransformCase& C = GetParam();
  // The flags are cleared first, so the check at the end sees only what the two transforms raised.
  ClearArithmeticFlags();
  double V = C.V;
  EXPECT_EQ(ApplyTransform(V, C.Code), !std::isnan(C.Forward));
  if (std::isnan(C.Forward)) {
    // A refused transform must leave the value as it was, not half computed.
    EXPECT_EQ(V, C.V);
  } else {
    EXPECT_CLOSE(V, C.Forward, 1e-15);
  }
  V = C.V;
  EXPECT_EQ(UndoTransform(V, C.Code), !std::isnan(C.Inverse));
  if (std::isnan(C.Inverse)) {
    EXPECT_EQ(V, C.V);
  } else {
    EXPECT_CLOSE(V, C.Inverse, 1e-15);
  }
  EXPECT_FALSE(ArithmeticFaultRaised());
}

// NaN compares unequal even to itself, which is why the test asks isnan instead of comparing with
// this.
constexpr double Undefined = std::numeric_limits<double>::quiet_NaN();

// As the values show, code 1 is log2, 2 is log10, 3 the square, 4 the square root, 5 e^x and 6 the
// reciprocal; 0 and 7 leave the value alone. Refusals come from the domain, such as the logarithm
// of 0, or from overflow: 1e200 squared would be 1e400, past the largest double of about 1.8e308.
INSTANTIATE_TEST_SUITE_P(
    Codes, Transforms,
    ::testing::Values(TransformCase{8, 1, 3, 256}, TransformCase{100, 2, 2, 1e100}, TransformCase{2, 2, std::log10(2.0), 100},
                      TransformCase{3, 3, 9, std::sqrt(3.0)}, TransformCase{9, 4, 3, 81},
                      TransformCase{1, 5, std::exp(1.0), 0}, TransformCase{4, 6, 0.25, 0.25},
                      TransformCase{-2.5, 0, -2.5, -2.5}, TransformCase{-2.5, 7, -2.5, -2.5},
                      // Outside the domain or beyond the double range.
                      TransformCase{0, 1, Undefined, 1}, TransformCase{-1, 2, Undefined, 0.1},
                      TransformCase{-4, 3, 16, Undefined}, TransformCase{-4, 4, Undefined, 16},
                      TransformCase{0, 5, 1, Undefined}, TransformCase{0, 6, Undefined, Undefined},
                      TransformCase{1e200, 3, Undefined, 1e100}, TransformCase{1e200, 4, 1e100, Undefined},
                      TransformCase{1000, 5, Undefined, std::log(1000.0)}, TransformCase{2000, 1, std::log2(2000.0), Undefined},
                      TransformCase{400, 2, std::log10(400.0), Undefined}));

TEST(BackgroundValue, IsZeroUnlessCheckedAndANumberWasTyped) {
  PanelInputs Inputs;
  // Starts at 5 so that a 0 afterwards proves the function wrote it.
  double Value = 5;
  Inputs.BackgroundText = "0.25";
  EXPECT_TRUE(BackgroundValue(Inputs, Value));
  EXPECT_EQ(Value, 0);

  Inputs.SubtractBackground = true;
  // The box's own prompt text counts as nothing typed, with or without blanks around it, so a
  // ticked but unfilled box means a background of 0 and not an error.
  for (const char* Text : {"请输入本底", " 请输入本底 ", "", " \t"}) {
    Inputs.BackgroundText = Text;
    Value = 5;
    EXPECT_TRUE(BackgroundValue(Inputs, Value)) << Text;
    EXPECT_EQ(Value, 0) << Text;
  }
  Inputs.BackgroundText = " 0.25\r\n";
  EXPECT_TRUE(BackgroundValue(Inputs, Value));
  EXPECT_EQ(Value, 0.25);
}

TEST(BackgroundValue, ReportsAMistypedNumber) {
  PanelInputs Inputs;
  Inputs.SubtractBackground = true;
  // Ends in the letter o: a number followed by other text is refused as a whole, not read as 0.1.
  Inputs.BackgroundText = "0.1o";
  double Value = 5;
  EXPECT_FALSE(BackgroundValue(Inputs, Value));
}

// ReadSheet: the messages, each for the first problem only.
class ReadSheetTest : public ::testing::Test {
 protected:
  bool Read() {
    const Sheet Before = W.Grid;
    const bool Ok = ReadSheet(W, Inputs, Messages);
    EXPECT_EQ(W.Grid, Before);  // the sheet itself is never changed
    return Ok;
  }
  // The one message shown.
  std::string Said() const {
    // EXPECT_EQ does not stop the test, so the empty case returns before Shown[0] is touched. A
    // test that reads twice must clear Shown in between, or the count is 2.
    EXPECT_EQ(Messages.Shown.size(), 1u);
    if (Messages.Shown.empty()) return {};
    EXPECT_EQ(Messages.Shown[0].What, RecordingMessages::Kind::Error);
    return Messages.Shown[0].Text;
  }

  Workspace W;
  PanelInputs Inputs;
  RecordingMessages Messages;
};

TEST_F(ReadSheetTest, ReadsTheUnmarkedRowsInOrder) {
  TypeRows(W.Grid, {{"1", "0.1"}, {"2", "0.2"}, {" 3 ", "\t0.3"}});
  ToggleExclusion(W.Grid, 2);
  ASSERT_TRUE(Read());
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_EQ(W.StdCount, 2);
  // The arrays are sized by the last used row, not by the rows taken. Row 2 is marked, so row 3
  // lands at index 2 and index 3 stays 0; StdCount tells how many entries are real.
  ASSERT_EQ(W.StdX.size(), 4u);  // indices 0..LastUsedRow
  EXPECT_EQ(W.StdX, (TVector{0, 1, 3, 0}));
  EXPECT_EQ(W.StdY, (TVector{0, 0.1, 0.3, 0}));
}

TEST_F(ReadSheetTest, RefusesAnEmptyOrOneRowSheet) {
  EXPECT_FALSE(Read());
  EXPECT_EQ(Said(), "必须有两对以上数据才能进行回归计算.");
  Messages.Shown.clear();
  // The row count is checked before any cell is parsed, so "abc" is not what gets reported.
  W.Grid.Cell(1, 1) = "abc";  // not parsed: too few rows first
  W.Grid.Cell(2, 1) = "1";
  EXPECT_FALSE(Read());
  EXPECT_EQ(Said(), "必须有两对以上数据才能进行回归计算.");
}

// Five used rows pass the first count, but only row 1 is unmarked. StdCount then holds 1 although
// the read failed, so it must not be taken as a sign of success.
TEST_F(ReadSheetTest, RefusesFewerThanTwoUnmarkedRows) {
  TypeRows(W.Grid, {{"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}, {"5", "5"}});
  for (int Row = 2; Row <= 5; ++Row) ToggleExclusion(W.Grid, Row);
  EXPECT_FALSE(Read());
  EXPECT_EQ(LastUsedRow(W.Grid), 5);
  EXPECT_EQ(W.StdCount, 1);
  EXPECT_EQ(Said(), "必须有两对以上数据才能进行回归计算.");
}

// One sheet with a single expected message. A null Background leaves the box unchecked, while any
// text also ticks it.
struct SheetCase {
  const char* Name;
  std::vector<std::pair<std::string, std::string>> Rows;
  int XTransform, YTransform;
  const char* Background;  // nullptr: box unchecked
  const char* Message;
};

class ReadSheetRefuses : public ReadSheetTest, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(ReadSheetRefuses, WithTheFirstProblemsMessage) {
  const SheetCase& C = GetParam();
  TypeRows(W.Grid, C.Rows);
  Inputs.XTransform = C.XTransform;
  Inputs.YTransform = C.YTransform;
  Inputs.SubtractBackground = C.Background != nullptr;
  if (C.Background) Inputs.BackgroundText = C.Background;
  EXPECT_FALSE(Read());
  EXPECT_EQ(Said(), C.Message);
}

// The cases pin the order of checking: row by row, and within a row X is parsed and transformed
// before Y is looked at. A bad X1 is reported ahead of a bad background, and a bad Y1 ahead of a
// bad X2. For the square root, row 1 gives 0.5 - 0.1 = 0.4 and passes, while row 2 gives 0.05 -
// 0.1 = -0.05 and is refused.
INSTANTIATE_TEST_SUITE_P(
    Sheets, ReadSheetRefuses,
    ::testing::Values(
        SheetCase{"EmptyRowInside", {{"1", "1"}, {"", ""}, {"3", "3"}}, 0, 0, nullptr, "错误: 您输入的不是有效的数字格式 (X2)"},
        SheetCase{"BadY", {{"1", "1"}, {"2", "2"}, {"3", "0,3"}}, 0, 0, nullptr, "错误: 您输入的不是有效的数字格式 (Y3)"},
        SheetCase{"YOfAnEarlierRowFirst", {{"1", "?"}, {"x", "2"}}, 0, 0, nullptr, "错误: 您输入的不是有效的数字格式 (Y1)"},
        SheetCase{"XBeforeYInOneRow", {{"1", "1"}, {"a", "b"}}, 0, 0, nullptr, "错误: 您输入的不是有效的数字格式 (X2)"},
        SheetCase{"Log10OfZero", {{"1", "1"}, {"2", "2"}, {"3", "3"}, {"0", "4"}}, 2, 0, nullptr, "错误: 不能进行函数转换 (X4)"},
        SheetCase{"SquareRootBelowBackground", {{"1", "0.5"}, {"2", "0.05"}}, 0, 4, "0.1", "错误: 不能进行函数转换 (Y2)"},
        SheetCase{"XTransformBeforeY", {{"-1", "abc"}, {"1", "1"}}, 1, 0, nullptr, "错误: 不能进行函数转换 (X1)"},
        SheetCase{"BackgroundNotANumber", {{"1", "1"}, {"2", "2"}}, 0, 0, "0.1o", "错误: 本底输入框中的内容不是有效的数字格式 (扣除本底)"},
        SheetCase{"BadXBeforeTheBackground", {{"x", "1"}, {"2", "2"}}, 0, 0, "0.1o", "错误: 您输入的不是有效的数字格式 (X1)"}),
    [](const ::testing::TestParamInfo<SheetCase>& Info) { return Info.param.Name; });

// The background comes off Y alone: X = 100 still gives log10 = 2. A Y below the background is
// kept as a negative number, here -0.05, as long as no transform forbids it.
TEST_F(ReadSheetTest, TransformsAfterSubtractingTheBackground) {
  TypeRows(W.Grid, {{"100", "0.05"}, {"1000", "0.35"}});
  Inputs.XTransform = 2;
  Inputs.SubtractBackground = true;
  Inputs.BackgroundText = "0.1";
  ASSERT_TRUE(Read());
  EXPECT_EQ(W.StdX[1], 2);
  EXPECT_CLOSE(W.StdX[2], 3, 1e-15);
  EXPECT_EQ(W.StdY[1], 0.05 - 0.1);
  EXPECT_EQ(W.StdY[2], 0.35 - 0.1);
}

TEST_F(ReadSheetTest, TakesTheUntouchedPromptAsNoBackground) {
  TypeRows(W.Grid, {{"1", "0.5"}, {"2", "0.7"}});
  // BackgroundText keeps its default here, which must read as no background rather than as a
  // mistyped number.
  Inputs.SubtractBackground = true;
  ASSERT_TRUE(Read());
  EXPECT_EQ(W.StdY[1], 0.5);
}

// A completely full sheet: row 127 must land at index 127, so the arrays need 128 elements with
// the unused 0. The Y texts also show that exponents are accepted, "254e-3" being 0.254.
TEST_F(ReadSheetTest, ReadsAllOf127Rows) {
  for (int Row = 1; Row <= SheetLastRow; ++Row) {
    W.Grid.Cell(1, Row) = std::to_string(Row);
    W.Grid.Cell(2, Row) = std::to_string(2 * Row) + "e-3";
  }
  ASSERT_TRUE(Read());
  EXPECT_EQ(W.StdCount, 127);
  EXPECT_EQ(W.StdX[127], 127);
  EXPECT_EQ(W.StdY[127], 0.254);
}

TEST_F(ReadSheetTest, NamesAnyTextThatIsNotANumberInAnyCell) {
  // Includes forms that the C library's strtod would accept, such as hexadecimal, "inf" and "nan",
  // and numbers too large for a double, such as 1e999 or 5000 nines. A blank cell beside a filled
  // one is refused too, not skipped.
  const std::vector<std::string> Texts{"", " ", "abc", "1,5", "1.5.5", "中文", "0x1A", "inf", "nan", "1e999",
                                       "\xFF\xFE", std::string(1, '\0'), std::string(5000, '9'), "-", "×"};
  for (int Col = 1; Col <= 2; ++Col) {
    for (const std::string& Text : Texts) {
      // Each text starts from a new sheet and no messages, so Said sees only the message for this
      // cell. The bad cell sits between good rows, which ties the reported row number to row 2.
      W.Grid = Sheet{};
      Messages.Shown.clear();
      TypeRows(W.Grid, {{"1", "1"}, {"2", "2"}, {"3", "3"}});
      W.Grid.Cell(Col, 2) = Text;
      EXPECT_FALSE(Read()) << Text;
      EXPECT_EQ(Said(), std::string("错误: 您输入的不是有效的数字格式 (") + (Col == 1 ? "X" : "Y") + "2)") << Text;
    }
  }
}

}  // namespace
}  // namespace quorvel
