// grid: plate readers' exports. A reader writes each plate (or each wavelength of a plate) as a block of the
// plate's shape: a line of column numbers 1..N, then one line per row starting with its letters A, B, ...,
// each with the row's N readings. Text lines above a block name it ("Plate 1", "450 nm"). FindWellBlocks
// finds the blocks in a table of cells (a CSV/TSV text or a worksheet); ReadGrid reads their readings, and
// a layout (layout.h) makes plates of them (gridplates.h).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plate/celltable.h"

namespace quorvel {

// The standard plates: 2 × 3, 3 × 4, 4 × 6, 6 × 8, 8 × 12, 16 × 24 and 32 × 48 wells.
struct PlateShape {
  int Rows = 0, Columns = 0;
  int Wells() const { return Rows * Columns; }
  bool operator==(const PlateShape&) const = default;
};
// The standard plate N columns wide; false when there is none.
bool PlateShapeOfWidth(int Columns, PlateShape& Shape);
// The smallest standard plate holding row Row and column Column (0-based); false when none does.
bool PlateShapeHolding(int Row, int Column, PlateShape& Shape);
// "96-well".
std::string ShapeName(const PlateShape& Shape);

// Row letters: "A".."Z", then "AA".."AF" (0-based row).
std::string RowLetters(int Row);
// The well's name, "B7" for row 1, column 6 (0-based).
std::string WellNameAt(int Row, int Column);
// A well's name as plate files and layouts write it ("B7", "b07", blanks around): its 0-based row and
// column; false when it is not a well's name.
bool ParseWellName(std::string_view Name, int& Row, int& Column);

struct WellBlock {
  PlateShape Shape;
  // The text lines above the block since the previous block (each line's non-blank cells joined by a
  // blank), with the place of each line's first cell.
  std::vector<TableCell> Labels;
  // The lines of the last paragraph above the block (no blank line between them and the block, or between
  // them and the last label), joined by a blank; "" when the block has no label.
  std::string Name;
  TableCell Corner;              // the header's first cell: where the block is; its text (often empty)
  std::vector<TableCell> Cells;  // Shape.Wells() cells, row by row (A1, A2, ..., B1, ...)
};

struct BlockScan {
  std::vector<std::pair<std::string, std::string>> Settings;  // "# key: value" lines before the first block
  std::vector<WellBlock> Blocks;                               // in the table's order
  std::vector<TableCell> Trailing;                             // text lines after the last block
};

// Every well block of Table. A header is a line whose cells, from the second one on, run 1, 2, 3, ... and
// whose next line starts, under the header's first cell, with "A". A block's lines hold only the block:
// blanks around it. Throws PlateReadError at the cell (or the end of the line) for a header whose numbers
// are no plate's width, a cell beside the block, a row letter out of order, a row missing, a row beyond the
// plate's last, or a text line with fewer cells than the plate has columns.
BlockScan FindWellBlocks(const CellTable& Table);

// One well's reading. A cell that is not a number but holds no digit ("OVRFLW", "Over", "*", "N/A") or
// gives a bound ("> 3.5", "<0.001") is a reader's mark: a reading without a number, never 0.
enum class ReadingState { Empty, Number, Mark };
struct WellReading {
  ReadingState State = ReadingState::Empty;
  double Value = 0;    // Number only
  std::string Text;    // the cell trimmed: the number as written, or the mark
  std::string Reason;  // Mark: "above the reader's range", "below the reader's range" or "no number"
  int Line = 0, Column = 0;  // the cell's place
};

struct ReadingBlock {
  std::string Name;    // the block's name; unnamed blocks: the file's stem ("stem 2" when there are several);
                       // a name met before gets " (2)", " (3)", ...
  std::vector<std::string> Labels;  // the block's label lines
  PlateShape Shape;
  int Line = 0, Column = 0;       // the header's first cell
  std::vector<WellReading> Wells;  // row by row
};

struct GridFile {
  std::string Path;
  TableOrigin Origin;
  std::vector<std::pair<std::string, std::string>> Settings;  // "# key: value" lines before the first block
  std::vector<ReadingBlock> Blocks;
};

// The readings of every block of Table. Throws PlateReadError where FindWellBlocks does, at a cell that holds
// digits but is not a number ("0,45", "1.2.3"), and when there is no block at all.
GridFile ReadGrid(const CellTable& Table);

// How a grid or layout file is read.
struct TableOptions {
  std::string Sheet;  // xlsx: the worksheet's name; "" for the first
  TextEncoding Encoding = TextEncoding::Auto;  // texts (a UTF-16 byte order mark always wins)
};

// Bytes as a table: an xlsx workbook (a zip archive) or a text (see DecodeText, GuessTableDelimiter).
CellTable ReadCellTable(std::string_view Bytes, const std::string& Name, const TableOptions& Options);
// The file's bytes: a regular file of at most 256 MiB (PlateReadError otherwise, or when it cannot be read).
std::string ReadInputBytes(const std::string& Path);

// Whether Bytes hold a reader's export rather than a plate file: an xlsx workbook, or a text with a well
// block's header line. Throws PlateReadError only when the text cannot be decoded.
bool HoldsWellBlocks(std::string_view Bytes, const std::string& Name, TextEncoding Encoding = TextEncoding::Auto);

}  // namespace quorvel
