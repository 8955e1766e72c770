// calctable: the calculator's list as the window shows it and copies it. X from Y: the response as typed and
// the concentration (times the dilution), with the statistics also the prediction interval and the flags,
// then the dilution; Y from X: the dose and the response.
#pragma once

#include <string>
#include <vector>

#include "assay/calcstats.h"
#include "assay/workspace.h"
#include "models/texts.h"

namespace quorvel {

inline constexpr const char* DilutionCaption = QUORVEL_TRANSLATE_NOOP("Calculator", "稀释倍数");

struct CalcTable {
  std::vector<std::string> Captions;
  std::vector<std::vector<std::string>> Rows;  // one per row of W.CalcRows, as many texts as captions
};

// W.CalcRows in W's calculator state under the state's captions of the input and the result. Stats adds the
// statistics columns in the X-from-Y state (calcstats.h).
CalcTable CalculatorTable(const Workspace& W, const PanelInputs& Inputs, const std::string& InputCaption,
                          const std::string& ResultCaption, bool Stats);
// The same with the statistics columns given, one per row of W.CalcRows (the window's, its outlier flags
// joined); null for none.
CalcTable CalculatorTable(const Workspace& W, const std::string& InputCaption, const std::string& ResultCaption,
                          const std::vector<CalcStatColumns>* Stats);

// The table as the clipboard takes it: the captions, then one line per row; fields separated by a tab, every
// line ended by CR LF.
std::string CalcTableText(const CalcTable& Table);

// A dilution as the list and the dilution box show it (up to 15 significant digits, read back by the
// number parser).
std::string DilutionText(double Dilution);

}  // namespace quorvel
