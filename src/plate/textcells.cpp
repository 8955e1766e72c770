// textcells: a decoded text as a table of cells (the records of the CSV/TSV grammar), its delimiter, and the
// decoding of the bytes (UTF-16 with its mark, else as the plate files).
#include <array>

#include "assay/numtext.h"
#include "plate/celltable.h"
#include "plate/utf16.h"

namespace quorvel {

namespace {

bool IsLineEnd(char C) { return C == '\n' || C == '\r'; }
bool StartsCharacter(char C) { return (static_cast<unsigned char>(C) & 0xC0) != 0x80; }

// Walks a UTF-8 text byte by byte, keeping the line and character column of the next byte.
class TextCursor {
 public:
  explicit TextCursor(std::string_view Text) : T(Text) {}
  bool AtEnd() const { return P >= T.size(); }
  char Peek() const { return T[P]; }
  std::size_t Offset() const { return P; }
  int Line() const { return LineNo; }
  int Column() const { return ColumnNo; }
  void Advance() {
    const char C = T[P++];
    if (C == '\r' && P < T.size() && T[P] == '\n') ++P;
    if (IsLineEnd(C)) {
      ++LineNo;
      ColumnNo = 1;
    } else if (StartsCharacter(C)) {
      ++ColumnNo;
    }
  }

 private:
  std::string_view T;
  std::size_t P = 0;
  int LineNo = 1, ColumnNo = 1;
};

class TextScanner {
 public:
  TextScanner(std::string_view Text, char Delimiter, const TableOrigin& Origin)
      : T(Text), At(Text), Delimiter(Delimiter), Origin(Origin) {}

  void Scan(std::vector<TableRow>& Rows) {
    int Index = 0;
    while (!At.AtEnd()) {
      TableRow Row;
      Row.Index = ++Index;
      for (;;) {
        Row.Cells.push_back(ReadField());
        ++Row.Fields;
        if (++Cells > MaxTableCells) ThrowAt(Origin, Row.Cells.back(), "more than 2000000 cells");
        if (!At.AtEnd() && At.Peek() == Delimiter) {
          At.Advance();
          continue;
        }
        Row.EndLine = At.Line();
        Row.EndColumn = At.Column();
        if (!At.AtEnd()) At.Advance();
        break;
      }
      bool Blank = true;
      for (const TableCell& Cell : Row.Cells) Blank = Blank && TrimControl(Cell.Text).empty();
      if (Blank) {
        Cells -= Row.Cells.size();
        continue;
      }
      Rows.push_back(std::move(Row));
    }
  }

 private:
  TableCell ReadField() {
    TableCell Cell;
    Cell.Line = At.Line();
    Cell.Column = At.Column();
    const std::size_t Start = At.Offset();
    std::size_t Q = Start;
    while (Q < T.size() && (T[Q] == ' ' || (T[Q] == '\t' && Delimiter != '\t'))) ++Q;
    if (Q < T.size() && T[Q] == '"') {
      Cell.Quoted = true;
      while (At.Offset() <= Q) At.Advance();
      ReadQuoted(Cell);
    }
    const std::size_t From = At.Offset();
    while (!At.AtEnd() && At.Peek() != Delimiter && !IsLineEnd(At.Peek())) At.Advance();
    Cell.Text.append(T.substr(From, At.Offset() - From));
    return Cell;
  }
  // From just after the opening quote to just past the closing one.
  void ReadQuoted(TableCell& Cell) {
    for (;;) {
      const std::size_t Quote = T.find('"', At.Offset());
      if (Quote == std::string_view::npos) ThrowAt(Origin, Cell, "unterminated quote");
      Cell.Text.append(T.substr(At.Offset(), Quote - At.Offset()));
      while (At.Offset() <= Quote) At.Advance();
      if (At.AtEnd() || At.Peek() != '"') return;
      Cell.Text += '"';
      At.Advance();
    }
  }

  std::string_view T;
  TextCursor At;
  char Delimiter;
  const TableOrigin& Origin;
  std::size_t Cells = 0;
};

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
  TextScanner(Utf8, Delimiter, Table.Origin).Scan(Table.Rows);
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

std::pair<int, int> TextPosition(std::string_view Utf8, std::size_t Offset) {
  TextCursor At(Utf8);
  while (!At.AtEnd() && At.Offset() < Offset) At.Advance();
  return {At.Line(), At.Column()};
}

std::string DecodeTableText(std::string_view Bytes, TextEncoding Encoding, const std::string& File) {
  std::string Text = HasUtf16Bom(Bytes) ? DecodeUtf16(Bytes, File) : DecodeText(Bytes, Encoding, File);
  const std::size_t Nul = Text.find('\0');
  if (Nul != std::string::npos) {
    const auto [Line, Column] = TextPosition(Text, Nul);
    throw PlateReadError(File, Line, Column,
                         "a NUL character: UTF-16 text without its byte order mark? Save it as UTF-8 or as "
                         "Unicode text");
  }
  return Text;
}

}  // namespace quorvel
