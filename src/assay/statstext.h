// statstext: the statistics section that follows the fit report, and the unknowns' table, in the report's
// fixed-width style (Chinese labels, a Chinese character two cells wide, lines ending in CR LF). The window
// appends the section to its report; the batch tool writes section and table after each plate's report.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "assay/stats.h"

namespace quorvel {

// Parameters with SE and interval, s, nu, R^2, the condition number, the levels with back-calculated dose,
// recovery, CV and acceptance, LLOQ and ULOQ, and the precision profile. Undefined values read "------" and
// the section says why in words.
std::string BuildStatsSection(const CurveStats& Stats, const StatOptions& Options);

struct UnknownRow {
  std::string Sample;
  std::vector<std::string> Wells;
  UnknownStat Stat;
};
// One line per unknown (per root): sample, wells, mean response, CV, concentration, both intervals, CV of
// the concentration and the flags in Chinese.
std::string BuildUnknownsTable(const std::vector<UnknownRow>& Rows, const StatOptions& Options);

// Cells the text takes in the report's font: an ASCII character one, any other character two.
int TextCells(std::string_view Text);
// Text padded with blanks to Cells cells, on the left (right-aligned) or on the right; never cut.
std::string PadLeft(const std::string& Text, int Cells);
std::string PadRight(const std::string& Text, int Cells);

// A reason or a note of stats.h (StatReason, StatNote) in Chinese words; an unknown one as it is.
std::string ReasonTextChinese(const std::string& Reason);

// "low ~ high" of a prediction interval in the calculator's compact number form; "------" when undefined.
std::string IntervalText(double Lo, double Hi);

}  // namespace quorvel
