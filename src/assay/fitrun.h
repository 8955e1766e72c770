// fitrun: the fit dispatch, the fit button's command and the view-state table.
#pragma once

#include <string>

#include "assay/platform.h"
#include "assay/plot.h"
#include "assay/workspace.h"
#include "models/modeltable.h"

namespace quorvel {

inline constexpr const char* GenericFitError = "回归计算时出现运算错误, 可能您的数据不适合此回归模型. ";

// The four- and five-parameter curves take |x| < 1E-7 as a zero dose: such standards are refused with a
// message (true) before anything is fitted.
bool RefusesTinyDoses(const Workspace& W, MessageSink& Messages);

// The fit button's mouse press (any button) in state 0: the three fit settings from the modifier keys.
void FitButtonPressed(Workspace& W, bool Ctrl, bool Alt, bool Shift);

// Fits W's standards with W.CurrentModel: the spline, the logit-log line, or the catalogue with
// ModelOptions built from the inputs, 4000 iterations, tolerance 0.001, bounds +-1E6. A failed catalogue
// fit shows the "Info" message and gives false. Arithmetic faults leave as ArithmeticFault.
bool RunFit(Workspace& W, const PanelInputs& Inputs, MessageSink& Messages);

// The fit button's click: in state 1 back to the sheet, in states 2..4 back to the curve; in state 0 reads the
// sheet, fits and draws (the generic message on any error, ViewState then as it was when it arose).
// Returns false when the sheet (or its doses) was refused: the view is then neither rebuilt nor focused.
// Otherwise the caller applies the new view state, and gives the sheet the focus when it is state 0.
// Options say how the picture is drawn.
bool FitButtonClicked(Workspace& W, const PanelInputs& Inputs, MessageSink& Messages, Canvas& Picture,
                      const PlotOptions& Options = {});

// Draws the picture of W's last fit again (its drawing options changed while a curve is shown); the
// generic message when the drawing faults, the picture then left as far as it was drawn.
void RedrawCurve(const Workspace& W, const PanelInputs& Inputs, MessageSink& Messages, Canvas& Picture,
                 const PlotOptions& Options);

// What ApplyViewState sets for a state.
struct ViewControls {
  bool SheetVisible, PictureVisible, ReportTextVisible, CalculatorVisible;
  bool PanelInputsEnabled;  // the three lists, the three check boxes, the title and background boxes
  bool XFromYButtonVisible, XFromYButtonEnabled, YFromXButtonVisible, YFromXButtonEnabled;
  bool CalculateButtonDefault;
  bool ReportButtonVisible, ReportButtonEnabled;
  bool ClearButtonVisible, PasteButtonEnabled;
  std::string FitButtonCaption;
  bool ChangesCalculatorCaptions;  // states 2 and 3 only
  std::string CalculatorLabelCaption;  // when ChangesCalculatorCaptions
  std::string Column0Caption, Column1Caption;
};
ViewControls ViewControlsFor(int ViewState, int CurrentModel);

}  // namespace quorvel
