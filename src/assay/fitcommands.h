// fitcommands: the fit button's commands (its press and its click) and the picture drawn again.
#pragma once

#include "assay/platform.h"
#include "assay/plot.h"
#include "assay/workspace.h"
#include "models/texts.h"

namespace quorvel {

inline constexpr const char* GenericFitError =
    QUORVEL_TRANSLATE_NOOP("Fit", "回归计算时出现运算错误, 可能您的数据不适合此回归模型. ");

// The fit button's mouse press (any button) in state 0: the three fit settings from the modifier keys.
void FitButtonPressed(Workspace& W, bool Ctrl, bool Alt, bool Shift);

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

}  // namespace quorvel
