// xlsxtable: a worksheet of an xlsx workbook as a table of cells, the archive read with libzip and its XML
// with pugixml. Shared strings, inline strings, formula results, numbers, booleans and error values; styles,
// dates and formulas themselves play no part.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "plate/celltable.h"

namespace quorvel {

// Whether Bytes start as a zip archive does (an xlsx workbook; a text never starts so).
bool LooksLikeXlsx(std::string_view Bytes);

// What one workbook may cost: a part (the workbook, its relations, the shared strings, the sheet) larger than
// PartBytes unpacked is refused before it is unpacked (and when its unpacked size lied, once PartBytes are
// read), as is a sheet of more than Cells cells (blank cells between others included) or one reaching past
// XFD1048576.
struct XlsxLimits {
  std::size_t PartBytes = std::size_t{32} << 20;
  std::size_t Cells = MaxTableCells;
};

// The cells of the worksheet named Sheet (the first sheet of the workbook when Sheet is ""), each cell's
// Line and Column its row and column number. Numbers are given in their shortest form ("0.045", "1e-05"),
// booleans as TRUE and FALSE. Throws PlateReadError naming the file (and the cell, "Sheet1!C7", where one is
// at fault) for an archive that cannot be read, a part missing or not well-formed, a sheet not found
// (with the names there are), a limit passed, a number cell that holds no number.
CellTable ReadXlsxTable(std::string_view Bytes, const std::string& File, const std::string& Sheet,
                        const XlsxLimits& Limits = {});

// The workbook's sheet names in its order (for a choice of sheet); PlateReadError as ReadXlsxTable.
std::vector<std::string> XlsxSheetNames(std::string_view Bytes, const std::string& File, const XlsxLimits& Limits = {});

}  // namespace quorvel
