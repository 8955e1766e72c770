// calculator: X from Y and Y from X through the fitted curve, value by value.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "assay/workspace.h"

namespace quorvel {

inline constexpr const char* NoResult = "------";

// 1-based position of the first character with code <= 32; -1 when none.
int FirstSeparatorPos(std::string_view Text);

// The Y-from-X direction in numbers: the fitted curve's response at dose X as the user reads it (X transform,
// the logit-log line's coordinates, inverse Y transform, Background added). False when undefined; arithmetic
// faults leave as ArithmeticFault (run it under a guard).
bool ResponseAtDose(const Workspace& W, const PanelInputs& Inputs, double Background, double X, double& Y);

// The calculator's dilution box as a factor: empty text is 1, else a number above 0. False when it is
// neither (Dilution unchanged).
bool ParseDilution(std::string_view Text, double& Dilution);

// The dilution stored with X-from-Y entry I; 1 for an entry stored without one.
double EntryDilution(const Workspace& W, std::size_t I);

// One entry in the current calculator state (2 or 3): the row with the input as given and its result. In
// state 2 every dose found is multiplied by Dilution, as the batch tool does for an unknown's wells.
CalcRow Calculate(const Workspace& W, const PanelInputs& Inputs, const std::string& Text, double Dilution = 1);

// The calculate button / a pasted line: splits Line into tokens, stores each in the entry list of the current
// state (in state 2 with Dilution) and appends its row to W.CalcRows.
void CalculateLine(Workspace& W, const PanelInputs& Inputs, std::string_view Line, double Dilution = 1);

// Entering state 2 or 3: W.CalcRows rebuilt from that state's stored entries.
void RebuildCalculator(Workspace& W, const PanelInputs& Inputs);

// The clear button in state 2 or 3: the rows and that state's entries removed.
void ClearCalculator(Workspace& W);

}  // namespace quorvel
