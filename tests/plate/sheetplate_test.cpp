// The window's work as a plate and back: what lands in the sheet, the calculator and the panel, what a save
// writes, and what survives an open followed by a save.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "assay/numtext.h"
#include "assay/sheet.h"
#include "models/modeltable.h"
#include "plate/sheetplate.h"
#include "support/separator.h"

namespace quorvel {
namespace {

using testing::SeparatorGuard;

// Reads a file text under a name and turns the plate at Index into the window's state. The name
// matters: a plate without a plate column is called after its stem, so the default gives "run7". A
// refusal is recorded as a failure but does not stop the caller, which then goes on with whatever
// Out holds.
WindowPlate Open(const std::string& Text, std::size_t Index = 0, const std::string& Name = "/lab/run7.csv") {
  WindowPlate Out;
  std::string Problem;
  EXPECT_TRUE(PlateToWindow(ReadPlateText(Text, Name), Index, Out, Problem)) << Problem;
  return Out;
}

// The counterpart of Open for files the window must refuse. The text is read as p.csv, so the
// expected messages start with that name or speak of plate p.
std::string OpenProblem(const std::string& Text) {
  WindowPlate Out;
  std::string Problem;
  EXPECT_FALSE(PlateToWindow(ReadPlateText(Text, "p.csv"), 0, Out, Problem));
  return Problem;
}

// The window holding what was opened, as a save sees it.
void Fill(Workspace& W, const WindowPlate& P) {
  // Only the sheet and the two entry lists go into the workspace. The panel's inputs and the kept
  // file data travel separately, as P.Inputs and P.Keep, and a save needs them as well.
  W.Grid = P.Grid;
  W.XFromYEntries = P.XFromYEntries;
  W.YFromXEntries = P.YFromXEntries;
}

// A save that must succeed, returned as the file's text. The skipped entries are dropped here, so
// a test that cares about them calls WindowToPlateText itself.
std::string SaveText(const Workspace& W, const PanelInputs& In, const PlateKeep& Keep, const std::string& Stem = "run7") {
  std::string Text, Problem;
  std::vector<std::string> Skipped;
  EXPECT_TRUE(WindowToPlateText(W, In, Keep, Stem, Text, Problem, Skipped)) << Problem;
  return Text;
}

// The kinds are interleaved on purpose, so that sorting them into sheet, entries and hidden wells
// shows. The numbers are written in ways a conversion to double would lose (0.10, 1.0, 2E1), and
// operator is a key the panel has no field for.
const std::string Mixed =
    "# model: hill\n"
    "# x-transform: log10\n"
    "# background: 0.05\n"
    "# x-title: 浓度 (ng/mL)\n"
    "# engine: window\n"
    "# operator: 王\n"
    "plate,well,kind,sample,dose,response,dilution,exclude\n"
    "P1,A1,std,,0.5,0.10,,\n"
    "P1,B1,unk,样品一,,0.70,2,\n"
    "P1,A2,std,,1.0,0.21,,x\n"
    "P1,C1,blank,,,0.04,,\n"
    "P1,B2,unk,样品二,,0.90,,x\n"
    "P1,A3,std,,2E1,1.5,,\n"
    "P1,D1,predict,,3,,,\n";

TEST(PlateToWindow, StandardsInFileOrderUnknownsAsEntriesSettingsOnThePanel) {
  const WindowPlate P = Open(Mixed);
  // Cells are compared as text: the sheet shows the digits of the file, so 0.10 keeps its last
  // zero and 2E1 is not turned into 20.
  EXPECT_EQ(P.Grid.Cell(1, 1), "0.5");
  EXPECT_EQ(P.Grid.Cell(2, 1), "0.10");
  EXPECT_EQ(P.Grid.Cell(1, 2), "1.0");
  EXPECT_EQ(P.Grid.Cell(2, 2), "0.21");
  EXPECT_EQ(P.Grid.Cell(1, 3), "2E1");
  EXPECT_EQ(P.Grid.Cell(2, 3), "1.5");
  // Three rows for the three std wells A1, A2 and A3. The excluded A2 still takes its row, while
  // the blank and the unknowns take none.
  EXPECT_EQ(LastUsedRow(P.Grid), 3);
  EXPECT_FALSE(IsExcluded(P.Grid, 1));
  // Column 0 holds the row's label, and the exclusion shows there: the x of well A2 becomes the
  // mark after the number 2.
  EXPECT_EQ(P.Grid.Cell(0, 2), "2   ×");
  EXPECT_EQ(P.XFromYEntries, std::vector<std::string>{"0.70"});  // the excluded unknown stays in the file only
  EXPECT_EQ(P.YFromXEntries, std::vector<std::string>{"3"});
  // The panel stores choices as item numbers: hill is model 7, log10 is transform 2, and the
  // missing y-transform line leaves 0, which a save writes as none.
  EXPECT_EQ(P.Inputs.ModelItem, 7);
  EXPECT_EQ(P.Inputs.XTransform, 2);
  EXPECT_EQ(P.Inputs.YTransform, 0);
  EXPECT_TRUE(P.Inputs.SubtractBackground);
  EXPECT_EQ(P.Inputs.BackgroundText, "0.05");
  EXPECT_EQ(P.Inputs.XTitle, "浓度 (ng/mL)");
  EXPECT_EQ(P.Inputs.YTitle, "Y 值");
  EXPECT_TRUE(P.Inputs.ConstTerm);
  EXPECT_FALSE(P.Inputs.GeneralForm);
  EXPECT_EQ(P.Keep.PlateName, "P1");
  // The name P1 stands in the plate column, so it belongs to the plate and a save under another
  // file name must not replace it.
  EXPECT_FALSE(P.Keep.NamedByFile);
}

// A bare dose and response table has neither settings nor a plate name, so the panel's values here
// are the defaults and the plate's name comes from /lab/run7.csv.
TEST(PlateToWindow, WithoutSettingsThePanelIsTheBatchToolsDefault) {
  const WindowPlate P = Open("dose,response\n1,2\n3,4\n");
  EXPECT_EQ(P.Inputs.ModelItem, 5);  // four-parameter logistic, as quorvel-fit fits it
  EXPECT_FALSE(P.Inputs.SubtractBackground);
  // This is the prompt shown in an unused box, not a number; BackgroundLine below checks that a
  // save reads it as no background.
  EXPECT_EQ(P.Inputs.BackgroundText, "请输入本底");
  EXPECT_EQ(P.Keep.PlateName, "run7");
  EXPECT_TRUE(P.Keep.NamedByFile);
}

TEST(PlateToWindow, BlankBackgroundIsTheMeanOfTheUnexcludedBlanks) {
  // The excluded blank of 0.9 would pull the mean up to 0.328, so the expected value also proves
  // that it is left out.
  const WindowPlate P = Open(
      "# background: blank\nkind,dose,response,exclude\nstd,1,2,\nblank,,0.040,\nblank,,0.9,x\nblank,,0.044,\n");
  EXPECT_TRUE(P.Inputs.SubtractBackground);
  // (0.040 + 0.044) / 2 in doubles, by Python: 0.041999999999999996.
  EXPECT_EQ(P.Inputs.BackgroundText, "0.041999999999999996");
  // The computed text is kept beside the box's own, so that a save can tell an untouched box from
  // an edited one and write blank again.
  EXPECT_EQ(P.Keep.BlankBackground, "0.041999999999999996");
}

// Text and Problem are std::string because one case builds its input with Standards(128). Name
// becomes part of the test's name and has to differ from case to case.
struct RefusedCase {
  const char* Name;
  std::string Text;
  std::string Problem;
};

class PlateToWindowRefuses : public ::testing::TestWithParam<RefusedCase> {};

// The whole message is compared, not a part of it, so a changed word, line or column fails the
// case.
TEST_P(PlateToWindowRefuses, WithTheReason) { EXPECT_EQ(OpenProblem(GetParam().Text), GetParam().Problem); }

std::string Standards(int Count) {
  std::string Text = "dose,response\n";
  for (int I = 1; I <= Count; ++I) Text += std::to_string(I) + ",0." + std::to_string(I) + "\n";
  return Text;
}

// Bad setting values are reported at their line and column. The last two cases concern the plate
// as a whole, no blanks to average and one standard more than the sheet holds, so their messages
// carry no position.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlateToWindowRefuses,
    // Values at their line and column: "# model: " is 9 characters.
    ::testing::Values(
        RefusedCase{"model", "# model: 6pl\ndose,response\n1,2\n", "p.csv:1:10: unknown model '6pl'"},
        RefusedCase{"switch", "# general: maybe\ndose,response\n1,2\n", "p.csv:1:12: general must be yes or no, not 'maybe'"},
        RefusedCase{"transform", "# y-transform: cube\ndose,response\n1,2\n", "p.csv:1:16: unknown transform 'cube'"},
        RefusedCase{"background", "# background: 1,5\ndose;response\n1;2\n",
                    "p.csv:1:15: background must be a number, 'blank' or 'none', not '1,5'"},
        RefusedCase{"engine", "# engine: fast\ndose,response\n1,2\n", "p.csv:1:11: engine must be precise or window, not 'fast'"},
        RefusedCase{"weights", "# weights: 1/x\ndose,response\n1,2\n", "p.csv:1:12: weights must be none, 1/y or 1/y2, not '1/x'"},
        RefusedCase{"no blanks", "# background: blank\ndose,response\n1,2\n", "p.csv: # background: blank: 没有空白孔, 不能扣除本底"},
        RefusedCase{"128 standards", Standards(128), "板 p 有 128 个标准孔, 数据表最多只能容纳 127 个. 文件没有打开."}),
    [](const auto& Info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter's name, so "no
      // blanks" becomes no_blanks. The cast is needed because isalnum is undefined for a negative
      // char.
      std::string Name = Info.param.Name;
      for (char& C : Name)
        if (!std::isalnum(static_cast<unsigned char>(C))) C = '_';
      return Name;
    });

// The largest plate the sheet takes; the refusal of 128 standards above is the other side of the
// same limit.
TEST(PlateToWindow, HundredTwentySevenStandardsFillTheSheet) {
  const WindowPlate P = Open(Standards(127));
  EXPECT_EQ(LastUsedRow(P.Grid), 127);
  EXPECT_EQ(P.Grid.Cell(1, 127), "127");
  EXPECT_EQ(P.Grid.Cell(2, 127), "0.127");
}

TEST(PlateToWindow, ChosenPlateOfSeveral) {
  // Index counts plates from 0 in order of appearance, so 1 opens B, whose two rows fill the sheet
  // from row 1.
  const WindowPlate P = Open("plate,dose,response\nA,1,2\nB,3,4\nB,5,6\nC,7,8\n", 1);
  EXPECT_EQ(P.Grid.Cell(1, 1), "3");
  EXPECT_EQ(P.Grid.Cell(1, 2), "5");
  EXPECT_EQ(LastUsedRow(P.Grid), 2);
  ASSERT_EQ(P.Keep.Others.size(), 2u);
  EXPECT_EQ(P.Keep.Others[0].Name, "A");
  EXPECT_EQ(P.Keep.Others[1].Name, "C");
  // Others leaves out the opened plate, so its place has to be remembered separately: position 1
  // puts B back between A and C.
  EXPECT_EQ(P.Keep.Position, 1u);
}

TEST(WindowToPlate, TypedWorkAsThePlateFormat) {
  Workspace W;
  // The spaces around the number are trimmed on saving: the file gets 0.5.
  W.Grid.Cell(1, 1) = " 0.5 ";
  W.Grid.Cell(2, 1) = "0.10";
  W.Grid.Cell(1, 3) = "1e1";  // row 2 is empty: left out
  W.Grid.Cell(2, 3) = "1.5";
  ToggleExclusion(W.Grid, 3);
  ToggleExclusion(W.Grid, 9);  // a mark on an empty row
  // An entry that is no number does not stop the save. It is left out of the file and reported in
  // Skipped, unlike a bad cell of the sheet, which refuses the whole save.
  W.XFromYEntries = {"0.7", "abc", "0.8"};
  W.YFromXEntries = {"2"};
  PanelInputs In;
  In.ModelItem = 6;
  In.GeneralForm = true;
  In.ConstTerm = false;
  In.YTransform = 6;
  In.XTitle = "剂量";
  std::string Text, Problem;
  std::vector<std::string> Skipped;
  // With an empty PlateKeep there is nothing from an earlier file: the wells get no names and the
  // plate is called after the stem, bench.
  ASSERT_TRUE(WindowToPlateText(W, In, PlateKeep{}, "bench", Text, Problem, Skipped)) << Problem;
  EXPECT_EQ(Skipped, std::vector<std::string>{"abc"});
  // The exact bytes are fixed: the UTF-8 mark first, CRLF line ends, and each panel setting
  // written out even where it is at its default. Row 3 keeps its typed 1e1 and its exclusion; the
  // mark on empty row 9 leaves no trace.
  EXPECT_EQ(Text,
            "\xEF\xBB\xBF"
            "# model: 5pl\r\n"
            "# const-term: no\r\n"
            "# general: yes\r\n"
            "# x-transform: none\r\n"
            "# y-transform: reciprocal\r\n"
            "# background: none\r\n"
            "# x-title: 剂量\r\n"
            "# y-title: Y 值\r\n"
            "plate,well,kind,sample,dose,response,dilution,exclude\r\n"
            "bench,,std,,0.5,0.10,,\r\n"
            "bench,,std,,1e1,1.5,,x\r\n"
            "bench,,unk,,,0.7,,\r\n"
            "bench,,unk,,,0.8,,\r\n"
            "bench,,predict,,2,,,\r\n");
}

// Box is the text in the background field, Checked the state of its switch, and Written the value
// the background line must get.
struct BackgroundCase {
  bool Checked;
  const char* Box;
  const char* Written;
};

class BackgroundLine : public ::testing::TestWithParam<BackgroundCase> {};

TEST_P(BackgroundLine, AsTheFitReadsTheBox) {
  PanelInputs In;
  In.SubtractBackground = GetParam().Checked;
  In.BackgroundText = GetParam().Box;
  SettingLines Lines;
  std::string Problem;
  ASSERT_TRUE(WindowSettings(In, PlateKeep{}, Lines, Problem)) << Problem;
  // Background is the sixth line written, after model, const-term, general, x-transform and
  // y-transform, hence index 5. A new setting placed before it would shift this index.
  EXPECT_EQ(Lines.at(5), (std::pair<std::string, std::string>{"background", GetParam().Written}));
}

// An unchecked switch wins over a valid number in the box. When checked, the prompt and a box of
// spaces both count as none, and a number is trimmed but keeps its spelling, as in -2.5E-3.
INSTANTIATE_TEST_SUITE_P(Cases, BackgroundLine,
                         ::testing::Values(BackgroundCase{false, "0.3", "none"}, BackgroundCase{true, "请输入本底", "none"},
                                           BackgroundCase{true, "  ", "none"}, BackgroundCase{true, " -2.5E-3 ", "-2.5E-3"}));

// Text that is neither empty, nor the prompt, nor a number refuses the save, as writing none
// instead would silently drop the user's background.
TEST(WindowToPlate, BackgroundThatIsNoNumberIsRefused) {
  PanelInputs In;
  In.SubtractBackground = true;
  In.BackgroundText = "0.0.5";
  SettingLines Lines;
  std::string Problem;
  EXPECT_FALSE(WindowSettings(In, PlateKeep{}, Lines, Problem));
  EXPECT_EQ(Problem, "错误: 本底输入框中的内容不是有效的数字格式 (扣除本底), 文件没有保存.");
}

struct BadCellCase {
  int Row;
  const char* X;
  const char* Y;
  const char* Problem;
};

class WindowToPlateRefuses : public ::testing::TestWithParam<BadCellCase> {};

// Row 1 is a valid standard, so the refusal can only come from the case's row. A row with one cell
// filled is an error naming the empty cell, whereas a wholly empty row is skipped.
TEST_P(WindowToPlateRefuses, NamingTheCell) {
  Workspace W;
  W.Grid.Cell(1, 1) = "1";
  W.Grid.Cell(2, 1) = "2";
  W.Grid.Cell(1, GetParam().Row) = GetParam().X;
  W.Grid.Cell(2, GetParam().Row) = GetParam().Y;
  ToggleExclusion(W.Grid, GetParam().Row);  // excluded rows are written too, so they must be numbers
  Plate Out;
  std::string Problem;
  std::vector<std::string> Skipped;
  EXPECT_FALSE(WindowToPlate(W, PlateKeep{}, "s", Out, Problem, Skipped));
  EXPECT_EQ(Problem, GetParam().Problem);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowToPlateRefuses,
                         ::testing::Values(BadCellCase{3, "1", "", "错误: 您输入的不是有效的数字格式 (Y3), 文件没有保存."},
                                           BadCellCase{2, "", "0.4", "错误: 您输入的不是有效的数字格式 (X2), 文件没有保存."},
                                           BadCellCase{5, "1,5", "2", "错误: 您输入的不是有效的数字格式 (X5), 文件没有保存."}));

TEST(WindowToPlate, OpenThenSaveKeepsWhatTheWindowCannotShow) {
  const WindowPlate P = Open(Mixed);
  Workspace W;
  Fill(W, P);
  const std::string Text = SaveText(W, P.Inputs, P.Keep);
  const PlateFile Back = ReadPlateText(Text, "/lab/run7.csv");
  // The panel's eight settings come first in their fixed order, with defaults the file never
  // stated. The keys engine and operator, which the panel cannot show, follow from the kept data.
  EXPECT_EQ(Back.Settings, (SettingLines{{"model", "hill"},
                                         {"const-term", "yes"},
                                         {"general", "no"},
                                         {"x-transform", "log10"},
                                         {"y-transform", "none"},
                                         {"background", "0.05"},
                                         {"x-title", "浓度 (ng/mL)"},
                                         {"y-title", "Y 值"},
                                         {"engine", "window"},
                                         {"operator", "王"}}));
  ASSERT_EQ(Back.Plates.size(), 1u);
  const std::vector<PlateWell>& Wells = Back.Plates[0].Wells;
  // Asserted rather than expected, because the loop below indexes Names, which has seven entries,
  // by the number of wells.
  ASSERT_EQ(Wells.size(), 7u);
  // Standards in sheet order, then the hidden wells, the unknowns and the doses to predict.
  const std::vector<std::string> Names{"A1", "A2", "A3", "C1", "B2", "B1", "D1"};
  for (std::size_t I = 0; I < Wells.size(); ++I) EXPECT_EQ(Wells[I].Well, Names[I]) << I;
  EXPECT_EQ(Back.Plates[0].Name, "P1");
  EXPECT_TRUE(Wells[1].Excluded);
  EXPECT_EQ(Wells[1].DoseText, "1.0");
  EXPECT_EQ(Wells[2].DoseText, "2E1");
  EXPECT_TRUE(Wells[4].Excluded);
  EXPECT_EQ(Wells[4].Sample, "样品二");
  EXPECT_EQ(Wells[5].Sample, "样品一");
  EXPECT_EQ(Wells[5].Dilution, 2);
  EXPECT_EQ(Wells[5].ResponseText, "0.70");
  EXPECT_EQ(Wells[6].Kind, WellKind::Predict);
  // Saved again unchanged: the very same bytes.
  const WindowPlate Again = Open(Text);
  // The second round starts from the program's own output. The first save reorders wells and adds
  // settings, so only from here on can the text be expected to stay the same.
  Workspace W2;
  Fill(W2, Again);
  EXPECT_EQ(SaveText(W2, Again.Inputs, Again.Keep), Text);
}

TEST(WindowToPlate, EditedWellsLoseTheirNamesMovedOnesKeepThem) {
  WindowPlate P = Open("well,sample,kind,dose,response\nA1,s1,std,1,0.1\nA2,s2,std,2,0.2\nA3,s3,std,3,0.3\n");
  Workspace W;
  Fill(W, P);
  // Row 1 moved to the end, row 2 edited.
  W.Grid.Cell(1, 4) = W.Grid.Cell(1, 1);
  W.Grid.Cell(2, 4) = W.Grid.Cell(2, 1);
  W.Grid.Cell(1, 1) = W.Grid.Cell(2, 1) = "";
  // Kept wells are found by their cell texts, not by row number. Changing 0.2 to 0.25 breaks the
  // match for row 2, while the pair 1 and 0.1 is still recognised in row 4.
  W.Grid.Cell(2, 2) = "0.25";
  Plate Out;
  std::string Problem;
  std::vector<std::string> Skipped;
  ASSERT_TRUE(WindowToPlate(W, P.Keep, "x", Out, Problem, Skipped));
  // The emptied row 1 is skipped, so rows 2, 3 and 4 give the edited well, A3 and A1 in that
  // order.
  ASSERT_EQ(Out.Wells.size(), 3u);
  EXPECT_EQ(Out.Wells[0].Well, "");
  EXPECT_EQ(Out.Wells[0].ResponseText, "0.25");
  EXPECT_EQ(Out.Wells[1].Well, "A3");
  EXPECT_EQ(Out.Wells[2].Well, "A1");
  EXPECT_EQ(Out.Name, "x");  // the plate was named by its file: a save names it by the new one
}

// Anchors are fitted: they are rows of the sheet, and a save writes them back as anchors; QCs stay hidden.
TEST(WindowToPlate, AnchorsAreSheetRowsAndStayAnchorsQcsStayHidden) {
  // A1 and A3 share the dose 0.1 and differ only in response, so the kind can be restored
  // correctly only if both texts are matched. The QC stands between standards to show that it
  // takes no row.
  const std::string Text =
      "well,kind,sample,dose,response\nA1,anchor,,0.1,0.02\nA2,std,,1,0.2\nE1,qc,LQC,3,0.5\nA3,std,,0.1,0.03\n"
      "B1,unk,S1,,0.4\nB2,unk,S1,,0.41\n";
  const WindowPlate P = Open(Text);
  EXPECT_EQ(LastUsedRow(P.Grid), 3);
  EXPECT_EQ(P.Grid.Cell(1, 1), "0.1");
  EXPECT_EQ(P.Grid.Cell(2, 3), "0.03");
  Workspace W;
  Fill(W, P);
  const std::vector<const PlateWell*> Rows = KeptStandardsOfRows(W.Grid, P.Keep);
  // The result is indexed by sheet row, so slot 0 stays null and three rows give four slots.
  ASSERT_EQ(Rows.size(), 4u);
  EXPECT_EQ(Rows[0], nullptr);
  EXPECT_EQ(Rows[1]->Well, "A1");
  EXPECT_EQ(Rows[1]->Kind, WellKind::Anchor);
  EXPECT_EQ(Rows[3]->Well, "A3");
  // Matching goes by text and not by position: 0.41 comes first here but finds B2, the second
  // unknown of the file. The repeated 0.4 finds B1 already taken.
  const std::vector<const PlateWell*> Entries = KeptUnknownsOfEntries({"0.41", "abc", "0.4", "0.4"}, P.Keep);
  ASSERT_EQ(Entries.size(), 4u);
  EXPECT_EQ(Entries[0]->Well, "B2");
  EXPECT_EQ(Entries[1], nullptr);
  EXPECT_EQ(Entries[2]->Well, "B1");
  EXPECT_EQ(Entries[3], nullptr);  // each kept well once

  const PlateFile Back = ReadPlateText(SaveText(W, P.Inputs, P.Keep), "q.csv");
  const std::vector<PlateWell>& Wells = Back.Plates.at(0).Wells;
  ASSERT_EQ(Wells.size(), 6u);
  EXPECT_EQ(Wells[0].Kind, WellKind::Anchor);
  EXPECT_EQ(Wells[1].Kind, WellKind::Standard);
  EXPECT_EQ(Wells[2].Kind, WellKind::Standard);
  EXPECT_EQ(Wells[3].Kind, WellKind::Qc);
  EXPECT_EQ(Wells[3].Sample, "LQC");
  // An edited anchor row is a plain standard: its texts no longer name the kept well.
  W.Grid.Cell(2, 1) = "0.025";
  // Row 1 now reads 0.1 and 0.025, which no kept well has, so it is saved like a newly typed row.
  EXPECT_EQ(ReadPlateText(SaveText(W, P.Inputs, P.Keep), "q.csv").Plates.at(0).Wells.at(0).Kind, WellKind::Standard);
}

TEST(WindowToPlate, OtherPlatesOfTheFileAreWrittenBackInTheirPlaces) {
  const WindowPlate P = Open("plate,well,dose,response\nA,a1,1,2\nB,b1,3,4\nC,c1,7,8\n", 1);
  Workspace W;
  Fill(W, P);
  // Only the opened plate B is edited, so the new value must appear there and nowhere else.
  W.Grid.Cell(2, 1) = "4.5";
  const PlateFile Back = ReadPlateText(SaveText(W, P.Inputs, P.Keep), "q.csv");
  ASSERT_EQ(Back.Plates.size(), 3u);
  EXPECT_EQ(Back.Plates[0].Wells.at(0).Well, "a1");
  EXPECT_EQ(Back.Plates[1].Name, "B");
  EXPECT_EQ(Back.Plates[1].Wells.at(0).ResponseText, "4.5");
  EXPECT_EQ(Back.Plates[2].Wells.at(0).Well, "c1");
}

TEST(WindowToPlate, BlankBackgroundStaysBlankUntilTheBoxIsEdited) {
  const WindowPlate P = Open("# background: blank\nkind,dose,response\nstd,1,2\nstd,2,3\nblank,,0.05\n");
  SettingLines Lines;
  std::string Problem;
  ASSERT_TRUE(WindowSettings(P.Inputs, P.Keep, Lines, Problem));
  EXPECT_EQ(Lines.at(5).second, "blank");
  PanelInputs Edited = P.Inputs;
  // The box no longer equals the kept mean 0.05, so the number itself is written. Lines is used
  // again for this call, which works only if WindowSettings replaces its content instead of adding
  // to it.
  Edited.BackgroundText = "0.06";
  ASSERT_TRUE(WindowSettings(Edited, P.Keep, Lines, Problem));
  EXPECT_EQ(Lines.at(5).second, "0.06");
}

// The decimal separator applies to the window alone: files keep the point. Both directions are
// checked, number by number first and then through a full open and save.
TEST(SheetPlateSeparator, CommaInTheWindowPointInTheFile) {
  SeparatorGuard Comma(",");
  std::string FileText;
  ASSERT_TRUE(FileNumberText(" 1,25E-3 ", FileText));
  EXPECT_EQ(FileText, "1.25E-3");
  // With a comma as separator the point is not accepted as a second spelling, so 1.25 typed in the
  // window is no number.
  EXPECT_FALSE(FileNumberText("1.25", FileText));
  EXPECT_EQ(WindowNumberText("0.5"), "0,5");
  const WindowPlate P = Open("# background: 0.1\ndose,response\n0.5,1.25\n2,3\n");
  EXPECT_EQ(P.Grid.Cell(1, 1), "0,5");
  EXPECT_EQ(P.Grid.Cell(2, 1), "1,25");
  EXPECT_EQ(P.Inputs.BackgroundText, "0,1");
  Workspace W;
  Fill(W, P);
  const std::string Text = SaveText(W, P.Inputs, P.Keep);
  EXPECT_NE(Text.find("# background: 0.1\r\n"), std::string::npos);
  EXPECT_NE(Text.find(",std,,0.5,1.25,,\r\n"), std::string::npos);
}

}  // namespace
}  // namespace quorvel
