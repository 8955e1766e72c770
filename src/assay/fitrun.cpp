/*
 * Carries a fit from the button to the screen: modifier keys become settings, the sheet becomes
 * standards, the standards become parameters or a message, and the result is drawn. Everything
 * passes through the shared Workspace, whose ViewState decides what a click does and which
 * controls show. The press has to come before its click, because the fit copies the settings into
 * the catalogue. The click and the redraw each open an ArithmeticScope and turn exceptions into
 * one generic message.
 */
#include "assay/fitrun.h"

#include <array>
#include <cmath>
#include <exception>

#include "assay/logitlog.h"
#include "assay/plot.h"
#include "assay/sheet.h"
#include "assay/spline.h"
#include "numeric/fpguard.h"

namespace quorvel {

namespace {


}  // namespace

// The four- and five-parameter curves take |x| < 1E-7 as a zero dose: molar doses (1E-10 .. 1E-7) would be
// fitted as blanks, giving a nearly flat curve without any warning.
bool RefusesTinyDoses(const Workspace& W, MessageSink& Messages) {
  if (W.CurrentModel != 13 && W.CurrentModel != 14) return false;
  for (int i = 1; i <= W.StdCount; ++i) {
    // An exact 0 passes as a real blank and the sign is ignored: 5E-8 and -5E-8 are refused, while
    // 1E-7 itself is accepted.
    if (W.StdX[i] != 0 && std::fabs(W.StdX[i]) < 1E-7) {
      Messages.ShowError("错误: 剂量太小 (小于1E-7), 会被当作零剂量. 请改用较大的单位输入剂量.");
      return true;
    }
  }
  return false;
}

void FitButtonPressed(Workspace& W, bool Ctrl, bool Alt, bool Shift) {
  // A press while a result is on view leaves the settings of the last fit untouched.
  if (W.ViewState != 0) return;
  W.Settings.UpperAsymptoteMargin = Ctrl ? 1.0 : 0.05;
  W.Settings.LowerAsymptoteMargin = Alt ? 1.0 : 0.05;
  W.Settings.ReviewInitialParams = Shift && Alt;
  if (W.Settings.ReviewInitialParams) W.Settings.LowerAsymptoteMargin = 0.05;
}

bool RunFit(Workspace& W, const PanelInputs& Inputs, MessageSink& Messages) {
  // The spline and the logit-log line have their own solvers and return here, before the dose
  // check and without touching ModelOptions or FitParams.
  if (W.CurrentModel == SplineModel) return BuildSpline(W);
  if (W.CurrentModel == LogitLogModel) return FitLogitLog(W, Messages);
  if (RefusesTinyDoses(W, Messages)) return false;

  AllocVector(W.ModelOptions, 4);
  switch (W.CurrentModel) {
    case 2: W.ModelOptions[0] = Inputs.ModelItem + 1; break;
    case 5: W.ModelOptions[0] = Inputs.ConstTerm ? 1.0 : 0.0; break;
    case 11:
      W.ModelOptions[0] = Inputs.ConstTerm ? 1.0 : 0.0;
      W.ModelOptions[1] = Inputs.GeneralForm ? 1.0 : 0.0;
      break;
    default: break;
  }
  W.Catalogue.Settings = W.Settings;
  W.Catalogue.ChooseModel(W.CurrentModel, W.ModelOptions);
  // The parameter range belongs to the model just chosen with its options, so ChooseModel has to
  // run before the vectors are sized and the bounds filled from Lo to Hi.
  const int Hi = W.Catalogue.ModelParamHigh();
  const int Lo = W.Catalogue.ModelParamLow();
  AllocVector(W.FitParams, Hi);
  TVector Bmin, Bmax;
  AllocVector(Bmin, Hi);
  AllocVector(Bmax, Hi);
  for (int i = Lo; i <= Hi; ++i) {
    Bmin[i] = -1000000.0;
    Bmax[i] = 1000000.0;
  }
  const int Code = W.Catalogue.FitCurve(W.StdX, W.StdY, W.StdCount, 4000, 0.001, W.FitParams, Bmin, Bmax);
  // For the nonlinear models -1 is a failed prefit or a singular first pass, never a fit: the parameters
  // are still the initial estimates. The straight line and the polynomials keep -1 accepted.
  if (Code < -1 || (Code == -1 && IsNonlinearCatalogueModel(W.CurrentModel))) {
    // An arithmetic fault still pending leaves from here as an exception, ahead of the convergence
    // message. The flags are cleared after the message so that the caller's next check starts
    // afresh.
    CheckArithmetic();
    Messages.ShowInfo("Info", "程序计算时没有敛到预定的范围");
    ClearArithmeticFlags();
    return false;
  }
  return true;
}

bool FitButtonClicked(Workspace& W, const PanelInputs& Inputs, MessageSink& Messages, Canvas& Picture,
                      const PlotOptions& Options) {
  if (W.ViewState != 0) {
    W.ViewState = W.ViewState == 1 ? 0 : 1;
    return true;
  }
  ArithmeticScope Scope;
  try {
    if (!ReadSheet(W, Inputs, Messages)) return false;
    // Refused before anything is fitted: as for the sheet's own refusals.
    if (RefusesTinyDoses(W, Messages)) return false;
    // The result is not used: after a fit that returns false without an exception, the view still
    // changes to 1 and DrawCurve still runs.
    RunFit(W, Inputs, Messages);
    CheckArithmetic();
    W.ViewState = 1;
    DrawCurve(W, Inputs, Picture, Options);
    CheckArithmetic();
  } catch (const std::exception&) {  // ArithmeticFault, std::bad_alloc and the like
    ClearArithmeticFlags();
    Messages.ShowError(GenericFitError);
  }
  return true;
}

void RedrawCurve(const Workspace& W, const PanelInputs& Inputs, MessageSink& Messages, Canvas& Picture,
                 const PlotOptions& Options) {
  ArithmeticScope Scope;
  try {
    DrawCurve(W, Inputs, Picture, Options);
    CheckArithmetic();
  } catch (const std::exception&) {
    ClearArithmeticFlags();
    Messages.ShowError(GenericFitError);
  }
}

ViewControls ViewControlsFor(int ViewState, int CurrentModel) {
  const int S = ViewState;
  const bool Calculator = S == 2 || S == 3;
  ViewControls C{};
  C.SheetVisible = S == 0;
  C.PictureVisible = S == 1;
  C.ReportTextVisible = S == 4;
  C.CalculatorVisible = Calculator;
  C.PanelInputsEnabled = S == 0;
  C.XFromYButtonVisible = S != 0;
  // State 2 takes a Y and gives an X, state 3 the reverse; each disables the button that leads to
  // itself, leaving the other to switch over.
  C.XFromYButtonEnabled = S != 2;
  C.YFromXButtonVisible = S != 0;
  C.YFromXButtonEnabled = S != 3;
  C.CalculateButtonDefault = Calculator;
  C.ReportButtonVisible = S != 0;
  C.ReportButtonEnabled = S != 4 && CurrentModel != SplineModel;
  C.ClearButtonVisible = S == 0 || Calculator;
  C.PasteButtonEnabled = S == 0 || Calculator;
  C.FitButtonCaption = S == 0 ? "回归/拟合(&R)" : S == 1 ? "数据输入(&R)" : "曲线(&R)";
  // True just in states 2 and 3, the ones that assign the three captions below; in other states
  // these keep their initial values from C{}.
  C.ChangesCalculatorCaptions = Calculator;
  if (S == 2) {
    C.CalculatorLabelCaption = "Y值  ";
    C.Column0Caption = "Y值";
    C.Column1Caption = "X值";
  } else if (S == 3) {
    C.CalculatorLabelCaption = "X值  ";
    C.Column0Caption = "X值";
    C.Column1Caption = "Y值";
  }
  return C;
}

}  // namespace quorvel
