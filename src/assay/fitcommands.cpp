/*
 * Turns a button's press and click into fit settings, a fit and a picture, all through one
 * Workspace. Only in ViewState 0 does the press set the margins and the click read, fit and draw.
 * Standard exceptions from that work end here as one generic message.
 */
#include "assay/fitcommands.h"
#include "models/texts.h"

#include <exception>

#include "assay/engine.h"
#include "assay/sheet.h"
#include "numeric/fpguard.h"

namespace quorvel {

void FitButtonPressed(Workspace& W, bool Ctrl, bool Alt, bool Shift) {
  if (W.ViewState != 0) return;
  W.Settings.UpperAsymptoteMargin = Ctrl ? 1.0 : 0.05;
  W.Settings.LowerAsymptoteMargin = Alt ? 1.0 : 0.05;
  W.Settings.ReviewInitialParams = Shift && Alt;
  // Shift+Alt takes Alt's 1.0 back to 0.05; Alt alone keeps 1.0.
  if (W.Settings.ReviewInitialParams) W.Settings.LowerAsymptoteMargin = 0.05;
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
    RunFit(W, Inputs, Messages);
    // Checked before ViewState changes: a faulty fit leaves state 0, a faulty drawing state 1.
    CheckArithmetic();
    W.ViewState = 1;
    DrawCurve(W, Inputs, Picture, Options);
    CheckArithmetic();
  } catch (const std::exception&) {  // ArithmeticFault, std::bad_alloc and the like
    ClearArithmeticFlags();
    Messages.ShowError(Tr("Fit", GenericFitError));
  }
  return true;
}

void RedrawCurve(const Workspace& W, const PanelInputs& Inputs, MessageSink& Messages, Canvas& Picture,
                 const PlotOptions& Options) {
  ArithmeticScope Scope;
  try {
    DrawCurve(W, Inputs, Picture, Options);
    // Inside the try, so a fault flagged while drawing also reaches the message.
    CheckArithmetic();
  } catch (const std::exception&) {
    ClearArithmeticFlags();
    Messages.ShowError(Tr("Fit", GenericFitError));
  }
}

}  // namespace quorvel
