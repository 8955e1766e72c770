// potencysheet: the potency dialog's own sheet as text cells. One pair of columns per preparation (dose,
// response), the standard's first; the sheet's first row holds each preparation's name and its second row
// the assigned (standard) or assumed (test) potency, both in the pair's first column; the rows below hold
// the wells. Numbers are read as the window reads them, with its decimal separator.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "assay/potency.h"

namespace quorvel {

using PotencyCells = std::vector<std::vector<std::string>>;  // [row][column]; rows may differ in length

inline constexpr int PotencyNameRow = 0;
inline constexpr int PotencyAssignedRow = 1;
inline constexpr int PotencyFirstWellRow = 2;

// The preparations of the sheet: a pair's rows with both cells empty are skipped; an empty assigned cell
// leaves the potency NaN. A pair after the first without any well is left out, whatever its name. Wells are
// named "#k", k the row's number among the well rows (the sheet's row headings).
// False, with Problem in Chinese naming the cell ("第 k 行" among the well rows, the preparation), when a
// row has a dose without a response or a response without a dose, a cell is not a number, an assigned
// potency is not a number, a pair with wells has no name, the second column of a pair holds text in the
// name or assigned row, the standard's pair has no well, or no other pair has one.
bool PotencySheetPreparations(const PotencyCells& Cells, std::vector<Preparation>& Out, std::string& Problem);

// The sheet's largest size: 64 preparations, 1000 well rows.
inline constexpr int PotencySheetMaxColumns = 128;
inline constexpr int PotencySheetMaxRows = PotencyFirstWellRow + 1000;

// Pastes tab-separated lines (CR LF, LF or CR; a final line break ends the last line) with the first field at
// (Row, Column): one line a row, one field a cell, overwriting what was there and growing the sheet to hold
// them. False, the sheet unchanged, when the paste would go beyond the largest size.
bool PasteIntoPotencySheet(PotencyCells& Cells, int Row, int Column, std::string_view Text);

// The number of columns the widest row holds.
int PotencySheetWidth(const PotencyCells& Cells);

}  // namespace quorvel
