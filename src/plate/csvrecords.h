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
//
// A text read piece by piece is scanned as it grows: Reset(Piece, false, ...) says more follows, and Next
// then reads no record that may go on past the piece's end (it returns false, and the caller starts the
// scanner again at the same record once the piece holds more).
class CsvScanner {
 public:
  // File names the text in errors.
  CsvScanner(std::string_view Text, std::string File);

  // Goes on from byte Offset, which starts line number Line (a scanner starts at line 1, offset 0).
  void Seek(std::size_t Offset, int Line);
  // The text replaced by Text (Final: nothing follows it), scanning from Offset on line Line.
  void Reset(std::string_view Text, bool Final, std::size_t Offset, int Line);
  // Whether the text is used up (a text that goes on: up to its piece's end).
  bool AtEnd() const { return P >= T.size(); }
  // Passes the empty lines ahead: they hold no record.
  void SkipEmptyLines();
  // The line the next record starts on, and its byte offset.
  int Line() const { return LineNo; }
  std::size_t Offset() const { return P; }

  // Reads the record at the current position (a line start), cells separated by Delimiter. At most
  // MaxCells cells go to Out; when there are more, Overflow is the first extra one (its text left empty) and
  // the rest of the record is passed over. Ends past the record's line end. Throws PlateReadError
  // "unterminated quote" at a quoted cell without its closing quote. False, with nothing read, when the
  // text goes on and the record may not end within the piece.
  bool Next(char Delimiter, std::size_t MaxCells, std::vector<CsvCell>& Out, std::optional<CsvCell>& Overflow);
  // Whether every cell of the last record, extra ones included, was empty or blank (code <= 32).
  bool LastBlank() const { return Blank; }
  // The place just past the last record's last character (before its line end).
  int EndLine() const { return EndLineNo; }
  int EndColumn() const { return EndColumnNo; }

 private:
  void ReadCell(char Delimiter, CsvCell& Cell);
  void ReadQuoted(std::size_t From, CsvCell& Cell);
  void StartLine(std::size_t Offset);
  int ColumnOf(std::size_t Offset);

  std::string_view T;
  std::string File;
  bool Final = true;
  bool Cut = false;  // the piece ended inside the record being read
  std::size_t P = 0;
  int LineNo = 1;
  bool Blank = true;
  int EndLineNo = 1, EndColumnNo = 1;
  // Columns are counted on from the last cell of the same line, so a long line is counted once.
  std::size_t LineStart = 0, Counted = 0;
  int CountedColumn = 1;
};

// Appends Cell to Out as one CSV cell: quoted (quotes doubled) when it holds a comma, a quote, a line break or
// blanks at either end, else as it is.
void AppendCsvCell(std::string& Out, std::string_view Cell);

}  // namespace quorvel
