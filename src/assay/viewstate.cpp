/*
 * Maps a view number and the current model to the complete set of control states for the main
 * window, as a plain value that the caller applies. Nothing is remembered, so equal arguments give
 * equal settings.
 */
#include "assay/viewstate.h"

#include "models/modeltable.h"
#include "models/texts.h"

namespace quorvel {

ViewControls ViewControlsFor(int ViewState, int CurrentModel) {
  const int S = ViewState;
  const bool Calculator = S == 2 || S == 3;
  // The calculator captions are filled in for states 2 and 3 only and stay empty otherwise.
  ViewControls C{};
  C.SheetVisible = S == 0;
  C.PictureVisible = S == 1;
  C.ReportTextVisible = S == 4;
  C.CalculatorVisible = Calculator;
  C.PanelInputsEnabled = S == 0;
  C.XFromYButtonVisible = S != 0;
  // The button for the view already open stays visible but is disabled, as with the other two view
  // buttons below.
  C.XFromYButtonEnabled = S != 2;
  C.YFromXButtonVisible = S != 0;
  C.YFromXButtonEnabled = S != 3;
  C.CalculateButtonDefault = Calculator;
  C.ReportButtonVisible = S != 0;
  C.ReportButtonEnabled = S != 4 && CurrentModel != SplineModel;
  C.ClearButtonVisible = S == 0 || Calculator;
  C.PasteButtonEnabled = S == 0 || Calculator;
  C.FitButtonCaption = S == 0 ? Tr("ViewState", "回归/拟合(&R)") : S == 1 ? Tr("ViewState", "数据输入(&R)") : Tr("ViewState", "曲线(&R)");
  C.ChangesCalculatorCaptions = Calculator;
  if (S == 2) {
    C.CalculatorLabelCaption = Tr("ViewState", "Y值  ");
    C.Column0Caption = Tr("ViewState", "Y值");
    C.Column1Caption = Tr("ViewState", "X值");
  } else if (S == 3) {
    C.CalculatorLabelCaption = Tr("ViewState", "X值  ");
    C.Column0Caption = Tr("ViewState", "X值");
    C.Column1Caption = Tr("ViewState", "Y值");
  }
  return C;
}

}  // namespace quorvel
