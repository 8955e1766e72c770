// viewstate: what each of the main window's five views (ViewState 0 sheet, 1 curve, 2 X from Y, 3 Y from
// X, 4 report) shows, enables and captions.
#pragma once

#include <string>

namespace quorvel {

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
  friend bool operator==(const ViewControls&, const ViewControls&) = default;
};
// The controls of ViewState for the fitted CurrentModel (the spline has no report).
ViewControls ViewControlsFor(int ViewState, int CurrentModel);

}  // namespace quorvel
