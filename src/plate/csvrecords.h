// csvrecords: the CSV/TSV grammar as spreadsheets write it (RFC 4180), on its own: a text read as records of
// cells, each cell with its text and where it starts, and one cell written so that it reads back. The plate
// reader is built on it, and so can any other table reader.
//
// A record is one line, or more when a quoted cell holds line breaks. Cells are separated by the delimiter
// the caller names; a cell whose first non-blank character is a quote runs to the matching quote (a doubled
// quote inside stands for one; delimiters and line ends are text); text after the closing quote is kept as it
// stands, as spreadsheets do.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

struct CsvCell {
  std::string Text;     // a quoted cell without its quotes; a bare cell as written (not trimmed)
  bool Quoted = false;  // the first non-blank character was a quote
  int Line = 1;         // 1-based line of the cell's first character
  int Column = 1;       // 1-based character column of the cell's first character
};

// Reads records one after the other from a decoded (UTF-8) text, which must outlive the scanner.
//
//   CsvScanner Scanner(Text, "run.csv");
//   std::vector<CsvCell> Cells;
//   std::optional<CsvCell> Extra;
//   for (Scanner.SkipEmptyLines(); !Scanner.AtEnd(); Scanner.SkipEmptyLines())
//     Scanner.Next(',', 8, Cells, Extra);
class CsvScanner {
 public:
  // File names the text in errors.
  CsvScanner(std::string_view Text, std::string File);

  // Goes on from byte Offset, which starts line number Line (a scanner starts at line 1, offset 0).
  void Seek(std::size_t Offset, int Line);
  bool AtEnd() const { return P >= T.size(); }
  // Passes the empty lines ahead: they hold no record.
  void SkipEmptyLines();
  // The line the next record starts on.
  int Line() const { return LineNo; }

  // Reads the record at the current position (a line start), cells separated by Delimiter. At most
  // MaxCells cells go to Out; when there are more, Overflow is the first extra one (its text left empty) and
  // the rest of the record is passed over. Ends past the record's line end. Throws PlateReadError
  // "unterminated quote" at a quoted cell without its closing quote.
  void Next(char Delimiter, std::size_t MaxCells, std::vector<CsvCell>& Out, std::optional<CsvCell>& Overflow);
  // Whether every cell of the last record, extra ones included, was empty or blank (code <= 32).
  bool LastBlank() const { return Blank; }

 private:
  CsvCell ReadCell(char Delimiter);
  void ReadQuoted(std::size_t From, CsvCell& Cell);
  void StartLine(std::size_t Offset);
  int ColumnOf(std::size_t Offset);

  std::string_view T;
  std::string File;
  std::size_t P = 0;
  int LineNo = 1;
  bool Blank = true;
  // Columns are counted on from the last cell of the same line, so a long line is counted once.
  std::size_t LineStart = 0, Counted = 0;
  int CountedColumn = 1;
};

// Appends Cell to Out as one CSV cell: quoted (quotes doubled) when it holds a comma, a quote, a line break or
// blanks at either end, else as it is.
void AppendCsvCell(std::string& Out, std::string_view Cell);

}  // namespace quorvel
