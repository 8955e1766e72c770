// celltable: a file as the grid and layout readers see it, a table of cells, each with its text and the place
// it came from (a text's line and character column, or a worksheet's cell), so that every message points at
// the cell. Texts (CSV, TSV, "Unicode text") and xlsx worksheets (xlsxtable.h) both become a CellTable.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plate/plate.h"

namespace quorvel {

// What a worksheet cell holds; every cell of a text is Text.
enum class CellType { Text, Number, Boolean, Error };

struct TableCell {
  std::string Text;  // text: quotes removed, blanks kept; sheet: the value (a number in its shortest form,
                     // TRUE/FALSE, the error's text)
  int Line = 0;      // text: the 1-based line the cell starts on; sheet: the row number
  int Column = 0;    // text: the 1-based character column; sheet: the column number (A = 1)
  bool Quoted = false;
  CellType Type = CellType::Text;
};

struct TableRow {
  int Index = 0;  // text: the record's number; sheet: the row number. Rows follow each other when their
                  // Index differ by 1; rows without any non-blank cell are not kept.
  std::vector<TableCell> Cells;  // field by field (text, every field) or column by column from A up to the
                                 // last non-blank cell (sheet, empty cells filled in with their places)
  int Fields = 0;                // text: the record's number of fields
  int EndLine = 0, EndColumn = 0;  // text: the place just past the record's last character
};

// Where a table came from, for messages.
struct TableOrigin {
  std::string File;
  std::string Sheet;       // the worksheet's name; "" for a text
  bool FromSheet = false;
};

struct CellTable {
  TableOrigin Origin;
  char Delimiter = ',';  // text: the field delimiter
  std::vector<TableRow> Rows;

  // A cell of a row ("" past its end).
  static std::string_view CellText(const TableRow& Row, std::size_t Index) {
    return Index < Row.Cells.size() ? std::string_view(Row.Cells[Index].Text) : std::string_view();
  }
};

// The most cells a table holds, blank ones between others included: some 700 plates of 1536 wells.
inline constexpr std::size_t MaxTableCells = 2000000;

// "C7" for row 7, column 3; "Sheet1!C7", quoted as spreadsheets do where the name needs it ("'Plate 1'!C7").
std::string ColumnLetters(int Column);
std::string SheetCellPlace(const std::string& Sheet, int Row, int Column);

// PlateReadError at a place of the table: "file:line:column" for a text, "file:Sheet1!C7" for a sheet.
[[noreturn]] void ThrowAt(const TableOrigin& Origin, int Line, int Column, const std::string& Message);
[[noreturn]] inline void ThrowAt(const TableOrigin& Origin, const TableCell& Cell, const std::string& Message) {
  ThrowAt(Origin, Cell.Line, Cell.Column, Message);
}

// The text's records as a table, fields separated by Delimiter under RFC 4180 quoting (a field whose first
// non-blank character is a quote runs to its closing quote; doubled quotes inside stand for one; text after
// the closing quote is kept). Throws PlateReadError for an unterminated quote or more than MaxTableCells cells.
CellTable ScanTextTable(std::string_view Utf8, char Delimiter, const std::string& File);

// The delimiter of a grid or layout text: tab, comma or semicolon, the first under which a line splits into
// a well block's column numbers ("…,1,2,3") or names a plate file's column; ',' when no line does.
char GuessTableDelimiter(std::string_view Utf8);

// Whether the row is a comment (its first cell starts with '#', unquoted).
bool IsCommentRow(const TableRow& Row);
// The setting a comment row holds: its text as written (a text's padding delimiters dropped; a sheet's
// non-blank cells joined by a blank) read as a "# key: value" line (settings.h, ParseSettingLine); false for
// a comment without a key. Throws PlateReadError at the row for a key that is no setting of an export or
// its layout, or a value the setting refuses (SettingProblem).
bool RowSetting(const CellTable& Table, const TableRow& Row, std::pair<std::string, std::string>& Setting);
// A row's non-blank cells, trimmed and joined by a blank, placed at the first of them.
TableCell RowLabel(const TableRow& Row);

}  // namespace quorvel
