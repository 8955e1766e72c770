// textcells: a decoded text as a table of cells (the records of the CSV/TSV grammar, csvrecords.h) and its
// delimiter.
#include <optional>

#include "assay/numtext.h"
#include "plate/celltable.h"
#include "plate/csvrecords.h"
#include "plate/textpos.h"

namespace quorvel {

namespace {

// The cells of one physical line split at Delimiter, blanks and quotes around each taken off (enough to
// recognise a header; the scanner reads the real cells).
std::vector<std::string_view> RoughCells(std::string_view Line, char Delimiter) {
  std::vector<std::string_view> Cells;
  for (std::size_t Start = 0;;) {
    const std::size_t End = Line.find(Delimiter, Start);
    std::string_view Cell = TrimControl(Line.substr(Start, End == std::string_view::npos ? End : End - Start));
    if (Cell.size() >= 2 && Cell.front() == '"' && Cell.back() == '"') Cell = TrimControl(Cell.substr(1, Cell.size() - 2));
    Cells.push_back(Cell);
    if (End == std::string_view::npos || Cells.size() > 64) return Cells;
    Start = End + 1;
  }
}

bool IsTableHeader(const std::vector<std::string_view>& Cells) {
  for (std::size_t K = 1; K + 2 < Cells.size(); ++K)
    if (Cells[K] == "1" && Cells[K + 1] == "2" && Cells[K + 2] == "3") return true;
  PlateColumn Column;
  for (std::string_view Cell : Cells)
    if (PlateColumnByName(Cell, Column) && Column == PlateColumn::Well) return true;
  return false;
}

}  // namespace

CellTable ScanTextTable(std::string_view Utf8, char Delimiter, const std::string& File) {
  CellTable Table;
  Table.Origin.File = File;
  Table.Delimiter = Delimiter;
  CsvScanner Scanner(Utf8, File);
  std::vector<CsvCell> Cells;
  std::optional<CsvCell> Overflow;
  std::size_t Count = 0;
  // Empty lines are records too: a row follows the one before it only without one between them.
  for (int Index = 1; !Scanner.AtEnd(); ++Index) {
    Scanner.Next(Delimiter, MaxTableCells - Count, Cells, Overflow);
    if (Overflow) ThrowAt(Table.Origin, Overflow->Line, Overflow->Column, "more than 2000000 cells");
    if (Scanner.LastBlank()) continue;
    TableRow Row;
    Row.Index = Index;
    Row.Fields = static_cast<int>(Cells.size());
    Row.EndLine = Scanner.EndLine();
    Row.EndColumn = Scanner.EndColumn();
    for (CsvCell& Cell : Cells) Row.Cells.push_back({std::move(Cell.Text), Cell.Line, Cell.Column, Cell.Quoted});
    Count += Cells.size();
    Table.Rows.push_back(std::move(Row));
  }
  return Table;
}

char GuessTableDelimiter(std::string_view Utf8) {
  // Headers stand near the top; a few thousand lines are enough to find one.
  std::size_t P = 0;
  for (int Lines = 0; P < Utf8.size() && Lines < 5000; ++Lines) {
    std::size_t End = P;
    while (End < Utf8.size() && !IsLineEnd(Utf8[End])) ++End;
    const std::string_view Line = Utf8.substr(P, End - P);
    for (char D : {'\t', ',', ';'})
      if (Line.find(D) != std::string_view::npos && IsTableHeader(RoughCells(Line, D))) return D;
    P = End + 1;
  }
  return ',';
}

}  // namespace quorvel
