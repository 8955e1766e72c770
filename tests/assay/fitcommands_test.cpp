// The fit button's commands: its press settings, its click (read, fit, draw) and the messages it shows.
#include "assay/fitcommands.h"

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "assay/curve.h"
#include "assay/engine.h"
#include "models/modeltable.h"
#include "numeric/fpguard.h"
#include "support/expect_close.h"
#include "support/recorders.h"
#include "support/sheet_rows.h"

namespace quorvel {
namespace {

using testing::RecordingCanvas;
using testing::RecordingMessages;

// One row of the table below: the modifier keys held and the three settings the press must leave.
// The rows fill the fields by position, so a new field has to go into every row at the same place.
struct PressCase {
  bool Ctrl, Alt, Shift;
  double Upper, Lower;
  bool Review;
};

class FitButtonPressedSets : public ::testing::TestWithParam<PressCase> {};

TEST_P(FitButtonPressedSets, TheThreeSettingsFromTheModifiers) {
  const PressCase& C = GetParam();
  Workspace W;
  // The starting margins of 0.5 match neither expected value (0.05 or 1.0) and the review flag
  // starts inverted, so a setting that the press left alone would fail its check.
  W.Settings = {0.5, 0.5, !C.Review};  // every setting is written
  FitButtonPressed(W, C.Ctrl, C.Alt, C.Shift);
  EXPECT_EQ(W.Settings.UpperAsymptoteMargin, C.Upper);
  EXPECT_EQ(W.Settings.LowerAsymptoteMargin, C.Lower);
  EXPECT_EQ(W.Settings.ReviewInitialParams, C.Review);
}

// Read together, the rows say that Ctrl alone decides the upper margin, Alt raises the lower
// margin only while Shift is up, and the review flag needs Shift and Alt together.
INSTANTIATE_TEST_SUITE_P(Modifiers, FitButtonPressedSets,
                         ::testing::Values(PressCase{false, false, false, 0.05, 0.05, false},
                                           PressCase{true, false, false, 1.0, 0.05, false},
                                           PressCase{false, true, false, 0.05, 1.0, false},
                                           PressCase{false, false, true, 0.05, 0.05, false},
                                           PressCase{true, true, false, 1.0, 1.0, false},
                                           // Shift+Alt asks for the dialog and keeps the lower margin.
                                           PressCase{false, true, true, 0.05, 0.05, true},
                                           PressCase{true, true, true, 1.0, 0.05, true}));

TEST(FitButtonPressed, ChangesNothingOutsideTheSheetView) {
  // State 0 is the sheet. With all three modifiers held, a press that took effect would give an
  // upper margin of 1.0 and a true review flag, both unlike the untouched values expected here.
  for (int State = 1; State <= 4; ++State) {
    Workspace W;
    W.ViewState = State;
    FitButtonPressed(W, true, true, true);
    EXPECT_EQ(W.Settings.UpperAsymptoteMargin, 0.05);
    EXPECT_EQ(W.Settings.LowerAsymptoteMargin, 0.05);
    EXPECT_FALSE(W.Settings.ReviewInitialParams);
  }
}

// The fit button's command.
class FitButtonTest : public ::testing::Test {
 protected:
  // Keeps the list item and the model number in step, because the click receives both: one through
  // the panel inputs, the other through the workspace.
  void Choose(int Item) {
    Inputs.ModelItem = Item;
    W.CurrentModel = ModelForItem(Item);
  }
  bool Click() { return FitButtonClicked(W, Inputs, Messages, Picture); }
  void Type(const std::vector<std::pair<std::string, std::string>>& Rows) { testing::TypeRows(W.Grid, Rows); }
  Workspace W;
  PanelInputs Inputs;
  RecordingMessages Messages;
  RecordingCanvas Picture;
};

TEST_F(FitButtonTest, TogglesBetweenTheViewsOutsideTheSheet) {
  // Each pass sets its own starting state, so no case depends on the result of the one before.
  // State 1 returns to the sheet; 2, 3 and 4 go to the curve.
  for (auto [From, To] : {std::pair{1, 0}, {2, 1}, {3, 1}, {4, 1}}) {
    W.ViewState = From;
    Click();
    EXPECT_EQ(W.ViewState, To);
  }
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_TRUE(Picture.Ops.empty());
}

TEST_F(FitButtonTest, ReadsFitsAndDrawsTheCurve) {
  Type({{"0", "1"}, {"50", "2"}, {"100", "3"}});
  Click();
  EXPECT_EQ(W.ViewState, 1);
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_EQ(Picture.OfKind(RecordingCanvas::Kind::Ellipse).size(), 3u);
  EXPECT_FALSE(Picture.OfKind(RecordingCanvas::Kind::LineTo).empty());
}

TEST_F(FitButtonTest, FitsAndDrawsAFullSheet) {
  // 127 standards on y = 2 - x / 100 + x^2 / 10000 - x^3 / 10^6, fitted by the cubic.
  Choose(2);
  for (int Row = 1; Row <= SheetLastRow; ++Row) {
    const double X = Row;
    W.Grid.Cell(1, Row) = std::to_string(Row);
    // std::to_string prints six decimals, just enough for this cubic at whole X: row 127 gives 2 -
    // 1.27 + 1.6129 - 2.048383 = 0.294517.
    W.Grid.Cell(2, Row) = std::to_string(2 - X / 100 + X * X / 10000 - X * X * X / 1e6);
  }
  Click();
  EXPECT_EQ(W.ViewState, 1);
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_EQ(W.StdCount, 127);
  // The parameters start with the constant term, so index 3 holds the x^3 coefficient. The
  // tolerance is one percent of it.
  EXPECT_NEAR(W.FitParams[3], -1e-6, 1e-8);
  EXPECT_EQ(Picture.OfKind(RecordingCanvas::Kind::Ellipse).size(), 127u);
}

TEST_F(FitButtonTest, DrawsTheSplineThroughTheStandards) {
  // A natural cubic spline through points on a line is that line.
  Choose(9);
  Type({{"0", "0"}, {"1", "2"}, {"2", "4"}});
  Click();
  EXPECT_EQ(W.ViewState, 1);
  EXPECT_TRUE(Messages.Shown.empty());
  double Y = 0;
  // 0.5 lies between two standards, so this checks the interpolation and not just a typed point: y
  // = 2x gives 1.
  ASSERT_TRUE(EvaluateCurve(W, Y, 0.5));
  EXPECT_CLOSE(Y, 1, 1e-12);
  EXPECT_EQ(Picture.OfKind(RecordingCanvas::Kind::Ellipse).size(), 3u);
}

TEST_F(FitButtonTest, DrawsTheLogitLogLineOnTheTransformedStandards) {
  // OD0 = 2; the other standards give logits ln 3, 0, -ln 3 at log10 doses 0, 1, 2.
  Choose(3);
  // The zero dose supplies OD0 and is not kept as a standard, since 0 has no logarithm; four rows
  // therefore leave three points. At dose 1 the logit is ln(1.5 / (2 - 1.5)) = ln 3.
  Type({{"0", "2"}, {"1", "1.5"}, {"10", "1"}, {"100", "0.5"}});
  Click();
  EXPECT_EQ(W.ViewState, 1);
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_EQ(W.StdCount, 3);
  EXPECT_CLOSE(W.FitParams[0], std::log(3.0), 1e-12);
  EXPECT_CLOSE(W.FitParams[1], -std::log(3.0), 1e-12);
  EXPECT_EQ(Picture.OfKind(RecordingCanvas::Kind::Ellipse).size(), 3u);
}

TEST_F(FitButtonTest, StaysOnTheSheetWhenItIsRefused) {
  Type({{"0", "1"}});
  EXPECT_FALSE(Click());  // neither the view nor the focus is rebuilt
  EXPECT_EQ(W.ViewState, 0);
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Text, "必须有两对以上数据才能进行回归计算.");
  EXPECT_TRUE(Picture.Ops.empty());
}

TEST_F(FitButtonTest, StaysOnTheSheetWhenMolarDosesAreRefused) {
  Choose(5);
  Type({{"1E-10", "2"}, {"1E-9", "1.5"}, {"1E-8", "0.5"}, {"1E-7", "0.2"}});
  EXPECT_FALSE(Click());
  EXPECT_EQ(W.ViewState, 0);
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].What, RecordingMessages::Kind::Error);
  EXPECT_TRUE(Picture.Ops.empty());
}

TEST_F(FitButtonTest, ShowsTheCurveAfterTheInfoMessage) {
  Choose(4);
  Type({{"0", "0.1"}, {"0", "0.12"}, {"100", "1.9"}, {"100", "2"}});
  Click();
  // An Info message does not end the command: the view still changes and all four standards are
  // drawn, repeated doses included.
  EXPECT_EQ(W.ViewState, 1);
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Text, NotConvergedMessage);
  EXPECT_EQ(Picture.OfKind(RecordingCanvas::Kind::Ellipse).size(), 4u);
}

TEST_F(FitButtonTest, ShowsTheGenericMessageWhenAllXAreEqual) {
  // The line's -1 is accepted; the plot's X axis then has no range and ends the command in the curve view.
  Type({{"5", "1"}, {"5", "2"}, {"5", "3"}});
  Click();
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].What, RecordingMessages::Kind::Error);
  EXPECT_EQ(Messages.Shown[0].Text, GenericFitError);
  EXPECT_EQ(W.ViewState, 1);
  ASSERT_FALSE(Picture.Ops.empty());
  EXPECT_EQ(Picture.Ops[0].What, RecordingCanvas::Kind::Rectangle);  // cleared to white
  // No arithmetic flag may stay raised once the error is reported, or a later check could blame
  // the wrong calculation.
  EXPECT_FALSE(ArithmeticFaultRaised());
}

struct FaultingFit {
  const char* Name;
  int Item;
  std::vector<std::pair<std::string, std::string>> Rows;
  // GoogleTest finds this overload by argument-dependent lookup and prints the case name in
  // failure output.
  friend void PrintTo(const FaultingFit& C, std::ostream* Os) { *Os << C.Name; }
};

// FitButtonTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FitButtonFaults : public FitButtonTest, public ::testing::WithParamInterface<FaultingFit> {};

TEST_P(FitButtonFaults, ShowTheGenericMessageAndStayOnTheSheet) {
  Choose(GetParam().Item);
  Type(GetParam().Rows);
  // A refused sheet returns false, but a fault during the fit returns true although the state is
  // still 0, so the caller must not take true to mean that a curve is shown.
  EXPECT_TRUE(Click());  // the view is applied again and the sheet gets the focus
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Text, GenericFitError);
  EXPECT_EQ(W.ViewState, 0);
  EXPECT_TRUE(Picture.Ops.empty());
}

// In the second case 1.3E154 squared is 1.69E308, which still fits in a double, while the first
// two squares already add up to 2.21E308, which does not. The case names become part of the test
// names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitButtonFaults,
    ::testing::Values(
        // The cubic's powers of 1E150 overflow inside the fit.
        FaultingFit{"CubicOf1E150", 2, {{"1E150", "1"}, {"2E150", "2"}, {"3E150", "3"}, {"4E150", "5"}}},
        // The squared doses stay below 1.7E308, but a sum of their squares overflows.
        FaultingFit{"QuadraticNear1E154", 1, {{"1E154", "1"}, {"1.1E154", "2"}, {"1.2E154", "3"}, {"1.3E154", "5"}}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace quorvel
