/*
 * Checks the path from a chosen model and a set of standards to a fit, a message and a drawn
 * curve, and the control states that go with each view. The RunFit tests load standards straight
 * into the workspace, while the click tests type text into the grid and go through reading,
 * fitting and drawing. Both share one fixture whose workspace, panel inputs and message recorder
 * last for a whole test, so a second run sees what the first one left. The model is chosen and the
 * data loaded before the run or click.
 */
#include "assay/fitrun.h"

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "assay/curve.h"
#include "assay/recorders.h"
#include "numeric/fpguard.h"
#include "support/expect_close.h"

namespace quorvel {
namespace {

using testing::RecordingCanvas;
using testing::RecordingMessages;

// Spelled out here, so a change to the program's wording makes these tests fail instead of passing
// along with it.
constexpr const char* NotConverged = "程序计算时没有敛到预定的范围";

TEST(ModelForItem, MapsTheModelListOntoModelNumbers) {
  // Items 1 and 2 share model number 2, so the number alone cannot tell the quadratic from the
  // cubic; the item is needed for the degree. The spline, item 9, has number 100, which the view
  // table test uses again.
  const std::vector<int> Expected{0, 2, 2, 101, 11, 13, 14, 10, 5, 100};
  for (int Item = 0; Item < 10; ++Item) EXPECT_EQ(ModelForItem(Item), Expected[static_cast<std::size_t>(Item)]);
}

// Inputs come first (keys held), then the expected margins and review flag, in the order the table
// below fills them.
struct PressCase {
  bool Ctrl, Alt, Shift;
  double Upper, Lower;
  bool Review;
};

class FitButtonPressedSets : public ::testing::TestWithParam<PressCase> {};

TEST_P(FitButtonPressedSets, TheThreeSettingsFromTheModifiers) {
  const PressCase& C = GetParam();
  Workspace W;
  // The values before the press differ from every expected result: 0.5 is neither 0.05 nor 1.0,
  // and the flag is the opposite of the one expected.
  W.Settings = {0.5, 0.5, !C.Review};  // every setting is written
  FitButtonPressed(W, C.Ctrl, C.Alt, C.Shift);
  EXPECT_EQ(W.Settings.UpperAsymptoteMargin, C.Upper);
  EXPECT_EQ(W.Settings.LowerAsymptoteMargin, C.Lower);
  EXPECT_EQ(W.Settings.ReviewInitialParams, C.Review);
}

// The table covers seven of the eight key combinations. Comparing the Alt rows shows the effect of
// Shift: Alt alone gives a lower margin of 1.0, Shift+Alt leaves it at 0.05 and sets the review
// flag instead. Ctrl acts the same way in each pairing.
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
  // A fresh workspace for each state keeps a write in one pass from hiding in the next. The lower
  // margin would be 0.05 even if the press took effect with all keys held, so the other two checks
  // are the ones that expose it.
  for (int State = 1; State <= 4; ++State) {
    Workspace W;
    W.ViewState = State;
    FitButtonPressed(W, true, true, true);
    EXPECT_EQ(W.Settings.UpperAsymptoteMargin, 0.05);
    EXPECT_EQ(W.Settings.LowerAsymptoteMargin, 0.05);
    EXPECT_FALSE(W.Settings.ReviewInitialParams);
  }
}

// A workspace holding standards as ReadSheet leaves them.
void Standards(Workspace& W, const std::vector<double>& X, const std::vector<double>& Y) {
  // The count comes from X alone, so Y must hold at least as many values.
  const int N = static_cast<int>(X.size());
  AllocVector(W.StdX, N);
  AllocVector(W.StdY, N);
  // Standards are stored from index 1, while the test's vectors start at 0: X[0] goes to StdX[1]
  // and the last value to StdX[N]. Index N must therefore be valid after AllocVector.
  for (int i = 1; i <= N; ++i) {
    W.StdX[i] = X[static_cast<std::size_t>(i - 1)];
    W.StdY[i] = Y[static_cast<std::size_t>(i - 1)];
  }
  // The count has to match the arrays just filled, also when a test loads a second, shorter set
  // into the same workspace.
  W.StdCount = N;
}

class RunFitTest : public ::testing::Test {
 protected:
  // RunFit gets the item and the model number separately, so both are set here; the polynomial
  // tests rely on the item to tell degree 2 from degree 3.
  void Choose(int Item) {
    Inputs.ModelItem = Item;
    W.CurrentModel = ModelForItem(Item);
  }
  bool Run() {
    // Floating-point flags stay raised until cleared. Without this, one left by the test's own
    // arithmetic or by an earlier run could be taken for a fault in this fit.
    ClearArithmeticFlags();
    return RunFit(W, Inputs, Messages);
  }

  Workspace W;
  PanelInputs Inputs;
  RecordingMessages Messages;
};

TEST_F(RunFitTest, FitsAStraightLine) {
  Choose(0);
  // The points lie on y = 1 + 2x, so the parameters come out as constant 1, then slope 2. A
  // straight line needs no options, hence five zeros.
  Standards(W, {1, 2, 3, 4}, {3, 5, 7, 9});
  ASSERT_TRUE(Run());
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_EQ(W.ModelOptions, TVector(5, 0.0));
  ASSERT_EQ(W.FitParams.size(), 2u);
  EXPECT_CLOSE(W.FitParams[0], 1, 1e-12);
  EXPECT_CLOSE(W.FitParams[1], 2, 1e-12);
}

TEST_F(RunFitTest, FitsTheQuadraticAndTheCubicByTheItemsDegree) {
  // y = 1 - x + 0.5 x^2 + 0.25 x^3 for the cubic; the quadratic fits y = 1 - x + 0.5 x^2.
  const std::vector<double> X{-2, -1, 0, 1, 2, 3};
  std::vector<double> Quadratic, Cubic;
  for (double x : X) {
    // At x = 2 the quadratic gives 1 - 2 + 2 = 1, and the cubic adds 0.25 * 8 to make 3. Six
    // points are more than either curve has parameters, and since they lie exactly on it the fit
    // must return the coefficients.
    Quadratic.push_back(1 - x + 0.5 * x * x);
    Cubic.push_back(1 - x + 0.5 * x * x + 0.25 * x * x * x);
  }
  Choose(1);
  Standards(W, X, Quadratic);
  ASSERT_TRUE(Run());
  // The first option carries the degree, 2 here and 3 for the next item, although both items use
  // the same model number.
  EXPECT_EQ(W.ModelOptions, (TVector{2, 0, 0, 0, 0}));
  ASSERT_EQ(W.FitParams.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(W.FitParams[i], (TVector{1, -1, 0.5})[i], 1e-12);

  // The cubic runs in the workspace that still holds the quadratic's three parameters, so the
  // result vector must be replaced and not just refilled.
  Choose(2);
  Standards(W, X, Cubic);
  ASSERT_TRUE(Run());
  EXPECT_EQ(W.ModelOptions, (TVector{3, 0, 0, 0, 0}));
  ASSERT_EQ(W.FitParams.size(), 4u);  // a new vector: indices 0..3
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(W.FitParams[i], (TVector{1, -1, 0.5, 0.25})[i], 1e-12);
  EXPECT_TRUE(Messages.Shown.empty());
}

TEST_F(RunFitTest, BuildsTheOptionsFromTheCheckBoxesAndHandsOverTheSettings) {
  // Exact increasing exponential 1 + 2 (1 - 2^-x) and logistic 0.1 + 2 / (1 + e^(-x)).
  const std::vector<double> X{0, 1, 2, 3, 4, 6};
  std::vector<double> Exponential, Logistic;
  for (double x : X) {
    Exponential.push_back(1 + 2 * (1 - std::exp2(-x)));
    // The exponent -x + 2 puts the midpoint of the logistic at x = 2, where the value is 0.1 + 2 /
    // 2 = 1.1, well inside the doses.
    Logistic.push_back(0.1 + 2 / (1 + std::exp(-x + 2)));
  }
  // Both margins differ from the usual 0.05, so finding 1.0 in the catalogue's settings shows that
  // RunFit copied them there from the workspace.
  W.Settings = {1.0, 1.0, false};
  Choose(8);
  Inputs.ConstTerm = false;
  Standards(W, X, Exponential);
  // The return value is not checked in either run: this test is about what RunFit hands to the
  // engine, whatever the outcome of the fit.
  Run();
  EXPECT_EQ(W.ModelOptions, (TVector{0, 0, 0, 0, 0}));
  EXPECT_EQ(W.Catalogue.Settings.UpperAsymptoteMargin, 1.0);
  EXPECT_EQ(W.Catalogue.Settings.LowerAsymptoteMargin, 1.0);

  Choose(4);
  // Each check box switches one option: the constant term the first, the general form the second.
  // With both on, the logistic has five parameters, and the lowest parameter index is 0.
  Inputs.ConstTerm = true;
  Inputs.GeneralForm = true;
  Standards(W, X, Logistic);
  Run();
  EXPECT_EQ(W.ModelOptions, (TVector{1, 1, 0, 0, 0}));
  EXPECT_EQ(W.FitParams.size(), 5u);
  EXPECT_EQ(W.Catalogue.ModelParamLow(), 0);
}

TEST_F(RunFitTest, AcceptsTheLinearEnginesSingularCodeSilently) {
  Choose(0);
  // Equal abscissas have no spread, so the slope would need a division by zero. RunFit still
  // reports success, which leaves it to later steps such as the plot to cope with the missing
  // line.
  Standards(W, {2, 2, 2}, {1, 2, 3});  // no line through equal abscissas: code -1
  EXPECT_TRUE(Run());
  EXPECT_TRUE(Messages.Shown.empty());
}

TEST_F(RunFitTest, ReportsANonlinearFitThatEndedAtItsInitialEstimates) {
  // A logistic on doses 0 and 100 only: the prefit's line has no solution (-1); the initial estimates
  // must not be drawn as if they were the fit.
  Choose(4);
  Standards(W, {0, 0, 100, 100}, {0.1, 0.12, 1.9, 2.0});
  // The same code -1 that passes for a straight line must end in failure here, because it comes
  // from the prefit of a nonlinear model.
  EXPECT_FALSE(Run());
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].What, RecordingMessages::Kind::Info);
  EXPECT_EQ(Messages.Shown[0].Caption, "Info");
  EXPECT_EQ(Messages.Shown[0].Text, NotConverged);
}

TEST_F(RunFitTest, ReportsAFitThatDidNotConvergeOnce) {
  // A Hill curve on these scattered points runs into the iteration limit (-3).
  Choose(7);
  Standards(W, {0, 6.5, 0, 6}, {1, 1.3, 0.6, 1.2});
  EXPECT_FALSE(Run());
  // Exactly one message is expected, so the failure must not be reported a second time on the way
  // out of RunFit.
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Caption, "Info");
  EXPECT_EQ(Messages.Shown[0].Text, NotConverged);
}

// The parameter is a model list item, not a model number; Choose does the conversion.
class MolarDoses : public RunFitTest, public ::testing::WithParamInterface<int> {};

TEST_P(MolarDoses, AreRefusedBeforeFittingTheFourAndFiveParameterCurves) {
  Choose(GetParam());
  // The 7 is a marker: if it is still the only parameter afterwards, the refusal came before
  // anything was written to the fit result.
  W.FitParams = {7};
  Standards(W, {0, 1e-10, 1e-9, 1e-8, 1e-7}, {2, 1.8, 1.2, 0.5, 0.2});
  EXPECT_FALSE(Run());
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].What, RecordingMessages::Kind::Error);
  // Only the dose limit is looked up in the text, so the rest of the sentence can change without
  // breaking the test.
  EXPECT_NE(Messages.Shown[0].Text.find("1E-7"), std::string::npos);
  EXPECT_EQ(W.FitParams, TVector{7});  // nothing fitted
}

// Items 5 and 6 stand for model numbers 13 and 14.
INSTANTIATE_TEST_SUITE_P(Items, MolarDoses, ::testing::Values(5, 6));

// Covers both sides of the refusal rule: item 5 with a zero dose but otherwise large ones, then
// doses near 1e-10 under the straight line.
TEST_F(RunFitTest, RefusesNeitherAZeroDoseNorTinyDosesOfOtherModels) {
  Choose(5);
  Standards(W, {0, 1, 10, 100, 1000}, {2, 1.8, 1.05, 0.3, 0.12});
  Run();
  Choose(0);
  Standards(W, {1e-10, 2e-10, 3e-10}, {1, 2, 3});
  EXPECT_TRUE(Run());
  // The recorder keeps the messages of both runs, so this loop covers both. An Info message about
  // convergence is allowed after the first run; an Error is not.
  for (const auto& M : Messages.Shown) EXPECT_NE(M.What, RecordingMessages::Kind::Error);
}

// The fit button's command.
class FitButtonTest : public RunFitTest {
 protected:
  // Unlike Run, this does not clear the arithmetic flags first, so the command is tested with
  // whatever state it finds.
  bool Click() { return FitButtonClicked(W, Inputs, Messages, Picture); }
  // Puts X in column 1 and Y in column 2, from row 1 down. Rows below the last pair keep their old
  // text, so a shorter second set would leave remains of the first.
  void Type(const std::vector<std::pair<std::string, std::string>>& Rows) {
    for (std::size_t i = 0; i < Rows.size(); ++i) {
      W.Grid.Cell(1, static_cast<int>(i) + 1) = Rows[i].first;
      W.Grid.Cell(2, static_cast<int>(i) + 1) = Rows[i].second;
    }
  }
  RecordingCanvas Picture;
};

TEST_F(FitButtonTest, TogglesBetweenTheViewsOutsideTheSheet) {
  for (auto [From, To] : {std::pair{1, 0}, {2, 1}, {3, 1}, {4, 1}}) {
    // Setting the state by hand leaves the grid empty, so a click that tried to read the sheet
    // from here would have no data to work with.
    W.ViewState = From;
    Click();
    EXPECT_EQ(W.ViewState, To);
  }
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_TRUE(Picture.Ops.empty());
}

TEST_F(FitButtonTest, ReadsFitsAndDrawsTheCurve) {
  // No model is chosen, so the defaults apply. The points lie on y = 1 + x / 50, and each standard
  // is drawn as one ellipse.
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
  // Filling the grid to its last row checks the upper end of the 1-based storage: all 127 rows
  // must be read, fitted and drawn.
  for (int Row = 1; Row <= SheetLastRow; ++Row) {
    const double X = Row;
    W.Grid.Cell(1, Row) = std::to_string(Row);
    W.Grid.Cell(2, Row) = std::to_string(2 - X / 100 + X * X / 10000 - X * X * X / 1e6);
  }
  Click();
  EXPECT_EQ(W.ViewState, 1);
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_EQ(W.StdCount, 127);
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
  // Y starts at 0, which is not the expected 1, so an evaluation that succeeded without storing a
  // result would still be caught.
  ASSERT_TRUE(EvaluateCurve(W, Y, 0.5));
  EXPECT_CLOSE(Y, 1, 1e-12);
  EXPECT_EQ(Picture.OfKind(RecordingCanvas::Kind::Ellipse).size(), 3u);
}

TEST_F(FitButtonTest, DrawsTheLogitLogLineOnTheTransformedStandards) {
  // OD0 = 2; the other standards give logits ln 3, 0, -ln 3 at log10 doses 0, 1, 2.
  Choose(3);
  // Each tenfold dose moves the logit by -ln 3: responses 1.5, 1 and 0.5 against OD0 = 2 give
  // ratios 3, 1 and 1/3. The intercept is the logit at log10 dose 0, that is at dose 1.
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
  // One pair is below the minimum of two that the message asks for.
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
  // The refusal comes from RunFit after the sheet was read, yet the view must stay on the sheet so
  // the doses can be corrected.
  EXPECT_EQ(W.ViewState, 0);
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].What, RecordingMessages::Kind::Error);
  EXPECT_TRUE(Picture.Ops.empty());
}

TEST_F(FitButtonTest, ShowsTheCurveAfterTheInfoMessage) {
  Choose(4);
  Type({{"0", "0.1"}, {"0", "0.12"}, {"100", "1.9"}, {"100", "2"}});
  Click();
  // RunFit returns false for this data, but the click still moves to the curve. Only an Error
  // refusal keeps the sheet in view.
  EXPECT_EQ(W.ViewState, 1);
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Text, NotConverged);
  EXPECT_EQ(Picture.OfKind(RecordingCanvas::Kind::Ellipse).size(), 4u);
}

TEST_F(FitButtonTest, ShowsTheGenericMessageWhenAllXAreEqual) {
  // The line's -1 is accepted; the plot's X axis then has no range and ends the command in the curve view.
  Type({{"5", "1"}, {"5", "2"}, {"5", "3"}});
  Click();
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].What, RecordingMessages::Kind::Error);
  EXPECT_EQ(Messages.Shown[0].Text, GenericFitError);
  // The fault comes while drawing, after the view has changed, so the state stays 1. A fault
  // inside the fit, tested below, leaves it at 0.
  EXPECT_EQ(W.ViewState, 1);
  ASSERT_FALSE(Picture.Ops.empty());
  EXPECT_EQ(Picture.Ops[0].What, RecordingCanvas::Kind::Rectangle);  // cleared to white
  EXPECT_FALSE(ArithmeticFaultRaised());
}

struct FaultingFit {
  const char* Name;
  int Item;
  std::vector<std::pair<std::string, std::string>> Rows;
  // Without this overload GoogleTest would dump the raw bytes of the struct when a case fails.
  friend void PrintTo(const FaultingFit& C, std::ostream* Os) { *Os << C.Name; }
};

// Takes the fixture from one base and the parameter from the other, so ::testing::Test is
// inherited only once.
class FitButtonFaults : public FitButtonTest, public ::testing::WithParamInterface<FaultingFit> {};

TEST_P(FitButtonFaults, ShowTheGenericMessageAndStayOnTheSheet) {
  Choose(GetParam().Item);
  Type(GetParam().Rows);
  EXPECT_TRUE(Click());  // the view is applied again and the sheet gets the focus
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Text, GenericFitError);
  EXPECT_EQ(W.ViewState, 0);
  EXPECT_TRUE(Picture.Ops.empty());
}

// For the cubic, 1E150 to the third power is 1E450, far beyond the largest double of about
// 1.8E308. The lambda turns each case name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitButtonFaults,
    ::testing::Values(
        // The cubic's powers of 1E150 overflow inside the fit.
        FaultingFit{"CubicOf1E150", 2, {{"1E150", "1"}, {"2E150", "2"}, {"3E150", "3"}, {"4E150", "5"}}},
        // The squared doses stay below 1.7E308, but a sum of their squares overflows.
        FaultingFit{"QuadraticNear1E154", 1, {{"1E154", "1"}, {"1.1E154", "2"}, {"1.2E154", "3"}, {"1.3E154", "5"}}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The expected controls for one view state, filled by position. A null CalculatorLabel means that
// the state leaves the calculator's captions alone; the two column captions are then null as well.
struct ViewCase {
  int State;
  bool Sheet, Picture, ReportText, Calculator, Inputs, XFromYVisible, XFromYEnabled, YFromXVisible, YFromXEnabled,
      CalculateDefault, ReportVisible, ReportEnabled, ClearVisible, PasteEnabled;
  const char* FitCaption;
  const char* CalculatorLabel;
  const char* Column0;
  const char* Column1;
};

class ViewControlsForState : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ViewControlsForState, FollowTheStateTable) {
  const ViewCase& C = GetParam();
  const ViewControls V = ViewControlsFor(C.State, 0);
  EXPECT_EQ(V.SheetVisible, C.Sheet);
  EXPECT_EQ(V.PictureVisible, C.Picture);
  EXPECT_EQ(V.ReportTextVisible, C.ReportText);
  EXPECT_EQ(V.CalculatorVisible, C.Calculator);
  EXPECT_EQ(V.PanelInputsEnabled, C.Inputs);
  EXPECT_EQ(V.XFromYButtonVisible, C.XFromYVisible);
  EXPECT_EQ(V.XFromYButtonEnabled, C.XFromYEnabled);
  EXPECT_EQ(V.YFromXButtonVisible, C.YFromXVisible);
  EXPECT_EQ(V.YFromXButtonEnabled, C.YFromXEnabled);
  EXPECT_EQ(V.CalculateButtonDefault, C.CalculateDefault);
  EXPECT_EQ(V.ReportButtonVisible, C.ReportVisible);
  EXPECT_EQ(V.ReportButtonEnabled, C.ReportEnabled);
  EXPECT_EQ(V.ClearButtonVisible, C.ClearVisible);
  EXPECT_EQ(V.PasteButtonEnabled, C.PasteEnabled);
  EXPECT_EQ(V.FitButtonCaption, C.FitCaption);
  EXPECT_EQ(V.ChangesCalculatorCaptions, C.CalculatorLabel != nullptr);
  // States without calculator captions have no expected text, so their null pointers must not
  // reach the comparisons.
  if (C.CalculatorLabel) {
    EXPECT_EQ(V.CalculatorLabelCaption, C.CalculatorLabel);
    EXPECT_EQ(V.Column0Caption, C.Column0);
    EXPECT_EQ(V.Column1Caption, C.Column1);
  }
  // Model 100 is the spline. The check runs for every state, so it also overrides those where the
  // table enables the report button for other models.
  EXPECT_FALSE(ViewControlsFor(C.State, 100).ReportButtonEnabled);  // never with the spline
}

// Each state shows exactly one of sheet, picture, report text and calculator. The fit button's
// caption names where a click leads: data entry from the curve, the curve from states 2, 3 and 4.
// States 2 and 3 share the calculator with the roles of X and Y swapped, and each disables the
// button for the direction already in use.
INSTANTIATE_TEST_SUITE_P(
    States, ViewControlsForState,
    ::testing::Values(
        ViewCase{0, true, false, false, false, true, false, true, false, true, false, false, true, true, true,
                 "回归/拟合(&R)", nullptr, nullptr, nullptr},
        ViewCase{1, false, true, false, false, false, true, true, true, true, false, true, true, false, false,
                 "数据输入(&R)", nullptr, nullptr, nullptr},
        ViewCase{2, false, false, false, true, false, true, false, true, true, true, true, true, true, true, "曲线(&R)",
                 "Y值  ", "Y值", "X值"},
        ViewCase{3, false, false, false, true, false, true, true, true, false, true, true, true, true, true, "曲线(&R)",
                 "X值  ", "X值", "Y值"},
        ViewCase{4, false, false, true, false, false, true, true, true, true, false, true, false, false, false,
                 "曲线(&R)", nullptr, nullptr, nullptr}));

}  // namespace
}  // namespace quorvel
