// The main window's state table: what each view (ViewState 0 sheet, 1 curve, 2 X from Y, 3 Y from X,
// 4 report) shows, enables and captions after a fit by any model but the spline. Written once for the
// core's table and the real form alike.
#pragma once

#include <array>

#include "assay/viewstate.h"

namespace quorvel::testing {

// Holds one expected set of control states per view, with the array index equal to the ViewState
// number, so the order of the entries matters. In each entry exactly one of sheet, picture, report
// text and calculator is visible; entries 2 and 3 share the calculator and swap its captions, "Y值"
// before "X值" in 2 and the reverse in 3. The button that leads to the view already shown is
// disabled: X from Y in 2, Y from X in 3, the report button in 4. Where ChangesCalculatorCaptions
// is false the three captions are empty and stand for no change, not for blank text.
inline const std::array<ViewControls, 5> ExpectedViews{{
    {.SheetVisible = true, .PictureVisible = false, .ReportTextVisible = false, .CalculatorVisible = false,
     .PanelInputsEnabled = true,
     .XFromYButtonVisible = false, .XFromYButtonEnabled = true, .YFromXButtonVisible = false, .YFromXButtonEnabled = true,
     .CalculateButtonDefault = false,
     .ReportButtonVisible = false, .ReportButtonEnabled = true,
     .ClearButtonVisible = true, .PasteButtonEnabled = true,
     .FitButtonCaption = "回归/拟合(&R)",
     .ChangesCalculatorCaptions = false, .CalculatorLabelCaption = "", .Column0Caption = "", .Column1Caption = ""},
    {.SheetVisible = false, .PictureVisible = true, .ReportTextVisible = false, .CalculatorVisible = false,
     .PanelInputsEnabled = false,
     .XFromYButtonVisible = true, .XFromYButtonEnabled = true, .YFromXButtonVisible = true, .YFromXButtonEnabled = true,
     .CalculateButtonDefault = false,
     .ReportButtonVisible = true, .ReportButtonEnabled = true,
     .ClearButtonVisible = false, .PasteButtonEnabled = false,
     .FitButtonCaption = "数据输入(&R)",
     .ChangesCalculatorCaptions = false, .CalculatorLabelCaption = "", .Column0Caption = "", .Column1Caption = ""},
    {.SheetVisible = false, .PictureVisible = false, .ReportTextVisible = false, .CalculatorVisible = true,
     .PanelInputsEnabled = false,
     .XFromYButtonVisible = true, .XFromYButtonEnabled = false, .YFromXButtonVisible = true, .YFromXButtonEnabled = true,
     .CalculateButtonDefault = true,
     .ReportButtonVisible = true, .ReportButtonEnabled = true,
     .ClearButtonVisible = true, .PasteButtonEnabled = true,
     .FitButtonCaption = "曲线(&R)",
     .ChangesCalculatorCaptions = true, .CalculatorLabelCaption = "Y值  ", .Column0Caption = "Y值", .Column1Caption = "X值"},
    {.SheetVisible = false, .PictureVisible = false, .ReportTextVisible = false, .CalculatorVisible = true,
     .PanelInputsEnabled = false,
     .XFromYButtonVisible = true, .XFromYButtonEnabled = true, .YFromXButtonVisible = true, .YFromXButtonEnabled = false,
     .CalculateButtonDefault = true,
     .ReportButtonVisible = true, .ReportButtonEnabled = true,
     .ClearButtonVisible = true, .PasteButtonEnabled = true,
     .FitButtonCaption = "曲线(&R)",
     .ChangesCalculatorCaptions = true, .CalculatorLabelCaption = "X值  ", .Column0Caption = "X值", .Column1Caption = "Y值"},
    {.SheetVisible = false, .PictureVisible = false, .ReportTextVisible = true, .CalculatorVisible = false,
     .PanelInputsEnabled = false,
     .XFromYButtonVisible = true, .XFromYButtonEnabled = true, .YFromXButtonVisible = true, .YFromXButtonEnabled = true,
     .CalculateButtonDefault = false,
     .ReportButtonVisible = true, .ReportButtonEnabled = false,
     .ClearButtonVisible = false, .PasteButtonEnabled = false,
     .FitButtonCaption = "曲线(&R)",
     .ChangesCalculatorCaptions = false, .CalculatorLabelCaption = "", .Column0Caption = "", .Column1Caption = ""},
}};

}  // namespace quorvel::testing
