#include "plate/csvrecords.h"

#include <utility>

#include "assay/numtext.h"
#include "models/texts.h"
#include "plate/readerror.h"
#include "plate/textpos.h"

namespace quorvel {

CsvScanner::CsvScanner(std::string_view Text, std::string File) : T(Text), File(std::move(File)) {}

void CsvScanner::Seek(std::size_t Offset, int Line) {
  P = Offset;
  LineNo = Line;
  StartLine(Offset);
}

void CsvScanner::Reset(std::string_view Text, bool InFinal, std::size_t Offset, int Line) {
  T = Text;
  Final = InFinal;
  Seek(Offset, Line);
}

void CsvScanner::StartLine(std::size_t Offset) {
  LineStart = Counted = Offset;
  CountedColumn = 1;
}

int CsvScanner::ColumnOf(std::size_t Offset) {
  if (Offset < Counted) {
    Counted = LineStart;
    CountedColumn = 1;
  }
  for (; Counted < Offset; ++Counted)
    if (!IsContinuation(T[Counted])) ++CountedColumn;
  return CountedColumn;
}

void CsvScanner::SkipEmptyLines() {
  // A CR at the end of a piece may be the first half of a CR LF.
  while (P < T.size() && IsLineEnd(T[P]) && (Final || P + 1 < T.size())) {
    P += LineEndLength(T, P);
    ++LineNo;
  }
  StartLine(P);
}

bool CsvScanner::Next(char Delimiter, std::size_t MaxCells, std::vector<CsvCell>& Out,
                      std::optional<CsvCell>& Overflow) {
  const std::size_t StartP = P;
  const int StartLineNo = LineNo;
  // The cells of the last record are written over (their texts keep their storage), the rest dropped at
  // the end.
  std::size_t Count = 0;
  Overflow.reset();
  Blank = true;
  Cut = false;
  CsvCell Extra;
  for (;;) {
    const bool Kept = Count < MaxCells;
    if (Kept && Count == Out.size()) Out.emplace_back();
    CsvCell& Cell = Kept ? Out[Count] : Extra;
    ReadCell(Delimiter, Cell);
    // The record's end must be in the piece, its line end whole (a CR may be followed by an LF).
    Cut = Cut || (!Final && (P >= T.size() || (T[P] == '\r' && P + 1 >= T.size())));
    if (Cut) {
      Seek(StartP, StartLineNo);
      Out.clear();
      Overflow.reset();
      return false;
    }
    Blank = Blank && TrimControl(Cell.Text).empty();
    if (Kept) {
      ++Count;
    } else if (!Overflow) {
      Cell.Text.clear();
      Overflow = std::move(Cell);
    }
    if (P < T.size() && T[P] == Delimiter) {
      ++P;
      continue;
    }
    Out.resize(Count);
    EndLineNo = LineNo;
    EndColumnNo = ColumnOf(P);
    if (P < T.size()) {
      P += LineEndLength(T, P);
      ++LineNo;
      StartLine(P);
    }
    return true;
  }
}

void CsvScanner::ReadCell(char Delimiter, CsvCell& Cell) {
  Cell.Text.clear();
  Cell.Quoted = false;
  Cell.Line = LineNo;
  Cell.Column = ColumnOf(P);
  std::size_t Q = P;
  while (Q < T.size() && (T[Q] == ' ' || (T[Q] == '\t' && Delimiter != '\t'))) ++Q;
  if (Q < T.size() && T[Q] == '"') {
    Cell.Quoted = true;
    ReadQuoted(Q + 1, Cell);
    if (Cut) return;
  }
  const std::size_t Start = P;
  while (P < T.size() && T[P] != Delimiter && !IsLineEnd(T[P])) ++P;
  Cell.Text.append(T.substr(Start, P - Start));
}

// From just after the opening quote to just past the closing one.
void CsvScanner::ReadQuoted(std::size_t From, CsvCell& Cell) {
  for (std::size_t I = From;;) {
    const std::size_t Quote = T.find('"', I);
    // Without its closing quote in the piece, or with a quote at the piece's end that may be doubled.
    if (!Final && (Quote == std::string_view::npos || Quote + 1 >= T.size())) {
      Cut = true;
      return;
    }
    if (Quote == std::string_view::npos) throw PlateReadError(File, Cell.Line, Cell.Column, Tr("PlateFile", "unterminated quote"));
    for (std::size_t K = I; K < Quote; ++K) {
      if (!IsLineEnd(T[K])) continue;
      if (!(T[K] == '\r' && K + 1 < Quote && T[K + 1] == '\n')) ++LineNo;
      StartLine(K + 1);
    }
    Cell.Text.append(T.substr(I, Quote - I));
    if (Quote + 1 < T.size() && T[Quote + 1] == '"') {
      Cell.Text += '"';
      I = Quote + 2;
    } else {
      P = Quote + 1;
      return;
    }
  }
}

// A reader trims bare cells, so blanks at either end survive only inside quotes.
void AppendCsvCell(std::string& Out, std::string_view Cell) {
  const bool EdgeBlank = !Cell.empty() && (static_cast<unsigned char>(Cell.front()) <= 32 ||
                                           static_cast<unsigned char>(Cell.back()) <= 32);
  if (!EdgeBlank && Cell.find_first_of(",\"\r\n") == std::string_view::npos) {
    Out += Cell;
    return;
  }
  Out += '"';
  for (char C : Cell) {
    if (C == '"') Out += '"';
    Out += C;
  }
  Out += '"';
}

}  // namespace quorvel
