// layout: what each well of a plate holds, as a laboratory keeps it per assay, in one of two forms.
//
// Plate-shaped blocks, one per variable: the variable's name in the block's top-left cell, the rest of that
// line the column numbers 1..N, then the rows A, B, ... with the values; blocks separated by empty lines.
//
//     kind,1,2,3,...          sample,1,2,3,...        dose,1,2,...
//     A,std,std,std,...       A,,,,...                A,0.049,0.049,...
//     B,std,std,blank,...     D,S1,S1,S2,...          ...
//
// The variables are those of the plate files' columns, in English or Chinese: kind/类型, sample/样品名,
// dose/剂量/浓度, dilution/稀释倍数, exclude/排除, and a potency assay's assigned/标示效价 (the preparation's
// assigned or assumed potency), block/区组, row/行 and column/列 (the design's labels). An empty cell has no
// value; a well with no value in any block is not in the layout.
//
// Or the plate files' long form without responses: a header naming the columns (well/孔位 required, then any
// of the variables), one row per well.
//
// Values read as in the plate files: kinds std/standard/标准, unk/unknown/样品, blank/空白, predict/预测, and
// the others of the plate files (qc, anchor, test); a well without a kind is a standard when it has a dose,
// else an unknown; numbers with "." as the decimal point; a dilution and an assigned potency above 0; the
// design's labels as names (quoted ones as written). An exclude cell says yes unless it is empty or says no
// (FALSE, no, 0, 否), since a spreadsheet's FALSE must not leave a well out. "# key: value" lines before the
// first block or the header are settings ("# reference: 630 nm", "# model: 4pl", "# design: blocks").
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "plate/grid.h"
#include "plate/plate.h"

namespace quorvel {

// A well the layout names: what a plate file's row says of a well (its name, kind, sample, dose with its text
// as the cell trimmed, dilution, exclusion, assigned potency, design labels) but its plate and response, its
// place on the plate, and where the layout names it (Line, CellColumn: the well's cell, or its first value).
struct LayoutWell : PlateWell {
  int Row = 0, Column = 0;  // 0-based place on the plate
  int CellColumn = 0;
};

struct PlateLayout {
  TableOrigin Origin;
  PlateShape Shape;  // the blocks' shape; {0, 0} for the long form (any plate that holds its wells)
  std::vector<std::pair<std::string, std::string>> Settings;
  std::vector<LayoutWell> Wells;  // the wells it names, in well order (A1, A2, ..., B1, ...)
};

// The layout in Table, either form. Throws PlateReadError at the cell for: text outside the blocks, a block
// without a variable's name or with an unknown one, a variable given twice, blocks of different shapes;
// a header with an unknown, empty or repeated column, a 'response' or 'plate' column, no 'well' column, a
// row without a well or with a name that is no well, a well named twice, more cells than columns; and in
// both forms an unknown kind, a number that does not parse, a dilution not above 0, a standard or a dose to
// predict without a dose, an assigned potency not above 0; a layout that names no well.
PlateLayout ReadLayout(const CellTable& Table);

// The layout file at Path (xlsx or text, as ReadCellTable reads it).
PlateLayout ReadLayoutFile(const std::string& Path, const TableOptions& Options = {});

}  // namespace quorvel
